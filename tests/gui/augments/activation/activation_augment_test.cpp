/*
 * Tests how nodes become and stop being the active node of an activation group: by request, press
 * or hover, and by being hidden, locked or terminated. Most tests build panels with Node, give
 * them groups with Groups, drive them through gui calls or the mouse controller, and then check
 * the active node or the fixture's message log. The log is ordered, so comparing whole vectors
 * also checks sequence and the absence of extra messages.
 */
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "gui/augments/activation/activation_requests.h"
#include "gui/augments/augment_family.h"
#include "gui/augments/activation/hover_augment.h"
#include "gui/augments/state/locker_augment.h"
#include "gui/augments/activation/modal_augment.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_commands.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "tests/gui/augments/activation/activation_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/console_capture.h"

namespace {
class Activation : public ActivationFixture {};
}  // namespace

TEST_F(Activation, AGroupAddedTwiceKeepsOneRecord) {
  CTestPanel *ptpA = Node("A", {0, 0, 10, 10});
  CTestPanel *ptpB = Node("B", {20, 0, 30, 10});
  IActivationAugment *paaA = Groups(ptpA, {"ActivationGroup.Twice"});
  // Counting starts after the first add, so the bound below covers the repeated add alone and
  // allows it one guard or none.
  CCodeGuardCounter cgc;
  // The repeat passes FALSE for the default flag, yet the group stays the default that Groups made
  // it: a second add neither makes a record nor takes the flag back.
  IActivationAugment::AddGroup(paaA, Id("ActivationGroup.Twice"), FALSE);
  EXPECT_LE(cgc.Count(), 1);
  EXPECT_EQ(Impl(paaA)->aa_aagGroups.Count(), 1);
  EXPECT_EQ(IActivationAugment::GetDefaultGroup(paaA), Id("ActivationGroup.Twice"));
  // A second node's augment shares the table's one record.
  Groups(ptpB, {"ActivationGroup.Twice"});
  CStaticStackArray<IDENT> aid;
  guiListActivationGroups(aid);
  INDEX ct = 0;
  // Each comparison adds 0 or 1, so a second record for the same group would make the sum 2.
  for (INDEX i = 0; i < aid.Count(); i++) ct += aid[i] == Id("ActivationGroup.Twice");
  EXPECT_EQ(ct, 1);
  // The empty identifier reads the default group; the option getters take
  // the group as given.
  IActivationAugment::RequestActivation(paaA, IDENT());
  EXPECT_TRUE(IActivationAugment::IsActiveInGroup(paaA, IDENT()));
  // These are the options of a group that no test code has configured: automatic activation and
  // deactivation on, grip off. An unknown group answers FALSE even for an option that is on by
  // default.
  EXPECT_TRUE(IActivationAugment::GetAutoActivate(paaA, Id("ActivationGroup.Twice")));
  EXPECT_FALSE(IActivationAugment::GetActivationGrip(paaA, Id("ActivationGroup.Twice")));
  EXPECT_TRUE(IActivationAugment::GetAutoDeactivate(paaA, Id("ActivationGroup.Twice")));
  EXPECT_FALSE(IActivationAugment::GetAutoActivate(paaA, Id("ActivationGroup.Unknown")));
  EXPECT_EQ(guiGetActiveNodeInGroup(Id("ActivationGroup.Twice")), ptpA);
  // Adding returns the augment a node has.
  EXPECT_EQ(guiAddActivationAugment(ptpA), paaA);
}

TEST_F(Activation, HandleOperationsOnANullHandleAnswerNeutrally) {
  CCodeGuardCounter cgc;
  EXPECT_EQ(IActivationAugment::GetDefaultGroup(nullptr), IDENT());
  EXPECT_FALSE(IActivationAugment::IsActiveInGroup(nullptr, IDENT()));
  IActivationAugment::AddGroup(nullptr, Id(FOCUS_GROUP), TRUE);
  IActivationAugment::RequestActivation(nullptr, IDENT());
  // Four calls on a null handle stand above, which allows at most one guard for each.
  EXPECT_LE(cgc.Count(), 4);
  EXPECT_EQ(guiAddActivationAugment(nullptr), nullptr);
  EXPECT_FALSE(guiIsNodeActiveInGroup(nullptr, Id(FOCUS_GROUP)));
}

