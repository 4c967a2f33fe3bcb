#include "tests/platform/window/window_fixture.h"

#include "core/threads/mutex.h"
#include "core/time/timer.h"
#include "os/os_events.h"
#include "platform/window/system_modal.h"
#include "platform/window/window_state.h"
#include "tests/support/fresh_process.h"

#include <atomic>
#include <thread>

class MessagePump : public WindowFixture {
protected:
  // Long enough for the system's shortest timer to be due.
  static void LetTimersFall(void) { timSleep(0.03f); }
};

TEST_F(MessagePump, EmptyQueueIsIdleAfterOneRun) {
  EXPECT_TRUE(Pump());
  EXPECT_TRUE(wf_aEvents.empty());
}

TEST_F(MessagePump, PaintPassOrder) {
  wndInvalidate(wf_pwndMain);
  Pump();
  EXPECT_EQ(Kinds(), (std::vector<SLONG>{WEK_UPDATE, WEK_PAINT_BEGIN, WEK_PAINT, WEK_PAINT_END}));
}

TEST_F(MessagePump, HandlerThatInvalidatesIsPaintedAgainBeforeReturning) {
  INDEX ctPaints = 0;
  wf_fnOnEvent = [&](COSWindow *pwnd, const COSWindowEvent &we) {
    if (we.we_eKind == WEK_PAINT && ++ctPaints < 3) wndInvalidate(pwnd);
  };
  wndInvalidate(wf_pwndMain);
  EXPECT_TRUE(Pump());
  EXPECT_EQ(ctPaints, 3);
}

TEST_F(MessagePump, WindowDestroyedByAnotherPaintHandlerGetsNoPaint) {
  COSWindow *pwndVictim = wndCreateWindow(wf_pwndMain, "Victim", {0, 0, 10, 10}, WCF_VISIBLE, WRM_WINDOW);
  Record(pwndVictim);
  Pump();
  wf_aEvents.clear();
  wf_fnOnEvent = [&](COSWindow *pwnd, const COSWindowEvent &we) {
    if (we.we_eKind == WEK_PAINT && pwnd == wf_pwndMain) wndDestroyWindow(pwndVictim);
  };
  wndInvalidate(wf_pwndMain);
  wndInvalidate(pwndVictim);
  Pump();
  ASSERT_EQ(Events(WEK_PAINT).size(), 1u);
  EXPECT_EQ(Events(WEK_PAINT)[0].re_pwnd, wf_pwndMain);
}

TEST_F(MessagePump, SystemMessageBoxKeepsPaintAndMovesAway) {
  wndEnterSystemMessageBox();
  wndInvalidate(wf_pwndMain);
  PushMouse(OSE_MOUSE_MOVE, 30, 40);
  EXPECT_TRUE(Pump());
  EXPECT_TRUE(Events(WEK_PAINT).empty());
  EXPECT_TRUE(Events(WEK_MOUSE).empty());
  wndLeaveSystemMessageBox();
  Pump();
  EXPECT_EQ(Events(WEK_PAINT).size(), 1u);
}

TEST_F(MessagePump, TimerKilledInItsHandlerLeavesNoRecord) {
  // Timer numbers count on for the whole process: the first is 1 in a new one.
  ExpectInFreshProcess([&] {
    INDEX ctFired = 0;
    const SLONG slID = wndSetTimer(0.0f, 2);
    EXPECT_EQ(slID, 1);
    wf_fnOnEvent = [&](COSWindow *, const COSWindowEvent &we) {
      if (we.we_eKind == WEK_TIMER && we.we_slTimerID == slID) {
        ctFired++;
        wndKillTimer(slID);
      }
    };
    LetTimersFall();
    Pump();
    LetTimersFall();
    Pump();
    EXPECT_EQ(ctFired, 1);
    EXPECT_FALSE(wndHasTimer(slID));
    EXPECT_EQ(wndSetTimer(1.0f, 2), 2);
  });
}

TEST_F(MessagePump, GuiTimersFireOnlyFromTheWait) {
  const SLONG slID = wndSetTimer(0.0f, 0);
  LetTimersFall();
  Pump();
  EXPECT_TRUE(Events(WEK_TIMER).empty());
  wndWaitForMessages(FALSE);
  ASSERT_EQ(Events(WEK_TIMER).size(), 1u);
  EXPECT_EQ(Events(WEK_TIMER)[0].re_we.we_slTimerID, slID);
  EXPECT_EQ(Kinds().front(), WEK_PRE_IDLE);
}

TEST_F(MessagePump, TimersNeedAMainWindow) {
  wndDestroyMainWindow();
  EXPECT_EQ(wndSetTimer(1.0f, 2), -1);
  wndKillTimer(1);
}

