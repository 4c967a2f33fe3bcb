/*
 * Drives a dialog through host creation, modal runs, control callbacks, menu messages and
 * destruction, using a subclass that logs calls to its overrides and callbacks in rd_astrCalls.
 * Tests compare that list with the expected calls in order; it starts with BuildContents because
 * creating the host calls it. Modal runs are steered from inside: a StepScript subscribed to the
 * host's update message decides at which step the run ends. Where a call must be refused, a guard
 * counter made beforehand shows that it was.
 */
#include <string>
#include <vector>

#include "core/meta/types/declare.h"
#include "core/objects/ptr.h"
#include "gui/augments/decorators/base_decorator.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/state/dialog_augment.h"
#include "gui/augments/activation/modal_augment.h"
#include "gui/dialogs/common/dialog.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_loop.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "tests/gui/controls/control_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/console_capture.h"

// A dialog that records which of its operations ran.
class CRecordingDialog : public CDialog {
public:
  MD_DECLARE_TYPE()
  std::vector<std::string> rd_astrCalls;
  // FALSE does not fail the creation: Hosted() still expects a host node after this ran.
  BOOL BuildContents(void) override {
    rd_astrCalls.push_back("BuildContents");
    return FALSE;
  }
  ULONG OnTestEvent(CGuiObject *) {
    rd_astrCalls.push_back("OnTestEvent");
    return TRUE;
  }
  // Logs the identifier of the object it is handed, which shows that the event's source came
  // through. The cast needs pgo to be a CGuiNode, as the CTestControl fired at is. The answer 2
  // differs from TRUE, so the check on guiFireEvent() sees this very value.
  ULONG OnTestValue(CGuiObject *pgo) {
    rd_astrCalls.push_back(std::string("OnTestValue(") + guiGetNodeIdentifier(static_cast<CGuiNode *>(pgo)).GetText() +
                           ")");
    return 2;
  }
  BOOL OnMenuSpawned(IDENT idMenu) override {
    rd_astrCalls.push_back(std::string("OnMenuSpawned(") + idMenu.GetText() + ")");
    return TRUE;
  }
  BOOL OnMenuTerminated(IDENT idMenu) override {
    rd_astrCalls.push_back(std::string("OnMenuTerminated(") + idMenu.GetText() + ")");
    return TRUE;
  }
  BOOL OnFillMenuPanel(IGuiNode *, IDENT idMenu) override {
    rd_astrCalls.push_back(std::string("OnFillMenuPanel(") + idMenu.GetText() + ")");
    return TRUE;
  }
  BOOL OnEnded(void) override {
    rd_astrCalls.push_back("OnEnded");
    return FALSE;
  }
  BOOL OnTerminate(void) override {
    rd_astrCalls.push_back("OnTerminate");
    return TRUE;
  }
};

MD_DECLARATIONS(GuiAugmentsTest) {
  MD_CLASS(CRecordingDialog, CDialog, 1)
  MD_END_CLASS()
}

