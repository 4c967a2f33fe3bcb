/*
 * Checks how Enter, Escape and a close from outside reach a dialog's OnAccept and OnReject, and
 * when its host goes away as a result. A counting dialog records the calls, and the tests hold it
 * by a Ptr so that the counts can still be read after the host is destroyed. An accept can come at
 * once from the key or later from the queue of scheduled actions, so the tests run that queue by
 * hand and compare the counts before and after.
 */
#include "core/meta/types/declare.h"
#include "core/objects/ptr.h"
#include "gui/augments/state/close_augment.h"
#include "gui/augments/activation/modal_augment.h"
#include "gui/dialogs/common/dialog.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/keyboard_controller.h"
#include "gui/core/input/shortcut_keys.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/scheduled_actions.h"
#include "tests/gui/controls/dialog_fixture.h"
#include "tests/support/code_guard_counter.h"

// A dialog that counts its accepts and rejects and answers as told.
class CCountingDialog : public CDialog {
public:
  MD_DECLARE_TYPE()
  INDEX cd_ctAccepts = 0;
  INDEX cd_ctRejects = 0;
  // FALSE makes OnReject refuse, which keeps the host open.
  BOOL cd_bRejectAnswer = TRUE;
  INDEX cd_ctTaken = 0;
  // Stays at -1 until ConsumeEnter runs, so that "never taken" differs from "taken before any
  // accept", which is 0.
  INDEX cd_ctAcceptsAtTake = -1;
  BOOL OnAccept(void) override {
    cd_ctAccepts++;
    return TRUE;
  }
  BOOL OnReject(void) override {
    cd_ctRejects++;
    return cd_bRejectAnswer;
  }
};

MD_DECLARATIONS(GuiAugmentsTest) {
  MD_CLASS(CCountingDialog, CDialog, 1)
  MD_END_CLASS()
}

namespace {
// Takes Enter before the dialog's handlers, as a focused control would;
// its commands act on the dialog to note what it had by then.
ULONG ConsumeEnter(void *pv) {
  // The pointer is the target given to SetCommandTarget for this handler, so that has to be a
  // CCountingDialog.
  CCountingDialog *pdlg = static_cast<CCountingDialog *>(pv);
  pdlg->cd_ctTaken++;
  pdlg->cd_ctAcceptsAtTake = pdlg->cd_ctAccepts;
  // Nonzero counts the key as taken, which keeps the dialog from accepting at once.
  return 1;
}

class DialogCommands : public DialogFixture {
protected:
  Ptr<CCountingDialog> Hosted(ULONG ulStyles = DHS_FIXED_SIZE) {
    Ptr<CCountingDialog> pdlg(new (mdGetType<CCountingDialog>()) CCountingDialog);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_NE(
        pdlg->CreateHost(Box2l(10, 10, 210, 110), "", Id("Ident.TestDialog"), ulStyles, Id("Panel.Base"), nullptr),
        nullptr);
    return pdlg;
  }
  static void Enter(void) {
    guiGetKeyboardController()->HandleKeyboardEvent(KET_KEY_PRESS, KEY_ENTER, 0);
    guiGetKeyboardController()->HandleKeyboardEvent(KET_KEY_RELEASE, KEY_ENTER, 0);
  }
};
}  // namespace

TEST_F(DialogCommands, EnterAcceptsOnceAndClosesTheHostUnlessAutoDestructIsOff) {
  for (BOOL bAutoDestruct : {TRUE, FALSE}) {
    SCOPED_TRACE(bAutoDestruct);
    Ptr<CCountingDialog> pdlg = Hosted();
    if (!bAutoDestruct) pdlg->DisableAutoDestruct();
    // An active host routes its commands.
    guiFireEvent(pdlg->GetHostNode(), Id("Event.Activate"));
    Enter();
    // Nothing else took the key: the accept comes at once, and only once.
    EXPECT_EQ(pdlg->cd_ctAccepts, 1);
    // Runs whatever is still queued, to show that no second accept was waiting behind the first.
    guiRunScheduledActions(SAO_AFTER);
    EXPECT_EQ(pdlg->cd_ctAccepts, 1);
    EXPECT_EQ(pdlg->GetHostNode() == nullptr, bAutoDestruct);
    // With auto-destruct on, the accept has already removed the host; only the kept one has to be
    // destroyed here.
    if (!bAutoDestruct) pdlg->DestroyHost();
  }
}

TEST_F(DialogCommands, AnEndedDialogIgnoresADelayedAcceptStillQueued) {
  Ptr<CCountingDialog> pdlg = Hosted();
  CGuiNode *pgn = pdlg->GetHostNode();
  pdlg->dlg_pdiImplementation->di_ulFlags |= DIF_HANDLE_DELAYS;
  // Queued while the node is still alive and run only after DestroyHost, so the message outlives
  // its receiver and must not reach OnAccept.
  guiScheduleMessage(pgn, Id("Message.DelayedAcceptDialog"), nullptr, SAO_AFTER);
  pdlg->DestroyHost();
  guiRunScheduledActions(SAO_AFTER);
  EXPECT_EQ(pdlg->cd_ctAccepts, 0);
}

