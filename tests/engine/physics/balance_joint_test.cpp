/*
 * Exercises a motorised joint that turns one body towards a target orientation, measured against a
 * second body or the world. The fixture supplies two bodies at the origin and an unlinked joint,
 * so a test has to link it before building rows or stepping. One test builds the rows of a single
 * joint and reads the equations directly, the next runs whole physics steps and watches the spin,
 * and the last sends a template through a holder and examines the joint that comes out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/memory/memory.h"
#include "engine/physics/balance_joint.h"
#include "engine/physics/joint_rows.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/joint_links.h"
#include "tests/support/physics_step_driver.h"

namespace {
// A joint from the default template between two bodies at the origin.
class BalanceJointTest : public PhysicsFixture {
protected:
  CDynamicBody *bj_pboA = nullptr;
  CDynamicBody *bj_pboB = nullptr;
  CBalanceJoint *bj_pjo = nullptr;
  void SetUp() override {
    PhysicsFixture::SetUp();
    bj_pboA = PlacedBody<CDynamicBody>(Placement(0, 0, 0));
    bj_pboB = PlacedBody<CDynamicBody>(Placement(0, 0, 0));
    CBalanceJointTemplate jt;
    bj_pjo = static_cast<CBalanceJoint *>(jt.CreateJoint());
  }
  void TearDown() override {
    // The joint goes first, while the bodies it may be linked to still exist.
    memDeleteObject(bj_pjo);
    memDeleteObject(bj_pboA);
    memDeleteObject(bj_pboB);
    PhysicsFixture::TearDown();
  }
};
}  // namespace

TEST_F(BalanceJointTest, RowsTurnTowardsTheTargetWithinTheTorque) {
  EXPECT_EQ(bj_pjo->jo_qDesiredDstInSrc, MTH_IDENTITYQUAT);
  EXPECT_EQ(bj_pjo->jo_fMotorForce, 10000.0f);
  EXPECT_EQ(bj_pjo->jo_fMotorVelocity, 1000.0f);
  tstLinkJoint(bj_pjo, bj_pboA, bj_pboB);
  // A quarter turn is 1.5708 radians; over a step of 0.01 and times 0.8 that makes 125.7, well
  // under the cap of 2 * 1000, so this case is not limited.
  const FLOAT fQuarter = 2.0f * std::asin(0.70710677f) / 0.01f * 0.8f;  // 125.7 per second
  const struct {
    const char *strCase;
    Quaternion4f qTarget, qSource;
    FLOAT fForce, fVelocity;
    INDEX ctRows;
    Vector3f vC;
  } aCases[] = {
      {"at the target: held", MTH_IDENTITYQUAT, MTH_IDENTITYQUAT, 50, 1000, 3, {0, 0, 0}},
      {"a quarter turn away", Turn({0, 1, 0}, 1.5707964f), MTH_IDENTITYQUAT, 50, 1000, 3, {0, -fQuarter, 0}},
      {"capped at twice the velocity", Turn({0, 1, 0}, 1.5707964f), MTH_IDENTITYQUAT, 50, 10, 3, {0, -20.0f, 0}},
      // The source turned a quarter about X: the error about Y lies along
      // the world's Z axis.
      {"seen from a turned source", Turn({0, 1, 0}, 0.4f), Turn({1, 0, 0}, 1.5707964f), 50, 1, 3, {0, 0, -2.0f}},
      {"no force", Turn({0, 1, 0}, 1.5707964f), MTH_IDENTITYQUAT, 0, 1000, 0, {}},
      {"negative force", Turn({0, 1, 0}, 1.5707964f), MTH_IDENTITYQUAT, -5, 1000, 0, {}},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strCase);
    bj_pjo->jo_qDesiredDstInSrc = c.qTarget;
    bj_pjo->jo_fMotorForce = c.fForce;
    bj_pjo->jo_fMotorVelocity = c.fVelocity;
    // The destination turned with the source: only the target differs.
    bj_pboA->SetRelPlacement({c.qSource, {0, 0, 0}});
    bj_pboB->SetRelPlacement({c.qSource, {0, 0, 0}});
    CSingleJointBlock sjb;
    sjb.Prepare(bj_pjo, bj_pboA, bj_pboB, 0.01f);
    // A wrong count ends the test here, since the loop below reads that many rows. With zero or
    // negative force no row is made and vC stays unread.
    ASSERT_EQ(sjb.Build(bj_pjo), c.ctRows);
    CJointEquations &je = sjb.Je();
    for (INDEX r = 0; r < c.ctRows; r++) {
      EXPECT_NEAR(je.je_vC[r], c.vC[r], 1e-3f) << r;
      EXPECT_EQ(je.je_vLo[r], -c.fForce);
      EXPECT_EQ(je.je_vHi[r], c.fForce);
      EXPECT_EQ(je.je_vCfmRelative[r], phy_fBallCsp);
      // Row r acts about world axis r: columns 3 to 5 are the angular ones, with opposite signs
      // for the two bodies.
      EXPECT_EQ(je.je_mJ1.At(r, 3 + r), 1.0f);
      EXPECT_EQ(je.je_mJ2.At(r, 3 + r), -1.0f);
    }
  }
}

TEST_F(BalanceJointTest, RightsATiltedBodyWithinItsTorque) {
  tstLinkJoint(bj_pjo, bj_pboA, nullptr);
  // The joint does not hold the position, so gravity would pull the body away and break the last
  // check.
  bj_pboA->SetFlags(ASF_NOGRAVITY);
  bj_pboA->SetMassProperties({PRT_BOX, 1, 1, 1}, 1.0f);  // inertia 1/6 about every axis
  bj_pboA->SetRelPlacement({Turn({0, 0, 1}, 0.5f), {0, 0, 0}});
  bj_pjo->jo_fMotorForce = 5.0f;
  bj_pjo->jo_fMotorVelocity = 1.0f;  // at most 2 radians per second
  // The target is the world's orientation: the source turned back upright.
  bj_pjo->SetTargetOrientation(MTH_IDENTITYQUAT);
  CPhysicsStepDriver psd(pf_pwo, 0.01f);
  FLOAT fSpinBefore = 0.0f, fWidestStep = 0.0f;
  // The first error of 0.5 asks for 0.5 / 0.01 * 0.8 = 40, capped to 2; gaining 0.3 per step, the
  // spin gets there in the seventh step.
  for (INDEX i = 0; i < 300; i++) {
    psd.Step();
    const FLOAT fSpin = bj_pboA->bo_vAngVelocity.z;
    // At most the torque's worth of spin per step, 5 / (1/6) * 0.01, and
    // never faster than the cap.
    EXPECT_LE(std::fabs(fSpin - fSpinBefore), 0.3f + 1e-4f) << i;
    EXPECT_LE(std::fabs(fSpin), 2.0f + 1e-4f) << i;
    fWidestStep = std::max(fWidestStep, std::fabs(fSpin - fSpinBefore));
    fSpinBefore = fSpin;
  }
  EXPECT_NEAR(fWidestStep, 0.3f, 1e-3f);  // the torque did bind
  const Quaternion4f q = bj_pboA->as_qvAbsPlacement.q;
  // This ratio is the tangent of half the remaining angle about Z, and is the same for q and -q.
  EXPECT_NEAR(q.z / q.w, 0.0f, 1e-3f);
  EXPECT_NEAR(mthLength(bj_pboA->as_qvAbsPlacement.v), 0.0f, 1e-5f);  // translations untouched
}

TEST_F(BalanceJointTest, ItsTemplateRoundTripsThroughAHolder) {
  CBalanceJointTemplate *pjt = NewObject<CBalanceJointTemplate>();
  pjt->jt_fMotorForce = 12.0f;
  pjt->jt_fMotorVelocity = 3.0f;
  // 12 and 3 differ from the default 10000 and 1000, so values lost on the way would show.
  CJoint *pjo = JointFromHolderRoundTrip(pjt);
  ASSERT_NE(pjo, nullptr);
  ASSERT_EQ(pjo->mdGetDataType(), mdGetType<CBalanceJoint>());
  EXPECT_EQ(static_cast<CBalanceJoint *>(pjo)->jo_fMotorForce, 12.0f);
  EXPECT_EQ(static_cast<CBalanceJoint *>(pjo)->jo_fMotorVelocity, 3.0f);
  memDeleteObject(pjo);
}
