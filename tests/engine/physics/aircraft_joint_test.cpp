/*
 * Checks the equation rows that an aircraft joint builds: one for an angle that is past its stop
 * or driven by a motor, then three that push the source body along its axes. The fixture makes the
 * joint from a template and links it to one body with no destination. Tests set the joint's
 * fields, run Prepare and Build on a block and read the rows through Je. The rest covers waking a
 * sleeping body and saving the template.
 */
#include <gtest/gtest.h>

#include "core/memory/memory.h"
#include "engine/physics/aircraft_joint.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/joint_links.h"

namespace {
// A joint from the template flying a source body alone.
class AircraftJointTest : public SteppingFixture {
protected:
  CDynamicBody *aj_pboA = nullptr;
  CAircraftJoint *aj_pjo = nullptr;
  void SetUp() override {
    SteppingFixture::SetUp();
    aj_pboA = PlacedBody<CDynamicBody>(Placement(0, 0, 0));
    CAircraftJointTemplate jt;
    aj_pjo = static_cast<CAircraftJoint *>(jt.CreateJoint());
    tstLinkJoint(aj_pjo, aj_pboA, nullptr);
  }
  void TearDown() override {
    // The joint is linked to the body, so it goes first.
    memDeleteObject(aj_pjo);
    memDeleteObject(aj_pboA);
    SteppingFixture::TearDown();
  }
};
}  // namespace

TEST_F(AircraftJointTest, ReadsItsThreeAnglesAndAlwaysWritesTheMotorRows) {
  EXPECT_EQ(aj_pjo->jo_jolBankingLimit.jol_fHiStop, 3.2288592f);
  EXPECT_EQ(aj_pjo->jo_fFrontAxisVel, 0.0f);
  const struct {
    const char *strCase;
    Quaternion4f qSource;
    BOOL bNarrowStops;  // ±10 degrees on all three angles
    INDEX ctRows;
    // The motor rows set 0xE00 in every case; passing a stop adds 0x02 for heading, 0x10 for
    // banking or 0x80 for pitch. The default stops lie beyond pi, so no angle from -pi to pi
    // reaches them, and a turn of 350 degrees must count as 10 the other way to add no row.
    UWORD uwMask;
  } aCases[] = {
      {"level, default stops", MTH_IDENTITYQUAT, FALSE, 3, 0xE00},
      {"turned right round, default stops", Turn({0, 1, 0}, 350.0f * DEG), FALSE, 3, 0xE00},
      {"level, narrow stops", MTH_IDENTITYQUAT, TRUE, 3, 0xE00},
      {"heading 30", Turn({0, 1, 0}, 30.0f * DEG), TRUE, 4, 0xE02},
      {"banking 20", Turn({0, 0, 1}, 20.0f * DEG), TRUE, 4, 0xE10},
      {"pitch 20", Turn({1, 0, 0}, 20.0f * DEG), TRUE, 4, 0xE80},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strCase);
    for (CJointLimit *pjol : {&aj_pjo->jo_jolHeadingLimit, &aj_pjo->jo_jolBankingLimit, &aj_pjo->jo_jolPitchLimit}) {
      pjol->jol_fLoStop = c.bNarrowStops ? -10.0f * DEG : -3.2288592f;
      pjol->jol_fHiStop = c.bNarrowStops ? 10.0f * DEG : 3.2288592f;
    }
    // One joint serves all the cases, so the mask is cleared to keep an earlier case's bits out of
    // this check.
    aj_pjo->jo_uwActiveEquation = 0;
    aj_pboA->SetRelPlacement({c.qSource, {0, 0, 0}});
    CSingleJointBlock sjb;
    sjb.Prepare(aj_pjo, aj_pboA, nullptr, 0.01f);
    ASSERT_EQ(sjb.Build(aj_pjo), c.ctRows);
    EXPECT_EQ(aj_pjo->jo_uwActiveEquation, c.uwMask);
    const Matrix33f R = mthQuatToMatrix(c.qSource);
    EXPECT_EQ(aj_pjo->jo_vHeadingAxis, (Vector3f{0, 1, 0}));
    // Banking and pitch follow the source body's own z and x axes, while the heading axis stays at
    // y however the body is turned.
    EXPECT_EQ(aj_pjo->jo_vBankingAxis, R.Column(2));
    EXPECT_EQ(aj_pjo->jo_vPitchAxis, R.Column(0));
    if (c.ctRows == 4) {
      EXPECT_EQ(sjb.Je().je_vHi[0], 0.0f);  // past the high stop: pulled back only
    }
  }
}