namespace {
// The most steps a test's modal run may take before the test fails it.
constexpr INDEX STEP_LIMIT = 16;

// Counts the run's steps; at step ss_iAct it ends the run or terminates the
// host, and past the limit it ends the run so that a fault cannot hang.
struct StepScript {
  CDialog *ss_pdlg = nullptr;
  INDEX ss_ctSteps = 0;
  // Counted from 0: with 1, step 0 wakes the loop and step 1 acts, leaving ss_ctSteps at 2.
  INDEX ss_iAct = 0;
  BOOL ss_bTerminate = FALSE;
};

// pv is the StepScript given at subscription, which must outlive the run; pgo is the host the
// handler was subscribed on.
ULONG OnStep(void *pv, CGuiObject *pgo) {
  StepScript &ss = *static_cast<StepScript *>(pv);
  const INDEX iStep = ss.ss_ctSteps++;
  if (iStep == ss.ss_iAct && ss.ss_bTerminate) {
    guiTerminateNode(static_cast<CGuiNode *>(pgo));
  } else if (iStep == ss.ss_iAct || iStep >= STEP_LIMIT) {
    // At the limit this is call 17 (step 16), so a run that did not stop in time leaves a count
    // that fails the tests' step checks.
    ss.ss_pdlg->EndModal();
  } else {
    // The run waits for input between steps: a step that goes on stands in
    // for it.
    guiWakeMessageLoop();
  }
  return FALSE;
}

class Dialog : public ControlFixture {
protected:
  // A new dialog, held by the test, hosted under the root with the styles.
  Ptr<CRecordingDialog> Hosted(ULONG ulStyles, const char *strCaption = "") {
    Ptr<CRecordingDialog> pdlg(new (mdGetType<CRecordingDialog>()) CRecordingDialog);
    IGuiNode *pgni = pdlg->CreateHost(Box2l(10, 10, 210, 110), strCaption, Id("Ident.TestDialog"), ulStyles,
                                      Id("Panel.Base"), nullptr);
    // ASSERT_NE cannot be used here, as a fatal assertion needs a function returning void. A
    // failure is recorded and the dialog is returned without a host.
    EXPECT_NE(pgni, nullptr);
    return pdlg;
  }
};
}  // namespace

TEST_F(Dialog, ASecondHostIsRefusedWhileTheFirstLivesAndMadeOnceItEnded) {
  Ptr<CRecordingDialog> pdlg = Hosted(DHS_FIXED_SIZE);
  CGuiNode *pgnFirst = pdlg->GetHostNode();
  ASSERT_NE(pgnFirst, nullptr);
  {
    CCodeGuardCounter cgc;
    EXPECT_EQ(pdlg->CreateHost(Box2l(0, 0, 50, 50), "", IDENT(), 0, Id("Panel.Base"), nullptr), nullptr);
    EXPECT_EQ(cgc.Count(), 1);
  }
  EXPECT_EQ(pdlg->GetHostNode(), pgnFirst);
  pdlg->DestroyHost();
  EXPECT_EQ(pdlg->GetHostNode(), nullptr);
  // Destroying the host marks the dialog ended even without a modal run. The mark is no bar to a
  // new host, as the next call shows.
  EXPECT_NE(pdlg->dlg_pdiImplementation->di_ulFlags & DIF_ENDED, 0u);
  EXPECT_NE(pdlg->CreateHost(Box2l(0, 0, 50, 50), "", IDENT(), 0, Id("Panel.Base"), nullptr), nullptr);
  EXPECT_NE(pdlg->GetHostNode(), nullptr);
  pdlg->DestroyHost();
}

TEST_F(Dialog, DoModalWithoutTheModalStyleReturnsAtOnce) {
  Ptr<CRecordingDialog> pdlg = Hosted(DHS_FIXED_SIZE);
  CCodeGuardCounter cgc;
  // No step handler is subscribed, so nothing here would end a run that did start: DoModal() has
  // to return by itself, with one guard hit and the modal depth at 0.
  pdlg->DoModal();
  EXPECT_EQ(cgc.Count(), 1);
  EXPECT_EQ(guiGetModalDepth(), 0);
  pdlg->DestroyHost();
}

TEST_F(Dialog, EndModalInAHandlerEndsTheRunBeforeTheNextStep) {
  Ptr<CRecordingDialog> pdlg = Hosted(DHS_FIXED_SIZE | DHS_MODAL);
  StepScript ss;
  ss.ss_pdlg = pdlg.Get();
  // Step 0 wakes the loop and step 1 calls EndModal(). A count of 2 therefore shows that no
  // further step ran after the handler asked for the end.
  ss.ss_iAct = 1;
  guiSubscribeEvent(pdlg->GetHostNode(), Id("Message.UpdateModalData"), &ss, &OnStep, "Desc.Test");
  pdlg->DoModal();
  EXPECT_EQ(ss.ss_ctSteps, 2);
  EXPECT_FALSE(pdlg->IsModal());
  EXPECT_EQ(guiGetModalDepth(), 0);
  pdlg->DestroyHost();
}

