/*
 * Evaluates the graph classes at chosen x values and checks their control point edits, names and
 * cloning. Graphs are made by small factories, used through the common CGraph interface and
 * released with memDeleteObject by the test that made them. Control points are stored without the
 * stretch: setting divides by it and reading multiplies by it again. Edits that a class does not
 * support, or that would remove the last point, leave a message in the render log which the tests
 * read back.
 */
#include "engine/render/graph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/memory/memory.h"
#include "core/meta/files/object_files.h"
#include "core/modules/random.h"
#include "tests/engine/render/render_test_support.h"

namespace {
class GraphTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterRenderTestTypes(); }
};

// Makes an object with the allocator of its registered type, so it has to be released with
// memDeleteObject and not with delete.
template <class T> T *New(void) { return new (mdGetType<T>()) T; }

CStaticStackArray<INDEX> Indices(std::initializer_list<INDEX> ai) {
  CStaticStackArray<INDEX> a;
  for (INDEX i : ai) a.Push() = i;
  return a;
}

CLinearGraph *NewLinear(std::initializer_list<Vector2f> av) {
  CLinearGraph *plg = New<CLinearGraph>();
  // A new linear graph already has a point. Setting the used count to zero drops it, which
  // DeleteControlPoint would refuse for the last one.
  plg->lg_acpControlPoints.ssa_ctUsed = 0;
  for (const Vector2f &v : av) plg->lg_acpControlPoints.Push().cp_vPos = v;
  return plg;
}

struct ValueCase {
  const char *strName;
  // Hands back a fresh graph that belongs to the caller. The loop below deletes it after a single
  // evaluation.
  std::function<CGraph *(void)> pfMake;
  FLOAT fX, fExpected;
};

TEST_F(GraphTest, ValuesOfTheCurves) {
  auto StepUp = [] { return New<CStepUpGraph>(); };
  // The default graph makes five steps per unit and truncates: 0.3 x 5 = 1.5 gives step 1, or 0.2,
  // and 1.5 x 5 = 7.5 gives step 7, or 1.4. For 1e30 the step number stops at the largest 32-bit
  // integer.
  auto Step = [] { return New<CStepGraph>(); };
  const ValueCase avc[] = {
      {"step up below", StepUp, -1.0f, 0.0f},
      {"step up inside", StepUp, 0.25f, 0.25f},
      {"step up above", StepUp, 7.0f, 1.0f},
      {"step up stretched",
       [] {
         CGraph *pgr = New<CStepUpGraph>();
         // The stretch divides x before the lookup: 0.5 / 2 = 0.25 on the unstretched ramp.
         pgr->SetStretchX(2.0f);
         return pgr;
       },
       0.5f, 0.25f},
      {"step down inside", [] { return New<CStepDownGraph>(); }, 0.25f, 0.75f},
      {"steps 0.3", Step, 0.3f, 0.2f},
      {"steps 0.99", Step, 0.99f, 0.8f},
      {"steps -0.1 truncates to zero", Step, -0.1f, 0.0f},
      {"steps continue beyond", Step, 1.5f, 1.4f},
      {"steps NaN", Step, NAN, 0.0f},
      {"steps huge", Step, 1e30f, 2147483647.0f / 5.0f},
      {"sine quarter", [] { return New<CSineGraph>(); }, 0.25f, 1.0f},
      {"linear repeat 0.25",
       [] {
         CLinearGraph *plg = NewLinear({{0, 0}, {1, 1}});
         // Two repeats within the unit range: x = 0.25 becomes 0.5 in the first one.
         plg->lg_fRepeatFactor = 2.0f;
         return plg;
       },
       0.25f, 0.5f},
      {"linear repeat 0.75",
       [] {
         CLinearGraph *plg = NewLinear({{0, 0}, {1, 1}});
         // Here x = 0.75 becomes 1.5, whose fraction 0.5 lies halfway through the second repeat.
         plg->lg_fRepeatFactor = 2.0f;
         return plg;
       },
       0.75f, 0.5f},
      {"linear beyond",
       [] {
         return NewLinear({{0, 0}, {1, 1}});
       },
       3.0f, 1.0f},
      {"linear equal x",
       [] {
         // Two points share x = 0.5, a segment without width. The first of them answers, and
         // nothing may be divided by the zero distance.
         return NewLinear({{0, 0}, {0.5f, 0}, {0.5f, 1}, {1, 1}});
       },
       0.5f, 0.0f},
      {"linear without points", [] { return NewLinear({}); }, 0.5f, 0.0f},
      {"two-point class with one point",
       [] {
         CStepUpGraph *pg = New<CStepUpGraph>();
         // Interpolation in this class needs two points. With only one in use the graph must
         // answer 0.
         pg->sug_acpControlPoints.ssa_ctUsed = 1;
         return pg;
       },
       0.5f, 0.0f},
      {"value", [] { return new (mdGetType<CValueGraph>()) CValueGraph(3.0f); }, 100.0f, 3.0f},
      {"combine default", [] { return New<CCombineGraph>(); }, 0.5f, 0.0f},
      {"combine missing graph",
       [] {
         CCombineGraph *pcg = New<CCombineGraph>();
         // Takes one operand away. The graph must then answer 0, and the loop must still be able
         // to delete it.
         grDeleteGraph(pcg->cg_pgrSecond);
         return pcg;
       },
       0.5f, 0.0f},
      {"combine sub",
       [] {
         CCombineGraph *pcg = New<CCombineGraph>();
         pcg->cg_gcoOperation = GCO_SUB;
         // The default operands are single values, so setting point 0 makes them the constants 5
         // and 2, and the result is 5 - 2 = 3 at any x.
         pcg->cg_pgrFirst->SetControlPoint(0, 0.0f, 5.0f, FALSE);
         pcg->cg_pgrSecond->SetControlPoint(0, 0.0f, 2.0f, FALSE);
         return pcg;
       },
       0.5f, 3.0f},
  };
  for (const ValueCase &vc : avc) {
    SCOPED_TRACE(vc.strName);
    CGraph *pgr = vc.pfMake();
    // The relative part of the tolerance serves the huge step value, about 4.3e8, where a float
    // cannot resolve 1e-6. The absolute part serves expected zeros.
    EXPECT_NEAR(pgr->GetValue(vc.fX), vc.fExpected, std::fabs(vc.fExpected) * 1e-6f + 1e-6f);
    memDeleteObject(pgr);
  }
}

