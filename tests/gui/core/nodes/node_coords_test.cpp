/*
 * Checks how rectangles built from separate edge coordinates turn into pixel boxes, and how those
 * coordinates react to shifting, linking and copying. Resolve hands chosen parent boxes and a
 * logical size to a rect for the root node, so the expected numbers come from the arguments and
 * not from a layout pass. Failures that raise a guard report are counted with a CGuardCounter,
 * which has to exist before the call it watches.
 */
#include "gui/core/nodes/node_coords.h"

#include "gui/core/nodes/node_functions.h"
#include "tests/gui/core/gui_core_test_support.h"

namespace {
class NodeCoord : public GuiNodeTest {
protected:
  // Resolves the rect for a detached node against the parent values.
  Box2l Resolve(const CGNodeRect &rc, const Box2l &boxAbsolute, const Box2l &boxClient, const Vector2l &vLogical) {
    return rc.Resolve(gnt_ptnRoot, boxAbsolute, boxClient, vLogical);
  }
};

const Box2l boxZero = {0, 0, 0, 0};
}  // namespace

TEST_F(NodeCoord, RulesOfEachClass) {
  const Box2l boxParent = {0, 0, 200, 120};
  const Box2l boxClient = {2, 3, 198, 118};
  const Vector2l vLogical = {101, 80};
  struct Case {
    const char *c_strName;
    CGNodeRect c_rc;
    Box2l c_boxExpected;
  };
  // Glue measures back from the logical size, giving 101 - 0 and 80 - 10. In the ratio case x0 is
  // half the absolute width 200 less the client origin 2, so 98; y0 is half the client height 115,
  // 57.5 cut to 57; x1 is 50.5 cut to 50 and y1 is 40 + 1.
  const Case ac[] = {
      {"glued 0 and 10 from the far sides",
       CGNodeRect(CGNCFixed(0), CGNCFixed(0), CGNCGlued(0), CGNCGlued(10)),
       {0, 0, 101, 70}},
      {"a target without node is relative to the box itself",
       CGNodeRect(CGNCFixed(7), CGNCFixed(0), CGNCTarget(nullptr, GNS_LEFT, 50), CGNCTarget(nullptr, GNS_TOP, 9)),
       {7, 0, 57, 9}},
      {"ratio of the absolute box from the client origin, and of the logical size",
       CGNodeRect(CGNCRatio(0.5f, 0, GNCM_ABSOLUTE), CGNCRatio(0.5f, 0, GNCM_CLIENT), CGNCRatio(0.5f, 0, GNCM_LOGICAL),
                  CGNCRatio(0.5f, 1, GNCM_LOGICAL)),
       {98, 57, 50, 41}},
      {"automatic without a desired size", CGNodeRect(CGNCAuto(), CGNCAuto(), CGNCAuto(), CGNCAuto()), {0, 0, 100, 20}},
  };
  for (const Case &c : ac) {
    EXPECT_EQ(Resolve(c.c_rc, boxParent, boxClient, vLogical), c.c_boxExpected) << c.c_strName;
  }
  // Truncation goes toward zero.
  const CGNodeRect rcNegative(CGNCRatio(-0.5f, 0, GNCM_LOGICAL), CGNCFixed(0), CGNCFixed(0), CGNCFixed(0));
  // -0.5 * 3 is -1.5, which rounding down would turn into -2.
  EXPECT_EQ(Resolve(rcNegative, boxZero, boxZero, {3, 0}).x0, -1);
  // The desired size where the node has one.
  gnt_ptnRoot->tn_vDesired = {30, -1};
  // A negative desired size counts as none for that axis alone, so the height falls back to 20: 5
  // + 30 = 35 and 6 + 20 = 26.
  EXPECT_EQ(Resolve(CGNodeRect(CGNCFixed(5), CGNCFixed(6), CGNCAuto(), CGNCAuto()), boxZero, boxZero, {0, 0}),
            (Box2l{5, 6, 35, 26}));
}

TEST_F(NodeCoord, ComposedWithoutHintLeavesTheBoxInvalid) {
  CTestNode *ptn = Child("cell", {0, 0, 1, 1});
  EXPECT_EQ(grcComposed.Resolve(ptn, {0, 0, 200, 100}, {0, 0, 200, 100}, {200, 100}), GUI_INVALID_BOX);
  // A composed coordinate needs a parent.
  CGuardCounter gc;
  EXPECT_EQ(Resolve(grcComposed, boxZero, boxZero, {0, 0}), GUI_INVALID_BOX);
  EXPECT_EQ(gc.Count(), 1);
}

