/*
 * Tests the queued passes that lay out, sort and repaint nodes, together with the direct queries
 * that compute a box on demand. Requests set a flag on the node and wait in a queue until the
 * matching pass runs, so many tests first run a pass to empty the queue left by creating nodes.
 * Results are read from the node's boxes and flags, from the order of the child container and from
 * gnt_strLog. Hidden nodes, targets that form a circle and requests made during a pass are covered
 * as well.
 */
#include "gui/core/nodes/node_layout.h"

#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_functions.h"
#include "tests/gui/core/gui_core_test_support.h"
#include "tests/support/ident_text.h"

namespace {
class Layout : public GuiNodeTest {
protected:
  // An absolute box equal to GUI_INVALID_BOX is the mark of a node whose layout is out of date.
  static BOOL IsLaidOut(CGuiNode *pgn) { return pgn->gn_pgnp->gnp_boxAbsolute != GUI_INVALID_BOX; }
};
}  // namespace

TEST_F(Layout, QueuingTwiceKeepsOneEntryButInvalidatesTwice) {
  CTestNode *ptn = Child("A", {0, 0, 10, 10});
  guiRunResizePass();
  const INDEX ctBefore = guiGetLayoutQueueCount(GNF_QUEUED_RES);
  guiQueueResize(ptn);
  // This computes the boxes while the node is still queued, so the next request finds the queue
  // flag set but must still make the boxes invalid again.
  guiComputeNodeBoxes(ptn);
  EXPECT_TRUE(IsLaidOut(ptn));
  guiQueueResize(ptn);
  EXPECT_FALSE(IsLaidOut(ptn));
  EXPECT_EQ(guiGetLayoutQueueCount(GNF_QUEUED_RES), ctBefore + 1);
  guiRunResizePass();
  EXPECT_TRUE(IsLaidOut(ptn));
  EXPECT_EQ(guiGetLayoutQueueCount(GNF_QUEUED_RES), 0);
}

TEST_F(Layout, AnInvalidSubtreeIsNotDescended) {
  CTestNode *ptnParent = Child("P", {0, 0, 100, 100});
  CTestNode *ptnChild = Child("C", {0, 0, 10, 10}, ptnParent);
  guiRunResizePass();
  guiInvalidateNodeBoxes(ptnParent);
  EXPECT_FALSE(IsLaidOut(ptnChild));
  // C gets its boxes back while P stays invalid. The second invalidation therefore stops at P and
  // never reaches C, which is why C still counts as laid out.
  guiComputeNodeBoxes(ptnChild);
  guiInvalidateNodeBoxes(ptnParent);
  EXPECT_TRUE(IsLaidOut(ptnChild));
}

TEST_F(Layout, ResizePassLaysOutParentsFirstAndNodesQueuedMeanwhileWait) {
  CTestNode *ptnA = Child("A", {0, 0, 50, 50});
  Child("A1", {1, 1, 5, 5}, ptnA);
  CTestNode *ptnLate = Child("late", {0, 0, 5, 5});
  struct QueueLate {
    static ULONG Call(void *pvLate, CGuiObject *) {
      // The subscription hands its own pointer back as the first argument, here the node to queue.
      guiQueueResize(static_cast<CGuiNode *>(pvLate));
      return 0;
    }
  };
  guiSubscribeEvent(ptnA, Id("Event.Resized"), ptnLate, &QueueLate::Call);
  gnt_strLog.clear();
  guiRunResizePass();
  // The first 33 characters are exactly these three entries; whatever the pass logs after them is
  // not compared.
  EXPECT_EQ(gnt_strLog.substr(0, 33), "root:resized A:resized A1:resized") << gnt_strLog;
  // The request came from A's handler while the pass was running, so it stays queued and the boxes
  // stay invalid until the next pass.
  EXPECT_NE(ptnLate->gn_pgnp->gnp_ulFlags & GNF_QUEUED_RES, 0u);
  EXPECT_FALSE(IsLaidOut(ptnLate));
  gnt_strLog.clear();
  guiRunResizePass();
  EXPECT_EQ(gnt_strLog, "late:resized ");
}

