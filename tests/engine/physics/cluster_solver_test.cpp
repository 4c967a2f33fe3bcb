/*
 * Steps small groups of bodies by handing them straight to a cluster solver, without the rest of
 * the physics step around it. Add places a body and puts it in the cluster, Step solves that
 * cluster once, and TearDown deletes what is still in it. The tests then read the bodies and the
 * solver's own substep count and length. They cover the split into substeps, motion by kind of
 * body, sleeping, swept moves that are blocked, and input such as NaN, zero mass or a step of no
 * length.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/handles/handles.h"
#include "core/math/validity.h"
#include "core/memory/memory.h"
#include "engine/physics/cluster_solver.h"
#include "engine/physics/physics_domain.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/console_capture.h"

namespace {
class ClusterSolverTest : public SteppingFixture {
protected:
  CStaticStackArray<CBody *> cst_apbo;
  // Nothing is put in here, so the clusters are solved without joints.
  CStaticStackArray<CJoint *> cst_apjo;
  CClusterSolver &Solver(void) { return phyGetClusterSolver(0); }
  void TearDown() override {
    for (INDEX i = 0; i < cst_apbo.Count(); i++) memDeleteObject(cst_apbo[i]);
    cst_apbo.Clear();
    SteppingFixture::TearDown();
  }
  // The array owns the body from here on. A test that deletes it early must also clear the array,
  // or TearDown deletes it a second time.
  template <class T> T *Add(const QuatVect &qv) {
    T *pbo = PlacedBody<T>(qv);
    cst_apbo.Push(pbo);
    return pbo;
  }
  void Step(void) { Solver().StepCluster(cst_apbo, cst_apjo); }
};
class ClusterSubsteps : public ClusterSolverTest {};
}  // namespace

TEST_F(ClusterSolverTest, SubstepsComeFromTheRoundedUpQuotient) {
  // With two bodies, 0.035 / 0.01 = 3.5 is rounded up to 4 substeps of 0.00875, and 1.25 to 2 of
  // 0.00625. A single body gets one substep whatever the length.
  struct {
    INDEX ctBodies;
    FLOAT fStep;
    INDEX ctSubsteps;
    FLOAT fSubstep;
  } aCases[] = {{1, 0.035f, 1, 0.035f}, {2, 0.035f, 4, 0.00875f}, {2, 0.0125f, 2, 0.00625f}, {2, 0.01f, 1, 0.01f}};
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.fStep);
    for (INDEX i = 0; i < c.ctBodies; i++) Add<CDynamicBody>(Placement(2.0f * FLOAT(i), 0, 0));
    SetStep(c.fStep);
    Step();
    EXPECT_EQ(Solver().cs_ctSubsteps, c.ctSubsteps);
    EXPECT_EQ(phy_iSolverSubsteps, c.ctSubsteps);
    EXPECT_FLOAT_EQ(Solver().cs_jeEquations.je_fStep, c.fSubstep);
    // The number of bodies decides whether the step is divided, so each case starts from an empty
    // cluster.
    for (INDEX i = 0; i < cst_apbo.Count(); i++) memDeleteObject(cst_apbo[i]);
    cst_apbo.Clear();
  }
}

TEST_F(ClusterSolverTest, AnUnusableSubstepSizeGivesOneSubstep) {
  Add<CDynamicBody>(Placement(0, 0, 0));
  // The second body matters: with one alone there would be a single substep whatever the size.
  Add<CDynamicBody>(Placement(1, 0, 0));
  for (FLOAT f : {0.0f, -1.0f, std::numeric_limits<FLOAT>::quiet_NaN()}) {
    phy_fSubstepSize = f;
    Step();
    EXPECT_EQ(Solver().cs_ctSubsteps, 1) << f;
  }
}

TEST_F(ClusterSubsteps, ATinySubstepSizeMakesAtMostTheMostSubstepsAndOneWarning) {
  Add<CDynamicBody>(Placement(0, 0, 0));
  Add<CDynamicBody>(Placement(1, 0, 0));
  SetStep(0.01f);
  CConsoleCapture cc;
  // 0.01 / 1e-30 asks for 1e28 substeps, more than even a 64-bit integer holds, so the limit has
  // to apply before the quotient becomes a count. 1e-7 asks for 100000.
  for (FLOAT f : {1e-30f, 1e-7f, 1e-30f}) {
    phy_fSubstepSize = f;
    Step();
    EXPECT_EQ(Solver().cs_ctSubsteps, PHY_MAX_SUBSTEPS) << f;
    EXPECT_FLOAT_EQ(Solver().cs_jeEquations.je_fStep, 0.01f / FLOAT(PHY_MAX_SUBSTEPS)) << f;
  }
  // Once for the process: an earlier test of the same run may have had it.
  EXPECT_LE(cc.Count("substeps per step"), 1u);
}

TEST_F(ClusterSolverTest, FallingMovingAndTurningByKind) {
  pf_pwo->wo_vDampingCoeff = 0.0f;
  CDynamicBody *pboFalling = Add<CDynamicBody>(Placement(0, 10, 0));
  CKinematicBody *pboKinematic = Add<CKinematicBody>(Placement(5, 0, 0));
  CHybridBody *pboHybrid = Add<CHybridBody>(Placement(-5, 0, 0));
  pboKinematic->SetVelocity({1, 0, 0});
  pboKinematic->SetAngularVelocity({0, 1, 0});
  pboHybrid->bo_vAngVelocity = {0, 3, 0};
  pboHybrid->SetTorque({0, 5, 0});
  pboHybrid->SetFlags(ASF_NOGRAVITY);
  SetStep(0.1f);
  Step();
  // One substep of 0.1 (three bodies, substeps of 0.01 make 10).
  EXPECT_NEAR(pboFalling->bo_vVelocity.y, -30.0f * 0.1f, 1e-4f);
  // Each substep updates the velocity before the position, so the falls are 0.003 times 1, 2, up
  // to 10, in all 0.165, which ends at 9.835. One undivided step would fall 0.3.
  EXPECT_NEAR(pboFalling->as_qvAbsPlacement.v.y,
              10.0f - 30.0f * 0.01f * 0.01f * (1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10), 1e-3f);
  EXPECT_EQ(pboFalling->bo_vForce, (Vector3f{0, 0, 0}));
  EXPECT_EQ(pboKinematic->bo_vVelocity, (Vector3f{1, 0, 0}));
  EXPECT_EQ(pboKinematic->bo_vAngVelocity, (Vector3f{0, 1, 0}));
  EXPECT_NEAR(pboKinematic->as_qvAbsPlacement.v.x, 5.1f, 1e-5f);
  EXPECT_EQ(pboHybrid->as_qvAbsPlacement.q, (Quaternion4f{0, 0, 0, 1}));
  EXPECT_EQ(pboHybrid->GetAngularVelocity(), (Vector3f{0, 0, 0}));
}

TEST_F(ClusterSolverTest, StillBodiesSleepOnlyWhileSleepingIsOn) {
  for (BOOL bSleeping : {FALSE, TRUE}) {
    phy_bSleeping = bSleeping;
    CDynamicBody *pbo = Add<CDynamicBody>(Placement(0, 0, 0));
    pbo->SetFlags(ASF_NOGRAVITY);
    sf_psim->sim_tmCurrentTime = Time::FromSeconds(10.0f);  // the body last moved at 0
    Step();
    EXPECT_EQ(pbo->HasFlags(ASF_ACTIVE), !bSleeping) << bSleeping;
    memDeleteObject(pbo);
    // The body is already deleted; left in the array it would be stepped in the next round and
    // deleted again at the end.
    cst_apbo.Clear();
  }
}

TEST_F(ClusterSolverTest, ASweptMoveIsCutUntilItFits) {
  CDynamicBody *pbo = Add<CDynamicBody>(Placement(0, 0, 0));
  pbo->SetFlags(ASF_NOGRAVITY);
  CTestPhysicsEntity *pen = NewObject<CTestPhysicsEntity>();
  pbo->as_penOwner = pen;
  CTestSweepAspect *pas = NewObject<CTestSweepAspect>();
  pas->SetParent(pbo);
  pas->SetRelPlacement(Placement(0, 0, 0));
  pas->SetFlags(ASF_INITIALIZED);
  // The aspect refuses this many placements before it accepts one. Each refusal halves the move,
  // so three give requests of 0.1, 0.05, 0.025 and 0.0125, the last of which stands.
  pas->tsa_ctCuts = 3;
  pas->tsa_pobjObstacle = pen;
  pbo->SetVelocity({1, 0, 0});
  SetStep(0.1f);
  Step();
  ASSERT_EQ(pas->tsa_aqvAsked.size(), 4u);
  const FLOAT afX[] = {0.1f, 0.05f, 0.025f, 0.0125f};
  for (INDEX i = 0; i < 4; i++) EXPECT_NEAR(pas->tsa_aqvAsked[i].v.x, afX[i], 1e-6f) << i;
  EXPECT_NEAR(pbo->as_qvAbsPlacement.v.x, 0.0125f, 1e-6f);
  // The owner hears of the obstacle once for the whole move, not once per cut.
  EXPECT_EQ(pen->tpe_ctBlocked, 1);
  EXPECT_EQ(pen->tpe_ulBody, hdlPointerToHandle(pbo));
  EXPECT_EQ(pen->tpe_ulHit, hdlPointerToHandle(pen));

  // Ten cuts in a row leave the body where it was.
  pas->tsa_ctCuts = 10;
  pas->tsa_aqvAsked.clear();
  pbo->SetVelocity({2, 0, 0});
  Step();
  // The fractions 1, 1/2, down to 1/64 make seven requests. The solver gives up there, although
  // the aspect would refuse three more.
  EXPECT_EQ(pas->tsa_aqvAsked.size(), 7u);  // down to a fraction of 1/128
  EXPECT_NEAR(pbo->as_qvAbsPlacement.v.x, 0.0125f, 1e-6f);
  // The body lives until TearDown, so it must let go of its owner before the entity is deleted.
  pbo->as_penOwner = nullptr;
  memDeleteObject(pas);
  memDeleteObject(pen);
}

TEST_F(ClusterSolverTest, NonFiniteMovesFreezeTheBody) {
  CDynamicBody *pbo = Add<CDynamicBody>(Placement(1, 2, 3));
  pbo->SetFlags(ASF_NOGRAVITY);
  // Written straight into the field, so that the NaN reaches the move itself. The body has no
  // owner, hence the unknown name in the message.
  pbo->bo_vVelocity = {std::numeric_limits<FLOAT>::quiet_NaN(), 0, 0};
  CConsoleCapture cc;
  Step();
  EXPECT_EQ(pbo->as_qvAbsPlacement.v, (Vector3f{1, 2, 3}));
  EXPECT_NE(cc.Text().find("Entity <unknown> was frozen at coordinates 1,2,3 to prevent it from going into infinity."),
            std::string::npos)
      << cc.Text();
}

TEST_F(ClusterSolverTest, AStepOfNoLengthChangesNothing) {
  CDynamicBody *pbo = Add<CDynamicBody>(Placement(1, 2, 3));
  pbo->SetVelocity({1, 0, 0});
  pbo->AddForce({0, 5, 0});
  SetStep(0.0f);
  Step();
  EXPECT_EQ(pbo->as_qvAbsPlacement.v, (Vector3f{1, 2, 3}));
  EXPECT_EQ(pbo->bo_vVelocity, (Vector3f{1, 0, 0}));
  // An ordinary step uses up the force and zeroes it; here it has to wait for a step that has a
  // length.
  EXPECT_EQ(pbo->bo_vForce, (Vector3f{0, 5, 0}));
  EXPECT_TRUE(pbo->HasFlags(ASF_ACTIVE));
}

TEST_F(ClusterSolverTest, UnusableMassesDoNotSpreadNaN) {
  CDynamicBody *pbo = Add<CDynamicBody>(Placement(0, 0, 0));
  pbo->bo_fMass = 0.0f;
  pbo->bo_vI = {0.0f, 1.0f, -1.0f};
  pbo->AddTorque({1, 1, 1});
  Step();
  EXPECT_TRUE(mthIsValidQuatVect(pbo->as_qvAbsPlacement));
  EXPECT_EQ(pbo->bo_vVelocity, (Vector3f{0, 0, 0}));  // gravity moves no mass
  EXPECT_EQ(pbo->bo_vAngVelocity.x, 0.0f);
  // Y is the one axis with a usable inertia: torque 1 / inertia 1 over 0.01 gives 0.01. The zero
  // on X must not turn into an infinite or NaN spin.
  EXPECT_NEAR(pbo->bo_vAngVelocity.y, 0.01f, 1e-6f);
}
