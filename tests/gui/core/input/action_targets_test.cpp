/*
 * Checks the targets that run a command, a message or a callback, at once or through the scheduled
 * actions, and the GUI timers keyed by identifier and owner. Execute(TRUE) answers with the
 * outcome of the run, while Execute(FALSE) only queues and the work happens when
 * guiRunScheduledActions is called. The timer tests need a main window, whose handler hands each
 * system timer event to the GUI timers while the test pumps messages.
 */
#include "gui/core/input/action_targets.h"

#include <string>
#include <vector>

#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/gui_args.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_timers.h"
#include "gui/core/scheduled_actions.h"
#include "platform/window/message_pump.h"
#include "platform/window/window.h"
#include "tests/gui/core/gui_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

// Counts its calls per timer identifier.
class CTestTimer : public CBaseTimer {
public:
  MD_DECLARE_TYPE()
  std::vector<std::string> tt_astrElapsed;
  SLONG OnElapsed(IDENT idTimer) override {
    tt_astrElapsed.push_back(idTimer.GetText());
    return 1;
  }
  INDEX Count(const char *strTimer) const {
    INDEX ct = 0;
    for (const std::string &str : tt_astrElapsed) ct += str == strTimer ? 1 : 0;
    return ct;
  }
};

MD_DECLARATIONS(GuiCoreTest) {
  MD_CLASS(CTestTimer, CBaseTimer, 1)
  MD_END_CLASS()
}

namespace {
class ActionTarget : public GuiFixture {
protected:
  void TearDown(void) override {
    // A test may end with an action still queued, as CommandsRunNowOrLater does. It is run here,
    // while the GUI is still up.
    guiRunScheduledActions(SAO_AFTER);
    GuiFixture::TearDown();
  }
};

// A main window whose timer events reach the GUI timers, as the window
// augment passes them on.
class GuiTimer : public GuiFixture {
protected:
  void SetUp(void) override {
    GuiFixture::SetUp();
    gt_pwnd = wndCreateWindow(nullptr, "Timers", {0, 0, 64, 64}, WCF_APPWINDOW, WRM_CLIENT);
    ASSERT_NE(gt_pwnd, nullptr);
    wndSetMainWindow(gt_pwnd);
    wndSetEventHandler(
        gt_pwnd,
        [](COSWindow *, const COSWindowEvent &we, void *) -> BOOL {
          if (we.we_eKind == WEK_TIMER) guiOnSystemTimer(ULONG(we.we_slTimerID));
          return TRUE;
        },
        nullptr);
  }
  void TearDown(void) override {
    // The GUI timers are freed before the main window goes, and both before the CTestTimer
    // objects.
    guiFreeTimers();
    wndSetMainWindow(nullptr);
    wndDestroyWindow(gt_pwnd);
    GuiFixture::TearDown();
  }
  CTestTimer *NewTimer(void) {
    CTestTimer *ptt = new (mdGetType<CTestTimer>()) CTestTimer;
    gt_aptt.push_back(ptt);
    return ptt;
  }
  // The test framework destroys the fixture after TearDown, so the timers are deleted only once
  // guiFreeTimers has run. Tests therefore must not delete what NewTimer returns.
  ~GuiTimer(void) override {
    for (CTestTimer *ptt : gt_aptt) memDeleteObject(ptt);
  }
  COSWindow *gt_pwnd = nullptr;
  std::vector<CTestTimer *> gt_aptt;
};
}  // namespace

TEST_F(ActionTarget, CommandsRunNowOrLater) {
  // The command's lambda captures nothing, so a static carries the argument out. The start value
  // of -1 can't be mistaken for the 7 passed below.
  static INDEX s_iArgument = -1;
  guiRegisterCommand(
      guiGetSuperCommandHandler(), "Command.TargetProbe", "", "",
      [](void *) -> ULONG {
        s_iArgument = guiGetArgumentIndex(0);
        return 1;
      },
      nullptr);
  CCommandTarget *pct = new (mdGetType<CCommandTarget>()) CCommandTarget;
  CCmdArgHolder cah = CCmdArgHolder::FromIndex(7);
  pct->Set(Id("Command.TargetProbe"), cah.cah_pcalList);
  EXPECT_EQ(pct->Execute(TRUE), 1);
  EXPECT_EQ(s_iArgument, 7);
  pct->Set(Id("Command.NobodyHandles"), nullptr);
  EXPECT_EQ(pct->Execute(TRUE), 0);
  const INDEX ctQueued = guiCountScheduledActions();
  // Still the command nobody handles: run at once it answered 0, but queued it answers 1. The
  // deferred result says that the action was queued, not that anything handled it.
  EXPECT_EQ(pct->Execute(FALSE), 1);
  EXPECT_EQ(guiCountScheduledActions(), ctQueued + 1);
  pct->Set(IDENT(), nullptr);
  CCodeGuardCounter cgc;
  // A target without a command is reported as well as answered with 0.
  EXPECT_EQ(pct->Execute(TRUE), 0);
  EXPECT_EQ(cgc.Count(), 1);
  memDeleteObject(pct);
}