TEST_F(Dialog, TerminatingTheHostInTheRunEndsItAndTheDialogHearsItInOrder) {
  // Only the host holds the dialog: the run must survive the host taking
  // the last reference with it.
  CRecordingDialog *pdlg = new (mdGetType<CRecordingDialog>()) CRecordingDialog;
  std::vector<std::string> astrCalls;
  {
    // Holds the new dialog until CreateHost() has attached it; once this block ends, the host's
    // reference must carry it, or the pdlg used below would dangle.
    Ptr<CRecordingDialog> pdlgHeld(pdlg);
    ASSERT_NE(pdlg->CreateHost(Box2l(0, 0, 100, 100), "", IDENT(), DHS_MODAL, Id("Panel.Base"), nullptr), nullptr);
  }
  StepScript ss;
  ss.ss_pdlg = pdlg;
  ss.ss_bTerminate = TRUE;
  guiSubscribeEvent(pdlg->GetHostNode(), Id("Message.UpdateModalData"), &ss, &OnStep, "Desc.Test");
  // Taken before the run because termination removes the host and its reference, while the checks
  // after DoModal() still read through pdlg.
  Ptr<CRecordingDialog> pdlgKeep(pdlg);
  pdlg->DoModal();
  EXPECT_EQ(ss.ss_ctSteps, 1);
  // BuildContents dates from CreateHost(); the run adds the other two, and the end is reported
  // before the termination.
  EXPECT_EQ(pdlg->rd_astrCalls, (std::vector<std::string>{"BuildContents", "OnEnded", "OnTerminate"}));
  EXPECT_EQ(pdlg->GetHostNode(), nullptr);
  EXPECT_EQ(guiGetModalDepth(), 0);
}

TEST_F(Dialog, PanelAndThinBorderStylesGiveTwoDialogBorders) {
  Ptr<CRecordingDialog> pdlg = Hosted(DHS_PANEL_BORDER | DHS_THIN_BORDER);
  CStaticStackArray<CGuiNode *> apgn;
  guiGetChildren(pdlg->GetHostNode(), apgn);
  INDEX ctBorders = 0;
  for (INDEX i = 0; i < apgn.Count(); i++) {
    // Counted by identifier, so other children do not matter; the two styles must add a border
    // apiece, not share one.
    if (guiGetNodeIdentifier(apgn[i]) == Id("Ident.DialogBorder")) ctBorders++;
  }
  EXPECT_EQ(ctBorders, 2);
  pdlg->DestroyHost();
}

TEST_F(Dialog, AnEmptyCaptionStillBuildsTheContents) {
  Ptr<CRecordingDialog> pdlg = Hosted(0, "");
  EXPECT_EQ(pdlg->rd_astrCalls, std::vector<std::string>{"BuildContents"});
  pdlg->DestroyHost();
}

TEST_F(Dialog, TheHostIsFoundByIdentifierAndPlacedByBox) {
  Ptr<CRecordingDialog> pdlg = Hosted(0);
  EXPECT_EQ(guiFindDialog(Id("Ident.TestDialog"), GFC_RECURSIVE), pdlg.Get());
  EXPECT_EQ(guiFindDialog(Id("Ident.NoSuchDialog"), GFC_RECURSIVE), nullptr);
  pdlg->SetHostBox(Box2l(20, 30, 120, 90));
  // The pass applies the new placement before the box is read: 120 - 20 = 100 wide and 90 - 30 =
  // 60 high.
  guiRunResizePass();
  const Box2l box = pdlg->GetHostBox();
  EXPECT_EQ(box.x1 - box.x0, 100);
  EXPECT_EQ(box.y1 - box.y0, 60);
  // With style 0 the client area is as large as the host box: no border or title bar takes room.
  EXPECT_EQ(pdlg->GetHostClientSize(), Vector2l(100, 60));
  pdlg->SetHostClientSize(140, 70);
  guiRunResizePass();
  EXPECT_EQ(pdlg->GetHostClientSize(), Vector2l(140, 70));
  EXPECT_EQ(pdlg->GetHostBox().Min(), box.Min());
  pdlg->DestroyHost();
  CCodeGuardCounter cgc;
  EXPECT_EQ(pdlg->GetHostClientSize(), Vector2l(0, 0));
  EXPECT_EQ(cgc.Count(), 1);
}

