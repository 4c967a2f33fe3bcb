/*
 * Checks a joint that drives a body along one axis and holds it sideways, with limited forces. The
 * tests build its rows in a single-joint block, run one real physics step, and send the joint and
 * its template through files. The row count jo_im ties them together: 2 or 3 are the accepted
 * values, the loader and the setter refuse others, and row building must still cope when the
 * member is set directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/errors/exception.h"
#include "core/memory/memory.h"
#include "core/meta/files/object_files.h"
#include "engine/physics/linear_motion_joint.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/joint_links.h"
#include "tests/support/physics_step_driver.h"
#include "tests/support/temp_tree.h"

namespace {
class LinearMotionJointTest : public PhysicsFixture {
protected:
  CDynamicBody *lm_pboA = nullptr;
  CDynamicBody *lm_pboB = nullptr;
  CLinearMotionJoint *lm_pjo = nullptr;
  void SetUp() override {
    PhysicsFixture::SetUp();
    // The source is turned a quarter about Z and stands 2 above the destination, so an offset in
    // its own axes differs from one in world axes.
    lm_pboA = PlacedBody<CDynamicBody>({{0, 0, 0.70710677f, 0.70710677f}, {1, 2, 3}});
    lm_pboB = PlacedBody<CDynamicBody>(Placement(1, 0, 3));
    // The template is a local, so the joint has to work after its template is gone.
    CLinearMotionJointTemplate jt;
    lm_pjo = static_cast<CLinearMotionJoint *>(jt.CreateJoint());
  }
  void TearDown() override {
    // The joint goes first, while the bodies it is linked to still exist.
    memDeleteObject(lm_pjo);
    memDeleteObject(lm_pboA);
    memDeleteObject(lm_pboB);
    PhysicsFixture::TearDown();
  }
};
// Adds nothing to the fixture; it groups the row count tests under their own suite name.
class LinearMotionRows : public LinearMotionJointTest {};
}  // namespace

// The first row drives: it asks for jo_fVelocity, with the braking force as lower and the
// acceleration force as upper bound. The others ask for zero speed within plus or minus the
// braking force. The driven case thus gives -30 to 50, then -30 to 30. The axes appear unturned
// although the source is rotated.
TEST_F(LinearMotionJointTest, RowsPushAlongTheDirectionAndHoldSidewaysWithinTheForces) {
  EXPECT_EQ(lm_pjo->jo_vDirectionAxis, (Vector3f{0, 0, -1}));
  EXPECT_EQ(lm_pjo->jo_vSideAxis, (Vector3f{1, 0, 0}));
  // The up axis is zero by default, so a third row has bounds but no direction to act along.
  EXPECT_EQ(lm_pjo->jo_vUpAxis, (Vector3f{0, 0, 0}));
  EXPECT_EQ(lm_pjo->GetMaxEquations(), 2);
  CSingleJointBlock sjb;
  sjb.Prepare(lm_pjo, nullptr, nullptr, 0.01f);
  EXPECT_EQ(sjb.Build(lm_pjo), 0);  // neither body

  const struct {
    const char *strCase;
    BOOL bDestination;
    INDEX im;
    FLOAT fBrake, fAccel, fSpeed;
    INDEX ctRows;
  } aCases[] = {
      {"fresh: rows without force", FALSE, 2, 0, 0, 0, 2},
      {"driven", FALSE, 2, 30, 50, 4, 2},
      {"with the vertical row, no up axis", FALSE, 3, 30, 50, 4, 3},
      {"against a destination", TRUE, 3, 30, 50, -2, 3},
  };
  tstLinkJoint(lm_pjo, lm_pboA, lm_pboB);
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strCase);
    // Swaps the destination without relinking, so the body lists still record both bodies.
    lm_pjo->jo_pboDst = c.bDestination ? lm_pboB : nullptr;
    lm_pjo->jo_im = c.im;
    lm_pjo->jo_fBrakingForce = c.fBrake;
    lm_pjo->jo_fAccelForce = c.fAccel;
    lm_pjo->jo_fVelocity = c.fSpeed;
    sjb.Prepare(lm_pjo, lm_pboA, lm_pjo->jo_pboDst, 0.01f);
    ASSERT_EQ(sjb.Build(lm_pjo), c.ctRows);
    CJointEquations &je = sjb.Je();
    const Vector3f avAxes[3] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 0}};
    const FLOAT afLo[3] = {-c.fBrake, -c.fBrake, -c.fBrake}, afHi[3] = {c.fAccel, c.fBrake, c.fBrake};
    for (INDEX r = 0; r < c.ctRows; r++) {
      EXPECT_EQ(je.je_mJ1.GetVector3(r, 0), avAxes[r]) << r;
      EXPECT_EQ(je.je_mJ1.GetVector3(r, 3), (Vector3f{0, 0, 0})) << r;
      EXPECT_EQ(je.je_mJ2.GetVector3(r, 0), c.bDestination ? -avAxes[r] : (Vector3f{0, 0, 0})) << r;
      EXPECT_EQ(je.je_vLo[r], afLo[r]) << r;
      EXPECT_EQ(je.je_vHi[r], afHi[r]) << r;
      EXPECT_EQ(je.je_vC[r], r == 0 ? c.fSpeed : 0.0f) << r;
    }
  }
  // Puts back the body the joint was linked with, so that removal from the lists at teardown
  // matches the linking.
  lm_pjo->jo_pboDst = lm_pboB;
}

TEST_F(LinearMotionJointTest, SetPositionsKeepsTheSourceOffset) {
  const QuatVect qvIn = Placement(0.5f, 0, 0);
  lm_pjo->SetPositions(qvIn, qvIn);  // no bodies yet: the pair only
  // Without bodies there is nothing to measure, so the offset keeps its zero.
  EXPECT_EQ(lm_pjo->jo_vOffset, (Vector3f{0, 0, 0}));
  tstLinkJoint(lm_pjo, lm_pboA, lm_pboB);
  lm_pjo->SetPositions(qvIn, qvIn);
  // (0, 2, 0) from the destination, in the source's axes turned a quarter
  // about Z.
  EXPECT_NEAR(lm_pjo->jo_vOffset.x, 2.0f, 1e-5f);
  EXPECT_NEAR(lm_pjo->jo_vOffset.y, 0.0f, 1e-5f);
  lm_pjo->Unlink();
  tstLinkJoint(lm_pjo, lm_pboA, nullptr);
  lm_pjo->SetPositions(qvIn, qvIn);
  // Without a destination the offset is the source's world position as it stands, not turned into
  // the source's axes.
  EXPECT_EQ(lm_pjo->jo_vOffset, (Vector3f{1, 2, 3}));
  QuatVect qvS, qvD;
  lm_pjo->GetPositions(qvS, qvD);
  EXPECT_EQ(qvS, qvIn);
}

// Saving accepts any count; the refusal comes when the file is read. The save stands outside the
// try block, so an exception there fails the test instead of passing for a refusal.
TEST_F(LinearMotionJointTest, StoredRowCountsOtherThanTwoOrThreeAreRefused) {
  CTempTree tt;
  const struct {
    INDEX im;
    BOOL bRead;
  } aCases[] = {{1, FALSE}, {2, TRUE}, {3, TRUE}, {4, FALSE}, {-7, FALSE}};
  for (const auto &c : aCases) {
    const std::string strFile = "$" + tt.Path("Motion" + std::to_string(c.im) + ".jnt");
    lm_pjo->jo_im = c.im;
    lm_pjo->jo_fBrakingForce = 5.0f;
    lm_pjo->jo_fBreakForce = 7.0f;
    mdSaveObjectToFile(strFile.c_str(), CMetaPointer(mdGetType<CLinearMotionJoint>(), lm_pjo));
    try {
      const CMetaPointer mp = mdLoadObjectFromFile(strFile.c_str());
      // Reaching this line means the load succeeded, which is a failure for the refused counts.
      ASSERT_TRUE(c.bRead) << c.im;
      CLinearMotionJoint *pjoRead = static_cast<CLinearMotionJoint *>(static_cast<CObject *>(mp.mp_pvObject));
      EXPECT_EQ(pjoRead->jo_im, c.im);
      // Two members of one stored name, each read back into its own.
      EXPECT_EQ(pjoRead->jo_fBrakingForce, 5.0f);
      EXPECT_EQ(pjoRead->jo_fBreakForce, 7.0f);
      memDeleteObject(pjoRead);
    } catch (const QuorvelEngine::CException &ex) {
      // The loader hands the file exception on as its own error.
      EXPECT_FALSE(c.bRead) << c.im;
      // The message must name both the rule and the file, hence the search for part of the file's
      // name.
      EXPECT_NE(std::string(ex.GetMessage()).find("2 or 3 rows"), std::string::npos) << ex.GetMessage();
      EXPECT_NE(std::string(ex.GetMessage()).find("Motion"), std::string::npos) << ex.GetMessage();
    }
  }
}

TEST_F(LinearMotionJointTest, ItsTemplateRoundTripsThroughAHolder) {
  CJoint *pjo = JointFromHolderRoundTrip(NewObject<CLinearMotionJointTemplate>());
  ASSERT_NE(pjo, nullptr);
  // The exact type is asserted first because the static cast below does not check it.
  ASSERT_EQ(pjo->mdGetDataType(), mdGetType<CLinearMotionJoint>());
  const CLinearMotionJoint *plm = static_cast<CLinearMotionJoint *>(pjo);
  EXPECT_EQ(plm->jo_vDirectionAxis, (Vector3f{0, 0, -1}));
  EXPECT_EQ(plm->jo_im, 2);
  EXPECT_EQ(plm->jo_fBrakingForce, 0.0f);
  EXPECT_EQ(plm->jo_fBreakForce, -1.0f);
  memDeleteObject(pjo);
}

// Rows reserved through GetMaxEquations and rows written by Build have to agree, even for counts
// that the setter would refuse.
TEST_F(LinearMotionRows, RowsReservedAndWrittenAgreeForEveryCount) {
  tstLinkJoint(lm_pjo, lm_pboA, lm_pboB);
  for (INDEX im : {-7, 0, 1, 2, 3, 4}) {
    lm_pjo->jo_im = im;
    CSingleJointBlock sjb;
    sjb.Prepare(lm_pjo, lm_pboA, lm_pboB, 0.01f);
    EXPECT_EQ(sjb.Build(lm_pjo), lm_pjo->GetMaxEquations()) << im;
  }
  // A count set at run time goes through the real step as well: the two
  // rows hold the source sideways while it falls.
  lm_pjo->jo_im = 1;
  // The default braking force is zero, which would leave the sideways row powerless.
  lm_pjo->jo_fBrakingForce = 1000.0f;
  // The source starts with a sideways speed that the destination lacks; after one step the two
  // must match.
  lm_pboA->SetVelocity({1, 0, 0});
  CPhysicsStepDriver psd(pf_pwo, 0.02f);
  psd.Step();
  EXPECT_NEAR(lm_pboA->bo_vVelocity.x, lm_pboB->bo_vVelocity.x, 1e-3f);
  EXPECT_LT(lm_pboA->bo_vVelocity.y, 0.0f);
}

TEST_F(LinearMotionRows, TheSetterRefusesTheCountsAFileMayNotHold) {
  for (INDEX im : {1, 2, 3, 4, -7}) {
    // Each case starts from 2, so a refused count shows as an unchanged member.
    lm_pjo->jo_im = 2;
    const BOOL bValid = im == 2 || im == 3;
    EXPECT_EQ(lm_pjo->SetRowCount(im), bValid) << im;
    EXPECT_EQ(lm_pjo->jo_im, bValid ? im : 2) << im;
  }
}
