#include "core/handles/handles.h"
#include "core/threads/mutex.h"
#include "gui/augments/augment_family.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/augments/activation/master_augment.h"
#include "gui/augments/activation/modal_augment.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/input/gui_commands.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_loop.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_services.h"
#include "gui/core/scheduled_actions.h"
#include "os/os_events.h"
#include "platform/window/window_state.h"
#include "tests/gui/augments/activation/activation_fixture.h"
#include "tests/support/code_guard_counter.h"

#include <atomic>
#include <thread>

namespace {
class ModalAugment : public ActivationFixture {};

ULONG HandleCommand(void *) { return 1; }

struct ModalRecord {
  IModalAugment *mr_pma = nullptr;
  std::vector<std::string> mr_astr;
};

ULONG OnSetModal(void *pvRecord, CGuiObject *) {
  ModalRecord &mr = *static_cast<ModalRecord *>(pvRecord);
  mr.mr_astr.push_back(IModalAugment::IsModal(mr.mr_pma) ? "SetModal:modal" : "SetModal:modeless");
  return FALSE;
}

ULONG OnSetModeless(void *pvRecord, CGuiObject *) {
  static_cast<ModalRecord *>(pvRecord)->mr_astr.push_back("SetModeless");
  return FALSE;
}
}  // namespace

TEST_F(ModalAugment, SetModelessFromAnUpdateEndsTheRunAfterThatStep) {
  CTestPanel *ptp = Node("N", {0, 0, 100, 100});
  ModalRecord mr;
  mr.mr_pma = guiAddModalAugment(ptp);
  guiSubscribeEvent(ptp, Id("Message.SetModal"), &mr, &OnSetModal);
  guiSubscribeEvent(ptp, Id("Message.SetModeless"), &mr, &OnSetModeless);
  BOOL bModalInUpdate = FALSE;
  const INDEX ctSteps = RunModalUntil(ptp, [&](INDEX) {
    bModalInUpdate = IModalAugment::IsModal(mr.mr_pma);
    EXPECT_EQ(guiGetModalDepth(), 1);
    return TRUE;
  });
  EXPECT_EQ(ctSteps, 1);
  EXPECT_TRUE(bModalInUpdate);
  EXPECT_EQ(mr.mr_astr, (std::vector<std::string>{"SetModal:modal", "SetModeless"}));
  EXPECT_FALSE(IModalAugment::IsModal(mr.mr_pma));
  EXPECT_EQ(guiGetModalDepth(), 0);
  // Ending a run that is not active is refused.
  CCodeGuardCounter cgc;
  IModalAugment::SetModeless(mr.mr_pma);
  EXPECT_LE(cgc.Count(), 1);
  EXPECT_EQ(mr.mr_astr.size(), 2u);
}

// Clicks queued before the run: the one outside the modal node reaches
// nothing, the one on its child arrives.
TEST_F(ModalAugment, OnlyTheModalNodeAndWhatBelongsToItTakeTheMouse) {
  WindowedRoot();
  CTestPanel *ptpN = Node("N", {0, 0, 200, 200});
  CTestPanel *ptpChild = Node("C", {10, 10, 60, 60}, ptpN);
  CTestPanel *ptpOutside = Node("O", {300, 300, 400, 400});
  CTestPanel *ptpPopup = Node("P", {500, 0, 600, 100});
  IMasterAugment::SetMaster(guiAddMasterAugment(ptpPopup), ptpChild);
  PushMouse(OSE_MOUSE_DOWN, 350, 350);
  PushMouse(OSE_MOUSE_UP, 350, 350);
  PushMouse(OSE_MOUSE_DOWN, 30, 30);
  PushMouse(OSE_MOUSE_UP, 30, 30);
  PushMouse(OSE_MOUSE_DOWN, 550, 50);
  PushMouse(OSE_MOUSE_UP, 550, 50);
  RunModalUntil(ptpN, [&](INDEX) { return ptpPopup->tp_ctMouse >= 2; });
  EXPECT_EQ(ptpOutside->tp_ctMouse, 0);
  EXPECT_EQ(ptpChild->tp_ctMouse, 2);
  // A popup whose master is inside the modal node belongs to it.
  EXPECT_EQ(ptpPopup->tp_ctMouse, 2);
  // After the run the outside node takes clicks again.
  Press({350, 350});
  EXPECT_EQ(ptpOutside->tp_ctMouse, 1);
}

