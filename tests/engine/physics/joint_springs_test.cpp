// Joints held by a spring and a damper that are both zero, as a mechanism
// template may say: the wheel's suspension and the hovercraft's jets then
// hold rigidly.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/memory/memory.h"
#include "engine/physics/hovercraft_joint.h"
#include "engine/physics/ray_query.h"
#include "engine/physics/wheel_joint.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/console_capture.h"
#include "tests/support/joint_links.h"
#include "tests/support/physics_step_driver.h"

namespace {
class JointSprings : public PhysicsFixture {
protected:
  std::vector<CObject *> js_apobj;  // deleted in this order
  void TearDown() override {
    for (CObject *pobj : js_apobj) memDeleteObject(pobj);
    cldResetRayQuery();
    PhysicsFixture::TearDown();
  }
  template <class T> T *Keep(T *pobj) {
    js_apobj.push_back(pobj);
    return pobj;
  }
  void Ground(void) {
    CTestBoxHull *phu = Keep(NewObject<CTestBoxHull>());
    phu->tbh_vHalfSize = {50, 0.5f, 50};
    phu->SetRelPlacement(Placement(0, -0.5f, 0));
    phu->Initialize();
  }
  // A wheel hanging from a car body, without spring and damper.
  CWheelJoint *Wheel(CBody *pboWheel, CBody *pboCar) {
    CWheelJointTemplate jt;
    jt.jt_fc = 0.0f;
    jt.jt_fk = 0.0f;
    CWheelJoint *pjo = Keep(static_cast<CWheelJoint *>(jt.CreateJoint()));
    pjo->SetPositions(Placement(0, 0, 0), Placement(0, 0, 0));
    tstLinkJoint(pjo, pboWheel, pboCar);
    return pjo;
  }
  CHovercraftJoint *Hovercraft(CBody *pbo) {
    CHovercraftJointTemplate jt;
    CHovercraftJoint *pjo = Keep(static_cast<CHovercraftJoint *>(jt.CreateJoint()));
    pjo->jo_fc = 0.0f;
    pjo->jo_fk = 0.0f;
    tstLinkJoint(pjo, pbo, nullptr);
    return pjo;
  }
};
}  // namespace

TEST_F(JointSprings, WithoutSpringAndDamperTheRowsAreRigid) {
  Ground();
  // The wheel's anchor 0.1 below the car's, against a rest height of 0.2;
  // the hovercraft 0.5 above the ground with jets reaching 1.0.
  CDynamicBody *pboWheel = Keep(PlacedBody<CDynamicBody>(Placement(0, 0, 0)));
  CDynamicBody *pboCar = Keep(PlacedBody<CDynamicBody>(Placement(0, 0.1f, 0)));
  CDynamicBody *pboHover = Keep(PlacedBody<CDynamicBody>(Placement(0, 0.5f, 0)));
  const struct {
    const char *strCase;
    CJoint *pjo;
    INDEX ctRows;
    INDEX iRow;
  } aCases[] = {
      {"wheel suspension", Wheel(pboWheel, pboCar), 4, 1},
      {"hovercraft jet", Hovercraft(pboHover), 4, 0},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strCase);
    CSingleJointBlock sjb;
    sjb.Prepare(c.pjo, c.pjo->jo_pboSrc, c.pjo->jo_pboDst, STEP);
    ASSERT_EQ(sjb.Build(c.pjo), c.ctRows);
    CJointEquations &je = sjb.Je();
    // Neither soft nor pulled: the row holds the bodies' relative speed.
    EXPECT_EQ(je.je_vCfmAbsolute[c.iRow], 0.0f);
    EXPECT_EQ(je.je_vC[c.iRow], 0.0f);
  }
}

TEST_F(JointSprings, RigidRowsKeepTheBodiesMovingInTheStep) {
  Ground();
  CConsoleCapture cc;
  CKinematicBody *pboCar = Keep(PlacedBody<CKinematicBody>(Placement(0, 0.2f, 0)));
  CDynamicBody *pboWheel = Keep(PlacedBody<CDynamicBody>(Placement(0, 0, 0)));
  Wheel(pboWheel, pboCar);
  CDynamicBody *pboHover = Keep(PlacedBody<CDynamicBody>(Placement(20, 0.9f, 0)));
  Hovercraft(pboHover);
  CPhysicsStepDriver psd(pf_pwo, STEP);
  psd.Run(1.0f);
  EXPECT_EQ(cc.Count("was frozen"), 0u) << cc.Text();
  // Both stay where they were held: the wheel below the car, the hovercraft
  // at the height its jets found.
  EXPECT_NEAR(pboWheel->as_qvAbsPlacement.v.y, 0.0f, 0.01f);
  EXPECT_NEAR(pboHover->as_qvAbsPlacement.v.y, 0.9f, 0.01f);
  for (CBody *pbo : {static_cast<CBody *>(pboWheel), static_cast<CBody *>(pboHover)}) {
    EXPECT_TRUE(std::isfinite(mthLengthSq(pbo->bo_vVelocity)));
  }
}
