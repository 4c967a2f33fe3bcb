/*
 * Tests how activation groups pass their active node on: repeated, refused and null requests,
 * requests made inside a handler, passes that empty unrelated groups, the history, restoring,
 * proposals and a mouse press. Each test builds panels, puts them in groups with Groups and then
 * drives the gui functions. What the nodes receive ends up in af_astrLog as strings of the form
 * Name:Message(group,node), so the tests can check order and number as well as the final active
 * node. Several tests clear the log after their set-up, so that only the step under test is
 * compared.
 */
#include <algorithm>

#include "gui/augments/activation/activation_requests.h"
#include "gui/augments/augment_family.h"
#include "gui/augments/state/locker_augment.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_functions.h"
#include "tests/gui/augments/activation/activation_fixture.h"
#include "tests/support/code_guard_counter.h"

namespace {
class ActivationRequest : public ActivationFixture {};

// A handler that does what the test sets, once.
struct OneShot {
  void (*os_pf)(OneShot &os) = nullptr;
  CGuiNode *os_pgnA = nullptr;
  CGuiNode *os_pgnB = nullptr;
  IDENT os_idGroup;
  BOOL os_bDone = FALSE;
};

// The data is the address of a OneShot that is a local of the test, so it has to outlive every
// delivery of the event. The call that does the work returns TRUE, later ones FALSE.
ULONG RunOnce(void *pvOneShot, CGuiObject *) {
  OneShot &os = *static_cast<OneShot *>(pvOneShot);
  if (os.os_bDone) return FALSE;
  // Set before the call: if os_pf causes the same event again, the nested call finds the flag and
  // returns instead of recursing.
  os.os_bDone = TRUE;
  os.os_pf(os);
  return TRUE;
}
}  // namespace

TEST_F(ActivationRequest, AskingForTheActiveNodeChangesNothing) {
  CTestPanel *ptp = Node("A", {0, 0, 50, 50});
  Groups(ptp, {"ActivationGroup.Same"});
  guiRequestActivation(ptp, Id("ActivationGroup.Same"));
  ASSERT_EQ(Logged("A:Message.NodeActivatedInGroup").size(), 1u);
  // Read after the first activation. An equal age at the end shows that the second request did not
  // stamp the group anew, which the empty log alone would not tell.
  const ULONG ulAge = guiGetGroupActivationAge(Id("ActivationGroup.Same"));
  af_astrLog.clear();
  guiRequestActivation(ptp, Id("ActivationGroup.Same"));
  EXPECT_TRUE(af_astrLog.empty());
  EXPECT_EQ(guiGetGroupActivationAge(Id("ActivationGroup.Same")), ulAge);
}

TEST_F(ActivationRequest, ANullNodeEmptiesTheGroup) {
  CTestPanel *ptp = Node("A", {0, 0, 50, 50});
  Groups(ptp, {"ActivationGroup.Emptied"});
  guiRequestActivation(ptp, Id("ActivationGroup.Emptied"));
  af_astrLog.clear();
  guiRequestActivation(nullptr, Id("ActivationGroup.Emptied"));
  EXPECT_EQ(guiGetActiveNodeInGroup(Id("ActivationGroup.Emptied")), nullptr);
  EXPECT_EQ(af_astrLog, (std::vector<std::string>{"A:Message.NodeDeactivatedInGroup(ActivationGroup.Emptied,null)",
                                                  "A:Event.Deactivate(ActivationGroup.Emptied,null)"}));
}