TEST_F(ModalAugment, OnlyTheSuperRouterAndTheModalNodesRoutersTakeCommands) {
  CTestPanel *ptpN = Node("N", {0, 0, 200, 200});
  CTestPanel *ptpOutside = Node("O", {300, 300, 400, 400});
  guiRegisterCommand(guiGetSuperCommandHandler(), "Command.TestModalSuper", "", "", &HandleCommand, nullptr);
  struct Routed {
    CGuiNode *r_pgn;
    const char *r_strHandler;
    const char *r_strCommand;
  };
  for (const Routed &r : {Routed{ptpN, "CommandHandler.TestModalInside", "Command.TestModalInside"},
                          Routed{ptpOutside, "CommandHandler.TestModalOutside", "Command.TestModalOutside"}}) {
    guiRegisterCommand(guiGetCommandHandler(Id(r.r_strHandler)), r.r_strCommand, "", "", &HandleCommand, nullptr);
    ICommandRouterAugment *pcra = guiAddCommandRouterAugment(r.r_pgn);
    ICommandRouterAugment::AddRouter(pcra, guiGetGlobalCommandRouter(), 100, FALSE, Id(r.r_strHandler), FALSE);
    ICommandRouterAugment::ConnectRouters(pcra, IDENT());
  }
  const auto Execute = [](const char *strCommand) { return guiExecuteCommand(Id(strCommand)); };
  SLONG aslInRun[3] = {};
  RunModalUntil(ptpN, [&](INDEX) {
    aslInRun[0] = Execute("Command.TestModalSuper");
    aslInRun[1] = Execute("Command.TestModalInside");
    aslInRun[2] = Execute("Command.TestModalOutside");
    return TRUE;
  });
  EXPECT_EQ(aslInRun[0], 1);
  EXPECT_EQ(aslInRun[1], 1);
  EXPECT_NE(aslInRun[2], 1);
  EXPECT_EQ(Execute("Command.TestModalOutside"), 1);
}

TEST_F(ModalAugment, NestedRunsCountTheDepth) {
  CTestPanel *ptpOuter = Node("Outer", {0, 0, 200, 200});
  CTestPanel *ptpInner = Node("Inner", {10, 10, 60, 60}, ptpOuter);
  INDEX iDepthInner = -1;
  INDEX iDepthAfterInner = -1;
  RunModalUntil(ptpOuter, [&](INDEX) {
    RunModalUntil(ptpInner, [&](INDEX) {
      iDepthInner = guiGetModalDepth();
      return TRUE;
    });
    iDepthAfterInner = guiGetModalDepth();
    return TRUE;
  });
  EXPECT_EQ(iDepthInner, 2);
  EXPECT_EQ(iDepthAfterInner, 1);
  EXPECT_EQ(guiGetModalDepth(), 0);
  // A run in progress cannot be started again.
  CCodeGuardCounter cgc;
  RunModalUntil(ptpOuter, [&](INDEX) {
    IModalAugment::RunModal(guiGetModalAugment(ptpOuter));
    return TRUE;
  });
  EXPECT_LE(cgc.Count(), 1);
  EXPECT_EQ(guiGetModalDepth(), 0);
}

// The host is terminated and freed by what the pump runs: the run ends, and
// nothing of it is touched afterwards.
TEST_F(ModalAugment, TerminatingTheNodeEndsTheRunAlsoWhenItIsFreedInThePump) {
  WindowedRoot();
  CTestPanel *ptpN = Node("N", {0, 0, 200, 200});
  const ULONG hgn = hdlPointerToHandle(ptpN);
  guiScheduleCallback(
      [](void *pvHandle) -> ULONG {
        CGuiNode *pgn = static_cast<CGuiNode *>(hdlHandleToPointer(*static_cast<const ULONG *>(pvHandle)));
        if (pgn != nullptr) guiTerminateNode(pgn);
        guiRunDeferredDestruction();
        return TRUE;
      },
      const_cast<ULONG *>(&hgn), nullptr, SAO_AFTER);
  PushMouse(OSE_MOUSE_MOVE, 300, 300);
  const INDEX ctSteps = RunModalUntil(ptpN, [](INDEX) { return FALSE; });
  EXPECT_LT(ctSteps, MODAL_STEP_LIMIT);
  EXPECT_EQ(hdlHandleToPointer(hgn), nullptr);
  EXPECT_EQ(guiGetModalDepth(), 0);
  // The controllers are back to their own scopes.
  Press({20, 20});
}

