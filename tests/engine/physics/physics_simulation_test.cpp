// Whole steps through the task pool's workers, as a game loop would drive
// them, with contacts made from the bodies' placements.

#include <gtest/gtest.h>

#include <cmath>

#include "core/memory/memory.h"
#include "engine/physics/ball_joint.h"
#include "engine/physics/cluster_solver.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/physics_domain.h"
#include "engine/physics/physics_pool.h"
#include "engine/world/placement.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/joint_links.h"
#include "tests/support/physics_step_driver.h"
#include "tests/support/test_contacts.h"

namespace {
class SimulationTest : public PhysicsFixture {
protected:
  std::vector<CBody *> st_apbo;
  std::vector<CJoint *> st_apjo;
  INDEX st_iSavedThreads = 0;
  void SetUp() override {
    PhysicsFixture::SetUp();
    st_iSavedThreads = phy_iMaxThreads;
    phy_iMaxThreads = 2;
  }
  void TearDown() override {
    for (CJoint *pjo : st_apjo) memDeleteObject(pjo);
    for (CBody *pbo : st_apbo) memDeleteObject(pbo);
    phy_iMaxThreads = st_iSavedThreads;
    PhysicsFixture::TearDown();
  }
  CDynamicBody *Box(const Vector3f &vPosition, const Vector3f &vSize, FLOAT fMass) {
    CDynamicBody *pbo = PlacedBody<CDynamicBody>({{0, 0, 0, 1}, vPosition});
    pbo->SetMassProperties({PRT_BOX, vSize.x, vSize.y, vSize.z}, fMass);
    st_apbo.push_back(pbo);
    return pbo;
  }
  template <class T> T *Join(CBody *pboSrc, CBody *pboDst, const Vector3f &vWorldAnchor) {
    T *pjo = NewObject<T>();
    // The anchor in each body's frame (bodies start unturned).
    const Vector3f vInDst = pboDst != nullptr ? vWorldAnchor - pboDst->as_qvAbsPlacement.v : vWorldAnchor;
    pjo->SetPositions({{0, 0, 0, 1}, vWorldAnchor - pboSrc->as_qvAbsPlacement.v}, {{0, 0, 0, 1}, vInDst});
    tstLinkJoint(pjo, pboSrc, pboDst);
    st_apjo.push_back(pjo);
    return pjo;
  }
  static Vector3f WorldAnchor(CBody *pbo, const Vector3f &vLocal) {
    if (pbo == nullptr) return vLocal;
    return pbo->as_qvAbsPlacement.v + mthQuatToMatrix(pbo->as_qvAbsPlacement.q) * vLocal;
  }
};
class PhysicsPoolSimulation : public SimulationTest {};
class BallJointSimulation : public SimulationTest {};
class HingeJointSimulation : public SimulationTest {};
class FixedJointSimulation : public SimulationTest {};
}  // namespace

TEST_F(PhysicsPoolSimulation, ABoxDroppedOnTheGroundComesToRestAndSleeps) {
  CDynamicBody *pbo = Box({0, 1.0f, 0}, {1, 1, 1}, 2.0f);
  CTestContacts tc;
  tc.AddBoxOnGround(pbo, {0.5f, 0.5f, 0.5f}, 0.0f);
  CPhysicsStepDriver psd(pf_pwo, 0.02f);
  FLOAT fSleptAt = -1.0f;
  for (INDEX i = 0; i < 200 && fSleptAt < 0.0f; i++) {
    tc.Update();
    psd.Step();
    if (!pbo->HasFlags(ASF_ACTIVE)) fSleptAt = FLOAT(i + 1) * 0.02f;
  }
  ASSERT_GT(fSleptAt, 0.0f);
  EXPECT_GT(fSleptAt, phy_fSleepDelta);  // still for that long first
  EXPECT_NEAR(pbo->as_qvAbsPlacement.v.y, 0.5f, 0.03f);
  EXPECT_NEAR(pbo->as_qvAbsPlacement.v.x, 0.0f, 1e-2f);
  EXPECT_EQ(Domain().pd_cboActiveBodies.Count(), 0);
  // Asleep, it stays where it is.
  const Vector3f vRest = pbo->as_qvAbsPlacement.v;
  for (INDEX i = 0; i < 10; i++) {
    tc.Update();
    psd.Step();
  }
  EXPECT_EQ(pbo->as_qvAbsPlacement.v, vRest);
}

TEST_F(PhysicsPoolSimulation, TwoWorkersSolveIndependentClusters) {
  // Two welded pairs far apart, each falling onto the ground: two clusters
  // that the two workers take from the queue at the same time.
  CTestContacts tc;
  std::vector<CDynamicBody *> apboLower;
  for (FLOAT x : {-10.0f, 10.0f}) {
    CDynamicBody *pboLower = Box({x, 0.6f, 0}, {1, 1, 1}, 1.0f);
    CDynamicBody *pboUpper = Box({x, 1.6f, 0}, {1, 1, 1}, 1.0f);
    Join<CFixedJoint>(pboUpper, pboLower, {x, 1.1f, 0});
    tc.AddBoxOnGround(pboLower, {0.5f, 0.5f, 0.5f}, 0.0f);
    apboLower.push_back(pboLower);
  }
  CPhysicsStepDriver psd(pf_pwo, 0.02f);
  for (INDEX i = 0; i < 50; i++) {
    tc.Update();
    psd.Step();
  }
  // The stepping thread is the first worker, one of the pool's the second.
  ASSERT_EQ(phy_pptpPool->ptp_apthThreads.Count(), 1);
  EXPECT_EQ(phy_pptpPool->ptp_apthThreads[0]->pt_iIndex, 1);
  for (CDynamicBody *pbo : apboLower) EXPECT_NEAR(pbo->as_qvAbsPlacement.v.y, 0.5f, 0.03f);
  EXPECT_NEAR(st_apbo[1]->as_qvAbsPlacement.v.y, 1.5f, 0.05f);
}

