/*
 * Tests how a node passes mouse, paint, idle, update and close on to its children, and how the
 * tree holds up when handlers change it during a walk. The test nodes write what they receive to
 * the shared gnt_strLog, so one string shows who was visited and in what order; it is cleared once
 * the tree stands, to keep building it out of the result. Tests that send mouse or paint calls run
 * a resize pass first. The NodeTreeWalks tests attach, detach or throw from inside a walk.
 */
#include "gui/core/nodes/gui_node.h"

#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/nodes/node_visibility.h"
#include "tests/gui/core/gui_core_test_support.h"
#include "tests/support/code_guard_counter.h"

#include <stdexcept>

namespace {
class GuiNode : public GuiNodeTest {};

// Answers nonzero, which marks the event as handled.
ULONG HandleAll(void *, CGuiObject *, MouseEventType, Vector2l *) { return 1; }
}  // namespace

// A was attached first and lies in front of B, with the same box. It takes the click alone, while
// painting goes from the back so that A ends up on top. The click at 50,20 arrives as 40,10,
// relative to A's corner at 10,10.
TEST_F(GuiNode, FrontChildGetsTheMouseFirstAndIsPaintedLast) {
  Child("A", {10, 10, 50, 50});
  Child("B", {10, 10, 50, 50});
  guiRunResizePass();
  gnt_strLog.clear();
  // The right edge belongs to the box.
  EXPECT_TRUE(gnt_ptnRoot->Mouse(MET_LMOUSE_DOWN, {50, 20}));
  EXPECT_EQ(gnt_strLog, "A:mouse4@40,10 ");
  gnt_strLog.clear();
  CDrawPort dp = RootPort();
  EXPECT_TRUE(gnt_ptnRoot->Paint(&dp));
  EXPECT_EQ(gnt_strLog, "root:paint B:paint A:paint ");
}

// Hiding takes a child out of all four walks, so the click goes to the child behind it. Custom
// paint takes a child out of painting alone. Idle and update reach children before their parent,
// paint the parent first.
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
  EXPECT_EQ(gnt_strLog, "custom:idle root:idle custom:update root:update root:paint custom:mouse4@5,5 ");
}

TEST_F(GuiNode, WheelFallsBackToTheEntryResultWhileAClickIsConsumed) {
  guiRunResizePass();
  // Nobody handles either event, yet the click counts as consumed and the wheel does not. Once a
  // subscriber answers nonzero, the wheel does too.
  EXPECT_FALSE(gnt_ptnRoot->Mouse(MET_MOUSEWHEELUP, {5, 5}));
  EXPECT_TRUE(gnt_ptnRoot->Mouse(MET_LMOUSE_DOWN, {5, 5}));
  guiSubscribeMouseEvent(gnt_ptnRoot, IDENT::FromText("Event.Mouse_Handle"), nullptr, &HandleAll);
  EXPECT_TRUE(gnt_ptnRoot->Mouse(MET_MOUSEWHEELUP, {5, 5}));
}

TEST_F(GuiNode, ClickOnAScrolledNodeArrivesInLogicalCoordinates) {
  guiRunResizePass();
  // The offset is added to the incoming position, so physical x 0 becomes logical x 10.
  gnt_ptnRoot->gn_pgnp->gnp_vPhysicalOffset = {10, 0};
  gnt_strLog.clear();
  gnt_ptnRoot->Mouse(MET_LMOUSE_DOWN, {0, 5});
  EXPECT_EQ(gnt_strLog, "root:mouse4@10,5 ");
}

// Close answers TRUE when something refused. Children are asked last attached first, and one
// refusal does not keep the others from being asked: A agrees and is terminated although B stays.
TEST_F(GuiNode, CloseTerminatesTheAgreeingChildOnlyWhenAnotherRefuses) {
  CTestNode *ptnA = Child("A", {0, 0, 10, 10});
  CTestNode *ptnB = Child("B", {0, 0, 10, 10});
  ptnB->tn_bRefuseClose = TRUE;
  gnt_strLog.clear();
  EXPECT_TRUE(gnt_ptnRoot->Close());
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
  // Without a port nothing is painted; the call answers FALSE and is reported once.
  CGuardCounter gc;
  EXPECT_FALSE(gnt_ptnRoot->Paint(nullptr));
  EXPECT_EQ(gc.Count(), 1);
}

// Terminating a node takes its children along and unlinks it from its parent on both sides. The
// node can still be read afterwards because its deletion is deferred.
TEST_F(GuiNode, TerminationTerminatesChildrenAndLeavesTheParent) {
  CTestNode *ptnA = Child("A", {0, 0, 10, 10});
  CTestNode *ptnGrandchild = Child("A1", {0, 0, 5, 5}, ptnA);
  guiTerminateObject(ptnA);
  EXPECT_TRUE(guiIsObjectTerminated(ptnGrandchild));
  EXPECT_EQ(ptnA->gn_pgnp->gnp_pgnParent, nullptr);
  EXPECT_EQ(ptnA->gn_pgnp->gnp_cgnChildNodes.Count(), 0);
  EXPECT_EQ(gnt_ptnRoot->gn_pgnp->gnp_cgnChildNodes.Count(), 0);
  // A terminated node must not be left marked as waiting in one of these queues.
  EXPECT_EQ(ptnA->gn_pgnp->gnp_ulFlags & (GNF_QUEUED_INV | GNF_QUEUED_RES | GNF_QUEUED_SRT), 0u);
}

