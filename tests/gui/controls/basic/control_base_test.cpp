/*
 * Tests what controls get from their common base: creation by identifier, binding to a data root,
 * rereading at idle, turning messages into operations, executing, captions and backgrounds. Most
 * tests use a test control that records the operations called on it and answers what the test
 * tells it to. Messages go in through Send, which puts their arguments on the argument stack
 * around the call. The binding tests also look at the root's own list of bound controls, so both
 * ends are checked.
 */
#include <gtest/gtest.h>

#include "core/handles/handles.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/decorators/background_augment.h"
#include "gui/augments/activation/hover_augment.h"
#include "gui/augments/state/locker_augment.h"
#include "gui/core/input/gui_focus.h"
#include "gui/augments/augment_family.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/meta/data_path_root.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "tests/gui/controls/control_fixture.h"
#include "tests/support/code_guard_counter.h"

namespace {
class ControlBase : public ControlFixture {};

// The receiver is the counter itself, passed as a plain pointer. The result of 1 tells the sender
// that the event was heard, which the execute test relies on.
ULONG CountFired(void *pvReceiver, CGuiObject *) {
  (*static_cast<INDEX *>(pvReceiver))++;
  return 1;
}

// Sends the message with the arguments (texts, or the node's handle for a
// null text) and answers what the control answered.
BOOL Send(CGuiNode *pgn, const char *strMessage, std::initializer_list<const char *> astrArguments,
          CGuiNode *pgnHandle = nullptr) {
  // The arguments are in place only between this call and guiPopArguments, so the message has to
  // be handled in between, and an early return would leave them behind.
  guiPushArguments();
  for (const char *str : astrArguments) {
    if (str != nullptr) {
      guiPushArgumentString(str);
    } else {
      // A null text needs a node in pgnHandle, as it is dereferenced here for its data type.
      guiPushArgumentHandle(CMetaHandle(pgnHandle, pgnHandle->mdGetDataType()));
    }
  }
  const BOOL b = pgn->HandleMessage(Id(strMessage));
  guiPopArguments();
  return b;
}
}  // namespace

TEST_F(ControlBase, TheBaseTypeIsCreatedByIdentifier) {
  IGuiObject *pgoi = guiCreateObject(Id("Control.Base"));
  ASSERT_NE(pgoi, nullptr);
  EXPECT_TRUE(guiIsObjectOfType(pgoi, mdGetType<IBaseControl>()));
  CBaseControl *pbc = IBaseControl::GetImplementation(static_cast<IBaseControl *>(pgoi));
  ASSERT_NE(pbc, nullptr);
  EXPECT_EQ(guiGetControlStyle(pbc), Id("Control.Base"));
  EXPECT_FALSE(pbc->GetDataPath()->HasRoot());
  Vector2l v;
  pbc->GetDesiredSize(v);
  EXPECT_EQ(v, (Vector2l{-1, -1}));
  // Created on its own, without a parent, so the test has to end it itself.
  guiTerminateObject(pbc);
}

TEST_F(ControlBase, BindingRefreshingAndClearing) {
  CTestControl *ptc = NewTestControl({0, 0, 10, 10});
  CDataPathObjectList dpol;
  guiBindControlToObject(ptc, &dpol);
  // Binding works on both sides: the control keeps the path, and the root lists the control.
  EXPECT_EQ(dpol.dpr_cbcBound.Count(), 1);
  EXPECT_EQ(ptc->Calls("OnDataPathSet"), 1);
  EXPECT_EQ(ptc->Calls("OnDataChanged"), 1);
  // Setting the own path again binds to the same root once.
  ptc->tc_astrCalls.clear();
  ptc->RefreshDataPath();
  EXPECT_EQ(dpol.dpr_cbcBound.Count(), 1);
  // Setting the path again runs both operations again, the path first and then the data, though
  // the root gains no second entry.
  EXPECT_EQ(ptc->tc_astrCalls, (std::vector<std::string>{"OnDataPathSet", "OnDataChanged"}));
  // Moving to another root leaves the first.
  CDataPathObjectList dpolOther;
  guiBindControlToObject(ptc, &dpolOther);
  EXPECT_EQ(dpol.dpr_cbcBound.Count(), 0);
  EXPECT_EQ(dpolOther.dpr_cbcBound.Count(), 1);
  guiClearControlDataPath(ptc);
  EXPECT_FALSE(ptc->GetDataPath()->HasRoot());
  EXPECT_EQ(dpolOther.dpr_cbcBound.Count(), 0);
  // A destroyed control leaves its root.
  guiBindControlToObject(ptc, &dpol);
  guiDestroyControl(ptc);
  // Destroying the control is finished by the deferred pass, so the root's list is checked after
  // it.
  guiRunDeferredDestruction();
  EXPECT_EQ(dpol.dpr_cbcBound.Count(), 0);
}

