/*
 * Drives a small tree of logging nodes by hand and compares the log with the expected order of
 * calls. Mouse input, painting, idling, updating and closing each walk the tree in their own
 * order, and the tests pin those orders down. Placement takes effect in the resize pass, so tests
 * that use positions run it first and then clear the log of what it wrote.
 */
#include "gui/core/gui_node.h"

#include "gui/core/gui_events.h"
#include "gui/core/node_functions.h"
#include "gui/core/node_layout.h"
#include "tests/gui/core/gui_core_test_support.h"

namespace {
class GuiNode : public GuiNodeTest {};

// Returning non-zero marks the mouse event as handled.
ULONG HandleAll(void *, CGuiObject *, MouseEventType, Vector2l *) { return 1; }
}  // namespace

TEST_F(GuiNode, FrontChildGetsTheMouseFirstAndIsPaintedLast) {
  Child("A", {10, 10, 50, 50});
  Child("B", {10, 10, 50, 50});
  guiRunResizePass();
  gnt_strLog.clear();
  // The right edge belongs to the box.
  EXPECT_TRUE(gnt_ptnRoot->Mouse(MET_LMOUSE_DOWN, {50, 20}));
  // A was added first and is in front, so B hears nothing. The point arrives relative to A's box:
  // 50 - 10 = 40 and 20 - 10 = 10.
  EXPECT_EQ(gnt_strLog, "A:mouse4@40,10 ");
  gnt_strLog.clear();
  CDrawPort dp = RootPort();
  EXPECT_TRUE(gnt_ptnRoot->Paint(&dp));
  EXPECT_EQ(gnt_strLog, "root:paint B:paint A:paint ");
}

TEST_F(GuiNode, HiddenChildGetsNothingAndCustomPaintChildIsNotPainted) {
  CTestNode *ptnHidden = Child("hidden", {0, 0, 100, 100});
  CTestNode *ptnCustom = Child("custom", {0, 0, 100, 100});
  guiHideNode(ptnHidden);
  guiSetNodeCustomPaint(ptnCustom);
  guiRunResizePass();
  gnt_strLog.clear();
  gnt_ptnRoot->Idle();
  gnt_ptnRoot->Update();
  CDrawPort dp = RootPort();
  gnt_ptnRoot->Paint(&dp);
  gnt_ptnRoot->Mouse(MET_LMOUSE_DOWN, {5, 5});
  // Children idle and update before their parent but are painted after it. The hidden node was
  // added first and would otherwise have taken the click.
  EXPECT_EQ(gnt_strLog, "custom:idle root:idle custom:update root:update root:paint custom:mouse4@5,5 ");
}

TEST_F(GuiNode, WheelFallsBackToTheEntryResultWhileAClickIsConsumed) {
  guiRunResizePass();
  // With no handler the wheel reports unhandled, while a click on the same spot counts as
  // consumed.
  EXPECT_FALSE(gnt_ptnRoot->Mouse(MET_MOUSEWHEELUP, {5, 5}));
  EXPECT_TRUE(gnt_ptnRoot->Mouse(MET_LMOUSE_DOWN, {5, 5}));
  guiSubscribeMouseEvent(gnt_ptnRoot, IDENT::FromText("Event.Mouse_Handle"), nullptr, &HandleAll);
  EXPECT_TRUE(gnt_ptnRoot->Mouse(MET_MOUSEWHEELUP, {5, 5}));
}

TEST_F(GuiNode, ClickOnAScrolledNodeArrivesInLogicalCoordinates) {
  guiRunResizePass();
  gnt_ptnRoot->gn_pgnp->gnp_vPhysicalOffset = {10, 0};
  gnt_strLog.clear();
  gnt_ptnRoot->Mouse(MET_LMOUSE_DOWN, {0, 5});
  // The scroll offset is added to the point: 0 + 10 = 10 across, 5 + 0 = 5 down.
  EXPECT_EQ(gnt_strLog, "root:mouse4@10,5 ");
}

TEST_F(GuiNode, CloseTerminatesTheAgreeingChildOnlyWhenAnotherRefuses) {
  CTestNode *ptnA = Child("A", {0, 0, 10, 10});
  CTestNode *ptnB = Child("B", {0, 0, 10, 10});
  ptnB->tn_bRefuseClose = TRUE;
  gnt_strLog.clear();
  EXPECT_TRUE(gnt_ptnRoot->Close());
  // All nodes are asked even after B has refused. TRUE means that something refused.
  EXPECT_EQ(gnt_strLog, "root:close B:close A:close ");
  EXPECT_TRUE(guiIsObjectTerminated(ptnA));
  EXPECT_FALSE(guiIsObjectTerminated(ptnB));
  ASSERT_EQ(gnt_ptnRoot->gn_pgnp->gnp_cgnChildNodes.Count(), 1);
  // Nothing refuses: nothing is terminated; the caller does it.
  ptnB->tn_bRefuseClose = FALSE;
  EXPECT_FALSE(gnt_ptnRoot->Close());
  EXPECT_FALSE(guiIsObjectTerminated(ptnB));
}

TEST_F(GuiNode, PaintGivesTheClientPortTheScrolledLogicalArea) {
  guiRunResizePass();
  gnt_ptnRoot->gn_pgnp->gnp_vPhysicalOffset = {10, 5};
  CDrawPort dp = RootPort();
  gnt_ptnRoot->Paint(&dp);
  // Logical (0, 0) is drawn at the client's top-left minus the offset.
  EXPECT_EQ(gnt_ptnRoot->tn_boxLastClientPort.Min(), (Vector2l{-10, -5}));
  CGuardCounter gc;
  EXPECT_FALSE(gnt_ptnRoot->Paint(nullptr));
  EXPECT_EQ(gc.Count(), 1);
}

TEST_F(GuiNode, TerminationTerminatesChildrenAndLeavesTheParent) {
  CTestNode *ptnA = Child("A", {0, 0, 10, 10});
  CTestNode *ptnGrandchild = Child("A1", {0, 0, 5, 5}, ptnA);
  guiTerminateObject(ptnA);
  EXPECT_TRUE(guiIsObjectTerminated(ptnGrandchild));
  // The link is cut from both sides: the node forgets its parent, and the parent's list no longer
  // holds it.
  EXPECT_EQ(ptnA->gn_pgnp->gnp_pgnParent, nullptr);
  EXPECT_EQ(ptnA->gn_pgnp->gnp_cgnChildNodes.Count(), 0);
  EXPECT_EQ(gnt_ptnRoot->gn_pgnp->gnp_cgnChildNodes.Count(), 0);
  EXPECT_EQ(ptnA->gn_pgnp->gnp_ulFlags & (GNF_QUEUED_INV | GNF_QUEUED_RES | GNF_QUEUED_SRT), 0u);
}