TEST_F(NodeCoord, LinkedPassesOnAndReportsWithoutLink) {
  CGNCFixed gncTarget(5);
  CGNCLinked gncl;
  CGuardCounter gc;
  EXPECT_EQ(gncl.GetFixedValue(), GNC_NO_VALUE);
  EXPECT_EQ(gc.Count(), 1);
  gncl.gncl_pgncLink = &gncTarget;
  EXPECT_EQ(gncl.GetFixedValue(), 5);
  gncl.Shift(3, 0, 0, 0, 0, FALSE);
  EXPECT_EQ(gncTarget.gncf_slCoord, 8);
  CGNodeCoord *pgncClone = gncl.Clone();
  // The clone shares the linked target instead of copying it, so deleting the clone must leave
  // gncTarget alone.
  EXPECT_EQ(static_cast<CGNCLinked *>(pgncClone)->gncl_pgncLink, &gncTarget);
  memDeleteObject(pgncClone);
}

TEST_F(NodeCoord, ShiftMovesTheEdge) {
  CGNCFixed gncf(10);
  CGNCGlued gncg(10);
  CGNCRatio gncr(0.5f, 0, GNCM_LOGICAL);
  CGNCTarget gnct(nullptr, GNS_LEFT, 4);
  gncf.Shift(5, 0, 200, 0, 0, FALSE);
  // Glue counts from the far side, so moving the edge by +5 lowers the offset from 10 to 5.
  gncg.Shift(5, 0, 200, 0, 2, FALSE);
  // A ratio takes the shift as a share of the size: 0.5 + 20 / 200 = 0.6.
  gncr.Shift(20, 0, 200, 0, 0, FALSE);
  gnct.Shift(5, 0, 200, 0, 2, FALSE);
  EXPECT_EQ(gncf.gncf_slCoord, 15);
  EXPECT_EQ(gncg.gncg_slGlueOffset, 5);
  EXPECT_FLOAT_EQ(gncr.gncr_fRatio, 0.6f);
  EXPECT_EQ(gnct.gnct_slOffset, 4);  // targets move only when asked
  gnct.Shift(5, 0, 200, 0, 2, TRUE);
  EXPECT_EQ(gnct.gnct_slOffset, 9);
}

TEST_F(NodeCoord, RectsCopyTheirCoordinates) {
  CGNodeRect rc = CGNodeRect::FromFixed(1, 2, 3, 4);
  CGNodeRect rcCopy(rc);
  // Copying clones the coordinate objects, so the two rects never share one.
  EXPECT_NE(rcCopy.px0, rc.px0);
  EXPECT_EQ(rcCopy.Resolve(gnt_ptnRoot, boxZero, boxZero, {0, 0}), (Box2l{1, 2, 3, 4}));
  // A null coordinate stays null; self-assignment keeps the coordinates.
  CGNodeRect rcPartial;
  rcPartial.px0 = new (mdGetType<CGNCFixed>()) CGNCFixed(1);
  CGNodeRect rcPartialCopy(rcPartial);
  EXPECT_NE(rcPartialCopy.px0, nullptr);
  EXPECT_EQ(rcPartialCopy.py0, nullptr);
  CGNodeCoord *pgncBefore = rc.px0;
  CGNodeRect &rcSame = rc;
  rc = rcSame;
  // An assignment that freed its old coordinates first would then clone deleted ones; the
  // unchanged pointer shows nothing was replaced.
  EXPECT_EQ(rc.px0, pgncBefore);
  rc.SetX1(CGNCGlued(0));
  EXPECT_EQ(rc.Resolve(gnt_ptnRoot, boxZero, boxZero, {50, 0}).x1, 50);
  // A rect with a null coordinate resolves to the invalid box.
  CGuardCounter gc;
  EXPECT_EQ(rcPartial.Resolve(gnt_ptnRoot, boxZero, boxZero, {0, 0}), GUI_INVALID_BOX);
  // Three of the coordinates are null, yet resolving gives a single report.
  EXPECT_EQ(gc.Count(), 1);
}

TEST_F(NodeCoord, StandardPlacements) {
  EXPECT_EQ(grcFullArea.Resolve(gnt_ptnRoot, boxZero, boxZero, {60, 40}), (Box2l{0, 0, 60, 40}));
  EXPECT_EQ(grcZero.Resolve(gnt_ptnRoot, boxZero, boxZero, {60, 40}), (Box2l{0, 0, 0, 0}));
  CStaticStackArray<CGuiNode *> apgn;
  CGNCTarget gnct(gnt_ptnRoot, GNS_RIGHT, 0);
  gnct.CollectTargets(apgn);
  ASSERT_EQ(apgn.Count(), 1);
  EXPECT_EQ(apgn[0], gnt_ptnRoot);
}