TEST_F(ControlBase, IdleRereadsABoundControl) {
  CTestControl *ptc = NewTestControl({0, 0, 10, 10});
  Idle();
  EXPECT_EQ(ptc->Calls("ReadValue"), 0);  // unbound: nothing to read
  CDataPathObjectList dpol;
  guiBindControlToObject(ptc, &dpol);
  Idle();
  EXPECT_EQ(ptc->Calls("ReadValue"), 1);
  // The list is a local of this test, so the control lets go of it before it goes out of scope.
  guiClearControlDataPath(ptc);
}

TEST_F(ControlBase, MessagesReachTheirOperations) {
  CTestControl *ptc = NewTestControl({0, 0, 10, 10});
  CTestPanel *ptpMenu = NewPanel({0, 0, 5, 5});
  // bAnswer is set against bExpected to show which messages pass on the operation's answer.
  // Activate, Execute and MenuTerminated answer TRUE although the operation says FALSE, whereas
  // MenuSpawned is tried with both answers and returns each. An empty strCall means that no
  // operation may be recorded.
  struct {
    const char *strMessage;
    std::initializer_list<const char *> astrArguments;
    BOOL bAnswer;    // what the operation answers
    BOOL bExpected;  // what the message answers
    const char *strCall;
  } acase[] = {
      {"Event.Activate", {}, FALSE, TRUE, "OnActivate"},
      {"Message.Execute", {}, FALSE, TRUE, "OnExecute"},
      {"Message.MenuTerminated", {"Menu.File"}, FALSE, TRUE, "OnMenuTerminated(Menu.File)"},
      {"Message.MenuSpawned", {"Menu.File"}, FALSE, FALSE, "OnMenuSpawned(Menu.File)"},
      {"Message.MenuSpawned", {"Menu.File"}, TRUE, TRUE, "OnMenuSpawned(Menu.File)"},
      {"Message.FillMenuPanel", {nullptr, "Menu.Edit"}, TRUE, TRUE, "OnFillMenuPanel(Menu.Edit)"},
      {"Message.Timer", {"Timer.Blink"}, TRUE, TRUE, "OnTimer(Timer.Blink)"},
      {"Message.DropData", {}, TRUE, TRUE, "OnDropData"},
      {"Message.UpdateInfoTip", {}, FALSE, TRUE, ""},   // the base answers TRUE
      {"Message.CreateInfoTip", {}, FALSE, FALSE, ""},  // the base answers FALSE
      {"Message.Unknown", {}, TRUE, FALSE, ""},
  };
  for (const auto &c : acase) {
    ptc->tc_astrCalls.clear();
    ptc->tc_bAnswer = c.bAnswer;
    // ptpMenu goes along in each case but is used only where the list holds a null text, as for
    // FillMenuPanel.
    EXPECT_EQ(Send(ptc, c.strMessage, c.astrArguments, ptpMenu), c.bExpected) << c.strMessage;
    if (c.strCall[0] != 0) {
      EXPECT_EQ(ptc->tc_astrCalls, (std::vector<std::string>{c.strCall})) << c.strMessage;
    } else {
      EXPECT_TRUE(ptc->tc_astrCalls.empty()) << c.strMessage;
    }
  }
  // Bad arguments: a report, FALSE, and the operation is not called.
  ptc->tc_astrCalls.clear();
  ptc->tc_bAnswer = TRUE;
  CCodeGuardCounter cgc;
  // Three kinds of bad argument: an empty menu identifier, a timer message with no argument, and a
  // handle to a terminated node. tc_bAnswer is TRUE, so a FALSE cannot come from the operation.
  EXPECT_FALSE(Send(ptc, "Message.MenuTerminated", {""}));
  EXPECT_FALSE(Send(ptc, "Message.Timer", {}));
  guiTerminateNode(ptpMenu);
  EXPECT_FALSE(Send(ptc, "Message.FillMenuPanel", {nullptr, "Menu.Edit"}, ptpMenu));
  EXPECT_TRUE(ptc->tc_astrCalls.empty());
  EXPECT_GE(cgc.Count(), 1);
}