TEST_F(Activation, APressProposesTheNodeUnlessAModalRegulatorRefusesIt) {
  CTestPanel *ptp = Node("A", {10, 10, 60, 60});
  IActivationAugment *paa = Groups(ptp, {"ActivationGroup.Pressed"});
  // A modal regulator whose run is not active refuses every node.
  IMouseController *pimc = guiGetMouseController();
  // The regulator gets a scope of its own. The steps below undo this in reverse order, and the
  // regulator is removed from the controller before it is deleted, so that no holder is left
  // pointing at freed memory.
  IEventController::PushScope(pimc);
  CModalMouseRegulator *pmmr = new (mdGetType<CModalMouseRegulator>()) CModalMouseRegulator;
  IEventController::AddRegulator(pimc, pmmr, MODAL_REGULATOR_PRIORITY, FALSE);
  Press({20, 20});
  EXPECT_FALSE(IActivationAugment::IsActiveInGroup(paa, IDENT()));
  // The prefix matches every watched message of the node, so this also rules out an activation
  // that was begun and then undone.
  EXPECT_TRUE(Logged("A:").empty());
  IEventController::RemoveRegulator(pimc, pmmr);
  memDeleteObject(pmmr);
  IEventController::PopScope(pimc);
  // Without it the press activates.
  Press({20, 20});
  EXPECT_TRUE(IActivationAugment::IsActiveInGroup(paa, IDENT()));
  // Button releases and moves propose nothing.
  guiRequestActivation(nullptr, Id("ActivationGroup.Pressed"));
  Press({20, 20}, MET_LMOUSE_UP);
  MoveTo({25, 25});
  EXPECT_FALSE(IActivationAugment::IsActiveInGroup(paa, IDENT()));
  // A right button press proposes the node just as the left one does.
  Press({20, 20}, MET_RMOUSE_DOWN);
  EXPECT_TRUE(IActivationAugment::IsActiveInGroup(paa, IDENT()));
}

TEST_F(Activation, HoveringTakesAGroupOnlyFromAnActiveNodeWithoutGrip) {
  CTestPanel *ptpA = Node("A", {0, 0, 50, 50});
  CTestPanel *ptpB = Node("B", {100, 0, 150, 50});
  const IDENT idGroup = Id("ActivationGroup.Hovered");
  IActivationAugment *paaA = Groups(ptpA, {"ActivationGroup.Hovered"});
  IActivationAugment *paaB = Groups(ptpB, {"ActivationGroup.Hovered"});
  for (CGuiNode *pgn : {static_cast<CGuiNode *>(ptpA), static_cast<CGuiNode *>(ptpB)}) guiAddHoverAugment(pgn);
  // Only B may take the group by hovering; A gets it by request and then holds it with its grip.
  IActivationAugment::SetHoverAutoActivate(paaB, idGroup, TRUE);
  IActivationAugment::RequestActivation(paaA, IDENT());
  IActivationAugment::SetActivationGrip(paaA, idGroup, TRUE);
  // The point lies in B's box, which spans 100 to 150, so B gains the hover while A keeps the
  // group. The two checks below tell these states apart.
  MoveTo({120, 20});
  EXPECT_EQ(guiGetHoveredNode(), ptpB);
  EXPECT_EQ(guiGetActiveNodeInGroup(idGroup), ptpA);
  // Without the grip the next hover takes it.
  MoveTo({300, 300});
  IActivationAugment::SetActivationGrip(paaA, idGroup, FALSE);
  MoveTo({120, 20});
  EXPECT_EQ(guiGetActiveNodeInGroup(idGroup), ptpB);
  // The single entry names A as the node that was active before, and shows that the gripped
  // attempt sent B no activation message.
  EXPECT_EQ(Logged("B:Message.NodeActivatedInGroup"),
            std::vector<std::string>{"B:Message.NodeActivatedInGroup(ActivationGroup.Hovered,A)"});
}

