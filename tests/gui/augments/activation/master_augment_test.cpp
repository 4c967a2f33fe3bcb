/*
 * Tests the master augment, which ties a node to another that need not be its parent, and the full
 * screen augment, which hides a node while the mode lasts. The master tests link panels and ask
 * guiFindMasterNode whether one node belongs to another, by parents and masters alike. The full
 * screen tests send the enter and leave messages and check which nodes hide and come back.
 */
#include "gui/augments/layout/full_screen_augment.h"
#include "gui/augments/activation/master_augment.h"
#include "gui/core/gui_args.h"
#include "gui/core/nodes/node_functions.h"
#include "tests/gui/augments/activation/activation_fixture.h"
#include "tests/support/code_guard_counter.h"

namespace {
class Master : public ActivationFixture {};

class FullScreen : public ActivationFixture {
protected:
  void TearDown(void) override {
    // An ASSERT that fails leaves the test early, so the mode is switched off here; left on, it
    // could reach into the next test.
    guiSetFullScreenState(FALSE);
    ActivationFixture::TearDown();
  }
  static void Send(CGuiNode *pgn, const char *strMessage) {
    guiPushArguments();
    guiSendMessage(pgn, Id(strMessage));
    guiPopArguments();
  }
};
}  // namespace

// A popup that belongs to a control inside a dialog without being below it.
TEST_F(Master, APopupBelongsToTheDialogOfItsMaster) {
  CTestPanel *ptpDialog = NewPanel({0, 0, 200, 200});
  CTestPanel *ptpControl = NewPanel({10, 10, 60, 40}, ptpDialog);
  CTestPanel *ptpPopup = NewPanel({300, 0, 400, 100});
  IMasterAugment *pma = guiAddMasterAugment(ptpPopup);
  IMasterAugment::SetMaster(pma, ptpControl);
  EXPECT_EQ(guiGetNodeMaster(ptpPopup), ptpControl);
  // With TRUE the search goes on from node to node: from the popup to its master, then to the
  // dialog above that. With FALSE it stops after one step, so it finds only the master or the
  // parent.
  EXPECT_TRUE(guiFindMasterNode(ptpPopup, ptpDialog, TRUE));
  EXPECT_FALSE(guiFindMasterNode(ptpPopup, ptpDialog, FALSE));
  EXPECT_TRUE(guiFindMasterNode(ptpPopup, ptpControl, FALSE));
  EXPECT_TRUE(guiFindMasterNode(ptpPopup, af_pgnRoot, FALSE));  // the parent
  EXPECT_FALSE(guiFindMasterNode(ptpDialog, ptpPopup, TRUE));
  // Null stores no master.
  IMasterAugment::SetMaster(pma, nullptr);
  EXPECT_EQ(IMasterAugment::GetMaster(pma), nullptr);
  EXPECT_FALSE(guiFindMasterNode(ptpPopup, ptpDialog, TRUE));
}

TEST_F(Master, AFreedMasterReadsAsNone) {
  CTestPanel *ptpMaster = NewPanel({0, 0, 50, 50});
  CTestPanel *ptpPopup = NewPanel({300, 0, 400, 100});
  IMasterAugment *pma = guiAddMasterAugment(ptpPopup);
  IMasterAugment::SetMaster(pma, ptpMaster);
  guiTerminateNode(ptpMaster);
  // The node is freed here, so a plain stored pointer would now dangle; the null below shows that
  // the augment notices the node is gone.
  guiRunDeferredDestruction();
  EXPECT_EQ(IMasterAugment::GetMaster(pma), nullptr);
  EXPECT_EQ(guiGetNodeMaster(ptpPopup), nullptr);
  // A second master augment is refused; a null handle answers null.
  CCodeGuardCounter cgc;
  EXPECT_EQ(guiAddMasterAugment(ptpPopup), nullptr);
  EXPECT_EQ(IMasterAugment::GetMaster(nullptr), nullptr);
  EXPECT_LE(cgc.Count(), 2);
}

TEST_F(FullScreen, EnteringTwiceHidesOnceAndLeavingShowsOnlyWhatTheAugmentHid) {
  CTestPanel *ptpShown = Node("Shown", {0, 0, 50, 50});
  CTestPanel *ptpHidden = Node("Hidden", {60, 0, 90, 50});
  Watch(ptpShown, "Shown", {"Event.Hide", "Event.Show"});
  guiHideNode(ptpHidden);
  for (CGuiNode *pgn : {static_cast<CGuiNode *>(ptpShown), static_cast<CGuiNode *>(ptpHidden)}) {
    ASSERT_NE(guiAddFullScreenAugment(pgn), nullptr);
  }
  // On the second round Shown is already hidden, just as Hidden was on the first. An augment that
  // took it for a node hidden by others would not show it again on leaving.
  for (INDEX i = 0; i < 2; i++) {
    Send(ptpShown, "Message.EnterFullScreen");
    Send(ptpHidden, "Message.EnterFullScreen");
  }
  EXPECT_TRUE(guiIsNodeHiddenSelf(ptpShown));
  EXPECT_EQ(Logged("Shown:Event.Hide").size(), 1u);
  for (INDEX i = 0; i < 2; i++) {
    Send(ptpShown, "Message.LeaveFullScreen");
    Send(ptpHidden, "Message.LeaveFullScreen");
  }
  EXPECT_FALSE(guiIsNodeHiddenSelf(ptpShown));
  EXPECT_EQ(Logged("Shown:Event.Show").size(), 1u);
  EXPECT_TRUE(guiIsNodeHiddenSelf(ptpHidden));
}

TEST_F(FullScreen, ANodeGivenTheAugmentDuringTheModeHidesAfterTheDispatch) {
  CTestPanel *ptp = NewPanel({0, 0, 50, 50});
  guiSetFullScreenState(TRUE);
  ASSERT_NE(guiAddFullScreenAugment(ptp), nullptr);
  EXPECT_FALSE(guiIsNodeHiddenSelf(ptp));
  // No enter message is sent: the augment sees by itself that the mode is on and puts the hiding
  // off.
  RunAfterDispatch();
  EXPECT_TRUE(guiIsNodeHiddenSelf(ptp));
  guiSetFullScreenState(FALSE);
  Send(ptp, "Message.LeaveFullScreen");
  EXPECT_FALSE(guiIsNodeHiddenSelf(ptp));
}

namespace {
class NodeTreeWalksMasters : public ActivationFixture {};
}  // namespace

// Masters set in a circle: the search ends, and still finds what is reached.
TEST_F(NodeTreeWalksMasters, AMasterCircleEndsTheSearch) {
  CTestPanel *ptpA = NewPanel({0, 0, 10, 10});
  CTestPanel *ptpB = NewPanel({0, 0, 10, 10});
  CTestPanel *ptpInner = NewPanel({0, 0, 5, 5}, ptpA);
  CTestPanel *ptpAside = NewPanel({0, 0, 10, 10});
  IMasterAugment::SetMaster(guiAddMasterAugment(ptpA), ptpB);
  IMasterAugment::SetMaster(guiAddMasterAugment(ptpB), ptpA);
  EXPECT_FALSE(guiFindMasterNode(ptpA, ptpAside, TRUE));
  EXPECT_FALSE(guiFindMasterNode(ptpInner, ptpAside, TRUE));
  // The way leads from Inner to its parent A and from there to A's master B: guarding against the
  // circle must not stop the search before it has looked at B.
  EXPECT_TRUE(guiFindMasterNode(ptpInner, ptpB, TRUE));
  EXPECT_TRUE(guiFindMasterNode(ptpB, af_pgnRoot, TRUE));
}