TEST_F(ControlBase, ExecuteOnlyWhenEnabled) {
  CTestControl *ptc = NewTestControl({0, 0, 10, 10});
  INDEX ctFired = 0;
  guiSubscribeControlEvent(ptc, Id("Execute event"), &ctFired, &CountFired);
  // The operation itself declines, so the TRUE below can come only from the subscriber's answer.
  ptc->tc_bAnswer = FALSE;
  EXPECT_TRUE(guiExecuteControl(ptc));  // the event was heard
  EXPECT_EQ(ptc->Calls("OnExecute"), 1);
  EXPECT_EQ(ctFired, 1);
  guiDisableControl(ptc);
  // A disabled control skips both the operation and the event, so both counts stay at 1.
  EXPECT_FALSE(guiExecuteControl(ptc));
  EXPECT_EQ(ptc->Calls("OnExecute"), 1);
  EXPECT_EQ(ctFired, 1);
}

TEST_F(ControlBase, CaptionsNeedTheCaptionAugment) {
  CTestControl *ptc = NewTestControl({0, 0, 10, 10});
  CCodeGuardCounter cgc;
  guiSetControlCaption(ptc, "Lost");
  EXPECT_STREQ(ptc->GetCaption().Text(), "");
  EXPECT_FALSE(ptc->IsSelected());
  // Up to one report for each of the three calls above: setting the caption, reading it and asking
  // for the selection.
  EXPECT_LE(cgc.Count(), 3);
  CBaseControl *pbcLabel = guiCreateControl(af_pgnRoot, Id("Control.Label"), {0, 0, 50, 10}, Id("Label"));
  ASSERT_NE(pbcLabel, nullptr);
  IBaseControl *pbci = static_cast<IBaseControl *>(guiGetObjectInterface(pbcLabel));
  IBaseControl::SetCaption(pbci, "Shown");
  EXPECT_STREQ(IBaseControl::GetCaption(pbci).Text(), "Shown");
  // The label sits directly on the root node, which does not count as a parent control.
  EXPECT_EQ(pbcLabel->GetParentControl(), nullptr);
  CTestControl *ptcChild = NewTestControl({0, 0, 5, 5}, pbcLabel);
  EXPECT_EQ(ptcChild->GetParentControl(), pbcLabel);
}

TEST_F(ControlBase, AFocusedControlKeepsWhatTheUserTypes) {
  CTestControl *ptc = NewTestControl({0, 0, 10, 10});
  EXPECT_NE(guiGetHoverAugment(ptc), nullptr);  // every control tracks the hover
  IActivationAugment::AddGroup(guiAddActivationAugment(ptc), Id("ActivationGroup.FocusedControl"), TRUE);
  guiSetFocusedControl(ptc);
  Idle();
  ASSERT_TRUE(ptc->IsFocused());
  CDataPathObjectList dpol;
  guiBindControlToObject(ptc, &dpol);
  // Forgets the calls made by the binding, so that a read counted below must come from the idle
  // pass.
  ptc->tc_astrCalls.clear();
  Idle();
  // An idle read would overwrite what is being typed, so it is left out while the control has the
  // focus.
  EXPECT_EQ(ptc->Calls("ReadValue"), 0);
  // The flag lifts that exception: still focused, the control is now read once in the next idle
  // pass.
  ptc->bc_ulControlFlags |= BCF_SYNC_ALLWAYS;
  Idle();
  EXPECT_EQ(ptc->Calls("ReadValue"), 1);
  guiClearControlDataPath(ptc);
}

TEST_F(ControlBase, BackgroundsThroughTheHandle) {
  CBaseControl *pbc = guiCreateControl(af_pgnRoot, Id("Control.Label"), {0, 0, 50, 10}, IDENT());
  IBaseControl *pbci = static_cast<IBaseControl *>(guiGetObjectInterface(pbc));
  CBackgroundAugment *pba = guiAugmentOf<CBackgroundAugment>(guiGetBackgroundAugment(pbc));
  ASSERT_NE(pba, nullptr);
  IBaseControl::SetBackgroundColor(pbci, Id("Color.Back_Normal"));
  EXPECT_EQ(pba->ba_idColor, Id("Color.Back_Normal"));
  IBaseControl::SetBackgroundImage(pbci, Id("Icon.Some"));
  EXPECT_EQ(pba->ba_idImage, Id("Icon.Some"));
  // Setting an image clears the colour set before, so the two do not stay side by side.
  EXPECT_EQ(pba->ba_idColor, IDENT());
  CCodeGuardCounter cgc;
  // The test control has no background augment, so the call must come back without harm, with at
  // most one report.
  IBaseControl::SetBackgroundColor(static_cast<IBaseControl *>(guiGetObjectInterface(NewTestControl({0, 0, 5, 5}))),
                                   Id("Color.Back_Normal"));
  EXPECT_LE(cgc.Count(), 1);
}