TEST_F(MessagePump, WakeJustBeforeBlockingEndsTheWait) {
  wf_fnOnEvent = [](COSWindow *, const COSWindowEvent &we) {
    if (we.we_eKind == WEK_IDLE) std::thread(wndWakeMessageLoop).join();
  };
  wndWaitForMessages(TRUE);
  EXPECT_EQ(Kinds(), (std::vector<SLONG>{WEK_PRE_IDLE, WEK_IDLE}));
  // Taken by the wait it ended: left counted, it would end the next wait too.
  EXPECT_EQ(wndState().wls_ulWake1.load(), wndState().wls_ulWake2.load());
}

// A wake that comes before the idle step is not lost: the wait returns
// instead of blocking until the next event.
TEST_F(MessagePump, WakeBeforeTheIdleStepEndsTheWait) {
  struct Case {
    const char *strWhen;
    SLONG eWakingEvent;  // 0: before the call
  } aCases[] = {{"before the call", 0}, {"while the pre-idle event is handled", WEK_PRE_IDLE}};
  for (const Case &c : aCases) {
    wndWaitForMessages(FALSE);  // takes any wake that is pending
    wf_aEvents.clear();
    wf_fnOnEvent = [&](COSWindow *, const COSWindowEvent &we) {
      if (we.we_eKind == c.eWakingEvent) std::thread(wndWakeMessageLoop).join();
    };
    if (c.eWakingEvent == 0) std::thread(wndWakeMessageLoop).join();
    wndWaitForMessages(TRUE);
    EXPECT_EQ(Kinds(), (std::vector<SLONG>{WEK_PRE_IDLE, WEK_IDLE})) << c.strWhen;
    // Taken: the wakes are used up.
    EXPECT_EQ(wndState().wls_ulWake1.load(), wndState().wls_ulWake2.load()) << c.strWhen;
  }
}

TEST_F(MessagePump, WakeFromAnotherThreadEndsABlockingWait) {
  // The wake is sent only once the main thread has committed to blocking, so
  // the wait can end only through it: a lost wake hangs here until the
  // test's time limit. A wait that returns without blocking (a wake left
  // over from before) ends the waker instead, and fails.
  WindowLayerState &wls = wndState();
  std::atomic<bool> bReturned{false};
  bool bWoke = false;
  std::thread th([&] {
    while (!bReturned) {
      {
        CMutexLocker ml(&wls.wls_mxLayer, TRUE);
        if (wls.wls_bWaiting) break;
      }
      std::this_thread::yield();
    }
    if (bReturned) return;
    bWoke = true;
    wndWakeMessageLoop();
  });
  wndWaitForMessages(TRUE);
  bReturned = true;
  th.join();
  ASSERT_TRUE(bWoke) << "the wait returned without blocking";
  EXPECT_EQ(Kinds(), (std::vector<SLONG>{WEK_PRE_IDLE, WEK_IDLE}));
  EXPECT_FALSE(wls.wls_bWaiting);
  // The wake came as a message, which the next pump takes.
  EXPECT_TRUE(osEventPending());
  EXPECT_TRUE(Pump());
}

TEST_F(MessagePump, QuitEndsThePump) {
  wndPostQuit();
  EXPECT_FALSE(Pump());
  EXPECT_TRUE(Pump());
}

TEST_F(MessagePump, TimerIntervalsAreClampedAndDieWithTheMainWindow) {
  struct Case {
    FLOAT fSeconds;
    SQUAD llIntervalMs;
  } const acases[] = {
      {1e30f, WND_MAX_TIMER_MS}, {3e9f, WND_MAX_TIMER_MS}, {2.5f, 2500}, {0.001f, 10}, {-5.0f, 10},
  };
  WindowLayerState &wls = wndState();
  for (const Case &c : acases) {
    const SLONG slID = wndSetTimer(c.fSeconds, 2);
    ASSERT_GT(wls.wls_atmTimers.Count(), 0);
    EXPECT_EQ(wls.wls_atmTimers[wls.wls_atmTimers.Count() - 1].tm_llIntervalMs, c.llIntervalMs) << c.fSeconds;
    EXPECT_TRUE(wndHasTimer(slID));
  }
  const SLONG slID = wndSetTimer(0.0f, 2);
  wndDestroyMainWindow();
  EXPECT_FALSE(wndHasTimer(slID));
  EXPECT_EQ(wls.wls_atmTimers.Count(), 0);
  EXPECT_EQ(wls.wls_aslFiredTimers.Count(), 0);
}
