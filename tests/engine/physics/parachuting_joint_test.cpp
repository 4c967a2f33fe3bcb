/*
 * Checks the parachuting joint from its template to the solver row it builds. The template hands
 * its coefficient to the joint it creates, and the joint turns that and the body's velocity into
 * one row whose upper limit is the drag. The second test sends a template through a file and
 * creates a joint from what was read back.
 */
#include <gtest/gtest.h>

#include "core/memory/memory.h"
#include "core/meta/files/object_files.h"
#include "core/meta/types/create_by_type.h"
#include "engine/physics/mechanism_template.h"
#include "engine/physics/parachuting_joint.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/joint_links.h"
#include "tests/support/temp_tree.h"

namespace {
class ParachutingJointTest : public PhysicsFixture {};
}  // namespace

TEST_F(ParachutingJointTest, DragRowGrowsWithTheSquareOfTheSpeedAndOnlyPushes) {
  CParachutingJointTemplate jt;
  EXPECT_EQ(jt.jt_fParachuteCoefficient, 13.3f);
  jt.jt_fParachuteCoefficient = 2.0f;
  CParachutingJoint *pjo = static_cast<CParachutingJoint *>(jt.CreateJoint());
  EXPECT_EQ(pjo->jo_fParachuteCoefficient, 2.0f);
  CSingleJointBlock sjb;
  sjb.Prepare(pjo, nullptr, nullptr, 0.01f);
  EXPECT_EQ(sjb.Build(pjo), 0);  // no source body
  // The upper limit is the coefficient times the squared speed: 2 * (3*3 + 4*4) = 50 and 2 * (2*2)
  // = 8. The whole speed counts, not the part along the axis: in the last case the motion is at
  // right angles to the axis and still gives 8.
  struct {
    Vector3f vVelocity;
    QuatVect qvBody;
    FLOAT fHi;
    Vector3f vAxis;
  } aCases[] = {
      {{0, 0, 0}, Placement(0, 0, 0), 0.0f, {0, 1, 0}},  // at rest: [0, 0]
      {{3, 0, 4}, Placement(0, 0, 0), 50.0f, {0, 1, 0}},
      // The body turned a quarter about Z carries the axis to -X.
      {{0, -2, 0}, {{0, 0, 0.70710677f, 0.70710677f}, {0, 0, 0}}, 8.0f, {-1, 0, 0}},
  };
  for (const auto &c : aCases) {
    CDynamicBody *pbo = PlacedBody<CDynamicBody>(c.qvBody);
    pbo->bo_vVelocity = c.vVelocity;
    tstLinkJoint(pjo, pbo, nullptr);
    sjb.Prepare(pjo, pbo, nullptr, 0.01f);
    ASSERT_EQ(sjb.Build(pjo), 1);
    CJointEquations &je = sjb.Je();
    // A lower limit of 0 lets the row push along its axis but never pull.
    EXPECT_EQ(je.je_vLo[0], 0.0f);
    EXPECT_NEAR(je.je_vHi[0], c.fHi, 1e-4f);
    EXPECT_EQ(je.je_vC[0], 0.0f);
    const Vector3f vRow = je.je_mJ1.GetVector3(0, 0);
    EXPECT_NEAR(mthLength(vRow - c.vAxis), 0.0f, 1e-5f);
    EXPECT_EQ(je.je_mJ2.GetVector3(0, 0), (Vector3f{0, 0, 0}));
    // The joint is used again in the next pass, so it is taken off this body before the body is
    // deleted.
    pjo->Unlink();
    memDeleteObject(pbo);
  }
  memDeleteObject(pjo);
}

TEST_F(ParachutingJointTest, ItsTemplateRoundTripsThroughAHolder) {
  CTempTree tt;
  const std::string strFile = "$" + tt.Path("Parachutes.mch");
  CMechanismTemplateHolder *pmth = NewObject<CMechanismTemplateHolder>();
  CMechanismTemplate *pmt =
      static_cast<CMechanismTemplate *>(mdCreateObject(mdGetType<CMechanismTemplate>()).mp_pvObject);
  CParachutingJointTemplate *pjtSaved = NewObject<CParachutingJointTemplate>();
  // Differs from the default of 13.3, so a coefficient lost on the way through the file would
  // show.
  pjtSaved->jt_fParachuteCoefficient = 7.5f;
  pmt->mt_mptRoot.mpt_pjtJoint = pjtSaved;
  pmth->mts_cmtMechanisms.Add(pmt);
  mdSaveObjectToFile(strFile.c_str(), CMetaPointer(mdGetType<CMechanismTemplateHolder>(), pmth));
  memDeleteObject(pmth);
  const CMetaPointer mp = mdLoadObjectFromFile(strFile.c_str());
  ASSERT_EQ(mp.mp_pdtType, mdGetType<CMechanismTemplateHolder>());
  CMechanismTemplateHolder *pmthRead = static_cast<CMechanismTemplateHolder *>(static_cast<CObject *>(mp.mp_pvObject));
  CJointTemplate *pjt = pmthRead->mts_cmtMechanisms[0]->mt_mptRoot.mpt_pjtJoint;
  ASSERT_NE(pjt, nullptr);
  // Called through the base template type: the loaded object itself has to know which kind of
  // joint to make.
  CJoint *pjo = pjt->CreateJoint();
  ASSERT_EQ(pjo->mdGetDataType(), mdGetType<CParachutingJoint>());
  EXPECT_EQ(static_cast<CParachutingJoint *>(pjo)->jo_fParachuteCoefficient, 7.5f);
  memDeleteObject(pjo);
  memDeleteObject(pmthRead);
}
