/*
 * Checks a joint that drives the angular velocity of one body, or of one against another, with a
 * limited torque. The first test reads the three rows built for several axes, speeds and torques;
 * the second steps a world and watches a body speed up. The last sends the joint's template
 * through a file inside a mechanism and creates a joint from what was read.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/memory/memory.h"
#include "core/meta/files/object_files.h"
#include "core/meta/types/create_by_type.h"
#include "engine/physics/angular_motion_joint.h"
#include "engine/physics/joint_rows.h"
#include "engine/physics/mechanism_template.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/joint_links.h"
#include "tests/support/physics_step_driver.h"
#include "tests/support/temp_tree.h"

namespace {
// The joint is left unlinked, so that each test picks its own bodies; the first one needs it
// without bodies at the start.
class AngularMotionJointTest : public PhysicsFixture {
protected:
  CDynamicBody *amj_pboA = nullptr;
  CDynamicBody *amj_pboB = nullptr;
  CAngularMotionJoint *amj_pjo = nullptr;
  void SetUp() override {
    PhysicsFixture::SetUp();
    amj_pboA = PlacedBody<CDynamicBody>(Placement(0, 0, 0));
    amj_pboB = PlacedBody<CDynamicBody>(Placement(3, 0, 0));
    CAngularMotionJointTemplate jt;
    amj_pjo = static_cast<CAngularMotionJoint *>(jt.CreateJoint());
  }
  void TearDown() override {
    memDeleteObject(amj_pjo);
    memDeleteObject(amj_pboA);
    memDeleteObject(amj_pboB);
    PhysicsFixture::TearDown();
  }
};
}  // namespace

TEST_F(AngularMotionJointTest, RowsAskTheSpeedAboutTheAxisWithinTheTorque) {
  EXPECT_EQ(amj_pjo->jo_vRotAxis, (Vector3f{1, 0, 0}));
  EXPECT_EQ(amj_pjo->jo_fTorque, 0.0f);
  CSingleJointBlock sjb;
  sjb.Prepare(amj_pjo, nullptr, nullptr, 0.01f);
  EXPECT_EQ(sjb.Build(amj_pjo), 0);  // neither body

  struct {
    Vector3f vAxis;
    FLOAT fSpeed, fTorque;
    // The wanted speed along the axis made unit length: (3, 0, 4) has length 5, so speed 10 gives
    // (6, 0, 8), and (0, 2, 0) at speed 3 gives (0, 3, 0). A zero axis gives zero and no division
    // fault.
    Vector3f vC;
  } aCases[] = {
      {{0, 2, 0}, 3.0f, 5.0f, {0, 3, 0}},
      {{0, 0, 0}, 3.0f, 5.0f, {0, 0, 0}},  // no axis, no speed asked
      {{1, 0, 0}, 0.0f, 7.0f, {0, 0, 0}},  // a brake on every axis
      {{3, 0, 4}, 10.0f, 0.0f, {6, 0, 8}},
  };
  tstLinkJoint(amj_pjo, amj_pboA, amj_pboB);
  for (const auto &c : aCases) {
    amj_pjo->jo_vRotAxis = c.vAxis;
    amj_pjo->jo_fAngVelocity = c.fSpeed;
    amj_pjo->jo_fTorque = c.fTorque;
    sjb.Prepare(amj_pjo, amj_pboA, amj_pboB, 0.01f);
    ASSERT_EQ(sjb.Build(amj_pjo), 3);
    CJointEquations &je = sjb.Je();
    for (INDEX r = 0; r < 3; r++) {
      EXPECT_NEAR(je.je_vC[r], c.vC[r], 1e-5f) << r;
      // Each of the three rows has the full torque as its own bound, also the rows whose wanted
      // speed is zero.
      EXPECT_EQ(je.je_vLo[r], -c.fTorque);
      EXPECT_EQ(je.je_vHi[r], c.fTorque);
      EXPECT_EQ(je.je_vCfmRelative[r], phy_fBallCsp);
      EXPECT_EQ(je.je_mJ1.At(r, 3 + r), 1.0f);
      // Row r takes angular component r, plus for the source and minus for the destination, so the
      // speed driven is the relative one.
      EXPECT_EQ(je.je_mJ2.At(r, 3 + r), -1.0f);
      EXPECT_EQ(je.je_mJ1.GetVector3(r, 0), (Vector3f{0, 0, 0}));
    }
  }
}

TEST_F(AngularMotionJointTest, SpinsAFreeBodyUpToItsSpeed) {
  tstLinkJoint(amj_pjo, amj_pboA, nullptr);
  amj_pboA->SetFlags(ASF_NOGRAVITY);
  amj_pjo->jo_vRotAxis = {0, 1, 0};
  amj_pjo->jo_fAngVelocity = 2.0f;
  amj_pjo->jo_fTorque = 1.0f;  // unit inertia: at most 1 rad/s more per second
  CPhysicsStepDriver psd(pf_pwo, 0.02f);
  // Fifty steps of 0.02 s at 1 rad/s per second reach about 1 rad/s, half the target. Two more
  // seconds are enough to reach 2, where the speed must then hold.
  psd.Run(1.0f);
  EXPECT_NEAR(amj_pboA->bo_vAngVelocity.y, 1.0f, 0.05f);  // still limited by the torque
  psd.Run(2.0f);
  EXPECT_NEAR(amj_pboA->bo_vAngVelocity.y, 2.0f, 1e-3f);
  EXPECT_NEAR(amj_pboA->bo_vAngVelocity.x, 0.0f, 1e-5f);
  EXPECT_NEAR(mthLength(amj_pboA->as_qvAbsPlacement.v), 0.0f, 1e-5f);  // translations untouched
}

TEST_F(AngularMotionJointTest, ItsTemplateRoundTripsThroughAHolder) {
  CTempTree tt;
  const std::string strFile = "$" + tt.Path("Motors.mch");
  CMechanismTemplateHolder *pmth = NewObject<CMechanismTemplateHolder>();
  CMechanismTemplate *pmt =
      static_cast<CMechanismTemplate *>(mdCreateObject(mdGetType<CMechanismTemplate>()).mp_pvObject);
  pmt->mt_mptRoot.mpt_pjtJoint = NewObject<CAngularMotionJointTemplate>();
  pmth->mts_cmtMechanisms.Add(pmt);
  mdSaveObjectToFile(strFile.c_str(), CMetaPointer(mdGetType<CMechanismTemplateHolder>(), pmth));
  // Deleted before loading, so what is checked below can only come from the file.
  memDeleteObject(pmth);
  const CMetaPointer mp = mdLoadObjectFromFile(strFile.c_str());
  ASSERT_EQ(mp.mp_pdtType, mdGetType<CMechanismTemplateHolder>());
  CMechanismTemplateHolder *pmthRead = static_cast<CMechanismTemplateHolder *>(static_cast<CObject *>(mp.mp_pvObject));
  // This template belongs to the holder that was read, which therefore stays alive until the joint
  // is created.
  CJointTemplate *pjt = pmthRead->mts_cmtMechanisms[0]->mt_mptRoot.mpt_pjtJoint;
  ASSERT_NE(pjt, nullptr);
  CJoint *pjo = pjt->CreateJoint();
  EXPECT_EQ(pjo->mdGetDataType(), mdGetType<CAngularMotionJoint>());
  EXPECT_EQ(pjo->jo_pboSrc, nullptr);
  memDeleteObject(pjo);
  memDeleteObject(pmthRead);
}
