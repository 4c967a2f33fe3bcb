/*
 * Exercises the rows a cone joint writes for the constraint solver, and the template that makes
 * the joint. The fixture links one joint between a body and the world; its Build helper poses the
 * body, runs Prepare and then Build on a single-joint block, and hands back the row count. The
 * tests compare that count with the bits in jo_uwActiveEquation, then read speeds, bounds and
 * Jacobian entries from the block. Rows follow bit order, so the three anchor rows come first and
 * whatever the orientation adds starts at row 3. The last test steps a real pendulum instead of
 * reading rows.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/memory/memory.h"
#include "engine/physics/cone_joint.h"
#include "engine/physics/joint_rows.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/joint_links.h"
#include "tests/support/physics_step_driver.h"
#include "tests/support/recording_gfx_layer.h"

namespace {
// Turns a position or angle error into the speed that takes away 80 percent of it within one step.
constexpr FLOAT RATE = 0.8f / STEP;

// A joint from the default template (cone 30 degrees, twist ±30) between a
// source body at the origin and the world.
class ConeJointTest : public PhysicsFixture {
protected:
  CConeJoint *cj_pjo = nullptr;
  CDynamicBody *cj_pboA = nullptr;
  void SetUp() override {
    PhysicsFixture::SetUp();
    CConeJointTemplate jt;
    cj_pjo = static_cast<CConeJoint *>(jt.CreateJoint());
    cj_pboA = PlacedBody<CDynamicBody>(Placement(0, 0, 0));
    tstLinkJoint(cj_pjo, cj_pboA, nullptr);
  }
  void TearDown() override {
    // The joint goes first, while the body it is linked to still exists.
    memDeleteObject(cj_pjo);
    memDeleteObject(cj_pboA);
    PhysicsFixture::TearDown();
  }
  // Builds with the source turned by q and moved to v.
  INDEX Build(CSingleJointBlock &sjb, const Quaternion4f &q, const Vector3f &v = {0, 0, 0}) {
    cj_pboA->SetRelPlacement({q, v});
    sjb.Prepare(cj_pjo, cj_pboA, nullptr, STEP);
    // The return value is the number of rows written, which should equal the number of bits set in
    // jo_uwActiveEquation.
    return sjb.Build(cj_pjo);
  }
};
}  // namespace

TEST_F(ConeJointTest, TemplateGivesRadiansAndTheAnchorIsPulledInPastItsSlop) {
  EXPECT_FLOAT_EQ(cj_pjo->jo_fSwingX, 30.0f * DEG);
  EXPECT_FLOAT_EQ(cj_pjo->jo_jolTwistLimit.jol_fLoStop, -30.0f * DEG);
  // Four zeros are no rotation at all, so this value can stand for "no target" without clashing
  // with the identity, which is a real target.
  EXPECT_EQ(cj_pjo->jo_qDesiredDstInSrc, (Quaternion4f{0, 0, 0, 0}));
  // The slop is 0.015: an offset of 0.01 asks for no correction, while 0.02 is 0.005 past it and
  // is pulled back at 0.005 * RATE. The sign is opposite to the offset because the source body is
  // the one moved.
  const struct {
    Vector3f vSource;  // the destination anchor is the world origin
    Vector3f vC;
  } aCases[] = {
      {{0.01f, 0, 0}, {0, 0, 0}},                 // inside the slop
      {{1.0f, 0, 0}, {-1.0f, 0, 0}},              // capped at 1, towards the destination
      {{0, 0.02f, 0}, {0, -(0.005f * RATE), 0}},  // past the slop by 0.005
      {{0, 0, 0}, {0, 0, 0}},                     // together
  };
  for (const auto &c : aCases) {
    CSingleJointBlock sjb;
    // Stiffness 0 and no target: no orientation rows.
    ASSERT_EQ(Build(sjb, MTH_IDENTITYQUAT, c.vSource), 3) << c.vSource.x;
    // Bits 0 to 2 stand for the three anchor rows.
    EXPECT_EQ(cj_pjo->jo_uwActiveEquation, 0x7);
    for (INDEX r = 0; r < 3; r++) {
      EXPECT_NEAR(sjb.Je().je_vC[r], c.vC[r], 1e-4f) << r;
      EXPECT_EQ(sjb.Je().je_vCfmRelative[r], phy_fBallCsp);
    }
  }
}

// Covers rows 3 to 5, which resist turning. Without a target they ask for speed 0 with the
// stiffness as bound; with a target they ask for the angle error times RATE, cut to the motor
// velocity, with the motor force as bound. A quarter turn about +Y thus gives -1.5707964 * RATE
// under a limit of 1000, but -3 under a limit of 3.
TEST_F(ConeJointTest, OrientationRowsHoldStiffOrServoTowardsTheTarget) {
  const struct {
    FLOAT fStiffness;
    Quaternion4f qTarget;
    FLOAT fVelocity;
    Vector3f vC;
    FLOAT fBound;
  } aCases[] = {
      {5.0f, {0, 0, 0, 0}, 0.0f, {0, 0, 0}, 5.0f},                  // stiff up to 5
      {0.0f, MTH_IDENTITYQUAT, 1000.0f, {0, 0, 0}, 40.0f},          // at the target: hold
      {0.0f, Turn({0, 1, 0}, 1.5707964f), 0.0f, {0, 0, 0}, 40.0f},  // no speed: hold as is
      {0.0f, Turn({0, 1, 0}, 1.5707964f), 1000.0f, {0, -1.5707964f * RATE, 0}, 40.0f},
      {0.0f, Turn({0, 1, 0}, 1.5707964f), 3.0f, {0, -3.0f, 0}, 40.0f},  // capped
  };
  for (const auto &c : aCases) {
    cj_pjo->jo_fStiffnessTorque = c.fStiffness;
    cj_pjo->jo_qDesiredDstInSrc = c.qTarget;
    cj_pjo->jo_fMotorVelocity = c.fVelocity;
    // Set in the stiff case too, where the expected bound of 5 shows that the stiffness is used
    // and not this 40.
    cj_pjo->jo_fMotorForce = 40.0f;
    CSingleJointBlock sjb;
    ASSERT_EQ(Build(sjb, MTH_IDENTITYQUAT), 6) << c.fVelocity;
    EXPECT_EQ(cj_pjo->jo_uwActiveEquation, 0x3F);
    CJointEquations &je = sjb.Je();
    for (INDEX i = 0; i < 3; i++) {
      const INDEX r = 3 + i;
      EXPECT_NEAR(je.je_vC[r], c.vC[i], 1e-2f) << c.fVelocity << " " << i;
      EXPECT_EQ(je.je_vLo[r], -c.fBound);
      EXPECT_EQ(je.je_vHi[r], c.fBound);
      // Columns 0 to 2 act on the linear velocity and 3 to 5 on the angular one. The body is
      // unturned here, so row 3 + i turns about world axis i and pushes nothing sideways.
      EXPECT_EQ(je.je_mJ1.At(r, 3 + i), 1.0f);
      EXPECT_EQ(je.je_mJ1.GetVector3(r, 0), (Vector3f{0, 0, 0}));
    }
  }
  // Orientation rows leave no bit behind once they are not written.
  cj_pjo->jo_fStiffnessTorque = 0.0f;
  // The loop left 0x3F in the mask, so reading 0x7 after the next build shows that bits 3 to 5
  // were cleared.
  cj_pjo->jo_qDesiredDstInSrc = {0, 0, 0, 0};
  CSingleJointBlock sjb;
  EXPECT_EQ(Build(sjb, MTH_IDENTITYQUAT), 3);
  EXPECT_EQ(cj_pjo->jo_uwActiveEquation, 0x7);
}

// Reads the mask against the row order. Bit 7 is the twist stop, bit 9 the swing stop and bit 10
// the friction that goes with the swing stop. 0x647 has six bits set and so six rows: anchor in 0
// to 2, bit 6 in row 3, the swing stop in row 4 and its friction in row 5.
TEST_F(ConeJointTest, TwistAndSwingStopsApplyOutsideTheirRanges) {
  const struct {
    const char *strCase;
    Quaternion4f qSource;
    FLOAT fSwingX, fSwingY, fFriction;
    INDEX ctRows;
    UWORD uwMask;
    // Swing angle minus the half-angle for that direction: 45 - 30 = 15 degrees about X, and 40 -
    // 20 = 20 about Y, where the cone is narrower.
    FLOAT fDepth;  // of the swing stop, when there is one
    Vector3f vAxis;
  } aCases[] = {
      {"inside", Turn({1, 0, 0}, 20.0f * DEG), 30.0f * DEG, 30.0f * DEG, 0.0f, 3, 0x7, 0, {}},
      {"twisted past the high stop", Turn({0, 0, 1}, 45.0f * DEG), 30.0f * DEG, 30.0f * DEG, 0.0f, 4, 0x87, 0, {}},
      {"swung 45 about X",
       Turn({1, 0, 0}, 45.0f * DEG),
       30.0f * DEG,
       30.0f * DEG,
       0.0f,
       4,
       0x207,
       15.0f * DEG,
       {-1, 0, 0}},
      {"swung 40 about Y, narrow in Y",
       Turn({0, 1, 0}, 40.0f * DEG),
       30.0f * DEG,
       20.0f * DEG,
       0.0f,
       4,
       0x207,
       20.0f * DEG,
       {0, -1, 0}},
      {"with friction",
       Turn({1, 0, 0}, 45.0f * DEG),
       30.0f * DEG,
       30.0f * DEG,
       0.5f,
       6,
       0x647,
       15.0f * DEG,
       {-1, 0, 0}},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strCase);
    cj_pjo->jo_fSwingX = c.fSwingX;
    cj_pjo->jo_fSwingY = c.fSwingY;
    // A global and not a field of the joint, so it has to be set for each case along with the
    // half-angles.
    phy_fJointFriction = c.fFriction;
    cj_pjo->jo_uwActiveEquation = 0;
    CSingleJointBlock sjb;
    ASSERT_EQ(Build(sjb, c.qSource), c.ctRows);
    EXPECT_EQ(cj_pjo->jo_uwActiveEquation, c.uwMask);
    CJointEquations &je = sjb.Je();
    if (c.uwMask & 0x80) {
      EXPECT_EQ(je.je_vHi[3], 0.0f);  // past the high stop: pulled back only
      // Column 5 is rotation about Z, the axis that twist is measured around.
      EXPECT_NEAR(je.je_mJ1.At(3, 5), 1.0f, 1e-6f);
    }
    if (c.uwMask & 0x200) {
      // The swing stop is the last row unless its friction row follows: 4 - 1 = 3 without
      // friction, 6 - 2 = 4 with it.
      const INDEX r = c.ctRows - ((c.uwMask & 0x400) ? 2 : 1);
      EXPECT_NEAR(je.je_vC[r], -c.fDepth * RATE, 1e-2f);
      // With no lower limit and an upper one of 0, the stop can push the body back into the cone
      // but can't hold it at the rim.
      EXPECT_EQ(je.je_vLo[r], PHY_MINUS_INFINITY);
      EXPECT_EQ(je.je_vHi[r], 0.0f);
      const Vector3f vJ = je.je_mJ1.GetVector3(r, 3);
      for (INDEX i = 0; i < 3; i++) EXPECT_NEAR(vJ[i], -c.vAxis[i], 1e-5f) << i;
      EXPECT_EQ(cj_pjo->jo_avAxes[1], -vJ);
      if (c.uwMask & 0x400) {
        // Friction works along the same axis as the stop, aims for speed 0 and is bounded by
        // phy_fJointFriction.
        EXPECT_EQ(je.je_mJ1.GetVector3(r + 1, 3), vJ);
        EXPECT_EQ(je.je_vC[r + 1], 0.0f);
        EXPECT_EQ(je.je_vHi[r + 1], 0.5f);
        EXPECT_EQ(je.je_vCfmRelative[r + 1], 0.0001f);
      }
    }
  }
}

TEST_F(ConeJointTest, ASwingOnTheRimStopsAtDepthZeroAndAConeWithoutWidthWritesNoNaN) {
  FLOAT fTwist, fSwingX, fSwingY;
  const Quaternion4f q = Turn({1, 0, 0}, 30.0f * DEG);
  cj_pjo->DecomposeSwingTwist(q, fTwist, fSwingX, fSwingY);
  EXPECT_NEAR(fTwist, 0.0f, 1e-6f);
  EXPECT_NEAR(fSwingX, 30.0f * DEG, 1e-6f);
  // The half-angles are taken from the decomposed swing and not from 30 degrees again, so that
  // rounding can't put the pose just inside the rim. The stop row is then written with depth 0,
  // which gives the fourth row.
  cj_pjo->jo_fSwingX = cj_pjo->jo_fSwingY = fSwingX;
  CSingleJointBlock sjb;
  ASSERT_EQ(Build(sjb, q), 4);
  EXPECT_NEAR(sjb.Je().je_vC[3], 0.0f, 1e-3f);

  // Constructed without its template, or read with half-angles 0.
  CConeJoint *pjoBare = NewObject<CConeJoint>();
  // Just the Y half-angle is given, and the turns below are about an axis with equal X and Y
  // parts, so both half-angles come into play.
  pjoBare->jo_fSwingY = 0.5f;
  tstLinkJoint(pjoBare, cj_pboA, nullptr);
  // No swing, a swing below the Y half-angle of 0.5, and one well beyond it.
  for (FLOAT fAngle : {0.0f, 0.3f, 1.2f}) {
    CSingleJointBlock sjbBare;
    cj_pboA->SetRelPlacement({Turn({1, 1, 0}, fAngle), {0, 0, 0}});
    // Prepared by hand because the fixture's Build is tied to cj_pjo.
    sjbBare.Prepare(pjoBare, cj_pboA, nullptr, STEP);
    const INDEX ctRows = sjbBare.Build(pjoBare);
    EXPECT_EQ(ctRows, 3) << fAngle;
    // 0x600 covers the swing stop and its friction; a cone without width gets neither.
    EXPECT_EQ(pjoBare->jo_uwActiveEquation & 0x600, 0);
    for (INDEX r = 0; r < ctRows; r++) {
      EXPECT_TRUE(std::isfinite(sjbBare.Je().je_vC[r])) << r;
      EXPECT_TRUE(std::isfinite(sjbBare.Je().je_mJ1.At(r, 3))) << r;
    }
  }
  memDeleteObject(pjoBare);
}

TEST_F(ConeJointTest, KeepsTheAnchorMultipliersAndAimsAtTheTargetItIsGiven) {
  cj_pjo->jo_uwActiveEquation = 0x207;
  CFloatVector vLambda;
  vLambda.Resize(4);
  for (INDEX i = 0; i < 4; i++) vLambda[i] = FLOAT(i + 1);
  // The multipliers 1 to 4 belong to bits 0, 1, 2 and 9 in that order. The first three are kept
  // and their bits cleared, leaving 0x200, while the swing stop's 4 is not stored.
  cj_pjo->StoreSolution(vLambda, 0);
  EXPECT_EQ(cj_pjo->jo_uwActiveEquation, 0x200);
  EXPECT_EQ(cj_pjo->jo_afSolution[2], 3.0f);
  EXPECT_EQ(cj_pjo->jo_afSolution[3], 0.0f);

  // Put to sleep first, so that the flag checked at the end can come from nothing but
  // SetTargetOrientation.
  cj_pboA->Deactivate();
  const Quaternion4f q = Turn({0, 0, 1}, 0.5f);
  cj_pjo->SetTargetOrientation(q);
  EXPECT_EQ(cj_pjo->jo_qDesiredDstInSrc, q);
  EXPECT_TRUE(cj_pboA->HasFlags(ASF_ACTIVE));
}

// Seven different values are used so that two swapped fields would show. The four angles come back
// in radians; torque, force and velocity come back as they were.
TEST_F(ConeJointTest, ItsTemplateRoundTripsThroughAHolderInDegrees) {
  CConeJointTemplate *pjt = NewObject<CConeJointTemplate>();
  pjt->jt_fSwingX = 20.0f;
  pjt->jt_fSwingY = 40.0f;
  pjt->jt_fTwistLimit_Lo = -10.0f;
  pjt->jt_fTwistLimit_Hi = 15.0f;
  pjt->jt_fStiffnessTorque = 3.0f;
  pjt->jt_fMotorForce = 4.0f;
  pjt->jt_fMotorVelocity = 5.0f;
  CJoint *pjo = JointFromHolderRoundTrip(pjt);
  ASSERT_NE(pjo, nullptr);
  ASSERT_EQ(pjo->mdGetDataType(), mdGetType<CConeJoint>());
  const CConeJoint *pcj = static_cast<CConeJoint *>(pjo);
  EXPECT_EQ(pcj->jo_fSwingX, 20.0f * DEG);
  EXPECT_EQ(pcj->jo_fSwingY, 40.0f * DEG);
  EXPECT_EQ(pcj->jo_jolTwistLimit.jol_fLoStop, -10.0f * DEG);
  EXPECT_EQ(pcj->jo_jolTwistLimit.jol_fHiStop, 15.0f * DEG);
  EXPECT_EQ(pcj->jo_fStiffnessTorque, 3.0f);
  EXPECT_EQ(pcj->jo_fMotorForce, 4.0f);
  EXPECT_EQ(pcj->jo_fMotorVelocity, 5.0f);
  memDeleteObject(pjo);
}

TEST_F(ConeJointTest, GizmoDrawsTheConeRimAtItsLength) {
  CConeJointTemplate jt;
  EXPECT_EQ(jt.GetGizmoBox().x1, 0.0125f);
  ScopedRecordingGfxLayer rgl;
  jt.RenderGizmo(Placement(1, 2, 3), 0x80123456);
  const LayerDraw *pldFaces = nullptr;
  for (const LayerDraw &ld : rgl.Draws()) {
    // The faces are told apart from other draws by their colour, which is not the one passed to
    // RenderGizmo.
    if (ld.ld_colCurrent == 0x40FFFF00) pldFaces = &ld;
  }
  ASSERT_NE(pldFaces, nullptr);
  EXPECT_TRUE(pldFaces->ld_bBlend);
  EXPECT_EQ(pldFaces->ld_ctPrimitives, 45);
  EXPECT_EQ(pldFaces->ld_mModel(1, 3), 2.0f);
  // Looks at the second vertex of each triangle, which lies on the rim. At length 0.075 and 30
  // degrees its z is 0.075 * 0.866 = 0.065.
  for (size_t i = 1; i < pldFaces->ld_avPositions.size(); i += 3) {
    const Vector3f &v = pldFaces->ld_avPositions[i];
    EXPECT_NEAR(mthLength(v), 0.075f, 1e-6f);
    EXPECT_NEAR(v.z, 0.075f * std::cos(30.0f * DEG), 1e-6f);  // a round cone of 30 degrees
  }
  // The model matrix is shared by whatever draws next, so the gizmo has to leave it at identity.
  EXPECT_EQ(gfx_mModel, MTH_IDENTITY34);
}

TEST_F(ConeJointTest, KeepsASwingingPendulumInsideItsCone) {
  // A rod hangs from the anchor with its Z axis (the cone's) down, and is
  // thrown sideways hard enough to swing out to about 60 degrees unjoined.
  const Quaternion4f qDown = Turn({1, 0, 0}, 1.5707964f);
  cj_pboA->SetRelPlacement({qDown, {0, 1.5f, 0}});
  cj_pboA->SetMassProperties({PRT_BOX, 0.1f, 0.1f, 1.0f}, 1.0f);
  // The anchor is half a unit above the body's centre. Turned back into the body's frame, world up
  // becomes -Z, so this is (0, 0, -0.5), the upper end of the rod.
  const Vector3f vAnchorInA = mthTransposeMatrix33(mthQuatToMatrix(qDown)) * Vector3f{0, 0.5f, 0};
  cj_pjo->SetPositions({MTH_IDENTITYQUAT, vAnchorInA}, {qDown, {0, 2, 0}});
  cj_pboA->bo_vVelocity = {3.0f, 0, 0};
  // Matches the linear speed: 6 rad/s at 0.5 from the centre is 3, so the anchor end starts at
  // rest and the joint has no jolt to absorb.
  cj_pboA->bo_vAngVelocity = {0, 0, 6.0f};
  // A fixed, high iteration count keeps solver error small enough for the tolerances below.
  phy_iAccIterations = 50;
  phy_bAdaptiveIterations = FALSE;
  CPhysicsStepDriver psd(pf_pwo, 0.01f);
  FLOAT fWidest = 0.0f;
  for (INDEX i = 0; i < 200; i++) {
    psd.Step();
    const Vector3f vDown = mthQuatToMatrix(cj_pboA->as_qvAbsPlacement.q).Column(2);
    // Hanging straight down gives acos(1) = 0. Rounding can push the cosine slightly past 1, where
    // acos returns NaN, hence the clamp.
    fWidest = std::max(fWidest, std::acos(std::clamp(-vDown.y, -1.0f, 1.0f)));
    const Vector3f vAnchor = cj_pboA->as_qvAbsPlacement.v + vDown * -0.5f;
    EXPECT_NEAR(mthLength(vAnchor - Vector3f{0, 2, 0}), 0.0f, 0.03f) << i;
  }
  // Without this lower limit a rod that hardly moved would pass. The upper one allows 3 degrees of
  // overshoot past the 30 degree stop.
  EXPECT_GT(fWidest, 25.0f * DEG);  // it did reach the rim
  EXPECT_LT(fWidest, 33.0f * DEG);
}