// A node that cannot take the group is refused before the current node is
// touched.
TEST_F(ActivationRequest, ALockedOrUnshowableNodeLeavesTheCurrentNodeActive) {
  CTestPanel *ptpA = Node("A", {0, 0, 50, 50});
  CTestPanel *ptpLocked = Node("L", {60, 0, 90, 50});
  CTestPanel *ptpHidden = Node("H", {100, 0, 150, 50});
  for (CGuiNode *pgn :
       {static_cast<CGuiNode *>(ptpA), static_cast<CGuiNode *>(ptpLocked), static_cast<CGuiNode *>(ptpHidden)}) {
    Groups(pgn, {"ActivationGroup.Kept"});
  }
  guiRequestActivation(ptpA, Id("ActivationGroup.Kept"));
  guiLockNodeInGroup(ptpLocked, Id("LockGroup.DisableState"));
  guiHideNode(ptpHidden);
  af_astrLog.clear();
  // The locked node is turned down without a word: the log holds no entry for L. The hidden one is
  // first asked to show itself, with the group and its current node A as arguments, and since
  // nothing here answers by showing it, that request fails too.
  guiRequestActivation(ptpLocked, Id("ActivationGroup.Kept"));
  guiRequestActivation(ptpHidden, Id("ActivationGroup.Kept"));
  EXPECT_EQ(guiGetActiveNodeInGroup(Id("ActivationGroup.Kept")), ptpA);
  // The hidden node was asked to show itself, and nobody was deactivated.
  EXPECT_EQ(af_astrLog, std::vector<std::string>{"H:Message.PleaseShowNode(ActivationGroup.Kept,A)"});
}

// Showing the new node may hide the old one: the group is read again after.
TEST_F(ActivationRequest, AHiddenNodeThatShowsItselfTakesTheGroup) {
  CTestPanel *ptpOld = Node("Old", {0, 0, 50, 50});
  CTestPanel *ptpNew = Node("New", {60, 0, 90, 50});
  Groups(ptpOld, {"ActivationGroup.Shown"});
  Groups(ptpNew, {"ActivationGroup.Shown"});
  guiRequestActivation(ptpOld, Id("ActivationGroup.Shown"));
  guiHideNode(ptpNew);
  OneShot os;
  os.os_pgnA = ptpNew;
  os.os_pgnB = ptpOld;
  // Hiding the old node empties the group while the request is under way, so a node read from the
  // group beforehand would be out of date.
  os.os_pf = [](OneShot &o) {
    guiShowNode(o.os_pgnA);
    guiHideNode(o.os_pgnB);
  };
  guiSubscribeEvent(ptpNew, Id("Message.PleaseShowNode"), &os, &RunOnce);
  af_astrLog.clear();
  CCodeGuardCounter cgc;
  guiRequestActivation(ptpNew, Id("ActivationGroup.Shown"));
  EXPECT_EQ(cgc.Count(), 0);
  EXPECT_EQ(guiGetActiveNodeInGroup(Id("ActivationGroup.Shown")), ptpNew);
  // Null instead of New shows that Old was deactivated by being hidden, before New took over; the
  // single entry shows that the request did not deactivate it a second time. New in turn finds an
  // empty group, so its entry carries null too.
  EXPECT_EQ(Logged("Old:Message.NodeDeactivatedInGroup"),
            std::vector<std::string>{"Old:Message.NodeDeactivatedInGroup(ActivationGroup.Shown,null)"});
  EXPECT_EQ(Logged("New:Message.NodeActivatedInGroup"),
            std::vector<std::string>{"New:Message.NodeActivatedInGroup(ActivationGroup.Shown,null)"});
}