namespace {
class NodeTreeWalks : public GuiNodeTest {};

// Names the node that the close callback takes out of the tree, which may be a sibling of the one
// being closed.
struct DetachOnClose {
  CGuiNode *doc_pgn;
};
ULONG DetachOnCloseCallback(void *pvDetach, CGuiObject *) {
  guiSetNodeParent(static_cast<DetachOnClose *>(pvDetach)->doc_pgn, nullptr);
  return 0;
}

// Attaches a node to a parent the first time a priority is asked for.
struct AttachOnBoostRecord {
  CGuiNode *aob_pgnNode;
  CGuiNode *aob_pgnParent;
};
ULONG AttachOnBoost(void *pvRecord, CGuiObject *) {
  AttachOnBoostRecord &aob = *static_cast<AttachOnBoostRecord *>(pvRecord);
  if (aob.aob_pgnNode != nullptr) guiSetNodeParent(aob.aob_pgnNode, aob.aob_pgnParent);
  // Cleared after the first call, so further questions during the same sort attach nothing.
  aob.aob_pgnNode = nullptr;
  return 0;
}

ULONG Throw(void *, CGuiObject *) { throw std::runtime_error("handler failed"); }
}  // namespace

// A is offered to itself, to its child and to its grandchild, each of which would close a loop in
// the tree.
TEST_F(NodeTreeWalks, ANodeIsNeverAttachedUnderItself) {
  CTestNode *ptnA = Child("A", {0, 0, 10, 10});
  CTestNode *ptnB = Child("B", {0, 0, 10, 10}, ptnA);
  CTestNode *ptnC = Child("C", {0, 0, 10, 10}, ptnB);
  // Detached first, so a refused attach shows as a parent that is still null.
  guiSetNodeParent(ptnA, nullptr);
  for (CGuiNode *pgnParent : {static_cast<CGuiNode *>(ptnA), static_cast<CGuiNode *>(ptnB),
                              static_cast<CGuiNode *>(ptnC)}) {
    CCodeGuardCounter cgc;
    guiAttachChild(pgnParent, ptnA);
    // The refusal may be silent or reported, but not more than once.
    EXPECT_LE(cgc.Count(), 1);
    EXPECT_EQ(guiGetNodeParent(ptnA), nullptr);
    EXPECT_LT(pgnParent->gn_pgnp->gnp_cgnChildNodes.Find(ptnA), 0);
  }
  // The tree is whole: a walk down from the top ends.
  guiSetNodeParent(ptnA, gnt_ptnRoot);
  gnt_strLog.clear();
  // Each node is logged once. With a loop in the tree this walk would not end.
  EXPECT_FALSE(gnt_ptnRoot->Close());
  EXPECT_EQ(gnt_strLog, "root:close A:close B:close C:close ");
}

// Sorting asks A for its priority, and A's subscriber attaches Late to the very list being sorted.
// The sorted result must not drop the newcomer or hold it twice, hence the count of 3.
TEST_F(NodeTreeWalks, AChildAttachedWhileTheChildrenAreSortedStays) {
  CTestNode *ptnA = Child("A", {0, 0, 10, 10});
  Child("B", {0, 0, 10, 10});
  // Child attaches the node at once, so it is taken off again to leave the attaching to the
  // handler.
  CTestNode *ptnLate = Child("Late", {0, 0, 10, 10});
  guiSetNodeParent(ptnLate, nullptr);
  AttachOnBoostRecord aob = {ptnLate, gnt_ptnRoot};
  guiSubscribeEvent(ptnA, IDENT::FromText("Message.BoostNodePriority"), &aob, &AttachOnBoost);
  guiSortChildren(gnt_ptnRoot);
  guiUnsubscribeEvent(ptnA, IDENT::FromText("Message.BoostNodePriority"), &aob, &AttachOnBoost);
  EXPECT_EQ(guiGetNodeParent(ptnLate), gnt_ptnRoot);
  EXPECT_GE(gnt_ptnRoot->gn_pgnp->gnp_cgnChildNodes.Find(ptnLate), 0);
  EXPECT_EQ(gnt_ptnRoot->gn_pgnp->gnp_cgnChildNodes.Count(), 3);
}

// C is asked first and its handler detaches A. B is then visited once, and A, no longer a child,
// not at all.
TEST_F(NodeTreeWalks, ClosingVisitsEachChildOnceWhileHandlersDetachSiblings) {
  CTestNode *ptnA = Child("A", {0, 0, 10, 10});
  Child("B", {0, 0, 10, 10});
  CTestNode *ptnC = Child("C", {0, 0, 10, 10});
  DetachOnClose doc = {ptnA};
  guiSubscribeEvent(ptnC, IDENT::FromText("Event.Close"), &doc, &DetachOnCloseCallback);
  gnt_strLog.clear();
  EXPECT_FALSE(gnt_ptnRoot->Close());
  EXPECT_EQ(gnt_strLog, "root:close C:close B:close ");
  guiUnsubscribeEvent(ptnC, IDENT::FromText("Event.Close"), &doc, &DetachOnCloseCallback);
  // Off the tree, A is no longer reached by a termination of the root, so it is terminated here.
  guiTerminateObject(ptnA);
}

// The exception has to reach the caller of guiFireEvent, and the dispatch depth has to be back at
// 0 on the way out, or later code would take a dispatch to be still running.
TEST_F(NodeTreeWalks, AThrowingHandlerLeavesNoDispatchRunning) {
  CTestNode *ptn = Child("N", {0, 0, 10, 10});
  guiSubscribeEvent(ptn, IDENT::FromText("Event.Close"), nullptr, &Throw);
  EXPECT_THROW(guiFireEvent(ptn, IDENT::FromText("Event.Close")), std::runtime_error);
  EXPECT_EQ(guiGetEventDispatchDepth(), 0);
  guiUnsubscribeEvent(ptn, IDENT::FromText("Event.Close"), nullptr, &Throw);
}
