/*
 * Checks the rows that hinge, ball, fixed and contact joints write, without iterating a solver
 * over them. The fixture holds two bodies and a block for a single joint: Joint makes and links a
 * joint, Build prepares the block and lets the joint write its rows, and the tests read Jacobians,
 * right sides and bounds through Je. Placements and velocities have to be set before a build. All
 * builds of a test share one block, so results must be read before the next build replaces them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/quaternion.h"
#include "core/memory/memory.h"
#include "core/modules/random.h"
#include "engine/physics/ball_joint.h"
#include "engine/physics/contact_joint.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/hinge_joint.h"
#include "core/math/frame.h"
#include "engine/physics/joint_rows.h"
#include "engine/render/material_attributes.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/joint_links.h"

namespace {
// Turns a position error into the velocity a right side asks for, correcting a 0.2 share of the
// error per step. At a step of 0.01 the factor would be 20, so an offset of 0.1 would ask for 2.
constexpr FLOAT K = 0.2f / STEP;

// vAxis must have unit length, or the result is not a unit quaternion. The real part comes last,
// so angle 0 gives {0, 0, 0, 1}.
Quaternion4f AboutAxis(const Vector3f &vAxis, FLOAT fAngle) {
  const FLOAT s = std::sin(fAngle / 2);
  return {vAxis.x * s, vAxis.y * s, vAxis.z * s, std::cos(fAngle / 2)};
}

class JointKindTest : public PhysicsFixture {
protected:
  CSingleJointBlock jkt_sjb;
  CDynamicBody *jkt_pboA = nullptr;
  CDynamicBody *jkt_pboB = nullptr;
  // Owns the joints, so one made without Joint has to be pushed here by hand to be deleted.
  std::vector<CJoint *> jkt_apjo;
  void SetUp() override {
    PhysicsFixture::SetUp();
    jkt_pboA = NewObject<CDynamicBody>();
    jkt_pboB = NewObject<CDynamicBody>();
  }
  void TearDown() override {
    // Joints are deleted before the bodies they link.
    for (CJoint *pjo : jkt_apjo) memDeleteObject(pjo);
    memDeleteObject(jkt_pboA);
    memDeleteObject(jkt_pboB);
    PhysicsFixture::TearDown();
  }
  template <class T> T *Joint(CBody *pboDst) {
    T *pjo = NewObject<T>();
    tstLinkJoint(pjo, jkt_pboA, pboDst);
    jkt_apjo.push_back(pjo);
    return pjo;
  }
  // Prepares the block anew each time, so bodies moved since the last build are taken into
  // account. Returns how many rows the joint wrote.
  INDEX Build(CJoint *pjo) {
    jkt_sjb.Prepare(pjo, pjo->jo_pboSrc, pjo->jo_pboDst, STEP);
    return jkt_sjb.Build(pjo);
  }
  CJointEquations &Je(void) { return jkt_sjb.Je(); }
  Vector3f RightSides(INDEX iFirst) { return {Je().je_vC[iFirst], Je().je_vC[iFirst + 1], Je().je_vC[iFirst + 2]}; }
};
// Empty fixtures that only give each kind of joint its own suite name.
class HingeJointTest : public JointKindTest {};
class BallJointTest : public JointKindTest {};
class FixedJointTest : public JointKindTest {};
class ContactJointTest : public JointKindTest {};
class ContactRows : public JointKindTest {};
}  // namespace

// ---- hinge

TEST_F(HingeJointTest, AnglesMeasureTheTurnAboutItsAxis) {
  CHingeJoint *pjo = Joint<CHingeJoint>(jkt_pboB);
  EXPECT_FLOAT_EQ(pjo->GetAngleOfOrientation({0, 0, 0, 1}), 0.0f);
  // Angles stay within one turn and run against the turn about the axis: +0.3 about Y reads as
  // TWO_PI - 0.3, and -0.3 reads as 0.3.
  for (FLOAT fAlpha : {0.3f, 1.0f, 3.0f}) {
    EXPECT_NEAR(pjo->GetAngleOfOrientation(AboutAxis({0, 1, 0}, fAlpha)), TWO_PI - fAlpha, 1e-5f) << fAlpha;
    EXPECT_NEAR(pjo->GetAngleOfOrientation(AboutAxis({0, 1, 0}, -fAlpha)), fAlpha, 1e-5f) << fAlpha;
  }
  // The joint frame's Y axis is the hinge axis: a frame turned onto X.
  const Quaternion4f qFrame = AboutAxis({0, 0, 1}, -1.5707964f);
  // A turn of -90 degrees about Z carries Y onto X. Both anchors get the same frame, so the angle
  // at rest stays zero and only the axis changes.
  pjo->SetPositions({qFrame, {0, 0, 0}}, {qFrame, {0, 0, 0}});
  EXPECT_NEAR(pjo->GetAngleOfOrientation(AboutAxis({1, 0, 0}, 0.5f)), TWO_PI - 0.5f, 1e-5f);
}

TEST_F(HingeJointTest, RowsAndBits) {
  // Neither body: nothing, the bits untouched.
  CHingeJoint *pjoLoose = NewObject<CHingeJoint>();
  jkt_apjo.push_back(pjoLoose);
  // Starts from a nonzero value, so a build that cleared the bits would be noticed.
  pjoLoose->jo_uwActiveEquation = 0x40;
  jkt_sjb.Prepare(pjoLoose, nullptr, nullptr, STEP);
  EXPECT_EQ(jkt_sjb.Build(pjoLoose), 0);
  EXPECT_EQ(pjoLoose->jo_uwActiveEquation, 0x40);

  // Source at (1, 0, 0) with its anchor 1 further along X, destination at
  // the anchor's place but 0.1 higher.
  jkt_pboA->as_qvAbsPlacement = Placement(1, 0, 0);
  jkt_pboB->as_qvAbsPlacement = Placement(2, 0.1f, 0);
  CHingeJoint *pjo = Joint<CHingeJoint>(jkt_pboB);
  // The source's anchor lies at 1 + 1 = 2 along X, the same as the destination's, so the only
  // error left is 0.1 along Y.
  pjo->SetPositions(Placement(1, 0, 0), Placement(0, 0, 0));
  EXPECT_EQ(Build(pjo), 5);
  // One bit per bilateral row: three hold the anchor point and two hold the axis.
  EXPECT_EQ(pjo->jo_uwActiveEquation, 0x1F);
  ExpectNear(RightSides(0), {0, 0.1f * K, 0}, 1e-4f);
  // Row 1 pulls the source's anchor (offset (1, 0, 0)) along Y.
  EXPECT_EQ(Je().je_mJ1.GetVector3(1, 0), (Vector3f{0, 1, 0}));
  // The turning part is the anchor offset crossed with the row's direction: (1, 0, 0) x (0, 1, 0)
  // = (0, 0, 1).
  EXPECT_EQ(Je().je_mJ1.GetVector3(1, 3), (Vector3f{0, 0, 1}));
  EXPECT_EQ(Je().je_mJ2.GetVector3(1, 0), (Vector3f{0, -1, 0}));
  // The two axis rows have no part along Y, which leaves the hinge free to turn about its own
  // axis. Their right sides are zero because the axes are still aligned.
  for (INDEX r : {3, 4}) {
    EXPECT_NEAR(mthDot(Je().je_mJ1.GetVector3(r, 3), {0, 1, 0}), 0.0f, 1e-6f);
    EXPECT_NEAR(Je().je_vC[r], 0.0f, 1e-6f);
  }
  // The default template's stops span more than a turn: no stop row ever.
  CHingeJointTemplate jt;
  CHingeJoint *pjoDefault = static_cast<CHingeJoint *>(jt.CreateJoint());
  jkt_apjo.push_back(pjoDefault);
  EXPECT_NEAR(pjoDefault->jo_jolAxisLimit.jol_fHiStop, 185.0f * 0.017453292f, 1e-6f);
  tstLinkJoint(pjoDefault, jkt_pboA, jkt_pboB);
  // Sweeps from 0 to 6 radians. A sixth row at some angle would mean that a stop had become
  // active.
  for (FLOAT fAngle = 0.0f; fAngle < TWO_PI; fAngle += 0.5f) {
    jkt_pboB->as_qvAbsPlacement.q = AboutAxis({0, 1, 0}, fAngle);
    EXPECT_EQ(Build(pjoDefault), 5) << fAngle;
  }
}

TEST_F(HingeJointTest, KeepsOnlyItsBilateralRows) {
  CHingeJoint *pjo = Joint<CHingeJoint>(nullptr);
  pjo->jo_uwActiveEquation = 0x07 | 0x40;  // anchors and a limit row, no axis rows
  CFloatVector vLambda;
  vLambda.Resize(8);
  for (INDEX i = 0; i < 8; i++) vLambda[i] = FLOAT(i + 1);
  // Filled with 9 so that the zeros expected for the two axis rows show they were overwritten, not
  // skipped.
  for (FLOAT &f : pjo->jo_afSolution) f = 9.0f;
  // Reading starts at index 2, so bits 0 to 2 keep the values 3, 4 and 5. The limit row's value is
  // not kept. Storing also clears the five bilateral bits and leaves 0x40 set.
  pjo->StoreSolution(vLambda, 2);
  const FLOAT afKept[5] = {3, 4, 5, 0, 0};
  for (INDEX i = 0; i < 5; i++) EXPECT_EQ(pjo->jo_afSolution[i], afKept[i]) << i;
  EXPECT_EQ(pjo->jo_uwActiveEquation, 0x40);
  pjo->jo_uwActiveEquation = 0x1A;  // bits 1, 3, 4
  vLambda.Clear();
  // Kept values are packed by set bits, not by bit number: bit 0 is off, so the 4 kept for bit 1
  // goes to the first slot, index 1. Bits 3 and 4 follow with their zeros.
  pjo->LoadSolution(vLambda, 1);
  EXPECT_EQ(vLambda[1], 4.0f);
  EXPECT_EQ(vLambda[2], 0.0f);
  EXPECT_EQ(vLambda[3], 0.0f);
  EXPECT_EQ(vLambda[4], 0.0f);
}

TEST_F(HingeJointTest, TargetsDriveTheLimitAndKeepTheBodiesAwake) {
  CHingeJoint *pjo = Joint<CHingeJoint>(jkt_pboB);
  // The target is converted to the hinge's own angle, so a turn of +0.5 about Y becomes TWO_PI -
  // 0.5. Setting it also gives the limit a speed and a force to drive with.
  pjo->SetTargetOrientation(AboutAxis({0, 1, 0}, 0.5f));
  EXPECT_NEAR(pjo->jo_jolAxisLimit.jol_fDesiredPosition, TWO_PI - 0.5f, 1e-5f);
  EXPECT_EQ(pjo->jo_jolAxisLimit.jol_fVelocity, 300.0f);
  EXPECT_EQ(pjo->jo_jolAxisLimit.jol_fFmax, 100000.0f);
  EXPECT_TRUE(jkt_pboA->HasFlags(ASF_ACTIVE));
  EXPECT_TRUE(jkt_pboB->HasFlags(ASF_ACTIVE));
}

// ---- ball and fixed

TEST_F(BallJointTest, HoldsTheAnchorsWhateverTheTurn) {
  const FLOAT fSavedCsp = phy_fBallCsp;
  // A value of its own shows that the rows take their softness from the ball setting. The setting
  // is global, so it is put back at the end.
  phy_fBallCsp = 0.25f;
  CBallJoint *pjo = Joint<CBallJoint>(jkt_pboB);
  pjo->SetPositions(Placement(0, 1, 0), Placement(0, -1, 0));
  jkt_pboB->as_qvAbsPlacement = Placement(0, 2, 0);
  for (FLOAT fAngle : {0.0f, 0.7f, 2.0f}) {
    // Turning the destination about its anchor moves its centre around it.
    const Quaternion4f q = AboutAxis({0, 0, 1}, fAngle);
    // Solves for the centre that keeps the destination's anchor at (0, 1, 0). At angle 0 this is
    // (0, 1, 0) - (0, -1, 0) = (0, 2, 0).
    jkt_pboB->as_qvAbsPlacement = {q, Vector3f{0, 1, 0} - mthQuatToMatrix(q) * Vector3f{0, -1, 0}};
    EXPECT_EQ(Build(pjo), 3);
    ExpectNear(RightSides(0), {0, 0, 0}, 1e-5f);
    EXPECT_EQ(Je().je_vCfmRelative[2], 0.25f);
  }
  EXPECT_EQ(pjo->jo_uwActiveEquation, 0x7);
  CBallJointTemplate jt;
  EXPECT_EQ(jt.GetGizmoBox(), (Box3f{-0.0125f, -0.0125f, -0.0125f, 0.0125f, 0.0125f, 0.0125f}));
  phy_fBallCsp = fSavedCsp;
}

TEST_F(FixedJointTest, CorrectsTheShortWayRound) {
  CFixedJoint *pjo = Joint<CFixedJoint>(jkt_pboB);
  EXPECT_EQ(Build(pjo), 6);
  for (INDEX r = 0; r < 6; r++) EXPECT_EQ(Je().je_vC[r], 0.0f) << r;
  EXPECT_EQ(Je().je_vCfmRelative[0], phy_fGlobalCsp);
  // The expected turn error is twice the quaternion's vector part, negated when the real part is
  // negative. For 4.712389 the half angle has sine 0.7071 and cosine -0.7071, which gives -1.4142.
  // For small angles the result is nearly the angle itself.
  struct {
    Vector3f vAxis;
    FLOAT fAngle;
    Vector3f vExpected;
  } aCases[] = {
      {{0, 0, 1}, 0.01f, {0, 0, 0.01f * K}},
      {{1, 0, 0}, -0.02f, {-0.02f * K, 0, 0}},
      // Three quarters of a turn one way is a quarter the other.
      {{0, 1, 0}, 4.712389f, {0, -1.4142135f * K, 0}},
  };
  for (const auto &c : aCases) {
    jkt_pboB->as_qvAbsPlacement.q = AboutAxis(c.vAxis, c.fAngle);
    Build(pjo);
    ExpectNear(RightSides(3), c.vExpected, 2e-2f * K * 0.01f + 1e-3f * mthLength(c.vExpected));
  }
  // Without a destination the source is held at the world frame.
  CFixedJoint *pjoWorld = Joint<CFixedJoint>(nullptr);
  // Without a destination body the second placement is a world position, so a source at the origin
  // is 3 too low.
  pjoWorld->SetPositions(Placement(0, 0, 0), Placement(0, 3, 0));
  jkt_pboA->as_qvAbsPlacement = Placement(0, 0, 0);
  EXPECT_EQ(Build(pjoWorld), 6);
  ExpectNear(RightSides(0), {0, 3 * K, 0}, 1e-4f);
  EXPECT_EQ(Je().je_mJ2.GetVector3(0, 0), (Vector3f{0, 0, 0}));
}

// ---- contacts

TEST_F(ContactJointTest, NormalRowFromDepthAndBounce) {
  // Puts the source's contact point at 0.5 - 0.5 = 0, right on the destination's point.
  jkt_pboA->as_qvAbsPlacement = Placement(0, 0.5f, 0);
  // Only depth beyond a slop counts: the 9.7 worked out below at k = 20 means 0.485 of 0.5, so the
  // slop is 0.015 and a depth of 0.01 asks for nothing. For the bounce, two factors of 0.54772
  // return about 0.3 of the approach speed.
  struct {
    const char *strCase;
    FLOAT fDepth;
    FLOAT fApproach;
    FLOAT fStep;
    FLOAT fC;
  } aCases[] = {
      {"inside the slop", 0.01f, 0.0f, STEP, 0.0f},
      {"clamped", 0.5f, 0.0f, STEP, 1.0f},
      {"too slow to bounce", 0.0f, 0.3f, STEP, 0.0f},
      {"bounces", 0.0f, 1.0f, STEP, 1.0f * 0.54772f * 0.54772f},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strCase);
    phy_fGlobalSp = 0.2f;
    CContactJoint *pjo = Joint<CContactJoint>(nullptr);
    pjo->jo_vNormal = {0, -1, 0};
    pjo->jo_fDepth = c.fDepth;
    pjo->jo_vInSrc = {0, -0.5f, 0};
    pjo->jo_vInDst = {0, 0, 0};
    jkt_pboA->bo_vVelocity = {0, -c.fApproach, 0};
    jkt_sjb.Prepare(pjo, jkt_pboA, nullptr, c.fStep);
    EXPECT_EQ(jkt_sjb.Build(pjo), 3);
    EXPECT_NEAR(Je().je_vC[0], c.fC, 1e-4f);
    // The lower bound of 0 lets the contact push but not pull.
    EXPECT_EQ(Je().je_vLo[0], 0.0f);
    EXPECT_EQ(Je().je_vHi[0], 3e38f);
    // The row acts along the negated contact normal, here straight up.
    EXPECT_EQ(Je().je_mJ1.GetVector3(0, 0), (Vector3f{0, 1, 0}));
  }
  // Depth 0.5 at k = 20: 9.7 clamped to 1.
  CContactJoint *pjoDeep = Joint<CContactJoint>(nullptr);
  pjoDeep->jo_vNormal = {0, -1, 0};
  pjoDeep->jo_fDepth = 0.5f;
  pjoDeep->jo_vInSrc = {0, -0.5f, 0};
  // The step of 0.01 is what makes k = 0.2 / 0.01 = 20.
  jkt_sjb.Prepare(pjoDeep, jkt_pboA, nullptr, 0.01f);
  jkt_sjb.Build(pjoDeep);
  EXPECT_EQ(Je().je_vC[0], 1.0f);
  // A contact that separated since it was made writes nothing.
  jkt_pboA->as_qvAbsPlacement = Placement(0, 1.5f, 0);
  // The body has risen by 1, which is more than the recorded depth of 0.5.
  jkt_sjb.Prepare(pjoDeep, jkt_pboA, nullptr, 0.01f);
  EXPECT_EQ(jkt_sjb.Build(pjoDeep), 0);
}

// Returning 0 claims no rows, so the next joint writes into the same ones. Values left behind
// would leak into entries which that joint does not set.
TEST_F(ContactRows, ASeparatedContactLeavesItsRowsAsTheResetLeftThem) {
  jkt_pboA->as_qvAbsPlacement = Placement(0, 1.5f, 0);
  for (const bool bDestination : {false, true}) {
    SCOPED_TRACE(bDestination ? "against a body" : "against the world");
    CContactJoint *pjo = Joint<CContactJoint>(bDestination ? jkt_pboB : nullptr);
    pjo->jo_vNormal = {0, -1, 0};
    pjo->jo_fDepth = 0.5f;
    pjo->jo_vInSrc = {0, -0.5f, 0};
    pjo->jo_vInDst = {0, 0, 0};
    EXPECT_EQ(Build(pjo), 0);
    // What the next joint of the cluster finds in the rows.
    for (INDEX r = 0; r < pjo->GetMaxEquations(); r++) {
      for (INDEX c = 0; c < 6; c++) {
        EXPECT_EQ(Je().je_mJ1.At(r, c), 0.0f) << r;
        EXPECT_EQ(Je().je_mJ2.At(r, c), 0.0f) << r;
      }
      EXPECT_EQ(Je().je_vLo[r], -3e38f) << r;
      EXPECT_EQ(Je().je_vHi[r], 3e38f) << r;
      EXPECT_EQ(Je().je_vC[r], 0.0f) << r;
    }
  }
}

TEST_F(ContactJointTest, FrictionRows) {
  const BOOL bSavedFrictionless = phy_bFrictionlessContact, bSavedRandom = phy_bFrictionRandomized;
  CMaterialAttributes *pmaIce = NewObject<CMaterialAttributes>();
  pmaIce->ma_fFriction = 0.0f;
  // The normal takes one row, sliding friction two and rolling friction two more. The global
  // switch or a material without friction leaves just the normal row, even when rolling is
  // requested.
  struct {
    const char *strCase;
    BOOL bFrictionless;
    CMaterialAttributes *pma;
    BOOL bRolling;
    INDEX ctRows;
  } aCases[] = {
      {"default", FALSE, nullptr, FALSE, 3},
      {"rolling", FALSE, nullptr, TRUE, 5},
      {"frictionless", TRUE, nullptr, TRUE, 1},
      {"ice", FALSE, pmaIce, TRUE, 1},
  };
  phy_bFrictionRandomized = FALSE;
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strCase);
    phy_bFrictionlessContact = c.bFrictionless;
    CContactJoint *pjo = Joint<CContactJoint>(jkt_pboB);
    pjo->jo_vNormal = {0, -1, 0};
    pjo->jo_pmaSrc = c.pma;
    pjo->jo_bUseRollingFriction = c.bRolling;
    jkt_pboA->as_qvAbsPlacement = Placement(0, 1, 0);
    jkt_pboB->as_qvAbsPlacement = Placement(0, 0, 0);
    pjo->jo_vInSrc = {0, -0.5f, 0};
    pjo->jo_vInDst = {0, 0.5f, 0};
    jkt_sjb.Prepare(pjo, jkt_pboA, jkt_pboB, STEP);
    ASSERT_EQ(jkt_sjb.Build(pjo), c.ctRows);
    // Single-row cases have no friction rows to look at.
    if (c.ctRows < 3) continue;
    // Each side contributes a factor of 0.7071, so the combined friction is about 0.5.
    const FLOAT fMu = 0.7071f * 0.7071f;
    for (INDEX r = 1; r < 3; r++) {
      EXPECT_NEAR(Je().je_vHi[r], fMu, 1e-6f);
      EXPECT_NEAR(Je().je_vLo[r], -fMu, 1e-6f);
      // Points at the contact's normal row, whose force scales these bounds.
      EXPECT_EQ(Je().je_aiFrictionIndex[r], 0);
      EXPECT_EQ(Je().je_vCfmRelative[r], 0.0001f);
      EXPECT_NEAR(mthDot(Je().je_mJ1.GetVector3(r, 0), {0, 1, 0}), 0.0f, 1e-6f);
    }
    if (c.ctRows == 5) {
      EXPECT_NEAR(Je().je_vHi[3], 0.01f, 1e-6f);
    }
  }
  // Sliding along X turns the first tangent onto the sliding direction.
  CContactJoint *pjo = Joint<CContactJoint>(nullptr);
  pjo->jo_vNormal = {0, -1, 0};
  pjo->jo_vInSrc = {0, -0.5f, 0};
  jkt_pboA->as_qvAbsPlacement = Placement(0, 0.5f, 0);
  jkt_pboA->bo_vVelocity = {3, 0, 0};
  jkt_sjb.Prepare(pjo, jkt_pboA, nullptr, STEP);
  jkt_sjb.Build(pjo);
  // The sliding velocity of 3 is normalised, so the tangent keeps unit length.
  ExpectNear(Je().je_mJ1.GetVector3(1, 0), {1, 0, 0}, 1e-6f);
  phy_bFrictionlessContact = bSavedFrictionless;
  phy_bFrictionRandomized = bSavedRandom;
  memDeleteObject(pmaIce);
}

TEST_F(ContactJointTest, RandomFrictionTurnsEverySubstep) {
  const BOOL bSaved = phy_bFrictionRandomized;
  phy_bFrictionRandomized = TRUE;
  // The source carries the flag in addition to the global switch; the pair at the end shows that
  // the switch and one flagged body are not enough when the other body lacks the flag.
  jkt_pboA->SetFlags(ASF_RANDOMFRICTION);
  jkt_pboA->as_qvAbsPlacement = Placement(0, 0.5f, 0);
  CContactJoint *pjo = Joint<CContactJoint>(nullptr);
  pjo->jo_vNormal = {0, -1, 0};
  pjo->jo_vInSrc = {0, -0.5f, 0};
  Vector3f vLast = {0, 0, 0};
  for (INDEX i = 0; i < 4; i++) {
    jkt_sjb.Prepare(pjo, jkt_pboA, nullptr, STEP);
    ASSERT_EQ(jkt_sjb.Build(pjo), 3);
    const Vector3f t1 = Je().je_mJ1.GetVector3(1, 0), t2 = Je().je_mJ1.GetVector3(2, 0);
    EXPECT_NEAR(mthLength(t1), 1.0f, 1e-5f);
    EXPECT_NEAR(mthDot(t1, t2), 0.0f, 1e-5f);
    EXPECT_NEAR(t1.y, 0.0f, 1e-5f);
    // vLast starts at zero, which a unit tangent cannot equal, so the first pass holds trivially
    // and later ones compare neighbouring substeps.
    EXPECT_FALSE(t1 == vLast);
    vLast = t1;
  }
  // A flagged body on an unflagged one keeps the plain basis.
  jkt_pboB->ClearFlags(ASF_RANDOMFRICTION);
  CContactJoint *pjoPair = Joint<CContactJoint>(jkt_pboB);
  pjoPair->jo_vNormal = {0, -1, 0};
  pjoPair->jo_vInSrc = {0, -0.5f, 0};
  jkt_sjb.Prepare(pjoPair, jkt_pboA, jkt_pboB, STEP);
  jkt_sjb.Build(pjoPair);
  Vector3f t1, t2;
  // Built on the negated normal, the same direction the normal row uses.
  mthMakePerpendicularBasis({0, 1, 0}, t1, t2);
  ExpectNear(Je().je_mJ1.GetVector3(1, 0), t1, 1e-6f);
  phy_bFrictionRandomized = bSaved;
}

TEST_F(ContactJointTest, DetachesWithoutWaking) {
  CContactJoint *pjo = Joint<CContactJoint>(jkt_pboB);
  // Detach only unlinks and disables the joint, so TearDown still deletes it. It was the only
  // joint on either body, which is why both lists end up empty.
  pjo->Detach();
  EXPECT_FALSE(jkt_pboA->HasFlags(ASF_ACTIVE));
  EXPECT_EQ(jkt_pboA->bo_pjoFirst, nullptr);
  EXPECT_EQ(jkt_pboB->bo_pjoFirst, nullptr);
  EXPECT_FALSE(pjo->HasFlags(JOF_ENABLED));
}