TEST_F(ActivationRequest, ARequestMadeInAnActivateHandlerRunsAfterItInTheSameDrain) {
  CTestPanel *ptpA = Node("A", {0, 0, 50, 50});
  CTestPanel *ptpB = Node("B", {60, 0, 90, 50});
  Groups(ptpA, {"ActivationGroup.First"});
  Groups(ptpB, {"ActivationGroup.Second"});
  OneShot os;
  os.os_pgnA = ptpB;
  os.os_idGroup = Id("ActivationGroup.Second");
  os.os_pf = [](OneShot &o) {
    guiRequestActivation(o.os_pgnA, o.os_idGroup);
    // Queued: the drain that runs this handler carries it out afterwards.
    EXPECT_EQ(guiGetActiveNodeInGroup(o.os_idGroup), nullptr);
  };
  guiSubscribeEvent(ptpA, Id("Event.Activate"), &os, &RunOnce);
  // Groups unrelated to the pass lose their nodes at its end: let B's group
  // keep its node so that the two can be compared after the drain.
  IActivationAugment::SetAutoActivate(guiGetActivationAugment(ptpB), Id("ActivationGroup.Second"), FALSE);
  Impl(guiGetActivationAugment(ptpB))->FindGroup(Id("ActivationGroup.Second"))->ag_bAutoDeactivate = FALSE;
  Impl(guiGetActivationAugment(ptpA))->FindGroup(Id("ActivationGroup.First"))->ag_bAutoDeactivate = FALSE;
  // Read before the request, because the drain stamps its groups with the age it starts with and
  // then moves the counter on. If it reads 7 here, both groups end with 7 and the counter with 8.
  const ULONG ulAge = guiGetActivationAge();
  guiRequestActivation(ptpA, Id("ActivationGroup.First"));
  EXPECT_EQ(guiGetActiveNodeInGroup(Id("ActivationGroup.Second")), ptpB);
  EXPECT_EQ(Logged("A:Event.Activate").size(), 1u);
  const std::vector<std::string> astrOrder = {af_astrLog.begin(), af_astrLog.end()};
  const auto itA = std::find(astrOrder.begin(), astrOrder.end(), "A:Event.Activate(ActivationGroup.First,null)");
  const auto itB =
      std::find(astrOrder.begin(), astrOrder.end(), "B:Message.NodeActivatedInGroup(ActivationGroup.Second,null)");
  // The end iterator compares greater than any found position, so without this check a missing B
  // entry would pass the comparison below. A missing A entry fails it by itself, since itA would
  // then be the end.
  ASSERT_NE(itB, astrOrder.end());
  EXPECT_LT(itA, itB);
  // One drain: both took the same age, and the age moved on once.
  EXPECT_EQ(guiGetGroupActivationAge(Id("ActivationGroup.First")), ulAge);
  EXPECT_EQ(guiGetGroupActivationAge(Id("ActivationGroup.Second")), ulAge);
  EXPECT_EQ(guiGetActivationAge(), ulAge + 1);
}

// Two panels with a control each: the focus comes back to the control that
// had it when its panel is activated again.
TEST_F(ActivationRequest, ActivatingAPanelGivesTheFocusBackToItsControl) {
  CTestPanel *ptpP1 = Node("P1", {0, 0, 100, 100});
  CTestPanel *ptpC1 = Node("C1", {10, 10, 50, 50}, ptpP1);
  CTestPanel *ptpP2 = Node("P2", {200, 0, 300, 100});
  CTestPanel *ptpC2 = Node("C2", {10, 10, 50, 50}, ptpP2);
  Groups(ptpP1, {PANEL_GROUP});
  Groups(ptpP2, {PANEL_GROUP});
  Groups(ptpC1, {FOCUS_GROUP});
  Groups(ptpC2, {FOCUS_GROUP});
  // Only the focus group is asked for, yet the panel around the control becomes the active node of
  // its own group: the activation carries the panel along.
  guiRequestActivation(ptpC1, Id(FOCUS_GROUP));
  EXPECT_EQ(guiGetActiveNodeInGroup(Id(PANEL_GROUP)), ptpP1);
  guiRequestActivation(ptpC2, Id(FOCUS_GROUP));
  EXPECT_EQ(guiGetActiveNodeInGroup(Id(PANEL_GROUP)), ptpP2);
  // C2 had the focus last, so getting C1 back can only come from what was remembered for P1, not
  // from the most recent focus.
  guiRequestActivation(ptpP1, Id(PANEL_GROUP));
  EXPECT_EQ(guiGetActiveNodeInGroup(Id(FOCUS_GROUP)), ptpC1);
  EXPECT_EQ(Logged("C2:Message.NodeDeactivatedInGroup"),
            std::vector<std::string>{"C2:Message.NodeDeactivatedInGroup(ActivationGroup.FocusedControl,C1)"});
  // A panel without a remembered control gets the first one that may take
  // the focus in its subtree.
  CTestPanel *ptpP3 = Node("P3", {400, 0, 500, 100});
  CTestPanel *ptpC3 = Node("C3", {10, 10, 50, 50}, ptpP3);
  Groups(ptpP3, {PANEL_GROUP});
  Groups(ptpC3, {FOCUS_GROUP});
  guiRequestActivation(ptpP3, Id(PANEL_GROUP));
  EXPECT_EQ(guiGetActiveNodeInGroup(Id(FOCUS_GROUP)), ptpC3);
}