TEST_F(AircraftJointTest, MotorRowsPushTheSourceAloneWithinTheirForces) {
  CDynamicBody *pboB = PlacedBody<CDynamicBody>(Placement(0, 5, 0));
  aj_pjo->Unlink();
  tstLinkJoint(aj_pjo, aj_pboA, pboB);
  aj_pjo->jo_fRightAxisDeccelForce = 1.0f;
  aj_pjo->jo_fRightAxisAccelForce = 2.0f;
  aj_pjo->jo_fRightAxisVel = 3.0f;
  aj_pjo->jo_fUpAxisDeccelForce = 4.0f;
  aj_pjo->jo_fUpAxisAccelForce = 5.0f;
  aj_pjo->jo_fUpAxisVel = -6.0f;
  aj_pjo->jo_vFrontAxis = {0, 0, -1};
  // The bodies are level and within the stops, so it is this motor that adds the heading row: 1 +
  // 3 = 4 rows.
  aj_pjo->jo_jolHeadingLimit.SetFmax(8.0f);
  aj_pjo->jo_jolHeadingLimit.SetVelocity(1.0f);
  CSingleJointBlock sjb;
  sjb.Prepare(aj_pjo, aj_pboA, pboB, 0.01f);
  ASSERT_EQ(sjb.Build(aj_pjo), 4);
  CJointEquations &je = sjb.Je();
  // The heading motor turns against the destination.
  EXPECT_EQ(je.je_mJ1.GetVector3(0, 3), (Vector3f{0, 1, 0}));
  EXPECT_EQ(je.je_mJ2.GetVector3(0, 3), (Vector3f{0, -1, 0}));
  const struct {
    Vector3f vAxis;
    // The low bound is the deceleration force negated, the high bound the acceleration force, and
    // fC the speed wanted. The front row's forces and speed were not set, so it is still written,
    // with zeros.
    FLOAT fLo, fHi, fC;
  } aRows[3] = {{{1, 0, 0}, -1, 2, 3}, {{0, 1, 0}, -4, 5, -6}, {{0, 0, -1}, 0, 0, 0}};
  for (INDEX i = 0; i < 3; i++) {
    // Row 0 is the heading motor's, so the three push rows start at 1.
    const INDEX r = 1 + i;
    EXPECT_EQ(je.je_mJ1.GetVector3(r, 0), aRows[i].vAxis) << i;
    EXPECT_EQ(je.je_mJ2.GetVector3(r, 0), (Vector3f{0, 0, 0})) << i;
    EXPECT_EQ(je.je_vLo[r], aRows[i].fLo) << i;
    EXPECT_EQ(je.je_vHi[r], aRows[i].fHi) << i;
    EXPECT_EQ(je.je_vC[r], aRows[i].fC) << i;
    EXPECT_EQ(je.je_vCfmRelative[r], 0.0f) << i;
  }
  // The joint lives on until TearDown, so it must let go of this body before the body is deleted.
  aj_pjo->Unlink();
  memDeleteObject(pboB);
}

TEST_F(AircraftJointTest, KeepAwakeWakesWhileAnythingIsDriven) {
  const struct {
    const char *strCase;
    void (*pfSet)(CAircraftJoint *);
    BOOL bWakes;
  } aCases[] = {
      {"all settled", [](CAircraftJoint *) {}, FALSE},
      {"a slow front speed", [](CAircraftJoint *pjo) { pjo->jo_fFrontAxisVel = 0.00005f; }, FALSE},
      {"flying up", [](CAircraftJoint *pjo) { pjo->jo_fUpAxisVel = -0.5f; }, TRUE},
      {"pitch driven", [](CAircraftJoint *pjo) { pjo->jo_jolPitchLimit.SetVelocity(0.5f); }, TRUE},
      {"banking target moved", [](CAircraftJoint *pjo) { pjo->jo_jolBankingLimit.SetDesiredPosition(0.3f); }, TRUE},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strCase);
    CAircraftJointTemplate jt;
    CAircraftJoint *pjo = static_cast<CAircraftJoint *>(jt.CreateJoint());
    tstLinkJoint(pjo, aj_pboA, nullptr);
    c.pfSet(pjo);
    // Put to sleep only after linking and setting, so that the flag read below shows what
    // KeepAwake alone did.
    aj_pboA->Deactivate();
    pjo->KeepAwake();
    EXPECT_EQ(aj_pboA->HasFlags(ASF_ACTIVE), c.bWakes);
    memDeleteObject(pjo);
  }
}

TEST_F(AircraftJointTest, ItsTemplateRoundTripsThroughAHolder) {
  CAircraftJointTemplate jt;
  EXPECT_EQ(jt.GetGizmoBox().x1, 0.0125f);
  CJoint *pjo = JointFromHolderRoundTrip(NewObject<CAircraftJointTemplate>());
  ASSERT_NE(pjo, nullptr);
  // The type must be known before the casts below. The values after it are the defaults, which
  // have to survive the save and load.
  ASSERT_EQ(pjo->mdGetDataType(), mdGetType<CAircraftJoint>());
  EXPECT_EQ(static_cast<CAircraftJoint *>(pjo)->jo_vFrontAxis, (Vector3f{0, 0, 1}));
  EXPECT_EQ(static_cast<CAircraftJoint *>(pjo)->jo_jolPitchLimit.jol_fLoStop, -3.2288592f);
  memDeleteObject(pjo);
}
