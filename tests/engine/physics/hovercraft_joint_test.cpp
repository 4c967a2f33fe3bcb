/*
 * Tests a joint that holds a body above the ground on two downward jets. The jets find the ground
 * by casting rays, so tests put box hulls under the body, and Build then poses it and writes the
 * rows. A jet that reaches the ground adds a spring row; propulsion and side rows follow as long
 * as at least one jet touches. The last test lets the joint run in the stepper and checks that the
 * height settles.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/memory/memory.h"
#include "engine/physics/hovercraft_joint.h"
#include "engine/physics/ray_query.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/joint_links.h"
#include "tests/support/physics_step_driver.h"

namespace {
class HovercraftJointTest : public PhysicsFixture {
protected:
  CDynamicBody *hjt_pbo = nullptr;
  CHovercraftJoint *hjt_pjo = nullptr;
  std::vector<CObject *> hjt_apobj;
  CSingleJointBlock hjt_sjb;
  void SetUp() override {
    PhysicsFixture::SetUp();
    hjt_pbo = PlacedBody<CDynamicBody>(Placement(0, 0.5f, 0));
    CHovercraftJointTemplate jt;
    hjt_pjo = static_cast<CHovercraftJoint *>(jt.CreateJoint());
    tstLinkJoint(hjt_pjo, hjt_pbo, nullptr);
  }
  void TearDown() override {
    memDeleteObject(hjt_pjo);
    memDeleteObject(hjt_pbo);
    // The ground hulls go last, after the joint and the body that may rest on them.
    for (CObject *pobj : hjt_apobj) memDeleteObject(pobj);
    cldResetRayQuery();
    PhysicsFixture::TearDown();
  }
  // Size and placement are set before Initialize, so the hull is set up with its final extent.
  void Ground(const Vector3f &vCentre, const Vector3f &vHalf) {
    CTestBoxHull *phu = NewObject<CTestBoxHull>();
    phu->tbh_vHalfSize = vHalf;
    phu->SetRelPlacement({{0, 0, 0, 1}, vCentre});
    phu->Initialize();
    hjt_apobj.push_back(phu);
  }
  INDEX Build(const QuatVect &qvBody) {
    hjt_pbo->as_qvAbsPlacement = qvBody;
    hjt_sjb.Prepare(hjt_pjo, hjt_pbo, nullptr, 0.01f);
    return hjt_sjb.Build(hjt_pjo);
  }
};
}  // namespace

TEST_F(HovercraftJointTest, JetsPushOnlyWhileTheyReachTheGround) {
  Ground({0, -0.5f, 0}, {50, 0.5f, 50});
  // A spring of rate 60000 with damping 5000, solved over a step of 0.01: 60000 / (600 + 5000) =
  // 10.71. The body is 0.5 below the jets' height of 1, so the row asks for 0.5 * 10.71 = 5.36,
  // and its softness is 1 / 5600.
  const FLOAT kS = 60000.0f / (0.01f * 60000.0f + 5000.0f);
  EXPECT_EQ(Build(Placement(0, 0.5f, 0)), 4);  // two jets, propulsion, side
  EXPECT_TRUE(hjt_pjo->jo_bTouchingGround);
  EXPECT_FLOAT_EQ(hjt_pjo->jo_fFrontJetHitDist, 0.5f);
  CJointEquations &je = hjt_sjb.Je();
  EXPECT_NEAR(je.je_vC[0], 0.5f * kS, 1e-4f);
  // A jet can push the body up but can't pull it down.
  EXPECT_EQ(je.je_vLo[0], 0.0f);
  EXPECT_NEAR(je.je_vCfmAbsolute[0], 1.0f / 5600.0f, 1e-9f);
  EXPECT_EQ(je.je_mJ1.GetVector3(0, 0), (Vector3f{0, 1, 0}));
  EXPECT_EQ(je.je_mJ1.GetVector3(2, 0), (Vector3f{0, 0, -1}));  // propulsion along -Z
  EXPECT_EQ(hjt_pjo->jo_uwActiveEquation & 0x100, 0x100);

  struct {
    const char *strCase;
    QuatVect qvBody;
  } aCases[] = {
      // A jet hitting exactly at its maximum height counts as no hit.
      {"at the maximum height", Placement(0, 1.0f, 0)},
      {"tilted past the slope", {{0.57357644f, 0, 0, 0.81915206f}, {0, 0.5f, 0}}},  // 70 degrees about X
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strCase);
    // With both jets out of reach the propulsion and side rows go too, and the hit distance falls
    // back to the maximum of 1.
    EXPECT_EQ(Build(c.qvBody), 0);
    EXPECT_FALSE(hjt_pjo->jo_bTouchingGround);
    EXPECT_EQ(hjt_pjo->jo_fFrontJetHitDist, 1.0f);
  }
}

TEST_F(HovercraftJointTest, OneJetHittingIsTouching) {
  // The block spans z from -1.3 to -0.7 with its top at y = 0. The rear jet misses it, which
  // leaves one jet row plus propulsion and side.
  Ground({0, -0.5f, -1}, {0.3f, 0.5f, 0.3f});  // under the front jet only
  EXPECT_EQ(Build(Placement(0, 0.5f, 0)), 3);
  EXPECT_TRUE(hjt_pjo->jo_bTouchingGround);
  EXPECT_FLOAT_EQ(hjt_pjo->jo_fFrontJetHitDist, 0.5f);
  EXPECT_EQ(hjt_pjo->jo_fRearJetHitDist, 1.0f);
  // The jet row turns the body about the frame's X axis, through the jet's offset.
  EXPECT_NEAR(mthLength(hjt_sjb.Je().je_mJ1.GetVector3(0, 3) - Vector3f{1, 0, 0}), 0.0f, 1e-6f);
}

TEST_F(HovercraftJointTest, OverTheGroundItSettlesAtASteadyHeight) {
  Ground({0, -0.5f, 0}, {50, 0.5f, 50});
  hjt_pbo->SetRelPlacement(Placement(0, 0.9f, 0));
  CPhysicsStepDriver psd(pf_pwo, 0.01f);
  // Lets the drop from 0.9 die out before the height is sampled over another half second.
  psd.Run(3.0f);
  FLOAT fLow = 3e38f, fHigh = -3e38f;
  for (INDEX i = 0; i < 50; i++) {
    psd.Step();
    fLow = std::min(fLow, hjt_pbo->as_qvAbsPlacement.v.y);
    fHigh = std::max(fHigh, hjt_pbo->as_qvAbsPlacement.v.y);
  }
  EXPECT_LT(fHigh - fLow, 1e-3f);
  EXPECT_GT(fLow, 0.0f);
  // At a height of 1 the jets would lose the ground, so it has to settle below that.
  EXPECT_LT(fHigh, 1.0f);
  EXPECT_TRUE(hjt_pjo->jo_bTouchingGround);
}