TEST_F(Layout, OrderPassKeepsEqualPrioritiesAndTellsEveryChild) {
  CTestNode *ptnA = Child("A", {0, 0, 1, 1});
  CTestNode *ptnB = Child("B", {0, 0, 1, 1});
  CTestNode *ptnC = Child("C", {0, 0, 1, 1});
  for (CTestNode *ptn : {ptnA, ptnB, ptnC}) ptn->tn_bLogMessages = TRUE;
  // Runs the sorting left over from creating the children, so that the log below holds one pass
  // only.
  guiRunOrderPass();
  gnt_strLog.clear();
  guiQueueSortChildren(gnt_ptnRoot);
  guiRunOrderPass();
  // The messages come in two rounds: all children may raise their priority before the first one is
  // told its order.
  EXPECT_EQ(gnt_strLog,
            "A:Message.BoostNodePriority B:Message.BoostNodePriority C:Message.BoostNodePriority "
            "A:Message.UpdateOrder B:Message.UpdateOrder C:Message.UpdateOrder ");
  // Two more priority moves a child up to two places.
  ptnC->tn_slPriority = 100002;
  guiQueueSortChildren(gnt_ptnRoot);
  guiRunOrderPass();
  const CDynamicContainer<CGuiNode> &cgn = gnt_ptnRoot->gn_pgnp->gnp_cgnChildNodes;
  EXPECT_EQ(cgn[0], ptnA);  // equal keys: 3 + 100000 and 1 + 100002
  EXPECT_EQ(cgn[1], ptnC);
  // The key is the place counted from the end plus the priority, highest first. B has 2 + 100000 =
  // 100002 against 100003 for A and C, so C passes B but not A.
  EXPECT_EQ(cgn[2], ptnB);
}

TEST_F(Layout, HitTestCountsBothEdgesAndSkipsHiddenChildren) {
  CTestNode *ptnA = Child("A", {10, 10, 50, 50});
  CTestNode *ptnHidden = Child("H", {0, 0, 100, 100});
  guiHideNode(ptnHidden);
  guiRunResizePass();
  for (const Vector2l &v : {Vector2l{10, 10}, Vector2l{50, 50}, Vector2l{50, 10}}) {
    CStaticStackArray<CGuiNode *> apgn;
    guiHitTest(gnt_ptnRoot, apgn, v);
    // The hidden child covers these points too, so a count of 2 shows that it was left out. Hits
    // are listed from the outermost node inward.
    ASSERT_EQ(apgn.Count(), 2) << v.x << "," << v.y;
    EXPECT_EQ(apgn[0], gnt_ptnRoot);
    EXPECT_EQ(apgn[1], ptnA);
  }
  CStaticStackArray<CGuiNode *> apgn;
  // One pixel beyond A's right edge at 50 leaves only the root.
  guiHitTest(gnt_ptnRoot, apgn, {51, 50});
  EXPECT_EQ(apgn.Count(), 1);
  guiHitTest(gnt_ptnRoot, apgn, {201, 50});
  EXPECT_EQ(apgn.Count(), 1);
}

TEST_F(Layout, FindDescendantNeverEntersAHiddenChild) {
  CTestNode *ptnHidden = Child("H", {0, 0, 1, 1});
  Child("X", {0, 0, 1, 1}, ptnHidden);
  CTestNode *ptnVisible = Child("V", {0, 0, 1, 1});
  CTestNode *ptnX = Child("X", {0, 0, 1, 1}, ptnVisible);
  guiHideNode(ptnHidden);
  // H comes before V, so a search that entered hidden children would meet the other X first.
  EXPECT_EQ(guiFindDescendant(gnt_ptnRoot, Id("X"), TRUE, FALSE), ptnX);
  EXPECT_EQ(guiFindDescendant(gnt_ptnRoot, Id("X"), FALSE, FALSE), nullptr);
  guiHideNode(ptnVisible);
  // X itself was not hidden; its hidden parent is enough to keep it from being found.
  EXPECT_EQ(guiFindDescendant(gnt_ptnRoot, Id("X"), TRUE, FALSE), nullptr);
  EXPECT_NE(guiFindDescendant(gnt_ptnRoot, Id("X"), TRUE, TRUE), nullptr);
}

TEST_F(Layout, ATargetedSiblingIsLaidOutFirst) {
  guiRunResizePass();
  CTestNode *ptnTarget = Child("T", {20, 0, 60, 10});
  CTestNode *ptn = Child("N", {0, 0, 0, 0});
  // The target's right edge is 60, so the node should span 60 + 5 = 65 to 60 + 25 = 85.
  guiApplyNodePlacement(ptn, CGNodeRect(CGNCTarget(ptnTarget, GNS_RIGHT, 5), CGNCFixed(0),
                                        CGNCTarget(ptnTarget, GNS_RIGHT, 25), CGNCFixed(10)));
  EXPECT_FALSE(IsLaidOut(ptnTarget));
  Box2l box;
  // No pass has run since the placement. Asking for the box computes it, and the target's box has
  // to be known before the node's edges can be.
  guiGetNodeAbsoluteBox(box, ptn);
  EXPECT_EQ(box, (Box2l{65, 0, 85, 10}));
  EXPECT_TRUE(IsLaidOut(ptnTarget));
}