TEST_F(GraphTest, RandomGraphIsConstantWithinAPeriod) {
  // The expected values are read from this table, so it has to be filled before the first
  // comparison.
  rndFillTable();
  CRandomGraph *prg = New<CRandomGraph>();
  EXPECT_EQ(prg->GetValue(0.05f), rndGetTableValue(0));
  EXPECT_EQ(prg->GetValue(0.15f), rndGetTableValue(0));
  EXPECT_EQ(prg->GetValue(0.25f), rndGetTableValue(1));
  // Base 1025 reads the same entry as index 1 would: the index wraps round, with 1024 a whole
  // number of turns through the table.
  prg->rg_iRndBase = 1025;
  EXPECT_EQ(prg->GetValue(0.05f), rndGetTableValue(1));
  // Neither NaN nor a huge negative x may lead to an index outside the table.
  EXPECT_TRUE(std::isfinite(prg->GetValue(NAN)));
  EXPECT_TRUE(std::isfinite(prg->GetValue(-1e30f)));
  memDeleteObject(prg);
}

// Follows one point list through its edits. After the three insertions it reads (0.5, 0.5) at
// index 1, then (1, 1) and (1, 2). An id of -1 asks for the next automatic number, while the given
// id 7 does not advance that counter.
TEST_F(GraphTest, LinearControlPointEdits) {
  CLinearGraph *plg = New<CLinearGraph>();
  plg->DeleteControlPoint(0);
  EXPECT_EQ(RecentRenderLog(1), "Can't delete last control point. \n");
  EXPECT_EQ(plg->GetControlPointCount(), 1);

  EXPECT_EQ(plg->AddControlPoint(1.0f, 1.0f, -1), 1);
  EXPECT_EQ(plg->AddControlPoint(1.0f, 2.0f, 7), 2);  // equal x goes after
  EXPECT_EQ(plg->AddControlPoint(0.5f, 0.5f, -1), 1);
  EXPECT_EQ(plg->gr_ctControlPointsID, 2);
  EXPECT_EQ(plg->lg_acpControlPoints[3].cp_iID, 7);
  // Three insertions, three changes: the refused deletion above was not counted.
  EXPECT_EQ(plg->gr_ctChanges, 3);

  // Past its right neighbour: refused, nothing changes.
  EXPECT_FALSE(plg->MoveControlPoints(0.7f, 0.0f, Indices({1})));
  // x = 1.5 would pass the right neighbour at 1.0, and the last argument FALSE does not permit
  // that.
  EXPECT_FALSE(plg->SetControlPoint(1, 1.5f, 0.0f, FALSE));
  EXPECT_EQ(plg->lg_acpControlPoints[1].cp_vPos.x, 0.5f);
  EXPECT_EQ(plg->gr_ctChanges, 3);
  EXPECT_TRUE(plg->MoveControlPoints(0.25f, 0.25f, Indices({1})));
  EXPECT_EQ(plg->lg_acpControlPoints[1].cp_vPos.x, 0.75f);
  EXPECT_EQ(plg->lg_acpControlPoints[1].cp_vPos.y, 0.75f);
  // TRUE forces the move, so the list is left out of order with 1.5 ahead of 1.0.
  EXPECT_TRUE(plg->SetControlPoint(1, 1.5f, 0.0f, TRUE));
  EXPECT_FALSE(plg->AreControlPointsOrdered());

  // Deleting all keeps the one named last.
  EXPECT_TRUE(plg->DeleteControlPoints(Indices({0, 1, 3, 2})));
  EXPECT_EQ(RecentRenderLog(1), "Can't delete all control points.\n");
  ASSERT_EQ(plg->GetControlPointCount(), 1);
  // The survivor is old index 2, the point (1, 1) that was added first and so received automatic
  // id 0.
  EXPECT_EQ(plg->lg_acpControlPoints[0].cp_iID, 0);
  EXPECT_EQ(plg->lg_acpControlPoints[0].cp_vPos.y, 1.0f);
  memDeleteObject(plg);
}

