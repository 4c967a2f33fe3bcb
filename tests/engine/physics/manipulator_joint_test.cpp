/*
 * Checks a joint that pulls a source body to a destination's position and, if torque allows, its
 * rotation. A table of cases sets the limits and the source's placement, builds the rows in a
 * single-joint block and compares speeds and bounds. Three linear rows come first, and three
 * angular ones follow only when the torque limit is large enough. A second test sends the
 * template's limits through a holder and checks the joint made from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/memory/memory.h"
#include "engine/physics/manipulator_joint.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/joint_links.h"

namespace {
// A joint from the default template pulling a source body towards a
// destination body at the origin.
class ManipulatorJointTest : public PhysicsFixture {
protected:
  CDynamicBody *mj_pboA = nullptr;
  CDynamicBody *mj_pboB = nullptr;
  CManipulatorJoint *mj_pjo = nullptr;
  void SetUp() override {
    PhysicsFixture::SetUp();
    mj_pboA = PlacedBody<CDynamicBody>(Placement(0, 0, 0));
    mj_pboB = PlacedBody<CDynamicBody>(Placement(0, 0, 0));
    CManipulatorJointTemplate jt;
    mj_pjo = static_cast<CManipulatorJoint *>(jt.CreateJoint());
    tstLinkJoint(mj_pjo, mj_pboA, mj_pboB);
  }
  void TearDown() override {
    // Deleted before the two bodies it links.
    memDeleteObject(mj_pjo);
    memDeleteObject(mj_pboA);
    memDeleteObject(mj_pboB);
    PhysicsFixture::TearDown();
  }
};
}  // namespace

// The wanted speed is the offset times k, up to the speed limit: a source at x = -0.1 is asked to
// move at +0.1 * k, and one at z = 5 is held to 10. The force bounds differ by axis. With a limit
// of 2, x and z get plus or minus 200, while y gets 2 downwards but just 0.2 upwards. The
// quaternion with z = -sin(0.1) is a turn of -0.2 radians, and twice its vector part gives the
// correcting speed 2 * k * sin(0.1), or 1 when capped.
TEST_F(ManipulatorJointTest, RowsPullWithCappedSpeedWithinTheForces) {
  const FLOAT k = 0.2f / STEP;  // phy_fGlobalSp at its default
  const FLOAT INF = std::numeric_limits<FLOAT>::infinity();
  const struct {
    const char *strCase;
    QuatVect qvSource;
    FLOAT fForce, fTorque, fMaxAng;
    INDEX ctRows;
    Vector3f vLinC, vAngC;
    FLOAT afLo[3], afHi[3];
  } aCases[] = {
      // 100 x 3e38 is infinity; 0.1 x 3e38 is not.
      {"defaults: open bounds",
       Placement(-0.1f, 0, 0),
       PHY_PLUS_INFINITY,
       PHY_PLUS_INFINITY,
       6.2831855f,
       6,
       {0.1f * k, 0, 0},
       {0, 0, 0},
       {-INF, -3e38f, -INF},
       {INF, 0.1f * 3e38f, INF}},
      {"far: capped at the linear speed",
       Placement(0, 0, 5.0f),
       2.0f,
       0.0f,
       0.0f,
       3,
       {0, 0, -10.0f},
       {},
       {-200.0f, -2.0f, -200.0f},
       {200.0f, 0.2f, 200.0f}},
      {"torque below its threshold: no rotation rows",
       Placement(0, 0.1f, 0),
       2.0f,
       0.000005f,
       1.0f,
       3,
       {0, -0.1f * k, 0},
       {},
       {-200.0f, -2.0f, -200.0f},
       {200.0f, 0.2f, 200.0f}},
      {"turned: rotation rows",
       {{0, 0, -std::sin(0.1f), std::cos(0.1f)}, {0, 0, 0}},
       2.0f,
       7.0f,
       6.2831855f,
       6,
       {0, 0, 0},
       {0, 0, 2.0f * k * std::sin(0.1f)},
       {-200.0f, -2.0f, -200.0f},
       {200.0f, 0.2f, 200.0f}},
      {"turned: capped at the angular speed",
       {{0, 0, -std::sin(0.1f), std::cos(0.1f)}, {0, 0, 0}},
       2.0f,
       7.0f,
       1.0f,
       6,
       {0, 0, 0},
       {0, 0, 1.0f},
       {-200.0f, -2.0f, -200.0f},
       {200.0f, 0.2f, 200.0f}},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strCase);
    mj_pjo->jo_fMaxForce = c.fForce;
    mj_pjo->jo_fMaxTorque = c.fTorque;
    mj_pjo->jo_fMaxAngVel = c.fMaxAng;
    // The destination stays at the origin, so the source's placement is itself the error to
    // correct.
    mj_pboA->SetRelPlacement(c.qvSource);
    CSingleJointBlock sjb;
    sjb.Prepare(mj_pjo, mj_pboA, mj_pboB, STEP);
    ASSERT_EQ(sjb.Build(mj_pjo), c.ctRows);
    CJointEquations &je = sjb.Je();
    for (INDEX i = 0; i < 3; i++) {
      EXPECT_NEAR(je.je_vC[i], c.vLinC[i], 1e-4f) << i;
      EXPECT_EQ(je.je_vLo[i], c.afLo[i]) << i;
      EXPECT_EQ(je.je_vHi[i], c.afHi[i]) << i;
      // Each row acts on one axis, with opposite signs for the two bodies, so it governs their
      // relative speed.
      EXPECT_EQ(je.je_mJ1.At(i, i), 1.0f);
      EXPECT_EQ(je.je_mJ2.At(i, i), -1.0f);
    }
    // Runs zero times for three rows and three times for six, so cases without rotation skip these
    // checks.
    for (INDEX i = 0; i + 3 < c.ctRows; i++) {
      const INDEX r = 3 + i;
      EXPECT_NEAR(je.je_vC[r], c.vAngC[i], 1e-4f) << i;
      EXPECT_EQ(je.je_vLo[r], -c.fTorque);
      EXPECT_EQ(je.je_vHi[r], c.fTorque);
      EXPECT_EQ(je.je_mJ1.At(r, r), 1.0f);
      EXPECT_EQ(je.je_mJ2.At(r, r), -1.0f);
    }
  }
  // A joint without bodies must build no rows instead of reading their placements.
  mj_pjo->Unlink();
  CSingleJointBlock sjb;
  sjb.Prepare(mj_pjo, nullptr, nullptr, STEP);
  EXPECT_EQ(sjb.Build(mj_pjo), 0);
}

// The four limits get different values, so two members swapped on the way would show.
TEST_F(ManipulatorJointTest, ItsTemplateRoundTripsThroughAHolder) {
  CManipulatorJointTemplate *pjt = NewObject<CManipulatorJointTemplate>();
  // Read before the members are overwritten, since this is the template's own default.
  EXPECT_EQ(pjt->jt_fMaxAngVel, 6.2831855f);
  pjt->jt_fMaxLinVel = 2.0f;
  pjt->jt_fMaxAngVel = 3.0f;
  pjt->jt_fMaxForce = 4.0f;
  pjt->jt_fMaxTorque = 5.0f;
  CJoint *pjo = JointFromHolderRoundTrip(pjt);
  ASSERT_NE(pjo, nullptr);
  // Asserted before the cast below, which would not notice a joint of another kind.
  ASSERT_EQ(pjo->mdGetDataType(), mdGetType<CManipulatorJoint>());
  const CManipulatorJoint *pmj = static_cast<CManipulatorJoint *>(pjo);
  EXPECT_EQ(pmj->jo_fMaxLinVel, 2.0f);
  EXPECT_EQ(pmj->jo_fMaxAngVel, 3.0f);
  EXPECT_EQ(pmj->jo_fMaxForce, 4.0f);
  EXPECT_EQ(pmj->jo_fMaxTorque, 5.0f);
  memDeleteObject(pjo);
}