TEST_F(Dialog, AControlMadeByTextsCallsTheDialogsMemberOnItsEvent) {
  Ptr<CRecordingDialog> pdlg = Hosted(0);
  // The control type, identifier, caption and event are given as texts. The member pointer is cast
  // to the general callback type, so the object it is called on must be a CRecordingDialog, as
  // here.
  CBaseControl *pbc =
      pdlg->CreateControl("Control.Button", "Ident.TestOk", Box2l(5, 5, 60, 25), "&Ok", "Event.TestPressed",
                          static_cast<DialogEventCallback>(&CRecordingDialog::OnTestEvent));
  ASSERT_NE(pbc, nullptr);
  EXPECT_EQ(pdlg->FindControl(Id("Ident.TestOk"), GFC_RECURSIVE), pbc);
  EXPECT_EQ(guiFireEvent(pbc, Id("Event.TestPressed")), 1u);
  EXPECT_EQ(pdlg->rd_astrCalls, (std::vector<std::string>{"BuildContents", "OnTestEvent"}));
  pdlg->DestroyHost();
}

TEST_F(Dialog, AValueCallbackRecordCallsTheDialogsMemberWithTheCallersObject) {
  Ptr<CRecordingDialog> pdlg = Hosted(0);
  DialogEventRecord *per = pdlg->CreateValueCallback(static_cast<DialogEventCallback>(&CRecordingDialog::OnTestValue));
  ASSERT_NE(per, nullptr);
  EXPECT_EQ(pdlg->dlg_pdiImplementation->di_aperValue.Count(), 1);
  CTestControl *ptc = NewTestControl(Box2l(0, 0, 10, 10), pdlg->GetHostNode());
  guiSetNodeIdentifier(ptc, Id("Ident.TestValue"));
  // The record travels as the subscription's user pointer, and guiCallDialogRecord() turns the
  // event into a call of the member it was made for. Unsubscribing names the same pointer and
  // function.
  guiSubscribeEvent(ptc, Id("Value change event"), per, &guiCallDialogRecord);
  EXPECT_EQ(guiFireEvent(ptc, Id("Value change event")), 2u);
  EXPECT_EQ(pdlg->rd_astrCalls, (std::vector<std::string>{"BuildContents", "OnTestValue(Ident.TestValue)"}));
  // The record goes with the dialog.
  guiUnsubscribeEvent(ptc, Id("Value change event"), per, &guiCallDialogRecord);
  pdlg->DestroyHost();
}

TEST_F(Dialog, AControlOfAStyleNobodyRegisteredIsNoControlAndTheHostStays) {
  Ptr<CRecordingDialog> pdlg = Hosted(0);
  CConsoleCapture cc;
  EXPECT_EQ(pdlg->CreateControl("Control.NoSuchStyle", "Ident.Missing", Box2l(0, 0, 10, 10), "x", "", nullptr),
            nullptr);
  EXPECT_EQ(cc.Count("Usage of unregistered control type 'Control.NoSuchStyle'"), 1u);
  EXPECT_NE(pdlg->GetHostNode(), nullptr);
  EXPECT_EQ(pdlg->FindControl(Id("Ident.Missing"), GFC_RECURSIVE), nullptr);
  pdlg->DestroyHost();
}

TEST_F(Dialog, CarrierAndDockSourceStylesStillGiveAHost) {
  CCodeGuardCounter cgc;
  Ptr<CRecordingDialog> pdlg = Hosted(DHS_CARRIER | DHS_DOCK_SOURCE);
  EXPECT_NE(pdlg->GetHostNode(), nullptr);
  EXPECT_EQ(cgc.Count(), 0);
  pdlg->DestroyHost();
}