TEST_F(DialogCommands, ClosingFromOutsideAsksOnRejectAndARefusalKeepsTheHost) {
  Ptr<CCountingDialog> pdlg = Hosted(DHS_CLOSE);
  pdlg->cd_bRejectAnswer = FALSE;
  EXPECT_FALSE(guiCloseNode(pdlg->GetHostNode(), FALSE));
  EXPECT_EQ(pdlg->cd_ctRejects, 1);
  EXPECT_NE(pdlg->GetHostNode(), nullptr);
  // A refused close must not leave this flag set. The next close asks OnReject again, which brings
  // the count to 2.
  EXPECT_EQ(pdlg->dlg_pdiImplementation->di_ulFlags & DIF_QUIETCLOSE, 0u);
  pdlg->cd_bRejectAnswer = TRUE;
  EXPECT_TRUE(guiCloseNode(pdlg->GetHostNode(), FALSE));
  EXPECT_EQ(pdlg->cd_ctRejects, 2);
  EXPECT_EQ(pdlg->GetHostNode(), nullptr);
}

TEST_F(DialogCommands, ASecondCommandHandlerIsRefused) {
  Ptr<CCountingDialog> pdlg = Hosted();
  pdlg->SetCommandHandler(Id("CommandHandler.TestDialogOwn"));
  CCommandHandler *pchFirst = pdlg->dlg_pdiImplementation->di_pchCustom;
  ASSERT_NE(pchFirst, nullptr);
  // Created after the first handler is set, so that only the refusal of the second is counted.
  CCodeGuardCounter cgc;
  pdlg->SetCommandHandler(Id("CommandHandler.TestDialogOther"));
  EXPECT_EQ(cgc.Count(), 1);
  // The refusal must leave both the handler and its ident as they were; a change to one alone
  // would make them disagree.
  EXPECT_EQ(pdlg->dlg_pdiImplementation->di_pchCustom, pchFirst);
  EXPECT_EQ(pdlg->dlg_pdiImplementation->di_idCommandHandler, Id("CommandHandler.TestDialogOwn"));
  pdlg->DestroyHost();
}

TEST_F(DialogCommands, EnterTakenByAHigherHandlerAcceptsOnceAfterItWhenSniffingIsOn) {
  for (BOOL bSniffed : {TRUE, FALSE}) {
    SCOPED_TRACE(bSniffed);
    Ptr<CCountingDialog> pdlg = Hosted();
    // Keeps the host after the accept, so that both rounds end with the same DestroyHost.
    pdlg->DisableAutoDestruct();
    if (!bSniffed) pdlg->DisableSniffedAccept();
    const IDENT idHandler = Id("CommandHandler.TestEnterTaker");
    CCommandHandler *pch = guiFindCommandHandler(idHandler);
    // The handler is found by its ident and outlives the first round's dialog, so its command and
    // shortcut are registered only once.
    if (pch == nullptr) {
      pch = guiGetCommandHandler(idHandler);
      guiRegisterCommand(pch, "Command.TestTakeEnter", "Take enter", "", &ConsumeEnter, nullptr);
      guiRegisterShortcut(pch, "Command.TestTakeEnter", "", KEY_ENTER, CAE_KEYPRESS, nullptr);
    }
    ICommandRouterAugment *pcra = guiAddCommandRouterAugment(pdlg->GetHostNode());
    ICommandRouterAugment::AddRouter(pcra, guiGetGlobalCommandRouter(), 2000, FALSE, idHandler, TRUE);
    // Set anew in each round, since the handler is shared but the dialog is not; ConsumeEnter
    // would otherwise count on the dialog of the round before.
    ICommandRouterAugment::SetCommandTarget(pcra, idHandler, pdlg.Get());
    guiFireEvent(pdlg->GetHostNode(), Id("Event.Activate"));
    Enter();
    EXPECT_EQ(pdlg->cd_ctTaken, 1);
    // The key was taken, so there is no accept yet. With sniffing on it comes from the scheduled
    // actions below, after the command has run; with sniffing off it does not come at all.
    EXPECT_EQ(pdlg->cd_ctAccepts, 0);
    guiRunScheduledActions(SAO_AFTER);
    EXPECT_EQ(pdlg->cd_ctAcceptsAtTake, 0);
    EXPECT_EQ(pdlg->cd_ctAccepts, bSniffed ? 1 : 0);
    pdlg->DestroyHost();
  }
}

TEST_F(DialogCommands, AModalRunTakesTheKeysQueuedBeforeIt) {
  WindowedRoot();
  for (const SLONG slKey : {SC_ENTER, SC_ESCAPE}) {
    SCOPED_TRACE(slKey);
    Ptr<CCountingDialog> pdlg = Hosted(DHS_FIXED_SIZE | DHS_MODAL);
    pdlg->ActivateHost();
    // The key has to be queued first, because DoModal returns only when the run has ended and the
    // test could not send it in the meantime.
    QueueKey(slKey);
    pdlg->DoModal();
    // Each key must lead to its own answer alone: Enter gives one accept and no reject, Escape the
    // reverse.
    EXPECT_EQ(pdlg->cd_ctAccepts, slKey == SC_ENTER ? 1 : 0);
    EXPECT_EQ(pdlg->cd_ctRejects, slKey == SC_ESCAPE ? 1 : 0);
    EXPECT_EQ(pdlg->GetHostNode(), nullptr);
    // The run must also take itself off the modal stack, or the next round would start one level
    // deep.
    EXPECT_EQ(guiGetModalDepth(), 0);
  }
}
