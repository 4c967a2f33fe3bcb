/*
 * Checks the solver of one cluster by filling its arrays by hand and comparing each stage with
 * worked numbers. The fixture makes two bodies, AddJoint links joints with chosen rows to them,
 * and Prepare sizes, fills, builds and scales the equations. Tests then overwrite single inputs
 * such as bounds or last changes, run IterateEquations and read lambdas, accelerations and row
 * order back. Forces and velocities have to be set before Prepare, which computes the right sides
 * from them. Lambdas have to be set after it, because it clears them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/memory/memory.h"
#include "core/modules/random.h"
#include "engine/physics/cluster_solver.h"
#include "engine/physics/physics_domain.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/joint_links.h"

namespace {
// Two dynamic bodies (masses 2 and 4, unit inertia) in a hand-built block.
class JointEquationsTest : public PhysicsFixture {
protected:
  CClusterSolver jet_cs;
  CDynamicBody *jet_pboA = nullptr;
  CDynamicBody *jet_pboB = nullptr;
  // Owns the joints: AddJoint pushes them here and TearDown deletes them, so a test that deletes
  // one itself must also empty this list.
  CStaticStackArray<CJoint *> jet_apjo;

  void SetUp() override {
    PhysicsFixture::SetUp();
    jet_pboA = NewObject<CDynamicBody>();
    jet_pboB = NewObject<CDynamicBody>();
    jet_pboA->bo_fMass = 2.0f;
    jet_pboB->bo_fMass = 4.0f;
    // Resting, unpushed bodies unless a test says otherwise.
    jet_cs.cs_vForces.Resize(12);
    // Six entries per body, linear before angular: A uses 0 to 5 and B uses 6 to 11, so index 11
    // is B's turn about z.
    jet_cs.cs_vForces.Clear();
    jet_cs.cs_jeEquations.je_vVelocities.Resize(12);
    jet_cs.cs_jeEquations.je_vVelocities.Clear();
  }
  void TearDown() override {
    // Joints go before the bodies they are linked to, so none is left pointing at a deleted body.
    for (INDEX i = 0; i < jet_apjo.Count(); i++) memDeleteObject(jet_apjo[i]);
    memDeleteObject(jet_pboA);
    memDeleteObject(jet_pboB);
    PhysicsFixture::TearDown();
  }
  // The source is A throughout. A null pboDst leaves the joint without a second body, which the
  // solver marks with the offset -1.
  CTestJoint *AddJoint(std::vector<TestRow> aRows, CBody *pboDst) {
    CTestJoint *pjo = NewObject<CTestJoint>();
    pjo->tj_aRows = std::move(aRows);
    tstLinkJoint(pjo, jet_pboA, pboDst);
    jet_apjo.Push(pjo);
    return pjo;
  }
  // The block of one substep, built and prepared.
  void Prepare(void) {
    CClusterSolver &cs = jet_cs;
    INDEX ctRows = 0;
    // Sums the most rows each joint may write, since the arrays are sized before the joints report
    // how many they really use.
    for (INDEX i = 0; i < jet_apjo.Count(); i++) ctRows += jet_apjo[i]->GetMaxEquations();
    cs.SizeRowArrays(ctRows, jet_apjo.Count());
    // One 6 by 6 block per body, stacked: inverse mass on the upper left diagonal, inverse inertia
    // at the lower right. For B the linear entries are (6, 0), (7, 1) and (8, 2), each 1/4.
    cs.cs_mInvMass.Resize(12, 6);
    cs.cs_mInvMass.Clear();
    cs.cs_vConstraintAcc.Resize(12);
    cs.cs_vConstraintAcc.Clear();
    cs.cs_vLambda.Clear();
    cs.cs_jeEquations.je_mPlacements.Resize(2, 7);
    const FLOAT afIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    INDEX i = 0;
    for (CDynamicBody *pbo : {jet_pboA, jet_pboB}) {
      // The cluster index selects the body's six entries in the vectors, so B with index 1 starts
      // at offset 6.
      pbo->bo_iClusterIndex = i;
      for (INDEX c = 0; c < 3; c++) cs.cs_mInvMass.At(6 * i + c, c) = 1.0f / pbo->bo_fMass;
      cs.cs_mInvMass.SetBlock33(6 * i + 3, 3, afIdentity);
      cs.cs_jeEquations.je_mPlacements.SetPlacement(i, Placement(FLOAT(i), 0, 0));
      i++;
    }
    // The order matters: the reset gives the rows their defaults, the joints write over them, and
    // PrepareEquations scales the Jacobians in place. Preparing again without a rebuild would
    // start from rows that are already scaled.
    cs.ResetEquations();
    cs.cs_jeEquations.je_fStep = STEP;
    cs.BuildAllEquations(jet_apjo);
    cs.PrepareEquations();
  }
};

// The same fixture under its own suite name, so that the tie and float sorting tests can be
// filtered together.
class EquationOrder : public JointEquationsTest {};

// Measures A's x velocity minus B's; fC is the relative velocity the row asks for.
TestRow LinearRow(FLOAT fC) {
  TestRow tr;
  tr.tr_vLinear1 = {1, 0, 0};
  tr.tr_vAngular1 = {0, 0, 0};
  tr.tr_vLinear2 = {-1, 0, 0};
  tr.tr_vAngular2 = {0, 0, 0};
  tr.tr_fC = fC;
  return tr;
}
}  // namespace

// The row asks for velocity 1 and A already moves at 1, so the 1/h terms cancel. The first right
// side is then just -fAd, which comes from the push of 2 on a mass of 2.
TEST_F(JointEquationsTest, RelaxationFactorsAndRightSidesFollowTheRows) {
  TestRow tr = LinearRow(1.0f);
  tr.tr_fCfmRelative = 0.001f;
  tr.tr_fCfmAbsolute = 0.0005f;
  TestRow trTurn;
  trTurn.tr_vLinear1 = {0, 0, 0};
  trTurn.tr_vAngular1 = {0, 0, 2};
  trTurn.tr_vLinear2 = {0, 0, 0};
  trTurn.tr_vAngular2 = {0, 0, 0};
  AddJoint({tr, trTurn}, jet_pboB);
  jet_cs.cs_jeEquations.je_vVelocities[0] = 1.0f;  // A moves along x
  jet_cs.cs_vForces[0] = 2.0f;                     // and is pushed along x
  jet_cs.cs_vForces[11] = 3.0f;                    // B is turned about z: not in the turn row
  Prepare();
  EXPECT_EQ(jet_cs.cs_ctRows, 2);
  EXPECT_EQ(jet_cs.cs_aiBody1Offset[1], 0);
  EXPECT_EQ(jet_cs.cs_aiBody2Offset[1], 6);
  EXPECT_EQ(jet_cs.cs_aiJointRows[0], 2);

  // s = 1/2 + 1/4; q = 1/h + 1/2 * 2; Ad = 1 / ((1 + cfmR/h) s + cfmA/h).
  const FLOAT s = 0.75f, q = 1.0f / STEP + 1.0f;
  const FLOAT fAd = 1.0f / ((1.0f + 0.001f / STEP) * s + 0.0005f / STEP);
  EXPECT_NEAR(jet_cs.cs_vRhs[0], (1.0f / STEP - q) * fAd, 1e-4f);
  // The Jacobians hold the row multiplied by fAd, while the mass-weighted rows checked below keep
  // the unscaled 1/2 and -1/4.
  EXPECT_NEAR(jet_cs.cs_jeEquations.je_mJ1.At(0, 0), fAd, 1e-5f);
  EXPECT_NEAR(jet_cs.cs_jeEquations.je_mJ2.At(0, 0), -fAd, 1e-5f);
  EXPECT_NEAR(jet_cs.cs_vAd[0], (s * 0.001f + 0.0005f) * fAd / STEP, 1e-5f);
  EXPECT_NEAR(jet_cs.cs_mIMJ1.At(0, 0), 0.5f, 1e-6f);
  EXPECT_NEAR(jet_cs.cs_mIMJ2.At(0, 0), -0.25f, 1e-6f);
  // The turn row: s = 4 through A's unit inertia, nothing pushes A about z.
  EXPECT_NEAR(jet_cs.cs_jeEquations.je_mJ1.At(1, 5), 2.0f * 0.25f, 1e-6f);
  EXPECT_NEAR(jet_cs.cs_vRhs[1], 0.0f, 1e-6f);
  EXPECT_EQ(jet_cs.cs_vAd[1], 0.0f);
}

TEST_F(JointEquationsTest, RowsWithoutMassAreLimitedAndSoftnessless) {
  AddJoint({LinearRow(1.0f)}, nullptr);
  jet_pboA->bo_fMass = 1e30f;
  Prepare();
  // Zeroed after Prepare, which would refill these entries from the body's mass. The stages are
  // then repeated one by one, because the first pass has already scaled the rows.
  jet_cs.cs_mInvMass.At(0, 0) = 0.0f;
  jet_cs.cs_mInvMass.At(1, 1) = 0.0f;
  jet_cs.cs_mInvMass.At(2, 2) = 0.0f;
  jet_cs.cs_vForces.Clear();
  jet_cs.cs_jeEquations.je_vVelocities.Clear();
  jet_cs.ResetEquations();
  jet_cs.BuildAllEquations(jet_apjo);
  jet_cs.PrepareEquations();
  // With no inverse mass the row's divisor is zero, so the factor stops at 1e16 and the unit entry
  // becomes exactly that.
  EXPECT_EQ(jet_cs.cs_jeEquations.je_mJ1.At(0, 0), 1e16f);
  EXPECT_EQ(jet_cs.cs_vAd[0], 0.0f);
  EXPECT_EQ(jet_cs.cs_aiBody2Offset[0], -1);
}

TEST_F(JointEquationsTest, RandomOrderOfTwoRowsRelaxesTheSecondFirst) {
  AddJoint({LinearRow(0.0f), LinearRow(0.0f)}, jet_pboB);
  Prepare();
  phy_iEquationOrder = 1;
  phy_iAccIterations = 1;
  // Repeated to show that the shuffle of two rows swaps them on each run, not just on some.
  for (INDEX i = 0; i < 5; i++) {
    jet_cs.IterateEquations();
    EXPECT_EQ(jet_cs.cs_aiOrder[0], 1);
    EXPECT_EQ(jet_cs.cs_aiOrder[1], 0);
  }
}

// Mode 2 takes the smallest last change first, mode 3 the largest, and mode 0 ignores them. With
// 0.3, 0.1, 0.4 and 0.2, mode 2 visits rows 1, 3, 0, 2.
TEST_F(JointEquationsTest, SortedOrdersFollowTheLastChanges) {
  AddJoint({LinearRow(0.0f), LinearRow(0.0f), LinearRow(0.0f), LinearRow(0.0f)}, jet_pboB);
  Prepare();
  phy_iAccIterations = 1;
  phy_bAdaptiveIterations = FALSE;
  const FLOAT afDelta[] = {0.3f, 0.1f, 0.4f, 0.2f};
  struct {
    INDEX iMode;
    INDEX aiOrder[4];
  } aCases[] = {{2, {1, 3, 0, 2}}, {3, {2, 0, 3, 1}}, {0, {0, 1, 2, 3}}};
  for (const auto &c : aCases) {
    // Reloaded for each case, because iterating writes the new changes over them.
    for (INDEX i = 0; i < 4; i++) jet_cs.cs_vLastDelta[i] = afDelta[i];
    phy_iEquationOrder = c.iMode;
    jet_cs.IterateEquations();
    for (INDEX i = 0; i < 4; i++) EXPECT_EQ(jet_cs.cs_aiOrder[i], c.aiOrder[i]) << c.iMode << " " << i;
  }
}

// Largest first is not smallest first reversed: tied rows must still rise by index. With three
// groups, mode 2 starts with rows 0, 3, 6 and mode 3 with rows 2, 5, 8.
TEST_F(EquationOrder, EqualChangesKeepTheNaturalOrderInBothDirections) {
  constexpr INDEX ctRows = 3000;
  AddJoint(std::vector<TestRow>(ctRows, LinearRow(0.0f)), jet_pboB);
  Prepare();
  phy_iAccIterations = 1;
  phy_bAdaptiveIterations = FALSE;
  // All changes equal (as on fresh storage), then three groups of ties.
  for (const INDEX ctGroups : {1, 3}) {
    for (const INDEX iMode : {2, 3}) {
      SCOPED_TRACE(std::to_string(ctGroups) + " groups, mode " + std::to_string(iMode));
      for (INDEX i = 0; i < ctRows; i++) jet_cs.cs_vLastDelta[i] = FLOAT(i % ctGroups);
      std::vector<INDEX> aiExpected;
      for (INDEX g = 0; g < ctGroups; g++) {
        const INDEX iGroup = iMode == 2 ? g : ctGroups - 1 - g;
        for (INDEX i = iGroup; i < ctRows; i += ctGroups) aiExpected.push_back(i);
      }
      phy_iEquationOrder = iMode;
      jet_cs.IterateEquations();
      std::vector<INDEX> aiOrder(&jet_cs.cs_aiOrder[0], &jet_cs.cs_aiOrder[0] + ctRows);
      EXPECT_EQ(aiOrder, aiExpected);
    }
  }
}

// Both sorted orders agree with a stable sort by the changes on every kind
// of float: both zeros alike, infinities, numbers of every magnitude and
// sign, repeats, and changes that are not numbers (the largest).
TEST_F(EquationOrder, EveryKindOfChangeSortsAsANumber) {
  const std::vector<FLOAT> afSpecial = {NAN, -INFINITY, 2.0f, -0.0f, INFINITY, 0.0f, -3.0f, 1e-30f, -1e-30f, 2.0f,
                                        NAN, 3e38f, -3e38f, 1e-45f, -1e-45f, 0.0f, -0.0f, 1.0f, -1.0f, 65536.5f};
  std::vector<FLOAT> afDelta = afSpecial;
  // The fixed seed gives the same values on each run. The exponents lie between -30 and 29, so
  // these added values are finite.
  ULONG ulSeed = 77;
  for (INDEX i = 0; i < 600; i++) {
    ulSeed = ulSeed * 1664525u + 1013904223u;
    // Few distinct values among many rows, spread over the exponents.
    afDelta.push_back(std::ldexp(FLOAT(INDEX(ulSeed >> 27) - 16), INDEX((ulSeed >> 8) % 60) - 30));
  }
  const INDEX ctRows = INDEX(afDelta.size());
  AddJoint(std::vector<TestRow>(size_t(ctRows), LinearRow(0.0f)), jet_pboB);
  Prepare();
  phy_iAccIterations = 1;
  phy_bAdaptiveIterations = FALSE;
  // A NaN compares false with everything, which would break the ordering std::stable_sort relies
  // on, so it counts as infinity. Rows 0 and 10 therefore tie with row 4, and mode 3 has to start
  // with 0, 4, 10.
  auto Key = [](FLOAT f) { return std::isnan(f) ? INFINITY : f; };
  for (const INDEX iMode : {2, 3}) {
    std::vector<INDEX> aiExpected;
    for (INDEX i = 0; i < ctRows; i++) aiExpected.push_back(i);
    std::stable_sort(aiExpected.begin(), aiExpected.end(), [&](INDEX a, INDEX b) {
      return iMode == 2 ? Key(afDelta[size_t(a)]) < Key(afDelta[size_t(b)])
                        : Key(afDelta[size_t(a)]) > Key(afDelta[size_t(b)]);
    });
    for (INDEX i = 0; i < ctRows; i++) jet_cs.cs_vLastDelta[i] = afDelta[size_t(i)];
    phy_iEquationOrder = iMode;
    jet_cs.IterateEquations();
    EXPECT_EQ(std::vector<INDEX>(&jet_cs.cs_aiOrder[0], &jet_cs.cs_aiOrder[0] + ctRows), aiExpected) << "mode " << iMode;
  }
}

// The threshold works relative to lambda: a step of 0.5 on 10 is about 5 percent and settles below
// 0.1, while a step of 2 does not. As plain numbers both steps would exceed 0.1.
TEST_F(JointEquationsTest, SmallChangesSettleTheIterations) {
  AddJoint({LinearRow(0.0f)}, jet_pboB);
  struct {
    FLOAT fTarget;
    BOOL bSettled;
  } aCases[] = {{10.5f, TRUE}, {12.0f, FALSE}};
  for (const auto &c : aCases) {
    // Prepared again for each case to clear the accelerations that the previous one left.
    Prepare();
    phy_iAccIterations = 10;
    phy_bAdaptiveIterations = TRUE;
    phy_fSolutionThreshold = 0.1f;
    jet_cs.cs_vLambda[0] = 10.0f;
    // Without softness, and with the accelerations still zero, the first change is exactly the
    // right side. The acceleration it causes cancels that right side, so a second iteration
    // changes lambda by nothing.
    jet_cs.cs_vAd[0] = 0.0f;
    jet_cs.cs_vRhs[0] = c.fTarget - 10.0f;  // the first relaxation's step
    jet_cs.IterateEquations();
    EXPECT_EQ(jet_cs.cs_vLambda[0], c.fTarget);
    // A settled first iteration ends the loop; otherwise a second one ran
    // and found nothing left to change.
    EXPECT_EQ(jet_cs.cs_vLastDelta[0] == c.fTarget - 10.0f, bool(c.bSettled)) << c.fTarget;
  }
}

// The right side of 5 would move lambda if an iteration ran. With none, the kept 3.0 comes back as
// nine tenths of itself, 2.7, and that is what gets stored.
TEST_F(JointEquationsTest, NoIterationsKeepTheWarmStart) {
  CTestJoint *pjo = AddJoint({LinearRow(5.0f)}, jet_pboB);
  pjo->tj_afKept = {3.0f};
  Prepare();
  phy_iAccIterations = 0;
  phy_bAdaptiveIterations = FALSE;
  // Loading has to follow Prepare, which clears the lambdas.
  jet_cs.LoadWarmStart(jet_apjo);
  jet_cs.IterateEquations();
  jet_cs.StoreWarmStart(jet_apjo);
  EXPECT_FLOAT_EQ(jet_cs.cs_vLambda[0], 2.7f);
  EXPECT_FLOAT_EQ(pjo->tj_afKept[0], 2.7f);
  EXPECT_EQ(pjo->tj_ctLoads, 1);
  EXPECT_EQ(pjo->tj_ctStores, 1);
  // The kept force already pushes the bodies apart.
  EXPECT_NEAR(jet_cs.cs_vConstraintAcc[0], 2.7f * 0.5f, 1e-5f);
  EXPECT_NEAR(jet_cs.cs_vConstraintAcc[6], -2.7f * 0.25f, 1e-5f);
}

TEST_F(JointEquationsTest, IterationsSolveABoundedContactWithFriction) {
  // A normal row that only pushes, and a friction row scaled by it.
  TestRow trNormal = LinearRow(-1.0f);
  trNormal.tr_fLo = 0.0f;
  TestRow trFriction = LinearRow(0.0f);
  trFriction.tr_vLinear1 = {0, 0, 1};
  trFriction.tr_vLinear2 = {0, 0, -1};
  trFriction.tr_fC = 5.0f;
  trFriction.tr_fHi = 0.5f;
  // Names the row whose lambda scales this row's bounds: a normal lambda of 0 leaves a friction
  // limit of 0.5 * 0. Acting along z, the row is otherwise independent of the normal row.
  trFriction.tr_iFriction = 0;
  AddJoint({trNormal, trFriction}, jet_pboB);
  Prepare();
  phy_iAccIterations = 20;
  jet_cs.IterateEquations();
  EXPECT_EQ(jet_cs.cs_vLambda[0], 0.0f);  // pulling is not allowed
  EXPECT_EQ(jet_cs.cs_vLambda[1], 0.0f);  // no normal force, no friction
  for (INDEX i = 0; i < 12; i++) EXPECT_EQ(jet_cs.cs_vConstraintAcc[i], 0.0f) << i;

  // An unbounded row is met exactly: the relative velocity asked for.
  jet_cs.cs_jeEquations.je_vLo[0] = -3e38f;
  jet_cs.IterateEquations();
  // Both bodies start at rest, so the relative acceleration times the step is the velocity they
  // gain. Here lambda/2 + lambda/4 has to equal -1/h.
  const FLOAT fRelative = jet_cs.cs_vConstraintAcc[0] - jet_cs.cs_vConstraintAcc[6];
  EXPECT_NEAR(fRelative * STEP, -1.0f, 1e-3f);
  // The normal lambda is negative now that the row may pull, so the friction limit is compared
  // with its magnitude.
  EXPECT_LE(std::fabs(jet_cs.cs_vLambda[1]), 0.5f * std::fabs(jet_cs.cs_vLambda[0]) + 1e-4f);
}

TEST_F(JointEquationsTest, OnlyJointsOfThreeRowsAboveTheirForceBreak) {
  struct {
    const char *strCase;
    INDEX ctRows;
    FLOAT fBreakForce;
    BOOL bBroken;
  } aCases[] = {{"unbreakable", 3, -1.0f, FALSE}, {"two rows", 2, 0.001f, FALSE}, {"three rows", 3, 0.001f, TRUE}};
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strCase);
    // The joints are deleted before Clear drops the pointers to them. The domain's list is emptied
    // too, so the count below belongs to this case alone.
    for (INDEX i = 0; i < jet_apjo.Count(); i++) memDeleteObject(jet_apjo[i]);
    jet_apjo.Clear();
    Domain().pd_apjoBrokenJoints.Clear();
    CTestJoint *pjo = AddJoint(std::vector<TestRow>(size_t(c.ctRows), LinearRow(1.0f)), jet_pboB);
    pjo->jo_fBreakForce = c.fBreakForce;
    Prepare();
    jet_cs.IterateEquations();
    jet_cs.CheckBreakForces(jet_apjo);
    // Asserted, not just expected, because element 0 is read next.
    ASSERT_EQ(Domain().pd_apjoBrokenJoints.Count(), c.bBroken ? 1 : 0);
    if (!c.bBroken) continue;
    EXPECT_EQ(Domain().pd_apjoBrokenJoints[0], pjo);
    // Mass times acceleration gives the force on each body. Both feel the same push, lambda/2 * 2
    // and lambda/4 * 4, so the two values differ by rounding at most.
    const FLOAT fForceA = mthLength(jet_cs.cs_vConstraintAcc.GetVector3(0)) * 2.0f;
    const FLOAT fForceB = mthLength(jet_cs.cs_vConstraintAcc.GetVector3(6)) * 4.0f;
    EXPECT_FLOAT_EQ(pjo->jo_fBreakingForce, std::max(fForceA, fForceB));
  }
}