TEST_F(ActivationRequest, UnreachedGroupsLoseTheirNodeOnlyWithAutoDeactivate) {
  CTestPanel *ptpN = Node("N", {0, 0, 50, 50});
  CTestPanel *ptpU = Node("U", {60, 0, 90, 50});
  CTestPanel *ptpV = Node("V", {100, 0, 150, 50});
  Groups(ptpN, {"ActivationGroup.Pass"});
  Groups(ptpU, {"ActivationGroup.Loses"});
  IActivationAugment *paaV = Groups(ptpV, {"ActivationGroup.Keeps"});
  guiRequestActivation(ptpU, Id("ActivationGroup.Loses"));
  Impl(paaV)->FindGroup(Id("ActivationGroup.Keeps"))->ag_bAutoDeactivate = FALSE;
  guiRequestActivation(ptpV, Id("ActivationGroup.Keeps"));
  ASSERT_EQ(guiGetActiveNodeInGroup(Id("ActivationGroup.Loses")), nullptr);  // V's pass did not reach it
  // V's pass emptied U's group, so U is activated again. Now both groups hold a node when N's pass
  // starts, and they differ in the flag.
  guiRequestActivation(ptpU, Id("ActivationGroup.Loses"));
  guiRequestActivation(ptpN, Id("ActivationGroup.Pass"));
  EXPECT_EQ(guiGetActiveNodeInGroup(Id("ActivationGroup.Loses")), nullptr);
  EXPECT_EQ(guiGetActiveNodeInGroup(Id("ActivationGroup.Keeps")), ptpV);
  EXPECT_EQ(guiGetActiveNodeInGroup(Id("ActivationGroup.Pass")), ptpN);
}

TEST_F(ActivationRequest, TheHistoryKeepsTheLast64Activations) {
  CTestPanel *ptpA = Node("A", {0, 0, 50, 50});
  CTestPanel *ptpB = Node("B", {60, 0, 90, 50});
  Groups(ptpA, {"ActivationGroup.Busy"});
  Groups(ptpB, {"ActivationGroup.Busy"});
  const INDEX ctBefore = guiGetActivationHistoryCount();
  ASSERT_EQ(ctBefore, 0);
  // The nodes have to alternate, because a request for the active node changes nothing and would
  // add no entry. Even steps take A and odd ones B: 33 activations of A, the first and the last
  // among them, and 32 of B.
  for (INDEX i = 0; i < 65; i++) guiRequestActivation(i % 2 == 0 ? ptpA : ptpB, Id("ActivationGroup.Busy"));
  ASSERT_EQ(guiGetActivationHistoryCount(), ACTIVATION_HISTORY_SIZE);
  // The first (A) went; the oldest left is the second (B), the newest A.
  EXPECT_EQ(guiGetActivationHistoryNode(0), ptpB);
  EXPECT_EQ(guiGetActivationHistoryNode(ACTIVATION_HISTORY_SIZE - 1), ptpA);
  // Forgetting takes every entry of one node in the group.
  IActivationAugment::ForgetHistory(guiGetActivationAugment(ptpA), IDENT());
  // Dropping the first A left 32 entries of each node, so removing A's leaves B's 32, half of the
  // size.
  EXPECT_EQ(guiGetActivationHistoryCount(), ACTIVATION_HISTORY_SIZE / 2);
  // Hierarchy-only and non-propagating activations are not recorded.
  CTestPanel *ptpH = Node("H", {100, 0, 150, 50});
  CTestPanel *ptpN = Node("N", {160, 0, 190, 50});
  IActivationAugment *paaH = Groups(ptpH, {"ActivationGroup.Busy"});
  IActivationAugment *paaN = Groups(ptpN, {"ActivationGroup.Busy"});
  IActivationAugment::SetHierarchyOnly(paaH, Id("ActivationGroup.Busy"), TRUE);
  IActivationAugment::SetAutoActivate(paaN, Id("ActivationGroup.Busy"), FALSE);
  guiRequestActivation(ptpH, Id("ActivationGroup.Busy"));
  guiRequestActivation(ptpN, Id("ActivationGroup.Busy"));
  // N did take the group, so its absence from the history is not the result of a refused request.
  EXPECT_EQ(guiGetActiveNodeInGroup(Id("ActivationGroup.Busy")), ptpN);
  EXPECT_EQ(guiGetActivationHistoryCount(), ACTIVATION_HISTORY_SIZE / 2);
}