TEST_F(Dialog, MenuMessagesReachTheDialogOnlyWithTheirArguments) {
  Ptr<CRecordingDialog> pdlg = Hosted(0);
  CGuiNode *pgnHost = pdlg->GetHostNode();
  CTestPanel *ptpMenu = NewPanel(Box2l(0, 0, 10, 10));
  struct Case {
    const char *strMessage;
    BOOL bNode;  // a menu node first, as "Message.FillMenuPanel" carries it
    const char *strMenu;
    const char *strCall;  // null: the dialog is not called
  };
  // clang-format off
  const Case acase[] = {
    {"Message.MenuSpawned",    FALSE, "Menu.File", "OnMenuSpawned(Menu.File)"},
    {"Message.MenuTerminated", FALSE, "Menu.File", "OnMenuTerminated(Menu.File)"},
    {"Message.FillMenuPanel",  TRUE,  "Menu.Edit", "OnFillMenuPanel(Menu.Edit)"},
    {"Message.MenuSpawned",    FALSE, "",          nullptr},
    {"Message.FillMenuPanel",  FALSE, "Menu.Edit", nullptr},
    {"Message.FillMenuPanel",  TRUE,  "",          nullptr},
  };
  // clang-format on
  for (const Case &c : acase) {
    SCOPED_TRACE(std::string(c.strMessage) + " " + c.strMenu);
    // Drops the BuildContents entry from the host's creation and whatever the previous row logged.
    pdlg->rd_astrCalls.clear();
    guiPushArguments();
    if (c.bNode) {
      guiPushArgumentPointer(guiMakeMetaPointer(ptpMenu));
    } else if (std::string(c.strMessage) == "Message.FillMenuPanel") {
      // Puts a string where the node belongs. For the fifth row the arguments are then "not a
      // node" and "Menu.Edit", and the message must be answered FALSE without a call.
      guiPushArgumentString("not a node");
    }
    guiPushArgumentString(c.strMenu);
    const BOOL bAnswer = guiSendMessage(pgnHost, Id(c.strMessage));
    guiPopArguments();
    EXPECT_EQ(bAnswer, c.strCall != nullptr);
    EXPECT_EQ(pdlg->rd_astrCalls,
              c.strCall != nullptr ? std::vector<std::string>{c.strCall} : std::vector<std::string>{});
  }
  pdlg->DestroyHost();
}

namespace {
// A kind whose nodes come with a dialog augment of their own.
void AddForeignDialogAugment(IDENT, IGuiObject *pgoi) { guiAddDialogAugment(guiGetNode(pgoi), nullptr); }
}  // namespace

TEST_F(Dialog, AHostThatCannotTakeTheDialogIsNotLeftBehind) {
  // Nodes of this kind already carry a dialog augment with no dialog when CreateHost() comes to
  // attach its own, so the failure comes after the node exists.
  guiRegisterNodeKind<CTestPanel, ITestPanel>(Id("Test.HostWithDialog"), &AddForeignDialogAugment);
  const INDEX ctChildren = af_pgnRoot->gn_pgnp->gnp_cgnChildNodes.Count();
  Ptr<CRecordingDialog> pdlg(new (mdGetType<CRecordingDialog>()) CRecordingDialog);
  EXPECT_EQ(pdlg->CreateHost(Box2l(10, 10, 210, 110), "", Id("Ident.TestDialog"), 0, Id("Test.HostWithDialog"),
                             nullptr),
            nullptr);
  EXPECT_EQ(pdlg->GetHostNode(), nullptr);
  // Destruction is deferred, so the abandoned host may stay among the root's children until this
  // runs; counting earlier could still find it.
  guiRunDeferredDestruction();
  EXPECT_EQ(af_pgnRoot->gn_pgnp->gnp_cgnChildNodes.Count(), ctChildren);
}
