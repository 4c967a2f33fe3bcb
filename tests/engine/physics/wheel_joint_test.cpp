/*
 * Checks the wheel joint: a sprung or fixed anchor, a steering angle and a drive angle. One test
 * compares built rows with the spring formula, others cover the servo targets, the multipliers
 * kept between steps, the template's trip through a file and the debug drawing. The last steps a
 * world until a servoed wheel has steered to its target. Most tests get their joint from a
 * template and so start from the template's defaults.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/memory/memory.h"
#include "core/meta/files/object_files.h"
#include "core/meta/types/create_by_type.h"
#include "core/math/euler.h"
#include "engine/physics/joint_rows.h"
#include "engine/physics/mechanism_template.h"
#include "engine/physics/wheel_joint.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/joint_links.h"
#include "tests/support/physics_step_driver.h"
#include "tests/support/recording_gfx_layer.h"
#include "tests/support/temp_tree.h"

namespace {
class WheelJointTest : public PhysicsFixture {};
}  // namespace

// Four rows are expected in each case: three for the anchor and one for the axes. Vertically the
// spring is a soft row, with stiffness 10000 and damping 5000 giving a softness of 1 / (h * 10000
// + 5000). At height 0.1, which is 0.1 short of the rest height 0.2, the right side is -1000 / (h
// * 10000 + 5000).
TEST_F(WheelJointTest, RowsSpringTheVerticalAndLimitBothAngles) {
  // The rate for the stiff anchor rows: 98 percent of the error is to be removed in one step.
  const FLOAT kA = 0.98f / STEP;
  struct {
    const char *strCase;
    BOOL bFixed;
    QuatVect qvSrc, qvDst;
    INDEX ctRows;
    Vector3f vAnchorC;
    // Softness added to the vertical row. A fixed suspension has none, and its row pulls in the
    // whole 0.2 like the other two, without regard to the rest height.
    FLOAT fCfmY;
  } aCases[] = {
      // At its spring offset the suspension asks no vertical velocity; the
      // sideways error is still pulled in at 0.98 / h.
      {"at rest height",
       FALSE,
       Placement(0, 0, 0),
       Placement(0.1f, 0.2f, 0),
       4,
       {kA * 0.1f, 0, 0},
       1.0f / (STEP * 10000.0f + 5000.0f)},
      {"compressed",
       FALSE,
       Placement(0, 0, 0),
       Placement(0, 0.1f, 0),
       4,
       {0, -0.1f * 10000.0f / (STEP * 10000.0f + 5000.0f), 0},
       1.0f / (STEP * 10000.0f + 5000.0f)},
      {"fixed suspension", TRUE, Placement(0, 0, 0), Placement(0, 0.2f, 0), 4, {0, kA * 0.2f, 0}, 0.0f},
      // The +-185 degree stops span more than a turn: no stop row even half
      // way round either axis.
      {"drive half a turn", TRUE, Turned(0, 0, 0, {1, 0, 0}, 3.1415927f), Placement(0, 0, 0), 4, {0, 0, 0}, 0.0f},
      {"steered half a turn", TRUE, Placement(0, 0, 0), Turned(0, 0, 0, {0, 1, 0}, 3.1415927f), 4, {0, 0, 0}, 0.0f},
  };
  CWheelJointTemplate jt;
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strCase);
    CWheelJoint *pjo = static_cast<CWheelJoint *>(jt.CreateJoint());
    pjo->jo_bFixedSuspension = c.bFixed;
    CDynamicBody *pboA = PlacedBody<CDynamicBody>(c.qvSrc);
    CDynamicBody *pboB = PlacedBody<CDynamicBody>(c.qvDst);
    tstLinkJoint(pjo, pboA, pboB);
    CSingleJointBlock sjb;
    sjb.Prepare(pjo, pboA, pboB, STEP);
    EXPECT_EQ(sjb.Build(pjo), c.ctRows);
    // Only the four lowest bits, so neither angle has added a stop or motor row.
    EXPECT_EQ(pjo->jo_uwActiveEquation, 0xF);
    CJointEquations &je = sjb.Je();
    for (INDEX r = 0; r < 3; r++) {
      EXPECT_NEAR(je.je_vC[r], c.vAnchorC[r], 1e-3f) << r;
      EXPECT_EQ(je.je_vCfmRelative[r], phy_fBallCsp);
    }
    EXPECT_FLOAT_EQ(je.je_vCfmAbsolute[1], c.fCfmY);
    memDeleteObject(pjo);
    memDeleteObject(pboA);
    memDeleteObject(pboB);
  }
}

// Setting a target gives both limits a wanted angle, a speed of a quarter turn per second and a
// force limit. The identity must still switch the servo on, with both angles wanted at zero.
TEST_F(WheelJointTest, IdentityTargetServoesBothAnglesToZero) {
  CWheelJointTemplate jt;
  CWheelJoint *pjo = static_cast<CWheelJoint *>(jt.CreateJoint());
  EXPECT_TRUE(pjo->jo_jolSteerLimit.IsSameAngPosition());
  pjo->SetTargetOrientation({0, 0, 0, 1});
  for (const CJointLimit *pjol : {&pjo->jo_jolSteerLimit, &pjo->jo_jolDriveLimit}) {
    EXPECT_EQ(pjol->jol_fDesiredPosition, 0.0f);
    EXPECT_EQ(pjol->jol_fVelocity, 1.5707964f);
    EXPECT_EQ(pjol->jol_fFmax, 2000.0f);
  }
  // A steering turn asks its heading, a drive turn the pitch of the way back.
  pjo->SetTargetOrientation(Turned(0, 0, 0, {0, 1, 0}, 0.5f).q);
  // The quaternion is split into the two angles: 0.5 about Y reaches the steering limit with its
  // sign kept, while 0.25 about X reaches the drive limit as -0.25.
  EXPECT_NEAR(pjo->jo_jolSteerLimit.jol_fDesiredPosition, 0.5f, 1e-5f);
  pjo->SetTargetOrientation(Turned(0, 0, 0, {1, 0, 0}, 0.25f).q);
  EXPECT_NEAR(pjo->jo_jolDriveLimit.jol_fDesiredPosition, -0.25f, 1e-5f);
  memDeleteObject(pjo);
}

// Multipliers arrive packed in the order of the set mask bits, so a missing row shifts those
// behind it.
TEST_F(WheelJointTest, KeepsTheFourAlwaysPresentMultipliers) {
  CWheelJoint *pjo = new (mdGetType<CWheelJoint>()) CWheelJoint;
  // 185 degrees in radians, the default on a joint made without a template.
  EXPECT_FLOAT_EQ(pjo->jo_jolSteerLimit.jol_fHiStop, 3.2288592f);
  // Nine bits are set. The first three values go to rows 0 to 2; the fourth belongs to bit 4, a
  // limit's row, so slot 3 has to stay 0 and not become 4.
  pjo->jo_uwActiveEquation = 0x3F7;  // row 3 missing this time
  CFloatVector vLambda;
  vLambda.Resize(9);
  for (INDEX i = 0; i < 9; i++) vLambda[i] = FLOAT(i + 1);
  pjo->StoreSolution(vLambda, 0);
  // The joint clears its own four bits and leaves those of the limits.
  EXPECT_EQ(pjo->jo_uwActiveEquation, 0x3F0);
  EXPECT_EQ(pjo->jo_afSolution[2], 3.0f);
  EXPECT_EQ(pjo->jo_afSolution[3], 0.0f);
  memDeleteObject(pjo);
}

// The suspension values differ from one another and from the defaults, so a swapped or forgotten
// copy would show.
TEST_F(WheelJointTest, TemplateConvertsDegreesAndCopiesTheSuspension) {
  CTempTree tt;
  const std::string strFile = "$" + tt.Path("Wheels.mch");
  CMechanismTemplateHolder *pmth = NewObject<CMechanismTemplateHolder>();
  CMechanismTemplate *pmt =
      static_cast<CMechanismTemplate *>(mdCreateObject(mdGetType<CMechanismTemplate>()).mp_pvObject);
  CWheelJointTemplate *pjtSaved = NewObject<CWheelJointTemplate>();
  pjtSaved->jt_fLimitLo_Steer = -30.0f;
  pjtSaved->jt_fLimitHi_Drive = 90.0f;
  pjtSaved->jt_fc = 123.0f;
  pjtSaved->jt_fk = 45.0f;
  pjtSaved->jt_fSpringOffset = 0.3f;
  pjtSaved->jt_bFixedSuspension = TRUE;
  pmt->mt_mptRoot.mpt_pjtJoint = pjtSaved;
  pmth->mts_cmtMechanisms.Add(pmt);
  mdSaveObjectToFile(strFile.c_str(), CMetaPointer(mdGetType<CMechanismTemplateHolder>(), pmth));
  memDeleteObject(pmth);
  const CMetaPointer mp = mdLoadObjectFromFile(strFile.c_str());
  ASSERT_EQ(mp.mp_pdtType, mdGetType<CMechanismTemplateHolder>());
  CMechanismTemplateHolder *pmthRead = static_cast<CMechanismTemplateHolder *>(static_cast<CObject *>(mp.mp_pvObject));
  CJointTemplate *pjt = pmthRead->mts_cmtMechanisms[0]->mt_mptRoot.mpt_pjtJoint;
  ASSERT_NE(pjt, nullptr);
  CJoint *pjo = pjt->CreateJoint();
  ASSERT_EQ(pjo->mdGetDataType(), mdGetType<CWheelJoint>());
  const CWheelJoint *pwj = static_cast<CWheelJoint *>(pjo);
  // Angles are converted from degrees; the suspension values below are copied unchanged, so they
  // are compared exactly.
  EXPECT_FLOAT_EQ(pwj->jo_jolSteerLimit.jol_fLoStop, -30.0f * 0.017453292f);
  EXPECT_FLOAT_EQ(pwj->jo_jolDriveLimit.jol_fHiStop, 1.5707964f);
  EXPECT_EQ(pwj->jo_fc, 123.0f);
  EXPECT_EQ(pwj->jo_fk, 45.0f);
  EXPECT_EQ(pwj->jo_fSpringOffset, 0.3f);
  EXPECT_TRUE(pwj->jo_bFixedSuspension);
  {
    ScopedRecordingGfxLayer rgl;
    pjt->RenderGizmo(Placement(1, 2, 3), 0x80FFFFFF);
    EXPECT_FALSE(rgl.Draws().empty());
    EXPECT_EQ(gfx_mModel, MTH_IDENTITY34);
  }
  memDeleteObject(pjo);
  memDeleteObject(pmthRead);
}

TEST_F(WheelJointTest, DebugDrawingShowsBothAxesFromTheAnchors) {
  CWheelJointTemplate jt;
  CWheelJoint *pjo = static_cast<CWheelJoint *>(jt.CreateJoint());
  CDynamicBody *pboA = PlacedBody<CDynamicBody>(Placement(1, 0, 0));
  CDynamicBody *pboB = PlacedBody<CDynamicBody>(Placement(1, 0.2f, 0));
  tstLinkJoint(pjo, pboA, pboB);
  CSingleJointBlock sjb;
  sjb.Prepare(pjo, pboA, pboB, STEP);
  sjb.Build(pjo);
  // Recording starts after the build, so the two draws counted come from RenderDebug alone.
  ScopedRecordingGfxLayer rgl;
  pjo->RenderDebug();
  ASSERT_EQ(rgl.Draws().size(), 2u);
  memDeleteObject(pjo);
  memDeleteObject(pboA);
  memDeleteObject(pboB);
}

// With no destination the wheel hangs on the world, and the fixed suspension holds its origin
// there without a spring, so its position can be checked against zero.
TEST_F(WheelJointTest, ServoedWheelSteersToItsTarget) {
  CWheelJointTemplate jt;
  jt.jt_bFixedSuspension = TRUE;
  CWheelJoint *pjo = static_cast<CWheelJoint *>(jt.CreateJoint());
  CDynamicBody *pboA = PlacedBody<CDynamicBody>(Placement(0, 0, 0));
  pboA->SetFlags(ASF_NOGRAVITY);
  tstLinkJoint(pjo, pboA, nullptr);
  // At a quarter turn per second, 0.5 radians take about a third of a second, which leaves the
  // rest of the run for settling.
  pjo->SetTargetOrientation(Turned(0, 0, 0, {0, 1, 0}, 0.5f).q);
  CPhysicsStepDriver psd(pf_pwo, 0.01f);
  psd.Run(2.0f);
  const Vector3f vAngles = mthQuatToEuler(pboA->as_qvAbsPlacement.q);
  EXPECT_NEAR(vAngles.x, 0.5f, 0.01f);  // steered
  EXPECT_NEAR(vAngles.y, 0.0f, 0.01f);  // the drive target holds the roll angle
  EXPECT_NEAR(mthLength(pboA->as_qvAbsPlacement.v), 0.0f, 1e-3f);
  memDeleteObject(pjo);
  memDeleteObject(pboA);
}
