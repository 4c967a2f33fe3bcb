/*
 * Checks the turret joint, which holds an anchor and limits a heading and a pitch. The first two
 * tests build the rows of a single joint between two placed bodies, once over a table of poses and
 * once where the two turning axes coincide. The last sends a template through a file, creates a
 * joint from it, and checks the limits in radians and the gizmo.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/memory/memory.h"
#include "core/meta/files/object_files.h"
#include "core/meta/types/create_by_type.h"
#include "engine/physics/joint_rows.h"
#include "engine/physics/mechanism_template.h"
#include "engine/physics/turret_joint.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/joint_links.h"
#include "tests/support/recording_gfx_layer.h"
#include "tests/support/temp_tree.h"

namespace {
class TurretJointTest : public PhysicsFixture {};
}  // namespace

// Rows 0 to 2 hold the anchor and row 3 keeps the two turning axes square, so four rows are
// present in each case. Stop rows come on top: a turn about Y sets 0x20 on the locked joint, and a
// 20 degree pitch against a limit of 10 sets 0x100.
TEST_F(TurretJointTest, RowsHoldTheAnchorAndStopEachAxisInItsRange) {
  const FLOAT fSavedSp = phy_fGlobalSp;
  phy_fGlobalSp = 0.7f;  // the turret keeps its own factor
  // Written out as 0.2 so that the expected values do not follow the global changed just above.
  const FLOAT kA = 0.2f / STEP;
  CTurretJointTemplate jtDefault;
  struct {
    const char *strCase;
    BOOL bFromTemplate;
    QuatVect qvSrc, qvDst;
    INDEX ctRows;
    UWORD uwLimitBits;  // bits 4 to 9
    // Zero unless the axes are out of square: rolling the source by 0.1 leaves an error of
    // sin(0.1).
    FLOAT fAxisC;
  } aCases[] = {
      // Locked at 0: level it writes no stop, any turn brings a stop row.
      {"locked, level", FALSE, Placement(0, 0, 0), Placement(0, 0, 0), 4, 0, 0.0f},
      {"locked, turned", FALSE, Placement(0, 0, 0), Turned(0, 0, 0, {0, 1, 0}, 0.3f), 5, 0x20, 0.0f},
      // The defaults: heading free all round, pitch within 10 degrees.
      {"heading a quarter turn", TRUE, Placement(0, 0, 0), Turned(0, 0, 0, {0, 1, 0}, 1.5707964f), 4, 0, 0.0f},
      {"pitched 20 degrees", TRUE, Turned(0, 0, 0, {1, 0, 0}, 0.34906584f), Placement(0, 0, 0), 5, 0x100, 0.0f},
      {"source rolled", TRUE, Turned(0, 0, 0, {0, 0, 1}, 0.1f), Placement(0, 0, 0), 4, 0, -std::sin(0.1f) * kA},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strCase);
    CTurretJoint *pjo = c.bFromTemplate ? static_cast<CTurretJoint *>(jtDefault.CreateJoint())
                                        : new (mdGetType<CTurretJoint>()) CTurretJoint;
    CDynamicBody *pboA = PlacedBody<CDynamicBody>(c.qvSrc);
    CDynamicBody *pboB = PlacedBody<CDynamicBody>(c.qvDst);
    tstLinkJoint(pjo, pboA, pboB);
    pjo->SetPositions(Placement(0, 0, 0), Placement(0, 0.5f, 0));
    CSingleJointBlock sjb;
    sjb.Prepare(pjo, pboA, pboB, STEP);
    // Does not stop the test on failure, so the loop still reaches the line that restores
    // phy_fGlobalSp for later tests.
    EXPECT_EQ(sjb.Build(pjo), c.ctRows);
    EXPECT_EQ(pjo->jo_uwActiveEquation & 0xF, 0xF);
    EXPECT_EQ(pjo->jo_uwActiveEquation & 0x3F0, c.uwLimitBits);
    CJointEquations &je = sjb.Je();
    // The bodies sit at the origin and the destinations turn only about Y, which leaves an anchor
    // on that axis in place. The same right side, kA * 0.5, therefore holds for the whole table.
    EXPECT_NEAR(je.je_vC[1], kA * 0.5f, 1e-4f);  // anchor error 0.5 up
    EXPECT_NEAR(je.je_vC[3], c.fAxisC, 1e-3f);
    // The joint goes first, while the bodies it is linked to still exist.
    memDeleteObject(pjo);
    memDeleteObject(pboA);
    memDeleteObject(pboB);
  }
  phy_fGlobalSp = fSavedSp;
}

// The axis row's direction is perpendicular to both turning axes. When they are parallel no such
// direction exists, and scaling a zero vector to unit length would put NaN into the solver.
TEST_F(TurretJointTest, ParallelAxesGiveAZeroAxisRow) {
  CTurretJointTemplate jt;
  CTurretJoint *pjo = static_cast<CTurretJoint *>(jt.CreateJoint());
  // A third of a turn about (1, 1, -1): the destination's Y axis lands exactly
  // on the source's X axis.
  CDynamicBody *pboA = PlacedBody<CDynamicBody>(Placement(0, 0, 0));
  // Components of exactly 0.5 let the rotation come out without rounding, so the axes are truly
  // parallel and not just close.
  CDynamicBody *pboB = PlacedBody<CDynamicBody>({{0.5f, 0.5f, -0.5f, 0.5f}, {0, 0, 0}});
  tstLinkJoint(pjo, pboA, pboB);
  CSingleJointBlock sjb;
  sjb.Prepare(pjo, pboA, pboB, STEP);
  ASSERT_GE(sjb.Build(pjo), 4);
  const Vector3f vRow = sjb.Je().je_mJ1.GetVector3(3, 3);
  EXPECT_NEAR(mthLength(vRow), 0.0f, 1e-6f);
  EXPECT_FALSE(std::isnan(sjb.Je().je_vC[3]));
  memDeleteObject(pjo);
  memDeleteObject(pboA);
  memDeleteObject(pboB);
}

// One limit of each pair is changed before saving; the other two show the defaults, 185 degrees
// for heading and -10 for pitch.
TEST_F(TurretJointTest, TemplateConvertsDegreesAndDrawsItsRanges) {
  CTempTree tt;
  const std::string strFile = "$" + tt.Path("Turrets.mch");
  CMechanismTemplateHolder *pmth = NewObject<CMechanismTemplateHolder>();
  CMechanismTemplate *pmt =
      static_cast<CMechanismTemplate *>(mdCreateObject(mdGetType<CMechanismTemplate>()).mp_pvObject);
  CTurretJointTemplate *pjtSaved = NewObject<CTurretJointTemplate>();
  pjtSaved->jt_fLimitLo_H = -90.0f;
  pjtSaved->jt_fLimitHi_P = 45.0f;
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
  ASSERT_EQ(pjo->mdGetDataType(), mdGetType<CTurretJoint>());
  const CTurretJoint *ptj = static_cast<CTurretJoint *>(pjo);
  // Index 0 is the heading and index 1 the pitch. -90 degrees becomes -1.5707964 and 45 becomes
  // 0.7853982.
  EXPECT_FLOAT_EQ(ptj->jo_jolAxisLimit[0].jol_fLoStop, -1.5707964f);
  EXPECT_FLOAT_EQ(ptj->jo_jolAxisLimit[0].jol_fHiStop, 185.0f * 0.017453292f);
  EXPECT_FLOAT_EQ(ptj->jo_jolAxisLimit[1].jol_fLoStop, -10.0f * 0.017453292f);
  EXPECT_FLOAT_EQ(ptj->jo_jolAxisLimit[1].jol_fHiStop, 0.7853982f);
  // No force limit is set by the template, so the created joint has no motor at work on its pitch.
  EXPECT_EQ(ptj->jo_jolAxisLimit[1].jol_fFmax, 0.0f);
  EXPECT_EQ(pjt->GetGizmoBox(), (Box3f{-0.0125f, -0.0125f, -0.0125f, 0.0125f, 0.0125f, 0.0125f}));
  {
    ScopedRecordingGfxLayer rgl;
    pjt->RenderGizmo(Placement(1, 2, 3), 0x80FFFFFF);
    ASSERT_FALSE(rgl.Draws().empty());
    EXPECT_TRUE(rgl.Draws().front().ld_bBlend);
    // The y of the placement passed in shows that the gizmo is drawn there and not at the origin.
    EXPECT_EQ(rgl.Draws().back().ld_mModel(1, 3), 2.0f);
    EXPECT_EQ(gfx_mModel, MTH_IDENTITY34);
  }
  memDeleteObject(pjo);
  memDeleteObject(pmthRead);
}
