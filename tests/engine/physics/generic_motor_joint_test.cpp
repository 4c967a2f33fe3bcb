/*
 * Checks which rows a generic motor joint writes for its angular and linear axes, when it keeps
 * its body awake, and how its template draws, picks and saves. A test sets limits in the fixture's
 * template, calls MakeJoint, and then poses the body and builds a single-joint block to read rows
 * and mask. Motor force and pose together decide the rows: an axis without force writes none, and
 * one with force adds a stop row once it is out of range. The gizmo tests use the shared ray
 * query, which is reset around each use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/memory/memory.h"
#include "core/meta/types/data_type.h"
#include "engine/physics/generic_motor_joint.h"
#include "engine/physics/ray_query.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/joint_links.h"
#include "tests/support/recording_gfx_layer.h"

namespace {
// The angle is in radians and the axis goes in as given, so callers pass a unit vector.
QuatVect TurnedAbout(const Vector3f &vAxis, FLOAT fAngle, const Vector3f &vAt) {
  return {mthAxisAngleToQuat({vAxis.x, vAxis.y, vAxis.z, fAngle}), vAt};
}

// A joint from a template between a source body and the world.
class GenericMotorJointTest : public SteppingFixture {
protected:
  // A member, so that a test can set limits in it before MakeJoint turns it into a joint.
  CGenericMotorJointTemplate gm_jt;
  CGenericMotorJoint *gm_pjo = nullptr;
  CDynamicBody *gm_pboA = nullptr;
  void SetUp() override {
    SteppingFixture::SetUp();
    gm_pboA = PlacedBody<CDynamicBody>(Placement(0, 0, 0));
  }
  void TearDown() override {
    memDeleteObject(gm_pjo);
    memDeleteObject(gm_pboA);
    SteppingFixture::TearDown();
  }
  // Replaces the joint of an earlier call, so it can run once per case. TearDown deletes the last
  // one.
  void MakeJoint(void) {
    memDeleteObject(gm_pjo);
    gm_pjo = static_cast<CGenericMotorJoint *>(gm_jt.CreateJoint());
    tstLinkJoint(gm_pjo, gm_pboA, nullptr);
  }
};
}  // namespace

TEST_F(GenericMotorJointTest, OnlyAxesWithMotorForceWriteRows) {
  gm_jt.jt_fLo_H = -10.0f;
  gm_jt.jt_fHi_H = 10.0f;
  gm_jt.jt_fLo_X = -0.2f;
  gm_jt.jt_fHi_X = 0.2f;
  // An axis's stop has the bit just below its motor: 0x2 and 0x4 for heading, 0x40 and 0x80 for X.
  // The first case is far outside both ranges, 40 degrees against 10 and 3 units against 0.2, yet
  // writes nothing because its motor forces are 0.
  const struct {
    const char *strCase;
    QuatVect qvSource;
    FLOAT fHeadingF, fPitchF, fXF;
    INDEX ctRows;
    UWORD uwMask;
    // At the high stop the upper bound is 0, so the row can only turn the body back. Below the low
    // stop it is infinite, because the push goes the other way.
    FLOAT fHeadingHi;  // of the first row when it is the heading stop
  } aCases[] = {
      {"no motor force: free", TurnedAbout({0, 1, 0}, 40.0f * DEG, {3, 0, 0}), 0, 0, 0, 0, 0x0, 0},
      {"heading inside its stops", TurnedAbout({0, 1, 0}, 5.0f * DEG, {0, 0, 0}), 9, 0, 0, 1, 0x4, 0},
      {"heading past its high stop", TurnedAbout({0, 1, 0}, 20.0f * DEG, {0, 0, 0}), 9, 0, 0, 2, 0x6, 0.0f},
      {"heading below its low stop", TurnedAbout({0, 1, 0}, -20.0f * DEG, {0, 0, 0}), 9, 0, 0, 2, 0x6,
       PHY_PLUS_INFINITY},
      {"pitch motor", TurnedAbout({1, 0, 0}, 20.0f * DEG, {0, 0, 0}), 0, 9, 0, 1, 0x20, 0},
      {"X past its stop", Placement(0.5f, 0, 0), 0, 0, 9, 2, 0xC0, 0},
      {"X inside", Placement(0.1f, 0, 0), 0, 0, 9, 1, 0x80, 0},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strCase);
    MakeJoint();
    gm_pjo->jo_uwActiveEquation = 0xFFF;  // whatever an earlier substep left
    gm_pjo->jo_jolHeadingLimit.jol_fFmax = c.fHeadingF;
    gm_pjo->jo_jolPitchLimit.jol_fFmax = c.fPitchF;
    gm_pjo->jo_jolXAxisLimit.jol_fFmax = c.fXF;
    gm_pboA->SetRelPlacement(c.qvSource);
    CSingleJointBlock sjb;
    sjb.Prepare(gm_pjo, gm_pboA, nullptr, STEP);
    ASSERT_EQ(sjb.Build(gm_pjo), c.ctRows);
    EXPECT_EQ(gm_pjo->jo_uwActiveEquation, c.uwMask);
    if (c.uwMask == 0x6) {
      // The stop comes before the motor in bit order and so is row 0.
      EXPECT_EQ(sjb.Je().je_vHi[0], c.fHeadingHi);
      EXPECT_NEAR(sjb.Je().je_mJ1.At(0, 4), 1.0f, 1e-6f);  // about the world's Y axis
    }
    if (c.uwMask & 0x40) {
      // A linear axis fills the first three columns, here a pure push along X.
      EXPECT_EQ(sjb.Je().je_mJ1.GetVector3(0, 0), (Vector3f{1, 0, 0}));
      EXPECT_EQ(sjb.Je().je_vHi[0], 0.0f);  // past the high stop: pulled back only
    }
  }
}

TEST_F(GenericMotorJointTest, AnglesLieInAFullTurnAndKeepAwakeFollowsTheMotors) {
  MakeJoint();
  // The template's default heading limit of -3e38 goes through the degree conversion like any
  // other angle, so it ends near -5.2e36. Lengths skip the conversion and stay at infinity.
  EXPECT_FLOAT_EQ(gm_pjo->jo_jolHeadingLimit.jol_fLoStop, -3e38f * DEG);
  EXPECT_EQ(gm_pjo->jo_jolXAxisLimit.jol_fLoStop, PHY_MINUS_INFINITY);
  gm_pjo->jo_jolHeadingLimit.jol_fFmax = 1.0f;
  gm_pjo->jo_jolHeadingLimit.jol_fLoStop = 0.0f;
  gm_pjo->jo_jolHeadingLimit.jol_fHiStop = 0.0f;  // any angle but 0 stops
  const struct {
    FLOAT fTurn;
    // One row is the motor alone. A turn to either side of the single permitted angle adds the
    // stop row.
    INDEX ctRows;
  } aCases[] = {{0.0f, 1}, {-30.0f * DEG, 2}, {30.0f * DEG, 2}};
  for (const auto &c : aCases) {
    gm_pboA->SetRelPlacement(TurnedAbout({0, 1, 0}, c.fTurn, {0, 0, 0}));
    CSingleJointBlock sjb;
    sjb.Prepare(gm_pjo, gm_pboA, nullptr, STEP);
    EXPECT_EQ(sjb.Build(gm_pjo), c.ctRows) << c.fTurn;
    // The heading axis stays the world's Y however far the body has turned.
    EXPECT_EQ(gm_pjo->jo_avAxes[0], (Vector3f{0, 1, 0}));
  }

  gm_pboA->Deactivate();
  gm_pjo->KeepAwake();  // heading settled, no pitch velocity
  EXPECT_FALSE(gm_pboA->HasFlags(ASF_ACTIVE));
  // Moves the clock to a known time, so that the stamp left on the body can be checked.
  sf_psim->sim_tmCurrentTime = Time::FromSeconds(7.0f);
  // A velocity on a single axis is enough for KeepAwake to wake the body.
  gm_pjo->jo_jolPitchLimit.SetVelocity(0.5f);
  gm_pjo->KeepAwake();
  EXPECT_TRUE(gm_pboA->HasFlags(ASF_ACTIVE));
  EXPECT_EQ(gm_pboA->bo_tmLastMove.value, Time::FromSeconds(7.0f).value);
}

TEST_F(GenericMotorJointTest, GizmoIsABoxWithTwoArrowsAndIsHitAsTheBox) {
  ScopedRecordingGfxLayer rgl;
  gm_jt.RenderGizmo(Placement(1, 2, 3), 0x80123456);
  // Everything drawn, in the frame of the placement.
  Box3f box = {3e38f, 3e38f, 3e38f, -3e38f, -3e38f, -3e38f};
  for (const LayerDraw &ld : rgl.Draws()) {
    for (const Vector3f &vModel : ld.ld_avPositions) {
      // The placement has no rotation, so taking off its position is enough to return to its own
      // frame.
      const Vector3f v = ld.ld_mModel * vModel - Vector3f{1, 2, 3};
      box = {std::min(box.x0, v.x), std::min(box.y0, v.y), std::min(box.z0, v.z),
             std::max(box.x1, v.x), std::max(box.y1, v.y), std::max(box.z1, v.z)};
    }
  }
  EXPECT_NEAR(box.x1, 0.365f, 1e-5f);  // the red arrow's tip, along X
  EXPECT_NEAR(box.y1, 0.365f, 1e-5f);  // the green one's, along Y
  EXPECT_NEAR(box.z1, 0.05f, 1e-5f);   // the box
  EXPECT_EQ(gfx_mModel, MTH_IDENTITY34);
  EXPECT_EQ(gm_jt.GetGizmoBox().x1, 0.0125f);

  // 0.04 off the centre: inside the box, outside the base sphere.
  const Ray3f ray = {{-1.0f, 2.04f, 3.0f}, {1.0f, 0.0f, 0.0f}};
  cldResetRayQuery();
  cldSetRay(ray);
  EXPECT_TRUE(gm_jt.HitTestGizmo(Placement(1, 2, 3), ray));
  // The ray starts at x = -1 and the box face is at 1 - 0.05 = 0.95, which makes 1.95.
  EXPECT_NEAR(cldGetRayHitDistance(), 1.95f, 1e-5f);
  cldResetRayQuery();
  // At 0.07 above the centre the ray clears the box but still crosses the line of the green arrow,
  // so the miss shows that arrows can't be picked.
  const Ray3f rayPast = {{-1.0f, 2.07f, 3.0f}, {1.0f, 0.0f, 0.0f}};
  cldSetRay(rayPast);
  EXPECT_FALSE(gm_jt.HitTestGizmo(Placement(1, 2, 3), rayPast));
  cldResetRayQuery();
}

// Fields left at their defaults, such as the X limits, have to survive as infinity, while the
// angles set here come back in radians.
TEST_F(GenericMotorJointTest, ItsTemplateRoundTripsThroughAHolderAndItsValuesAreRegistered) {
  CGenericMotorJointTemplate *pjt = NewObject<CGenericMotorJointTemplate>();
  pjt->jt_fLo_H = -10.0f;
  pjt->jt_fHi_P = 20.0f;
  pjt->jt_fLo_Y = -0.5f;
  pjt->jt_fHi_Z = 1.5f;
  CJoint *pjo = JointFromHolderRoundTrip(pjt);
  ASSERT_NE(pjo, nullptr);
  ASSERT_EQ(pjo->mdGetDataType(), mdGetType<CGenericMotorJoint>());
  const CGenericMotorJoint *pgm = static_cast<CGenericMotorJoint *>(pjo);
  EXPECT_EQ(pgm->jo_jolHeadingLimit.jol_fLoStop, -10.0f * DEG);
  EXPECT_EQ(pgm->jo_jolPitchLimit.jol_fHiStop, 20.0f * DEG);
  EXPECT_EQ(pgm->jo_jolYAxisLimit.jol_fLoStop, -0.5f);  // lengths unconverted
  EXPECT_EQ(pgm->jo_jolZAxisLimit.jol_fHiStop, 1.5f);
  EXPECT_EQ(pgm->jo_jolXAxisLimit.jol_fHiStop, PHY_PLUS_INFINITY);
  memDeleteObject(pjo);

  CDataType *pdt = mdGetType<CGenericMotorJointValues>();
  ASSERT_NE(pdt, nullptr);
  // The registered size has to match the compiler's, padding included.
  EXPECT_EQ(pdt->dt_slSize, SLONG(sizeof(CGenericMotorJointValues)));
  const CGenericMotorJointValues gmv;
  EXPECT_EQ(gmv.jov_afPosition[4], 0.0f);
  EXPECT_EQ(gmv.jov_ubNoDesiredPos, 0);
}