TEST_F(ModalAugment, TerminatingTheNodeDuringItsRunEndsIt) {
  CTestPanel *ptpN = Node("N", {0, 0, 200, 200});
  const INDEX ctSteps = RunModalUntil(ptpN, [ptpN](INDEX iStep) {
    if (iStep == 0) guiTerminateNode(ptpN);
    return FALSE;
  });
  EXPECT_EQ(ctSteps, 1);
  EXPECT_EQ(guiGetModalDepth(), 0);
}

namespace {
class ModalRunWaits : public ActivationFixture {};

// Watches, from another thread, for the window loop to block; once it does
// (or the watch is called off) the loop is woken.
class BlockWatch {
public:
  std::atomic<BOOL> bw_bSeen{FALSE};
  std::atomic<BOOL> bw_bCalledOff{FALSE};

  BlockWatch(void)
      : bw_th([this] {
          WindowLayerState &wls = wndState();
          while (!bw_bCalledOff) {
            {
              CMutexLocker ml(&wls.wls_mxLayer, TRUE);
              if (wls.wls_bWaiting) {
                bw_bSeen = TRUE;
                break;
              }
            }
            std::this_thread::yield();
          }
          guiWakeMessageLoop();
        }) {}
  ~BlockWatch(void) {
    bw_bCalledOff = TRUE;
    bw_th.join();
  }

private:
  std::thread bw_th;
};

void EndRunFromIdle(void *pvAugment) { IModalAugment::SetModeless(static_cast<IModalAugment *>(pvAugment)); }
}  // namespace

// A run ended by the idle step itself returns at once instead of sleeping
// until the next event.
TEST_F(ModalRunWaits, ARunEndedInTheIdleStepDoesNotSleep) {
  WindowedRoot();
  CTestPanel *ptpN = Node("N", {0, 0, 200, 200});
  IModalAugment *pma = guiAddModalAugment(ptpN);
  guiAddIdleCallback(&EndRunFromIdle, pma);
  BlockWatch bw;
  IModalAugment::RunModal(pma);
  guiRemoveIdleCallback(&EndRunFromIdle, pma);
  EXPECT_FALSE(bw.bw_bSeen);
  EXPECT_FALSE(IModalAugment::IsModal(pma));
}

namespace {
ULONG EndRunOnUpdate(void *pvAugment, CGuiObject *) {
  IModalAugment::SetModeless(static_cast<IModalAugment *>(pvAugment));
  return 0;
}
}  // namespace

// However a run ends, in its idle step or in its own turn, the loop outside
// sleeps at its next wait: the end leaves no wake behind for an idle pass
// that nothing asked for.
TEST_F(ModalRunWaits, AnEndedRunLeavesTheLoopOutsideToSleep) {
  WindowedRoot();
  CTestPanel *ptpN = Node("N", {0, 0, 200, 200});
  IModalAugment *pma = guiAddModalAugment(ptpN);
  guiProcessMessages();
  for (BOOL bFromIdle : {TRUE, FALSE}) {
    SCOPED_TRACE(bFromIdle ? "ended in the idle step" : "ended in the run's update");
    if (bFromIdle) {
      guiAddIdleCallback(&EndRunFromIdle, pma);
    } else {
      guiSubscribeEvent(ptpN, Id("Message.UpdateModalData"), pma, &EndRunOnUpdate, "Desc.Test");
    }
    IModalAugment::RunModal(pma);
    if (bFromIdle) {
      guiRemoveIdleCallback(&EndRunFromIdle, pma);
    } else {
      guiUnsubscribeEvent(ptpN, Id("Message.UpdateModalData"), pma, &EndRunOnUpdate);
    }
    guiProcessMessages();
    BlockWatch bw;
    guiRunIdle(TRUE);
    EXPECT_TRUE(bw.bw_bSeen);
  }
}

namespace {
// An idle run woken only by a node timer: it ends at the last tick and counts
// the idle passes it took meanwhile.
struct TickedRun {
  IModalAugment *tr_pma = nullptr;
  INDEX tr_ctTicks = 0;
  INDEX tr_ctIdle = 0;
};
constexpr INDEX RUN_TICKS = 5;

ULONG OnTick(void *pvRun, CGuiObject *) {
  TickedRun &tr = *static_cast<TickedRun *>(pvRun);
  if (++tr.tr_ctTicks == RUN_TICKS) IModalAugment::SetModeless(tr.tr_pma);
  return FALSE;
}

void CountTickedIdle(void *pvRun) { static_cast<TickedRun *>(pvRun)->tr_ctIdle++; }
}  // namespace

