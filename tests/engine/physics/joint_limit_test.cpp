/*
 * Checks the equation rows that a joint limit writes for stops, motors, servos and friction, and
 * the joint lists that bodies keep. The limit tests share a fixture holding one solver and two
 * bodies. They reset the equations, fill in a CJointLimit, let it append rows, then compare the
 * right-hand side, force bounds and Jacobian parts with values worked out from STEP. The row index
 * and the bit mask are passed by reference, so both are outputs to check too. The last test links
 * real joints instead and needs no rows.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/memory/memory.h"
#include "engine/physics/cluster_solver.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/joint_links.h"

namespace {
class JointLimitTest : public PhysicsFixture {
protected:
  CClusterSolver jlt_cs;
  CDynamicBody *jlt_pboSrc = nullptr;
  CDynamicBody *jlt_pboDst = nullptr;
  void SetUp() override {
    PhysicsFixture::SetUp();
    jlt_cs.SizeRowArrays(8, 1);
    jlt_cs.ResetEquations();
    // The expected values divide by STEP, so the step must be set before rows are written. The
    // tests reset the equations again for each case without setting it anew, and so count on it
    // surviving a reset.
    jlt_cs.cs_jeEquations.je_fStep = STEP;
    jlt_pboSrc = NewObject<CDynamicBody>();
    jlt_pboDst = NewObject<CDynamicBody>();
  }
  void TearDown() override {
    // The bodies were made after the base fixture was set up, so they go before it is torn down.
    memDeleteObject(jlt_pboSrc);
    memDeleteObject(jlt_pboDst);
    PhysicsFixture::TearDown();
  }
  CJointEquations &Je(void) { return jlt_cs.cs_jeEquations; }
};

struct RowExpected {
  FLOAT fC;
  FLOAT fLo;
  FLOAT fHi;
};

void ExpectRow(CJointEquations &je, INDEX iRow, const RowExpected &re) {
  // The tolerance grows with the value: 0.002 at 1, about 0.051 at 50. The bounds below are
  // compared exactly.
  EXPECT_NEAR(je.je_vC[iRow], re.fC, 1e-3f * (1.0f + std::fabs(re.fC))) << "row " << iRow;
  EXPECT_EQ(je.je_vLo[iRow], re.fLo) << "row " << iRow;
  EXPECT_EQ(je.je_vHi[iRow], re.fHi) << "row " << iRow;
}
// Adds nothing to the fixture; it gives the joint list test a suite name of its own.
class JointBaseTest : public JointLimitTest {};
}  // namespace

TEST_F(JointLimitTest, AngularStopRows) {
  const FLOAT fLimitSp = phy_fLimitSp;
  struct {
    const char *strCase;
    FLOAT fLo, fHi, fAngle;
    BOOL bStop;
    RowExpected re;
  } aCases[] = {
      {"inside", -1.0f, 1.0f, 0.5f, FALSE, {}},
      {"exactly at hi", -1.0f, 1.0f, 1.0f, FALSE, {}},
      {"past hi", -1.0f, 1.0f, 1.25f, TRUE, {-0.25f * fLimitSp / STEP, -3e38f, 0.0f}},
      {"below lo", -1.0f, 1.0f, -1.5f, TRUE, {0.5f * fLimitSp / STEP, 0.0f, 3e38f}},
      {"locked, above", 0.5f, 0.5f, 0.75f, TRUE, {-0.25f * fLimitSp / STEP, -3e38f, 3e38f}},
      {"locked, below", 0.5f, 0.5f, 0.25f, TRUE, {0.25f * fLimitSp / STEP, -3e38f, 3e38f}},
      {"no stops", -3e38f, 3e38f, 2.0f, FALSE, {}},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strCase);
    jlt_cs.ResetEquations();
    CJointLimit jol;
    jol.jol_fLoStop = c.fLo;
    jol.jol_fHiStop = c.fHi;
    INDEX iRow = 0;
    // Starting with all bits set shows that unused row bits are cleared, not merely left unset.
    UWORD uwMask = 0xFFFF;
    jol.AddAngularEquations(Je(), {0, 1, 0}, c.fAngle, jlt_pboSrc, jlt_pboDst, iRow, uwMask, 4);
    EXPECT_EQ(iRow, c.bStop ? 1 : 0);
    // The shift of 4 places this limit's three bits at 4 to 6. The stop is the middle one, hence
    // 2.
    EXPECT_EQ((uwMask >> 4) & 7, c.bStop ? 2 : 0);
    EXPECT_EQ(uwMask & 0xFF8F, 0xFF8F);  // other bits untouched
    if (!c.bStop) continue;
    ExpectRow(Je(), 0, c.re);
    EXPECT_EQ(Je().je_vCfmRelative[0], 1e-5f);
    // Columns 3 to 5 hold the angular part and 0 to 2 the linear part. The destination gets the
    // negated axis, so the row acts on the relative turn.
    EXPECT_EQ(Je().je_mJ1.GetVector3(0, 3), (Vector3f{0, 1, 0}));
    EXPECT_EQ(Je().je_mJ2.GetVector3(0, 3), (Vector3f{0, -1, 0}));
    EXPECT_EQ(Je().je_mJ1.GetVector3(0, 0), (Vector3f{0, 0, 0}));
  }
}

// Without a target (-3e38) the motor asks for its velocity, cut to what reaches the stop in one
// step: at 0.99 with hi at 1 that is 0.01 / STEP. With a target it closes 0.2 of the gap per step,
// and the velocity's size is the cap, so -1 still yields +1. From 3 to -3 the gap is -6, which
// wraps to 2 pi - 6, about 0.283. A gap of 0.00004 writes no row.
TEST_F(JointLimitTest, AngularMotorRows) {
  struct {
    const char *strCase;
    FLOAT fLo, fHi, fAngle, fVelocity, fTarget;
    BOOL bMotor;
    FLOAT fC;
  } aCases[] = {
      {"free velocity motor", -3e38f, 3e38f, 0.0f, 2.0f, -3e38f, TRUE, 2.0f},
      {"clamped before hi", -1.0f, 1.0f, 0.99f, 5.0f, -3e38f, TRUE, 0.01f / STEP},
      {"clamped before lo", -1.0f, 1.0f, -0.995f, -5.0f, -3e38f, TRUE, -0.005f / STEP},
      {"range of 2 pi never clamps", -3.1415927f, 3.1415927f, 3.0f, 50.0f, -3e38f, TRUE, 50.0f},
      {"servo towards the target", -3e38f, 3e38f, 0.0f, 100.0f, 0.1f, TRUE, 0.1f * 0.2f / STEP},
      {"servo limited by the speed", -3e38f, 3e38f, 0.0f, -1.0f, 1.0f, TRUE, 1.0f},
      {"servo the short way round", -3e38f, 3e38f, 3.0f, 100.0f, -3.0f, TRUE, (TWO_PI - 6.0f) * 0.2f / STEP},
      {"inside the dead band", -3e38f, 3e38f, 0.0f, 100.0f, 0.00004f, FALSE, 0.0f},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strCase);
    jlt_cs.ResetEquations();
    CJointLimit jol;
    jol.jol_fLoStop = c.fLo;
    jol.jol_fHiStop = c.fHi;
    jol.jol_fVelocity = c.fVelocity;
    jol.jol_fDesiredPosition = c.fTarget;
    jol.SetFmax(30.0f);
    INDEX iRow = 0;
    // The motor's bit is set beforehand: a written row must keep it, and the dead band must clear
    // it.
    UWORD uwMask = 0x4;
    jol.AddAngularEquations(Je(), {1, 0, 0}, c.fAngle, jlt_pboSrc, jlt_pboDst, iRow, uwMask, 0);
    EXPECT_EQ(iRow, c.bMotor ? 1 : 0);
    EXPECT_EQ(uwMask, c.bMotor ? 0x4 : 0);
    if (!c.bMotor) continue;
    ExpectRow(Je(), 0, {c.fC, -30.0f, 30.0f});
    EXPECT_EQ(Je().je_vCfmRelative[0], 0.01f);
  }
}

// One call writes two rows here: friction first, then the locked stop. Friction asks for zero
// speed within plus or minus phy_fJointFriction.
TEST_F(JointLimitTest, FrictionRowAndDestinationsThatCannotTurn) {
  phy_fJointFriction = 0.5f;
  CHybridBody *pboHybrid = NewObject<CHybridBody>();
  CJointLimit jol;
  jol.jol_fLoStop = 0.0f;
  jol.jol_fHiStop = 0.0f;
  // Starting at 2 shows that rows are appended at the caller's index, which then ends at 4.
  INDEX iRow = 2;
  UWORD uwMask = 0;
  jol.AddAngularEquations(Je(), {0, 0, 1}, 0.5f, jlt_pboSrc, pboHybrid, iRow, uwMask, 0);
  EXPECT_EQ(iRow, 4);
  EXPECT_EQ(uwMask, 0x3);
  ExpectRow(Je(), 2, {0.0f, -0.5f, 0.5f});
  // A hybrid destination gets no angular part in either row, so the rows act on the source alone.
  for (INDEX r : {2, 3}) EXPECT_EQ(Je().je_mJ2.GetVector3(r, 3), (Vector3f{0, 0, 0}));
  iRow = 4;
  jol.AddLinearEquations(Je(), {0, 0, 1}, 0.5f, jlt_pboSrc, nullptr, iRow, uwMask, 0);
  EXPECT_EQ(Je().je_mJ2.GetVector3(4, 0), (Vector3f{0, 0, 0}));
  memDeleteObject(pboHybrid);
}

// Linear limits use two mask bits, stop then motor, where angular ones use three. Touching a stop
// already writes a row, with a zero right-hand side. At -0.1 with lo at 0, the stop row asks for
// 0.1 * k, and the motor's speed is cut to 0.1 / STEP, which just reaches lo.
TEST_F(JointLimitTest, LinearRows) {
  const FLOAT k = phy_fLimitSp / STEP;
  struct {
    const char *strCase;
    FLOAT fLo, fHi, fPosition, fVelocity, fTarget, fFmax;
    INDEX ctRows;
    UWORD uwMask;
    RowExpected areRows[2];
  } aCases[] = {
      {"inside, no motor", 0.0f, 1.0f, 0.5f, 0.0f, -3e38f, 0.0f, 0, 0, {}},
      {"exactly at lo", 0.0f, 1.0f, 0.0f, 0.0f, -3e38f, 0.0f, 1, 1, {{0.0f, 0.0f, 3e38f}}},
      {"exactly at hi", 0.0f, 1.0f, 1.0f, 0.0f, -3e38f, 0.0f, 1, 1, {{0.0f, -3e38f, 0.0f}}},
      {"below lo with motor",
       0.0f,
       1.0f,
       -0.1f,
       2.0f,
       -3e38f,
       10.0f,
       2,
       3,
       {{0.1f * k, 0.0f, 3e38f}, {0.1f / STEP, -10.0f, 10.0f}}},
      // Both stop tests of the motor hold; the one against hi is made last.
      {"hi below lo writes no stop", 1.0f, 0.0f, 0.5f, 2.0f, -3e38f, 10.0f, 1, 2, {{-0.5f / STEP, -10.0f, 10.0f}}},
      {"servo", 0.0f, 1.0f, 0.5f, 4.0f, 0.6f, 10.0f, 1, 2, {{0.1f * k, -10.0f, 10.0f}}},
      {"servo in the dead band", 0.0f, 1.0f, 0.5f, 4.0f, 0.50001f, 10.0f, 0, 0, {}},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strCase);
    jlt_cs.ResetEquations();
    CJointLimit jol;
    jol.jol_fLoStop = c.fLo;
    jol.jol_fHiStop = c.fHi;
    jol.jol_fVelocity = c.fVelocity;
    jol.jol_fDesiredPosition = c.fTarget;
    jol.jol_fFmax = c.fFmax;
    INDEX iRow = 0;
    // Both bits start set, so a case that expects 0, 1 or 2 also proves the clearing.
    UWORD uwMask = 0x3;
    jol.AddLinearEquations(Je(), {1, 0, 0}, c.fPosition, jlt_pboSrc, jlt_pboDst, iRow, uwMask, 0);
    EXPECT_EQ(iRow, c.ctRows);
    EXPECT_EQ(uwMask, c.uwMask);
    for (INDEX r = 0; r < c.ctRows; r++) {
      ExpectRow(Je(), r, c.areRows[r]);
      EXPECT_EQ(Je().je_mJ1.GetVector3(r, 0), (Vector3f{1, 0, 0}));
      EXPECT_EQ(Je().je_mJ2.GetVector3(r, 0), (Vector3f{-1, 0, 0}));
    }
  }
}

// The first velocity of 0.01 is too small to raise the flag; going on to -0.02 raises it. A new
// target leaves that flag alone, but a target within 0.01 of the last one counts as the same and
// clears it.
TEST_F(JointLimitTest, TargetsAndVelocitiesSetTheirFlags) {
  CJointLimit jol;
  EXPECT_TRUE(jol.IsSameAngPosition());
  jol.SetVelocity(0.01f);
  EXPECT_FALSE(jol.IsAngVelocityUpdated());
  jol.SetVelocity(-0.02f);
  EXPECT_TRUE(jol.IsAngVelocityUpdated());
  jol.SetDesiredPosition(1.0f);
  EXPECT_FALSE(jol.IsSameAngPosition());
  EXPECT_TRUE(jol.IsAngVelocityUpdated());
  jol.SetDesiredPosition(1.01f);
  EXPECT_TRUE(jol.IsSameAngPosition());
  EXPECT_FALSE(jol.IsAngVelocityUpdated());
}

// Linking puts a joint at the head of both bodies' lists, so jlt_pboSrc lists joints 2, 1, 0. It
// is the destination of joint 0 but the source of the others, so taking joint 1 out must mend the
// link on the side that belongs to each body.
TEST_F(JointBaseTest, UnlinkingRepairsTheRightSide) {
  // A list of three joints on one body, the middle one taken out.
  CDynamicBody *pboOther = NewObject<CDynamicBody>();
  CTestJoint *apjo[3];
  for (CTestJoint *&pjo : apjo) pjo = NewObject<CTestJoint>();
  tstLinkJoint(apjo[0], pboOther, jlt_pboSrc);  // jlt_pboSrc is the destination here
  tstLinkJoint(apjo[1], jlt_pboSrc, pboOther);
  tstLinkJoint(apjo[2], jlt_pboSrc, nullptr);
  EXPECT_EQ(jlt_pboSrc->bo_pjoFirst, apjo[2]);
  EXPECT_EQ(apjo[2]->GetNextInBody(jlt_pboSrc), apjo[1]);
  EXPECT_EQ(apjo[1]->GetNextInBody(jlt_pboSrc), apjo[0]);
  EXPECT_EQ(apjo[1]->GetNextInBody(pboOther), apjo[0]);
  // Asking about a body the joint does not hold gives null rather than some other list's next
  // joint.
  EXPECT_EQ(apjo[1]->GetNextInBody(jlt_pboDst), nullptr);
  apjo[1]->Detach();
  EXPECT_EQ(apjo[2]->GetNextInBody(jlt_pboSrc), apjo[0]);
  EXPECT_EQ(pboOther->bo_pjoFirst, apjo[0]);
  EXPECT_EQ(apjo[0]->GetNextInBody(jlt_pboSrc), nullptr);
  EXPECT_TRUE(jlt_pboSrc->HasFlags(ASF_ACTIVE));
  EXPECT_TRUE(pboOther->HasFlags(ASF_ACTIVE));
  // A joint with no bodies detaches as a no-op.
  apjo[1]->Detach();
  QuatVect qv;
  // Without bodies the result is all zeros, the rotation included, and not the identity placement.
  EXPECT_EQ(apjo[1]->GetPositionInSrc(qv), (QuatVect{{0, 0, 0, 0}, {0, 0, 0}}));
  // Deleting the joints must also take them off the bodies' lists, which the next check confirms,
  // so they go before pboOther.
  for (CTestJoint *pjo : apjo) memDeleteObject(pjo);
  EXPECT_EQ(jlt_pboSrc->bo_pjoFirst, nullptr);
  memDeleteObject(pboOther);
}