// Uses a step graph to check what the base class does for graphs with a fixed set of points:
// adding and deleting are refused, while setting applies snapping and stretch.
TEST_F(GraphTest, BaseControlPointOperations) {
  CStepGraph *psg = New<CStepGraph>();
  psg->gr_ulFlags |= GRF_SNAPX;
  psg->SetStretchY(2.0f);
  EXPECT_EQ(psg->AddControlPoint(1.0f, 1.0f, -1), -1);
  EXPECT_EQ(RecentRenderLog(1), "Control point can be added only to linear type of graph.\n");
  psg->DeleteControlPoint(0);
  EXPECT_EQ(RecentRenderLog(1), "Can't delete control point\n");
  EXPECT_TRUE(psg->SetControlPoint(1, 2.4f, 4.0f, FALSE));
  // Snapping rounds x from 2.4 to 2, and the y stretch of 2 turns the given 4 into a stored 2.
  // GetControlPoint returns the 4 again.
  EXPECT_EQ(psg->sg_acpControlPoints[1].cp_vPos.x, 2.0f);
  EXPECT_EQ(psg->sg_acpControlPoints[1].cp_vPos.y, 2.0f);
  EXPECT_FALSE(psg->SetControlPoint(2, 0.0f, 0.0f, FALSE));
  Vector2f v{-1, -1};
  EXPECT_TRUE(psg->GetControlPoint(1, v));
  EXPECT_EQ(v, (Vector2f{2.0f, 4.0f}));
  EXPECT_EQ(psg->GetMinValue(), 0.0f);
  EXPECT_EQ(psg->GetMaxValue(), 4.0f);
  EXPECT_EQ(psg->GetTypeName(), "Step");
  memDeleteObject(psg);

  CCombineGraph *pcg = New<CCombineGraph>();
  // The graph has no control points of its own, so both searches return their start values, with
  // the minimum above the maximum.
  EXPECT_EQ(pcg->GetMinValue(), 3e38f);
  EXPECT_EQ(pcg->GetMaxValue(), -3e38f);
  memDeleteObject(pcg);
}

TEST_F(GraphTest, SingleValueFollowsItsPoint) {
  CValueGraph *pvg = New<CValueGraph>();
  pvg->SetStretchY(2.0f);
  pvg->SetControlPoint(0, 0.0f, 3.0f, FALSE);
  EXPECT_EQ(pvg->gr_fSingleValue, 3.0f);
  pvg->gr_fSingleValue = 8.0f;
  // Writing the field alone does not reach the control point. mdPostChange carries it over, stored
  // as 8 / 2 = 4 because of the stretch.
  pvg->mdPostChange(&pvg->gr_fSingleValue, pvg);
  EXPECT_EQ(pvg->GetValue(0.0f), 8.0f);
  EXPECT_EQ(pvg->vg_cpControlPoint.cp_vPos.y, 4.0f);
  EXPECT_EQ(pvg->GetTypeName(), "8.00");
  EXPECT_TRUE(pvg->IsSingleValue());
  memDeleteObject(pvg);
}

TEST_F(GraphTest, CombineNamesAndCloneOwnership) {
  CCombineGraph *pcg = New<CCombineGraph>();
  pcg->cg_gcoOperation = GCO_MIN;
  EXPECT_EQ(pcg->GetTypeName(), "Min(0.00, 0.00)");
  pcg->cg_gcoOperation = GCO_SUB;
  EXPECT_EQ(pcg->GetTypeName(), "0.00-0.00");
  // A value outside the enumeration must give an empty name and the result 0.
  pcg->cg_gcoOperation = GraphCombineOperation(9);
  EXPECT_EQ(pcg->GetTypeName(), "");
  EXPECT_EQ(pcg->GetValue(1.0f), 0.0f);
  pcg->cg_gcoOperation = GCO_ADD;
  pcg->cg_pgrFirst->SetControlPoint(0, 0.0f, 1.5f, FALSE);

  CGraph *pgrClone = pcg->Clone();
  EXPECT_NE(static_cast<CCombineGraph *>(pgrClone)->cg_pgrFirst, pcg->cg_pgrFirst);
  // Deleting the original first proves that the clone has operands of its own: 1.5 + 0 can still
  // be evaluated afterwards.
  memDeleteObject(pcg);
  EXPECT_EQ(pgrClone->GetValue(0.0f), 1.5f);
  EXPECT_EQ(pgrClone->GetTypeName(), "1.50+0.00");
  memDeleteObject(pgrClone);
}
}  // namespace
