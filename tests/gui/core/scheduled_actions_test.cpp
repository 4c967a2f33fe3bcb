#include "gui/core/scheduled_actions.h"

#include <string>
#include <thread>

#include "core/errors/exception.h"
#include "gui/core/gui_args.h"
#include "gui/core/gui_loop.h"
#include "platform/window/message_pump.h"
#include "platform/window/window_state.h"
#include "tests/gui/core/gui_core_test_support.h"
#include "tests/support/code_guard_counter.h"

namespace {
std::string &ScheduledLog(void) {
  static std::string str;
  return str;
}

// The callback's context is the text it logs.
ULONG LogContext(void *pvText) {
  ScheduledLog() += std::string(static_cast<const char *>(pvText)) + " ";
  return 1;
}

void Schedule(const char *strText, ScheduledActionOccurrence sao = SAO_AFTER) {
  guiScheduleCallback(&LogContext, const_cast<char *>(strText), nullptr, sao);
}

// Runs every occurrence until the queue is empty, so no record outlives a
// test. The queue lives as long as the process: it is emptied first too, of
// what an earlier test scheduled outside a message loop (a popped cursor's
// update) and no pass ran.
class ScheduledAction : public GuiCoreTest {
protected:
  void SetUp(void) override {
    GuiCoreTest::SetUp();
    RunEveryOccurrence();
    ASSERT_EQ(guiCountScheduledActions(), 0);
    ScheduledLog().clear();
  }
  void TearDown(void) override {
    RunEveryOccurrence();
    EXPECT_EQ(guiCountScheduledActions(), 0);
    GuiCoreTest::TearDown();
  }
  static void RunEveryOccurrence(void) {
    for (ScheduledActionOccurrence sao : {SAO_AFTER, SAO_BEFORE, SAO_ONIDLE}) guiRunScheduledActions(sao);
  }
};

class CountingUpdate : public CDeferredUpdate {
public:
  INDEX cu_ctUpdates = 0;
  void Update(void) override { cu_ctUpdates++; }
};
}  // namespace

TEST_F(ScheduledAction, EachOccurrenceRunsItsOwnRecordsInOrder) {
  guiScheduleCallback(
      [](void *) -> ULONG {
        ScheduledLog() += "first ";
        Schedule("later");  // waits for the next run
        return 1;
      },
      nullptr, nullptr, SAO_AFTER);
  Schedule("before", SAO_BEFORE);
  Schedule("second");
  guiRunScheduledActions(SAO_AFTER);
  EXPECT_EQ(ScheduledLog(), "first second ");
  EXPECT_EQ(guiCountScheduledActions(), 2);
  guiRunScheduledActions(SAO_AFTER);
  guiRunScheduledActions(SAO_BEFORE);
  EXPECT_EQ(ScheduledLog(), "first second later before ");
}

TEST_F(ScheduledAction, ANestedRunExecutesOnlyWhatCameAfterTheOuterRunBegan) {
  guiScheduleCallback(
      [](void *) -> ULONG {
        ScheduledLog() += "outer ";
        Schedule("inner");
        guiRunScheduledActions(SAO_AFTER);  // a modal loop inside the action
        return 1;
      },
      nullptr, nullptr, SAO_AFTER);
  Schedule("queued");
  guiRunScheduledActions(SAO_AFTER);
  EXPECT_EQ(ScheduledLog(), "outer inner queued ");
  EXPECT_EQ(guiCountScheduledActions(), 0);
}

TEST_F(ScheduledAction, AThrowingActionLeavesTheRestToRunLater) {
  guiScheduleCallback([](void *) -> ULONG { throw QuorvelEngine::CSimpleException("Action failed"); }, nullptr, nullptr,
                      SAO_AFTER);
  Schedule("next");
  EXPECT_THROW(guiRunScheduledActions(SAO_AFTER), QuorvelEngine::CException);
  // The thrown record is gone, the next one is free again.
  EXPECT_EQ(guiCountScheduledActions(), 1);
  guiRunScheduledActions(SAO_AFTER);
  EXPECT_EQ(ScheduledLog(), "next ");
}

TEST_F(ScheduledAction, OnlyEarlierOccurrencesWakeTheLoop) {
  WindowLayerState &wls = wndState();
  wndWaitForMessages(FALSE);  // takes any wake that is pending
  Schedule("after");
  EXPECT_EQ(wls.wls_ulWake1.load(), wls.wls_ulWake2.load());
  std::thread thr([] { Schedule("before", SAO_BEFORE); });
  thr.join();
  EXPECT_NE(wls.wls_ulWake1.load(), wls.wls_ulWake2.load());
  guiRunScheduledActions(SAO_BEFORE);
  EXPECT_EQ(ScheduledLog(), "before ");
}

TEST_F(ScheduledAction, ArgumentsTravelAndMisuseIsReported) {
  CCmdArgHolder cah = CCmdArgHolder::FromIndex(42);
  guiScheduleCallback(
      [](void *) -> ULONG {
        ScheduledLog() += std::to_string(guiGetArgumentIndex(0)) + " ";
        return 1;
      },
      nullptr, cah.cah_pcalList, SAO_ONIDLE);
  const INDEX iDepth = guiGetArgumentDepth();
  guiRunScheduledActions(SAO_ONIDLE);
  EXPECT_EQ(ScheduledLog(), "42 ");
  EXPECT_EQ(guiGetArgumentDepth(), iDepth);
  CCodeGuardCounter cgc;
  guiScheduleCallback(nullptr, nullptr, nullptr, SAO_AFTER);
  guiScheduleCommand(IDENT(), nullptr, SAO_AFTER);
  guiScheduleMessage(nullptr, IDENT::FromText("Message.X"), nullptr, SAO_AFTER);
  EXPECT_EQ(cgc.Count(), 3);
  EXPECT_EQ(guiCountScheduledActions(), 0);
}

TEST_F(ScheduledAction, DeferredUpdatesRunEveryIdlePassUntilCancelled) {
  CountingUpdate cuNever;
  cuNever.Cancel();  // never requested: nothing
  CountingUpdate *pcu = new CountingUpdate;
  pcu->Request();
  pcu->Request();  // once is enough
  guiRunIdleCallbacks();
  guiRunIdleCallbacks();
  EXPECT_EQ(pcu->cu_ctUpdates, 2);
  pcu->Cancel();
  delete pcu;
  guiRunIdleCallbacks();  // touches nothing (ASan would tell)
  CountingUpdate cu;
  cu.Request();
  guiRunIdleCallbacks();
  EXPECT_EQ(cu.cu_ctUpdates, 1);
}