TEST_F(Layout, SiblingsTargetingEachOtherEndWithOneReport) {
  guiRunResizePass();
  CTestNode *ptnA = Child("A", {0, 0, 0, 0});
  CTestNode *ptnB = Child("B", {0, 0, 0, 0});
  // A's right edge needs B's left edge, which in turn needs A's right edge. The pass has to break
  // this circle, report it once and still give both nodes a box.
  guiApplyNodePlacement(ptnA, CGNodeRect(CGNCFixed(0), CGNCFixed(0), CGNCTarget(ptnB, GNS_LEFT, 0), CGNCFixed(5)));
  guiApplyNodePlacement(ptnB, CGNodeRect(CGNCTarget(ptnA, GNS_RIGHT, 0), CGNCFixed(0), CGNCFixed(50), CGNCFixed(5)));
  CGuardCounter gc;
  guiRunResizePass();
  EXPECT_EQ(gc.Count(), 1);
  EXPECT_TRUE(IsLaidOut(ptnA));
  EXPECT_TRUE(IsLaidOut(ptnB));
}

TEST_F(Layout, RepaintRequestsBubbleUntilHandled) {
  CTestNode *ptnA = Child("A", {0, 0, 1, 1});
  CTestNode *ptnLeaf = Child("leaf", {0, 0, 1, 1}, ptnA);
  // Empties the queue of requests left by the setup, which would otherwise show up in the log.
  guiRunInvalidatePass();
  gnt_strLog.clear();
  guiQueueInvalidate(ptnLeaf);
  guiRunInvalidatePass();
  EXPECT_EQ(gnt_strLog, "");  // nobody handles it: dropped at the root
  ptnA->tn_bHandleInvalidate = TRUE;
  guiQueueInvalidate(ptnLeaf);
  guiRunInvalidatePass();
  // The leaf does not handle the request itself, so it moves up to A, the first node that does.
  EXPECT_EQ(gnt_strLog, "A:invalidated ");
  EXPECT_EQ(guiGetLayoutQueueCount(GNF_QUEUED_INV), 0);
}

TEST_F(Layout, SetNodeOrder) {
  CTestNode *ptnA = Child("A", {0, 0, 1, 1});
  CTestNode *ptnB = Child("B", {0, 0, 1, 1});
  CTestNode *ptnC = Child("C", {0, 0, 1, 1});
  guiRunOrderPass();
  guiSetNodeOrder(ptnA, GNO_FRONT);
  // A is already in front, so nothing moves and no sort is queued.
  EXPECT_EQ(gnt_ptnRoot->gn_pgnp->gnp_ulFlags & GNF_QUEUED_SRT, 0u);
  guiSetNodeOrder(ptnC, GNO_FRONT);
  guiSetNodeOrder(ptnA, nullptr);
  // Starting from A B C, the calls give C A B, then C B A as nullptr means last, then B C A as B
  // goes before C.
  guiSetNodeOrder(ptnB, ptnC);
  const CDynamicContainer<CGuiNode> &cgn = gnt_ptnRoot->gn_pgnp->gnp_cgnChildNodes;
  EXPECT_EQ(cgn[0], ptnB);
  EXPECT_EQ(cgn[1], ptnC);
  EXPECT_EQ(cgn[2], ptnA);
  EXPECT_NE(gnt_ptnRoot->gn_pgnp->gnp_ulFlags & GNF_QUEUED_SRT, 0u);
  CGuardCounter gc;
  guiSetNodeOrder(ptnA, ptnA);
  // A node cannot be placed relative to itself; this is reported.
  EXPECT_EQ(gc.Count(), 1);
  EXPECT_TRUE(guiIsNodeDescendantOf(ptnA, gnt_ptnRoot, FALSE));
  // A node does not count as its own descendant.
  EXPECT_FALSE(guiIsNodeDescendantOf(gnt_ptnRoot, gnt_ptnRoot, TRUE));
}

TEST_F(Layout, ChildrenExtentAndTranslatedBoxes) {
  CTestNode *ptnA = Child("A", {-5, 10, 150, 120});
  guiRunResizePass();
  Vector2l v;
  guiGetChildrenExtent(v, gnt_ptnRoot, {0, 0, 100, 100});
  // The width runs from A's left edge -5 to 150, so 155. The height is counted from 0 and not from
  // A's top 10, so 120.
  EXPECT_EQ(v, (Vector2l{155, 120}));
  CTestNode *ptnInner = Child("inner", {3, 4, 13, 14}, ptnA);
  Box2l box;
  guiGetNodeTranslatedBox(box, ptnInner);
  // A's origin (-5, 10) is added to both corners: -5 + 3 = -2, 10 + 4 = 14, -5 + 13 = 8 and 10 +
  // 14 = 24.
  EXPECT_EQ(box, (Box2l{-2, 14, 8, 24}));
  guiGetNodeTranslatedClientBox(box, ptnInner);
  EXPECT_EQ(box, (Box2l{-2, 14, 8, 24}));
}

TEST_F(Layout, AskingAHiddenNodesLayoutLaysOutNothing) {
  CTestNode *ptnHidden = Child("H", {0, 0, 10, 10});
  guiHideNode(ptnHidden);
  // The boxes are made invalid first, so that any layout done by the next call would show.
  guiInvalidateNodeBoxes(ptnHidden);
  guiUpdateNodeLayout(ptnHidden);
  EXPECT_FALSE(IsLaidOut(ptnHidden));
}