TEST_F(BallJointSimulation, AChainKeepsItsAnchorsTogether) {
  // Ten links hanging from a world anchor, the lowest pushed sideways.
  std::vector<CBallJoint *> apjo;
  CBody *pboPrevious = nullptr;
  for (INDEX i = 0; i < 10; i++) {
    CDynamicBody *pbo = Box({0, 9.5f - FLOAT(i), 0}, {0.2f, 1, 0.2f}, 1.0f);
    apjo.push_back(Join<CBallJoint>(pbo, pboPrevious, {0, 10.0f - FLOAT(i), 0}));
    pboPrevious = pbo;
  }
  st_apbo.back()->SetVelocity({0.2f, 0, 0});
  // Ten rows deep, the default early stop (every change within a tenth of
  // its multiplier) leaves anchors about 1e-2 apart; full iterations close
  // them to well under 1e-3.
  phy_iAccIterations = 50;
  phy_bAdaptiveIterations = FALSE;
  CPhysicsStepDriver psd(pf_pwo, 0.01f);
  FLOAT fWorst = 0.0f;
  for (INDEX i = 0; i < 500; i++) {
    psd.Step();
    for (CBallJoint *pjo : apjo) {
      const Vector3f vSrc = WorldAnchor(pjo->jo_pboSrc, pjo->jo_qvPosInSrc.v);
      const Vector3f vDst = WorldAnchor(pjo->jo_pboDst, pjo->jo_qvPosInDst.v);
      fWorst = std::max(fWorst, mthLength(vSrc - vDst));
    }
  }
  EXPECT_LT(fWorst, 1e-3f);
}

TEST_F(HingeJointSimulation, HoldsItsAnchorAndMeasuresItsTurn) {
  CDynamicBody *pbo = Box({1, 5, 0}, {2, 0.2f, 0.2f}, 1.0f);
  CHingeJoint *pjo = Join<CHingeJoint>(pbo, nullptr, {0, 5, 0});
  // The hinge axis is the world Z axis: frames turned so that their Y is Z.
  const Quaternion4f qFrame = {0.70710677f, 0, 0, 0.70710677f};
  pjo->jo_qvPosInSrc.q = qFrame;
  pjo->jo_qvPosInDst.q = qFrame;
  CPhysicsStepDriver psd(pf_pwo, 0.01f);
  FLOAT fWorst = 0.0f;
  for (INDEX i = 0; i < 100; i++) {
    psd.Step();
    fWorst = std::max(fWorst, mthLength(WorldAnchor(pbo, pjo->jo_qvPosInSrc.v) - Vector3f{0, 5, 0}));
    // Only turning about Z: the bar stays in its plane.
    EXPECT_NEAR(pbo->as_qvAbsPlacement.v.z, 0.0f, 1e-3f);
  }
  EXPECT_LT(fWorst, 2e-2f);
  EXPECT_LT(pbo->as_qvAbsPlacement.v.y, 4.5f);
  // Its angle is that of the world in the bar's frame: the bar turned by -a
  // about Z turns the world by +a, which reads 2 pi - a.
  CSingleJointBlock sjb;
  sjb.Prepare(pjo, pbo, nullptr, 0.01f);
  const Vector3f vBar = mthQuatToMatrix(pbo->as_qvAbsPlacement.q) * Vector3f{1, 0, 0};
  const FLOAT fDown = std::atan2(-vBar.y, vBar.x);  // the turn clockwise about Z
  EXPECT_NEAR(pjo->GetAngle(sjb.Je()), std::fmod(6.2831855f - fDown, 6.2831855f), 1e-3f);
}

TEST_F(FixedJointSimulation, HoldsAndBreaksAboveItsForce) {
  CDynamicBody *pboA = Box({0, 5, 0}, {1, 1, 1}, 1.0f);
  CDynamicBody *pboB = Box({1, 5, 0}, {1, 1, 1}, 1.0f);
  CFixedJoint *pjoWorld = Join<CFixedJoint>(pboA, nullptr, {0, 5, 0});
  CFixedJoint *pjoWeld = Join<CFixedJoint>(pboA, pboB, {0.5f, 5, 0});
  pjoWeld->jo_fBreakForce = 1e6f;
  CPhysicsStepDriver psd(pf_pwo, 0.02f);
  psd.Run(1.0f);
  EXPECT_LT(mthLength(pboA->as_qvAbsPlacement.v - Vector3f{0, 5, 0}), 0.02f);
  EXPECT_LT(mthLength(pboB->as_qvAbsPlacement.v - Vector3f{1, 5, 0}), 0.05f);
  EXPECT_EQ(Domain().pd_apjoBrokenJoints.Count(), 0);
  // A weld that cannot carry the weight is listed as broken.
  pjoWeld->jo_fBreakForce = 5.0f;
  pboB->AddForce({0, -100, 0});
  psd.Step();
  ASSERT_GT(Domain().pd_apjoBrokenJoints.Count(), 0);
  EXPECT_EQ(Domain().pd_apjoBrokenJoints[0], pjoWeld);
  EXPECT_GT(pjoWeld->jo_fBreakingForce, 5.0f);
  (void)pjoWorld;
}