TEST_F(Activation, HidingAnActiveNodeDeactivatesItInEveryGroupWithoutSuccessor) {
  CTestPanel *ptp = Node("A", {0, 0, 50, 50});
  IActivationAugment *paa = Groups(ptp, {"ActivationGroup.First", "ActivationGroup.Second"});
  IActivationAugment::RequestActivation(paa, Id("ActivationGroup.First"));
  IActivationAugment::RequestActivation(paa, Id("ActivationGroup.Second"));
  ASSERT_TRUE(IActivationAugment::IsActiveInGroup(paa, Id("ActivationGroup.Second")));
  // Drops the entries of the two activations, leaving only what hiding causes.
  af_astrLog.clear();
  guiHideNode(ptp);
  // One message comes for each group, in the order the groups were added, and null as the other
  // node means that nothing succeeds it.
  EXPECT_EQ(Logged("A:Message.NodeDeactivatedInGroup"),
            (std::vector<std::string>{"A:Message.NodeDeactivatedInGroup(ActivationGroup.First,null)",
                                      "A:Message.NodeDeactivatedInGroup(ActivationGroup.Second,null)"}));
  // Unlike the message, the event comes once although the node leaves two groups; it carries the
  // first group, which is also the default.
  EXPECT_EQ(Logged("A:Event.Deactivate"), std::vector<std::string>{"A:Event.Deactivate(ActivationGroup.First,null)"});
  EXPECT_EQ(guiGetActiveNodeInGroup(Id("ActivationGroup.First")), nullptr);
  EXPECT_FALSE(IActivationAugment::IsActiveInGroup(paa, Id("ActivationGroup.Second")));
}

TEST_F(Activation, LockingOrTerminatingAnActiveNodeDeactivatesIt) {
  CTestPanel *ptpA = Node("A", {0, 0, 50, 50});
  CTestPanel *ptpB = Node("B", {60, 0, 90, 50});
  // The nodes sit in separate groups, so neither can succeed the other and each way of losing
  // activation is seen alone.
  Groups(ptpA, {"ActivationGroup.Locked"});
  Groups(ptpB, {"ActivationGroup.Terminated"});
  guiRequestActivation(ptpA, Id("ActivationGroup.Locked"));
  guiRequestActivation(ptpB, Id("ActivationGroup.Terminated"));
  guiLockNodeInGroup(ptpA, Id("LockGroup.DisableState"));
  EXPECT_EQ(guiGetActiveNodeInGroup(Id("ActivationGroup.Locked")), nullptr);
  guiTerminateNode(ptpB);
  EXPECT_EQ(guiGetActiveNodeInGroup(Id("ActivationGroup.Terminated")), nullptr);
  EXPECT_EQ(Logged("B:Message.NodeDeactivatedInGroup"),
            std::vector<std::string>{"B:Message.NodeDeactivatedInGroup(ActivationGroup.Terminated,null)"});
}