TEST_F(ActivationRequest, RestoringGivesTheGroupToTheNewestUsableNode) {
  CTestPanel *ptpA = Node("A", {0, 0, 50, 50});
  CTestPanel *ptpB = Node("B", {60, 0, 90, 50});
  Groups(ptpA, {"ActivationGroup.Restored"});
  Groups(ptpB, {"ActivationGroup.Restored"});
  guiRequestActivation(ptpA, Id("ActivationGroup.Restored"));
  guiRequestActivation(ptpB, Id("ActivationGroup.Restored"));
  guiHideNode(ptpB);
  ASSERT_EQ(guiGetActiveNodeInGroup(Id("ActivationGroup.Restored")), nullptr);
  // B is the newest in the history but hidden, so the search passes over it to A. TRUE puts the
  // work off until after the dispatch, so the group is still empty right after this call.
  guiRestoreActivation(TRUE);
  EXPECT_EQ(guiGetActiveNodeInGroup(Id("ActivationGroup.Restored")), nullptr);  // after the dispatch
  RunAfterDispatch();
  EXPECT_EQ(guiGetActiveNodeInGroup(Id("ActivationGroup.Restored")), ptpA);
}

TEST_F(ActivationRequest, OfTwoProposalsForOneGroupTheSecondWins) {
  CTestPanel *ptpA = Node("A", {0, 0, 50, 50});
  CTestPanel *ptpB = Node("B", {60, 0, 90, 50});
  Groups(ptpA, {"ActivationGroup.Proposed"});
  Groups(ptpB, {"ActivationGroup.Proposed"});
  guiRecordActivationProposal(ptpA, Id("ActivationGroup.Proposed"));
  guiRecordActivationProposal(ptpB, Id("ActivationGroup.Proposed"));
  guiProposeActivation();
  EXPECT_EQ(guiGetActiveNodeInGroup(Id("ActivationGroup.Proposed")), ptpB);
  // A got no message at all: its proposal was dropped, not carried out and then replaced by B's.
  EXPECT_TRUE(Logged("A:").empty());
  // They are gone once carried out.
  guiRequestActivation(nullptr, Id("ActivationGroup.Proposed"));
  // The group was emptied first because B would otherwise still be active, and a proposal that had
  // survived could not be told from one that was gone.
  guiProposeActivation();
  EXPECT_EQ(guiGetActiveNodeInGroup(Id("ActivationGroup.Proposed")), nullptr);
}

// A press on a control inside a panel proposes both, the panel first; they
// are carried out from the last, so the control's activation brings its
// panel along and the panel's own proposal finds it active.
TEST_F(ActivationRequest, APressActivatesTheControlAndItsPanel) {
  CTestPanel *ptpP = Node("P", {0, 0, 100, 100});
  CTestPanel *ptpC = Node("C", {10, 10, 50, 50}, ptpP);
  Groups(ptpP, {PANEL_GROUP});
  Groups(ptpC, {FOCUS_GROUP});
  Press({20, 20});
  EXPECT_EQ(guiGetActiveNodeInGroup(Id(PANEL_GROUP)), ptpP);
  EXPECT_EQ(guiGetActiveNodeInGroup(Id(FOCUS_GROUP)), ptpC);
  // Four entries, two for each node: the panel's own proposal added none. The control is told
  // first, then the panel that its activation brought along.
  EXPECT_EQ(Logged(""), (std::vector<std::string>{"C:Message.NodeActivatedInGroup(ActivationGroup.FocusedControl,null)",
                                                  "C:Event.Activate(ActivationGroup.FocusedControl,null)",
                                                  "P:Message.NodeActivatedInGroup(ActivationGroup.ActivePanel,null)",
                                                  "P:Event.Activate(ActivationGroup.ActivePanel,null)"}));
}