// Without input the run sleeps until the timer is due: a few idle passes per
// tick, not one on every turn of a spinning loop.
TEST_F(ModalRunWaits, AnIdleRunWaitsForItsTimer) {
  WindowedRoot();
  CTestPanel *ptpN = Node("N", {0, 0, 200, 200});
  TickedRun tr;
  tr.tr_pma = guiAddModalAugment(ptpN);
  guiSubscribeEvent(ptpN, Id("Message.Timer"), &tr, &OnTick, "Desc.Test");
  guiSetNodeTimer(ptpN, 0.02f, Id("Timer.Test"));
  guiAddIdleCallback(&CountTickedIdle, &tr);
  IModalAugment::RunModal(tr.tr_pma);
  guiRemoveIdleCallback(&CountTickedIdle, &tr);
  guiKillNodeTimer(ptpN, Id("Timer.Test"));
  guiUnsubscribeEvent(ptpN, Id("Message.Timer"), &tr, &OnTick);
  EXPECT_EQ(tr.tr_ctTicks, RUN_TICKS);
  EXPECT_LE(tr.tr_ctIdle, 3 * RUN_TICKS + 3);
}

// The waits of an idle run leave nothing in the system's queue: the next
// event put there is the next one taken, not one behind entries that only
// grow while the program idles and that every look at the queue walks.
TEST_F(ModalRunWaits, IdleWaitsLeaveTheSystemQueueEmpty) {
  WindowedRoot();
  CTestPanel *ptpN = Node("N", {0, 0, 200, 200});
  guiProcessMessages();
  TickedRun tr;
  tr.tr_pma = guiAddModalAugment(ptpN);
  guiSubscribeEvent(ptpN, Id("Message.Timer"), &tr, &OnTick, "Desc.Test");
  guiSetNodeTimer(ptpN, 0.02f, Id("Timer.Test"));
  IModalAugment::RunModal(tr.tr_pma);
  guiKillNodeTimer(ptpN, Id("Timer.Test"));
  guiUnsubscribeEvent(ptpN, Id("Message.Timer"), &tr, &OnTick);
  ASSERT_EQ(tr.tr_ctTicks, RUN_TICKS);
  OsEvent oeWake;
  oeWake.oe_eType = OSE_WAKE;
  ASSERT_TRUE(osEventPush(oeWake));
  OsEvent oe;
  ASSERT_TRUE(osEventPoll(oe));
  EXPECT_EQ(oe.oe_eType, OSE_WAKE);
  EXPECT_FALSE(osEventPending());
}

namespace {
// A button pressed, as it were, outside any input event on every idle pass:
// its answer is scheduled for after a pass, and the fifth ends the run.
struct IdlePresses {
  IModalAugment *ip_pma = nullptr;
  const BlockWatch *ip_pbw = nullptr;  // once it saw the loop sleep the run ends
  INDEX ip_ctAnswers = 0;
};
constexpr INDEX IDLE_PRESSES = 5;

ULONG Answer(void *pvPresses) {
  IdlePresses &ip = *static_cast<IdlePresses *>(pvPresses);
  if (++ip.ip_ctAnswers == IDLE_PRESSES) IModalAugment::SetModeless(ip.ip_pma);
  return 1;
}

void PressAtIdle(void *pvPresses) {
  IdlePresses &ip = *static_cast<IdlePresses *>(pvPresses);
  if (ip.ip_pbw->bw_bSeen) {
    IModalAugment::SetModeless(ip.ip_pma);
  } else if (guiCountScheduledActions() == 0) guiScheduleCallback(&Answer, pvPresses, nullptr, SAO_AFTER);
}
}  // namespace

// Work an idle callback leaves for after a pass is taken by the next pass,
// not left until some input wakes the loop: the run never sleeps with an
// answer pending.
TEST_F(ModalRunWaits, WorkScheduledAtIdleRunsWithoutInput) {
  WindowedRoot();
  CTestPanel *ptpN = Node("N", {0, 0, 200, 200});
  IdlePresses ip;
  ip.ip_pma = guiAddModalAugment(ptpN);
  guiAddIdleCallback(&PressAtIdle, &ip);
  {
    BlockWatch bw;
    ip.ip_pbw = &bw;
    IModalAugment::RunModal(ip.ip_pma);
    EXPECT_FALSE(bw.bw_bSeen);
  }
  guiRemoveIdleCallback(&PressAtIdle, &ip);
  EXPECT_EQ(ip.ip_ctAnswers, IDLE_PRESSES);
  EXPECT_FALSE(IModalAugment::IsModal(ip.ip_pma));
  guiRunScheduledActions(SAO_AFTER);
}