TEST_F(Activation, DestroyingAStillActiveAugmentWarnsOncePerActiveGroup) {
  CTestPanel *ptp = Node("A", {0, 0, 50, 50});
  IActivationAugment *paa = Groups(ptp, {"ActivationGroup.Kept", "ActivationGroup.Also", "ActivationGroup.Idle"});
  // Not taken along by the node's other activations.
  IActivationAugment::SetAutoActivate(paa, Id("ActivationGroup.Idle"), FALSE);
  IActivationAugment::RequestActivation(paa, Id("ActivationGroup.Kept"));
  IActivationAugment::RequestActivation(paa, Id("ActivationGroup.Also"));
  // The capture opens after the activations, so the counts cover only what destroying the augment
  // logs.
  CConsoleCapture cc;
  // Only the augment is terminated, not its node. The deferred pass then destroys it, which is
  // when the warnings are due, and the node is left without an activation augment.
  guiTerminateObject(guiGetObjectImpl(paa));
  guiRunDeferredDestruction();
  EXPECT_EQ(cc.Count("There is active node in 'ActivationGroup.Kept' group."), 1u);
  EXPECT_EQ(cc.Count("There is active node in 'ActivationGroup.Also' group."), 1u);
  // The text shared by the warnings is counted as well, so a warning for any further group would
  // raise this above 2.
  EXPECT_EQ(cc.Count("There is active node in"), 2u);
  EXPECT_EQ(cc.Count("ActivationGroup.Idle"), 0u);
  EXPECT_EQ(guiGetActivationAugment(ptp), nullptr);
}

TEST_F(Activation, AnActiveNodesBoostRaisesItsPriority) {
  CTestPanel *ptp = Node("A", {0, 0, 50, 50});
  IActivationAugment *paa = Groups(ptp, {"ActivationGroup.Boosted"});
  IActivationAugment::SetPriorityBoost(paa, Id("ActivationGroup.Boosted"), 7);
  // The boost is checked as a difference, so the node's own priority does not matter: a base of
  // 100 would have to become 107.
  const SLONG slBefore = guiBoostNodePriority(ptp);
  IActivationAugment::RequestActivation(paa, IDENT());
  EXPECT_EQ(guiBoostNodePriority(ptp), slBefore + 7);
  // A malformed argument is refused.
  CCodeGuardCounter cgc;
  // The message gets a bare index as its argument and answers FALSE. The pop below balances this
  // push whether or not the message is accepted.
  guiPushArguments();
  guiPushArgumentIndex(3);
  EXPECT_FALSE(guiSendMessage(ptp, Id("Message.BoostNodePriority")));
  guiPopArguments();
  EXPECT_LE(cgc.Count(), 1);
}

// The application's command switches the preview; with it on, nodes
// activated get a frame and deactivated ones lose it; switched off, no
// frame is left.
TEST_F(Activation, ThePreviewCommandSwitchesTheActiveNodeFrames) {
  CTestPanel *ptpA = Node("A", {0, 0, 50, 50});
  CTestPanel *ptpB = Node("B", {60, 0, 90, 50});
  Groups(ptpA, {"ActivationGroup.Previewed"});
  Groups(ptpB, {"ActivationGroup.Previewed"});
  guiRequestActivation(ptpA, Id("ActivationGroup.Previewed"));
  // A frame shows up as a change in a node's number of direct children, so the counts taken before
  // the preview starts serve as the base for both nodes.
  const auto Children = [](CGuiNode *pgn) {
    CStaticStackArray<CGuiNode *> apgn;
    guiGetChildren(pgn, apgn);
    return apgn.Count();
  };
  const INDEX ctA = Children(ptpA), ctB = Children(ptpB);
  ASSERT_EQ(guiExecuteCommand(Id("ToggleFocusedControlPreview")), 1);
  EXPECT_TRUE(guiIsActiveNodePreviewOn());
  // B takes the group from A while the preview is on, so A must be back at its base count.
  guiRequestActivation(ptpB, Id("ActivationGroup.Previewed"));
  EXPECT_EQ(Children(ptpA), ctA);
  // B is still active when the preview goes off, so its count below shows that the switch itself
  // removes a frame, without any deactivation.
  ASSERT_EQ(guiExecuteCommand(Id("ToggleFocusedControlPreview")), 1);
  EXPECT_FALSE(guiIsActiveNodePreviewOn());
  EXPECT_EQ(Children(ptpA), ctA);
  EXPECT_EQ(Children(ptpB), ctB);
}
