/*
 * Checks the slider joint from its equation rows up to its drawing. The row tests place two
 * bodies, link the joint and build a single joint's block, then compare masks, Jacobians and right
 * sides with hand-worked values. Another test steps a world with the motor running, and the rest
 * save and reload the joint's template or record what is drawn. The tests that need a bare joint
 * share the one the fixture creates; bodies belong to the test that places them and are deleted
 * there, after the joint has been unlinked or deleted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/memory/memory.h"
#include "core/meta/files/object_files.h"
#include "core/meta/types/create_by_type.h"
#include "engine/physics/joint_rows.h"
#include "engine/physics/mechanism_template.h"
#include "engine/physics/slider_joint.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/joint_links.h"
#include "tests/support/physics_step_driver.h"
#include "tests/support/recording_gfx_layer.h"
#include "tests/support/temp_tree.h"

namespace {
QuatVect TurnedAboutZ(FLOAT x, FLOAT y, FLOAT z, FLOAT fAngle) {
  return {{0.0f, 0.0f, std::sin(fAngle / 2), std::cos(fAngle / 2)}, {x, y, z}};
}

// Owns one unlinked joint per test. A test that deletes the joint itself must set sj_pjo to null,
// or TearDown would delete it a second time.
class SliderJointTest : public PhysicsFixture {
protected:
  CSliderJoint *sj_pjo = nullptr;
  void SetUp() override {
    PhysicsFixture::SetUp();
    sj_pjo = new (mdGetType<CSliderJoint>()) CSliderJoint;
  }
  void TearDown() override {
    // The joint goes before the base fixture takes down the world it may have been linked in.
    memDeleteObject(sj_pjo);
    PhysicsFixture::TearDown();
  }
};
}  // namespace

// The travel is the source's position along the slide axis as seen from the destination, so a
// destination at x = 3 means travel -3. With the low stop at -1 that is 2 too far, hence a right
// side of 2 * phy_fLimitSp / STEP. Mask bits 0 to 2 are the rotation rows, 3 and 4 the side rows,
// 5 the stop and 6 the motor.
TEST_F(SliderJointTest, RowsFollowTheStopsAndTheMotor) {
  // Turns a position or angle error into the velocity asked of one step.
  const FLOAT k = phy_fGlobalSp / STEP;
  struct {
    QuatVect qvDst;  // the source stays at the origin, unturned
    FLOAT fLo, fHi, fFmax;
    INDEX ctRows;
    UWORD uwMask;
    // A turn of 0.2 about Z is expected as twice the sine of its half angle, 2 * sin(0.1), or
    // about 0.1997, times k.
    Vector3f vRotC;  // right sides of the rotation rows
    // Compared only when the mask has the stop's bit; the other cases leave them at zero.
    FLOAT fStopLo, fStopHi, fStopC;
  } aCases[] = {
      // No stops, no motor: the five bilateral rows only.
      {Placement(3, 0, 0), PHY_MINUS_INFINITY, PHY_PLUS_INFINITY, 0.0f, 5, 0x1F, {0, 0, 0}, 0, 0, 0},
      // Travel -3 below the low stop -1: the stop pushes up only.
      {Placement(3, 0, 0), -1.0f, 1.0f, 0.0f, 6, 0x3F, {0, 0, 0}, 0.0f, PHY_PLUS_INFINITY, 2.0f * phy_fLimitSp / STEP},
      // Resting exactly on the low stop with a motor: both rows stay.
      {Placement(1, 0, 0), -1.0f, 1.0f, 5.0f, 7, 0x7F, {0, 0, 0}, 0.0f, PHY_PLUS_INFINITY, 0.0f},
      // Travel 3 above the high stop: the stop pulls down only.
      {Placement(-3, 0, 0),
       -1.0f,
       1.0f,
       0.0f,
       6,
       0x3F,
       {0, 0, 0},
       PHY_MINUS_INFINITY,
       0.0f,
       -2.0f * phy_fLimitSp / STEP},
      // Between the stops with a motor: no stop row.
      {Placement(0.5f, 0, 0), -1.0f, 1.0f, 5.0f, 6, 0x5F, {0, 0, 0}, 0, 0, 0},
      // Off the axis and turned: side and rotation errors.
      {TurnedAboutZ(0.5f, 0.3f, -0.4f, 0.2f),
       PHY_MINUS_INFINITY,
       PHY_PLUS_INFINITY,
       0.0f,
       5,
       0x1F,
       {0, 0, 2.0f * k * std::sin(0.1f)},
       0,
       0,
       0},
  };
  for (const auto &c : aCases) {
    CDynamicBody *pboA = PlacedBody<CDynamicBody>(Placement(0, 0, 0));
    CDynamicBody *pboB = PlacedBody<CDynamicBody>(c.qvDst);
    tstLinkJoint(sj_pjo, pboA, pboB);
    sj_pjo->jo_jolAxisLimit.jol_fLoStop = c.fLo;
    sj_pjo->jo_jolAxisLimit.jol_fHiStop = c.fHi;
    sj_pjo->jo_jolAxisLimit.jol_fFmax = c.fFmax;
    // One joint serves the whole table, so the mask left by the previous case is cleared before
    // the next build.
    sj_pjo->jo_uwActiveEquation = 0;
    CSingleJointBlock sjb;
    sjb.Prepare(sj_pjo, pboA, pboB, STEP);
    // An assertion, because the checks below read rows that exist only if the count is right.
    ASSERT_EQ(sjb.Build(sj_pjo), c.ctRows) << c.qvDst.v.x;
    EXPECT_EQ(sj_pjo->jo_uwActiveEquation, c.uwMask);
    CJointEquations &je = sjb.Je();
    for (INDEX r = 0; r < 3; r++) {
      EXPECT_NEAR(je.je_vC[r], c.vRotC[r], 1e-4f) << r;
      EXPECT_EQ(je.je_vCfmAbsolute[r], 0.00001f);
      // Columns 0 to 2 of a row act on linear velocity and 3 to 5 on angular velocity. Opposite
      // ones for the two bodies make each row ask for the difference of their spins about one
      // axis.
      EXPECT_EQ(je.je_mJ1.At(r, 3 + r), 1.0f);
      EXPECT_EQ(je.je_mJ2.At(r, 3 + r), -1.0f);
    }
    // The side rows are across the slide axis (the destination's X axis).
    const Vector3f a = mthQuatToMatrix(c.qvDst.q).Column(0);
    for (INDEX r = 3; r < 5; r++) {
      EXPECT_NEAR(mthDot(je.je_mJ1.GetVector3(r, 0), a), 0.0f, 1e-5f);
      // The source's anchor is at its own origin, so a sideways push has no lever arm and the
      // angular part is zero.
      EXPECT_EQ(je.je_mJ1.GetVector3(r, 3), (Vector3f{0, 0, 0}));
      EXPECT_EQ(je.je_mJ2.GetVector3(r, 0), -je.je_mJ1.GetVector3(r, 0));
    }
    // Both joint frames sit at their bodies' origins: the anchor error is the
    // destination's position, and the side rows see its part across the axis.
    const Vector3f e = c.qvDst.v;
    // The two side directions may be any perpendicular pair across the axis, so the length of the
    // pair is compared and not its parts. In the turned case e = (0.5, 0.3, -0.4) has about 0.5496
    // along the axis, which leaves sqrt(0.5 - 0.3021), or about 0.445, across it.
    EXPECT_NEAR(std::hypot(je.je_vC[3], je.je_vC[4]), k * mthLength(e - a * mthDot(e, a)), 1e-3f);
    // Rows are packed: with mask 0x5F the sixth row is the motor's, so row 5 may be read as the
    // stop only when bit 5 is set.
    if (c.uwMask & 0x20) {
      EXPECT_EQ(je.je_vLo[5], c.fStopLo);
      EXPECT_EQ(je.je_vHi[5], c.fStopHi);
      EXPECT_NEAR(je.je_vC[5], c.fStopC, 1e-3f);
    }
    // The joint outlives these bodies and is linked to new ones in the next case, so it has to let
    // go of them before they are deleted.
    sj_pjo->Unlink();
    memDeleteObject(pboA);
    memDeleteObject(pboB);
  }
}

// With a null destination the second placement is a frame fixed in the world. The body at y = 2 is
// then at travel 2 along the turned axis.
TEST_F(SliderJointTest, WithoutDestinationSlidesAlongItsFrameInTheWorld) {
  CDynamicBody *pboA = PlacedBody<CDynamicBody>(Placement(0, 2, 0));
  tstLinkJoint(sj_pjo, pboA, nullptr);
  // A quarter turn about Z: the slide axis is the world's Y axis.
  sj_pjo->SetPositions(Placement(0, 0, 0), TurnedAboutZ(0, 0, 0, 1.5707964f));
  sj_pjo->jo_jolAxisLimit.jol_fHiStop = 1.0f;
  CSingleJointBlock sjb;
  sjb.Prepare(sj_pjo, pboA, nullptr, STEP);
  ASSERT_EQ(sjb.Build(sj_pjo), 6);  // travel 2 above the stop at 1
  CJointEquations &je = sjb.Je();
  // There is no second body to push, so its half of the rows has to stay zero.
  for (INDEX r = 0; r < 6; r++) {
    EXPECT_EQ(je.je_mJ2.GetVector3(r, 0), (Vector3f{0, 0, 0})) << r;
    EXPECT_EQ(je.je_mJ2.GetVector3(r, 3), (Vector3f{0, 0, 0})) << r;
  }
  // The absolute value accepts either direction along Y; what matters is that the stop acts along
  // the turned slide axis.
  EXPECT_NEAR(std::fabs(mthDot(je.je_mJ1.GetVector3(5, 0), {0, 1, 0})), 1.0f, 1e-5f);
  // An upper bound of zero lets the high stop push back towards the range but not outwards.
  EXPECT_EQ(je.je_vHi[5], 0.0f);
  sj_pjo->Unlink();
  memDeleteObject(pboA);
}

// Storing keeps the multipliers of rows 0 to 4 for the next step and clears their mask bits, so
// 0x7F becomes 0x60. Loading packs the kept values again by whatever mask the new step has.
TEST_F(SliderJointTest, KeepsTheFiveBilateralMultipliers) {
  sj_pjo->jo_uwActiveEquation = 0x7F;
  CFloatVector vLambda;
  vLambda.Resize(7);
  for (INDEX i = 0; i < 7; i++) vLambda[i] = FLOAT(i + 1);
  sj_pjo->StoreSolution(vLambda, 0);
  EXPECT_EQ(sj_pjo->jo_uwActiveEquation, 0x60);  // the limit's bits are not its to clear
  for (INDEX i = 0; i < 5; i++) EXPECT_EQ(sj_pjo->jo_afSolution[i], FLOAT(i + 1));
  // The sixth multiplier belongs to the limit and is not carried over.
  EXPECT_EQ(sj_pjo->jo_afSolution[5], 0.0f);
  // 0x1B has bits 0, 1, 3 and 4, so the kept values 1, 2, 4 and 5 move up into four consecutive
  // entries and the 3 is skipped.
  sj_pjo->jo_uwActiveEquation = 0x1B;  // row 2 not written this time
  CFloatVector vLoaded;
  vLoaded.Resize(4);
  sj_pjo->LoadSolution(vLoaded, 0);
  EXPECT_EQ(vLoaded[0], 1.0f);
  EXPECT_EQ(vLoaded[1], 2.0f);
  EXPECT_EQ(vLoaded[2], 4.0f);
  EXPECT_EQ(vLoaded[3], 5.0f);
}

TEST_F(SliderJointTest, MotorDrivesItsBodyToTheStopAndHoldsIt) {
  CDynamicBody *pboA = PlacedBody<CDynamicBody>(Placement(0, 0, 0));
  // Without gravity the only drive is the motor along X, so Y and Z should stay at zero.
  pboA->SetFlags(ASF_NOGRAVITY);
  tstLinkJoint(sj_pjo, pboA, nullptr);
  sj_pjo->jo_jolAxisLimit.jol_fLoStop = -1.0f;
  sj_pjo->jo_jolAxisLimit.jol_fHiStop = 0.5f;
  sj_pjo->jo_jolAxisLimit.SetVelocity(1.0f);
  sj_pjo->jo_jolAxisLimit.SetFmax(50.0f);
  // At velocity 1 and a step of 0.02 the body covers 0.02 per step, which is the tolerance allowed
  // around the stop.
  CPhysicsStepDriver psd(pf_pwo, 0.02f);
  psd.Run(2.0f);
  EXPECT_NEAR(pboA->as_qvAbsPlacement.v.x, 0.5f, 0.02f);
  EXPECT_NEAR(pboA->as_qvAbsPlacement.v.y, 0.0f, 1e-4f);
  EXPECT_NEAR(pboA->as_qvAbsPlacement.v.z, 0.0f, 1e-4f);
  // Held at the stop: the motor keeps pressing, the stop row pushes back
  // within a step's travel.
  for (INDEX i = 0; i < 50; i++) {
    psd.Step();
    EXPECT_NEAR(pboA->as_qvAbsPlacement.v.x, 0.5f, 0.025f) << i;
  }
  memDeleteObject(sj_pjo);
  // Keeps TearDown from deleting the joint again.
  sj_pjo = nullptr;
  memDeleteObject(pboA);
}

TEST_F(SliderJointTest, ItsTemplateRoundTripsThroughAHolderKeepingLengths) {
  CTempTree tt;
  const std::string strFile = "$" + tt.Path("Sliders.mch");
  CMechanismTemplateHolder *pmth = NewObject<CMechanismTemplateHolder>();
  CMechanismTemplate *pmt =
      static_cast<CMechanismTemplate *>(mdCreateObject(mdGetType<CMechanismTemplate>()).mp_pvObject);
  CSliderJointTemplate *pjtSaved = NewObject<CSliderJointTemplate>();
  // The defaults are checked first, so that the values set next are known to differ from them.
  EXPECT_EQ(pjtSaved->jt_fLoLimit, -1.0f);
  EXPECT_EQ(pjtSaved->jt_fHiLimit, 1.0f);
  pjtSaved->jt_fLoLimit = -0.25f;
  pjtSaved->jt_fHiLimit = 2.5f;
  pmt->mt_mptRoot.mpt_pjtJoint = pjtSaved;
  pmth->mts_cmtMechanisms.Add(pmt);
  mdSaveObjectToFile(strFile.c_str(), CMetaPointer(mdGetType<CMechanismTemplateHolder>(), pmth));
  // The saved objects are gone before the file is read, so what is checked below can come only
  // from the file.
  memDeleteObject(pmth);
  const CMetaPointer mp = mdLoadObjectFromFile(strFile.c_str());
  ASSERT_EQ(mp.mp_pdtType, mdGetType<CMechanismTemplateHolder>());
  CMechanismTemplateHolder *pmthRead = static_cast<CMechanismTemplateHolder *>(static_cast<CObject *>(mp.mp_pvObject));
  CJointTemplate *pjt = pmthRead->mts_cmtMechanisms[0]->mt_mptRoot.mpt_pjtJoint;
  ASSERT_NE(pjt, nullptr);
  CJoint *pjo = pjt->CreateJoint();
  ASSERT_EQ(pjo->mdGetDataType(), mdGetType<CSliderJoint>());
  CSliderJoint *psj = static_cast<CSliderJoint *>(pjo);
  EXPECT_EQ(psj->jo_jolAxisLimit.jol_fLoStop, -0.25f);  // lengths, not angles: no conversion
  EXPECT_EQ(psj->jo_jolAxisLimit.jol_fHiStop, 2.5f);
  // The created joint is separate from the template that made it and is deleted on its own.
  memDeleteObject(pjo);
  memDeleteObject(pmthRead);
}

namespace {
// The draws of one colour, and the box around their model-space positions.
Box3f BoxOfColour(const std::vector<LayerDraw> &aDraws, COLOR col, INDEX &ctDraws) {
  // Starts inside out, so the first position sets both corners. If no draw has the colour the box
  // stays that way, and ctDraws is 0; check the count before using the box.
  Box3f box = {3e38f, 3e38f, 3e38f, -3e38f, -3e38f, -3e38f};
  ctDraws = 0;
  for (const LayerDraw &ld : aDraws) {
    if (ld.ld_colCurrent != col) continue;
    ctDraws++;
    for (const Vector3f &v : ld.ld_avPositions) {
      box.x0 = std::min(box.x0, v.x);
      box.y0 = std::min(box.y0, v.y);
      box.z0 = std::min(box.z0, v.z);
      box.x1 = std::max(box.x1, v.x);
      box.y1 = std::max(box.y1, v.y);
      box.z1 = std::max(box.z1, v.z);
    }
  }
  return box;
}
}  // namespace

TEST_F(SliderJointTest, DebugDrawingShowsTheStopsAtTheDestinationFrame) {
  CDynamicBody *pboA = PlacedBody<CDynamicBody>(Placement(0, 0, 0));
  CDynamicBody *pboB = PlacedBody<CDynamicBody>(Placement(1, 2, 3));
  tstLinkJoint(sj_pjo, pboA, pboB);
  sj_pjo->jo_jolAxisLimit.jol_fLoStop = -0.5f;
  sj_pjo->jo_jolAxisLimit.jol_fHiStop = 1.5f;
  {
    // The inner scope ends the recording before the bodies are removed.
    ScopedRecordingGfxLayer rgl;
    sj_pjo->RenderDebug();
    INDEX ctRed = 0;
    const Box3f boxRed = BoxOfColour(rgl.Draws(), 0xFFFF0000, ctRed);
    ASSERT_EQ(ctRed, 2);  // the low stop's plate, facing both ways
    EXPECT_NEAR(boxRed.x0, -0.5f, 1e-6f);
    EXPECT_NEAR(boxRed.x1, -0.5f, 1e-6f);
    EXPECT_NEAR(boxRed.y1, 0.075f, 1e-6f);
    EXPECT_NEAR(boxRed.z0, -0.075f, 1e-6f);
    const LayerDraw *pldRed = nullptr;
    for (const LayerDraw &ld : rgl.Draws()) {
      if (ld.ld_colCurrent == 0xFFFF0000) pldRed = &ld;
    }
    // The plate's vertices are relative to the joint's frame; the model matrix carries them to the
    // destination at (1, 2, 3).
    EXPECT_EQ(pldRed->ld_mModel(0, 3), 1.0f);
    EXPECT_EQ(pldRed->ld_mModel(2, 3), 3.0f);
    // The rod lies along the slide, centred halfway between the stops.
    const BOOL bRod = std::any_of(rgl.Draws().begin(), rgl.Draws().end(), [](const LayerDraw &ld) {
      // Column 1 pointing along X lays the rod's own Y axis on the slide. The middle of -0.5 and
      // 1.5 is 0.5, and with the destination at x = 1 the centre comes to 1.5.
      return ld.ld_mModel(0, 1) == 1.0f && ld.ld_mModel(0, 3) == 1.5f && ld.ld_mModel(1, 3) == 2.0f;
    });
    EXPECT_TRUE(bRod);
    // Drawing has to leave the shared model matrix as it found it, or whatever is drawn next would
    // be displaced.
    EXPECT_EQ(gfx_mModel, MTH_IDENTITY34);
  }
  sj_pjo->Unlink();
  memDeleteObject(pboA);
  memDeleteObject(pboB);
}

// Equal limits and reversed limits open no range, so no red draw is expected for them, while the
// rest of the gizmo still appears.
TEST_F(SliderJointTest, GizmoDrawsTheLimitsOnlyWhenTheyOpenARange) {
  CSliderJointTemplate jt;
  struct {
    FLOAT fLo, fHi;
    INDEX ctPlates;
  } aCases[] = {{-0.25f, 2.0f, 2}, {1.0f, 1.0f, 0}, {2.0f, -1.0f, 0}};
  for (const auto &c : aCases) {
    jt.jt_fLoLimit = c.fLo;
    jt.jt_fHiLimit = c.fHi;
    ScopedRecordingGfxLayer rgl;
    jt.RenderGizmo(Placement(1, 2, 3), 0x80123456);
    INDEX ctRed = 0;
    // Called for its count; the box is not needed here.
    BoxOfColour(rgl.Draws(), 0xFFFF0000, ctRed);
    EXPECT_EQ(ctRed, c.ctPlates) << c.fLo;
    ASSERT_FALSE(rgl.Draws().empty());
    EXPECT_TRUE(rgl.Draws().back().ld_bBlend);
    EXPECT_EQ(rgl.Draws().back().ld_mModel(1, 3), 2.0f);
    EXPECT_EQ(gfx_mModel, MTH_IDENTITY34);
  }
}