TEST_F(ActionTarget, MessagesReachLivingObjectsOnly) {
  CTestObject *pto = NewTestObject();
  pto->to_bHandleResult = TRUE;
  CMessageTarget *pmt = new (mdGetType<CMessageTarget>()) CMessageTarget;
  pmt->Set(Id("Message.TargetProbe"), pto, nullptr);
  EXPECT_EQ(pmt->Execute(TRUE), 1);
  EXPECT_EQ(pto->to_strLog, "H:Message.TargetProbe ");
  Destroy(pto);
  CCodeGuardCounter cgc;
  // The target was set while the object lived and is not told of its end. Execute has to notice
  // that itself: it answers 0 and reports once.
  EXPECT_EQ(pmt->Execute(TRUE), 0);
  EXPECT_EQ(cgc.Count(), 1);
  memDeleteObject(pmt);
}

TEST_F(ActionTarget, CallbacksAnswerTheirResult) {
  CCallbackTarget *pct = new (mdGetType<CCallbackTarget>()) CCallbackTarget;
  INDEX ctCalls = 0;
  // The callback raises the counter and answers the new count plus 4, so the first run gives 1 + 4
  // = 5. The deferred call answers 1 and leaves the counter at 1 until the SAO_AFTER actions run
  // and make it 2.
  pct->Set([](void *pv) -> ULONG { return ULONG(++*static_cast<INDEX *>(pv)) + 4; }, &ctCalls, nullptr);
  EXPECT_EQ(pct->Execute(TRUE), 5);
  EXPECT_EQ(pct->Execute(FALSE), 1);
  EXPECT_EQ(ctCalls, 1);
  guiRunScheduledActions(SAO_AFTER);
  EXPECT_EQ(ctCalls, 2);
  memDeleteObject(pct);
}

TEST_F(GuiTimer, KeysAreIdentifierAndOwner) {
  CTestTimer *ptt = NewTimer();
  int iOwnerA = 0, iOwnerB = 0;
  CCodeGuardCounter cgc;
  guiSetTimer(ptt, 0.001f, Id("Timer.Probe"), &iOwnerA);
  guiSetTimer(ptt, 0.001f, Id("Timer.Probe"), &iOwnerA);  // refused
  EXPECT_EQ(cgc.Count(), 1);
  guiSetTimer(ptt, 0.001f, Id("Timer.Probe"), &iOwnerB);
  EXPECT_EQ(guiFindTimer(Id("Timer.Probe"), &iOwnerB), ptt);
  // A null owner is a key of its own, not a wildcard: the timers set for the two owners are not
  // found through it.
  EXPECT_EQ(guiFindTimer(Id("Timer.Probe"), nullptr), nullptr);
  guiSetTimer(ptt, 0.0f, Id("Timer.Zero"), &iOwnerA);  // refused as well, from the same place
  EXPECT_EQ(guiFindTimer(Id("Timer.Zero"), &iOwnerA), nullptr);
}

TEST_F(GuiTimer, KillingOneOfThreeKeepsTheOthersFiring) {
  CTestTimer *ptt = NewTimer();
  guiSetTimer(ptt, 0.001f, Id("Timer.A"), nullptr);
  guiSetTimer(ptt, 0.001f, Id("Timer.B"), nullptr);
  guiSetTimer(ptt, 0.001f, Id("Timer.C"), nullptr);
  guiKillTimer(ptt, Id("Timer.A"));
  // The killed timer is gone from the lookup at once, before any message is processed. Its count
  // of 0 after the loop shows that no late event reached it either.
  EXPECT_EQ(guiFindTimer(Id("Timer.A"), nullptr), nullptr);
  // The message loop, until both others fired.
  while (ptt->Count("Timer.B") == 0 || ptt->Count("Timer.C") == 0) {
    guiProcessMessages();
    wndWaitForMessages(TRUE);
  }
  EXPECT_EQ(ptt->Count("Timer.A"), 0);
  guiKillTimer(ptt, Id("Timer.B"));
  guiKillTimer(ptt, Id("Timer.C"));
}

TEST_F(GuiTimer, KillingAMissingCallbackTimerIsNoFault) {
  CCodeGuardCounter cgc;
  // No timer was set under this key, so callers may kill a callback timer without first finding
  // out whether it runs.
  guiKillCallbackTimer(
      Id("Timer.ProgressBar"), [](IDENT, void *) {}, nullptr);
  EXPECT_EQ(cgc.Count(), 0);
  // A timer of another kind under the key is a fault.
  guiSetTimer(NewTimer(), 1.0f, Id("Timer.NotACallback"), nullptr);
  guiKillCallbackTimer(
      Id("Timer.NotACallback"), [](IDENT, void *) {}, nullptr);
  EXPECT_EQ(cgc.Count(), 1);
}
