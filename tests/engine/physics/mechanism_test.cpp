/*
 * Checks how a mechanism of physics parts drives the bones of a renderable, and which mechanisms
 * ignore each other's collisions. The motion tests hand a renderable to a mechanism, hang parts
 * with bodies on it, set the animation time and pass a query through ApplyToQuery, which replaces
 * animated values in place. The time since the take-over decides how far the result leans from
 * animation to physics. Other tests cover part frames, destruction, ignore lists and the ray
 * query. Animation time and ray query outlive a test, so the fixture restores the one and resets
 * the other.
 */
#include "engine/physics/mechanism.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/handles/handles.h"
#include "core/memory/memory.h"
#include "engine/model/anim_time.h"
#include "engine/model/evaluation_query.h"
#include "engine/model/model_instance.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/mechanism_template.h"
#include "engine/physics/ray_query.h"
#include "engine/render/model_renderable.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/joint_links.h"
#include "tests/support/mechanism_assembly.h"

namespace {
// Half of a 90 degree turn is 45 degrees, and sin 45 = cos 45 = sqrt(0.5), so one constant fills
// both the axis part and the w part of the quaternion.
const FLOAT S = std::sqrt(0.5f);
// A quarter turn about Y: X goes to -Z, Z to X.
const Quaternion4f QUARTER_Y = {0.0f, S, 0.0f, S};

QuatVect At(const Quaternion4f &q, FLOAT x, FLOAT y, FLOAT z) { return {q, {x, y, z}}; }

class MechanismTest : public PhysicsFixture {
protected:
  // The animation time is shared by the whole process; it is kept here so that TearDown can give
  // the next test the time this one found.
  Time mt_tmSaved;
  CModelRenderable *mt_pmr = nullptr;
  // Deleted by TearDown together with mt_pmr. A test that keeps its mechanisms in local pointers
  // has to delete them itself.
  CMechanism *mt_pmch = nullptr;

  void SetUp() override {
    PhysicsFixture::SetUp();
    mt_tmSaved = anmGetCurrentTime();
  }
  void TearDown() override {
    // The mechanism goes first, while the renderable it took over still exists. Its destruction
    // lets go of the renderable without deleting it, so the renderable needs its own delete below.
    tstDeleteMechanism(mt_pmch);
    mt_pmch = nullptr;
    if (mt_pmr != nullptr) memDeleteObject(mt_pmr);
    mt_pmr = nullptr;
    cldResetRayQuery();
    anmSetCurrentTime(mt_tmSaved);
    PhysicsFixture::TearDown();
  }

  static Time Seconds(FLOAT f) { return Time::FromSeconds(f); }
  CModelRenderable *Renderable(const QuatVect &qv, const Vector3f &vStretch = {1, 1, 1}) {
    // The stretch and the placement are in place before Initialize runs. The caller owns the
    // result.
    CModelRenderable *pmr = NewObject<CModelRenderable>();
    pmr->mr_pmiModelInstance->mi_vStretch = vStretch;
    pmr->SetRelPlacement(qv);
    pmr->Initialize();
    return pmr;
  }
  CDynamicBody *Body(const QuatVect &qv) { return PlacedBody<CDynamicBody>(qv); }
  CTestBoxHull *Hull(const QuatVect &qv, CAspect *pasParent = nullptr) {
    CTestBoxHull *phu = NewObject<CTestBoxHull>();
    // The parent is set before the placement, so for a hull below a body qv is relative to that
    // body; without a parent it is a world placement.
    if (pasParent != nullptr) phu->SetParent(pasParent);
    phu->SetRelPlacement(qv);
    phu->Initialize();
    return phu;
  }
  // The mechanism of the fixture driving a renderable at the origin, taken
  // over at 10 s; the animation time is 10 s + fElapsed.
  CMechanismMotionHandler &TakeOver(FLOAT fElapsed, const Vector3f &vStretch = {1, 1, 1}) {
    // Both objects are made on the first call only. A further call in the same test takes the same
    // renderable over again at 10 s and just moves the clock, so vStretch counts only the first
    // time.
    if (mt_pmr == nullptr) mt_pmr = Renderable(Placement(0, 0, 0), vStretch);
    if (mt_pmch == nullptr) mt_pmch = tstNewMechanism("Car");
    tstTakeOverRenderable(*mt_pmch, mt_pmr, Seconds(10.0f));
    anmSetCurrentTime(timAddTime(Seconds(10.0f), Seconds(fElapsed)));
    return *mt_pmch->mch_pmmhMotionHandler;
  }
  // A query for the names, with animated values (1, 2, 3) and no rotation.
  static CEvaluationQuery Query(std::initializer_list<const char *> astrNames, BOOL bLengths = TRUE) {
    CEvaluationQuery eq;
    for (const char *strName : astrNames) {
      // The arrays run in parallel: index i holds the name, position, rotation and length of one
      // bone, in the order the names were given.
      eq.eq_aidEnvelopes.Push() = IDENT::FromText(strName);
      eq.eq_apePositions.Push().er_vResult = {1, 2, 3};
      eq.eq_areRotations.Push().er_vResult = MTH_IDENTITYQUAT;
      // Without lengths this array stays empty while the others are filled, which is the form of
      // query that ApplyToQuery turns down.
      if (bLengths) eq.eq_afPosLengths.Push() = 1.0f;
    }
    return eq;
  }
};

class MechanismMotionHandlerTest : public MechanismTest {};
class MechanismCollisionTest : public MechanismTest {};
}  // namespace

TEST_F(MechanismMotionHandlerTest, TheBlendFactorReachesFullPhysicsAfterAFifthOfASecond) {
  CMechanismMotionHandler &mmh = TakeOver(0.0f);
  const struct {
    FLOAT fElapsed;
    // The factor is the elapsed time over 0.2 s, held within 0 to 1: 0.1 s gives 0.5, 0.3 s gives
    // 1 and not 1.5, and a clock set back to before the take-over (-0.1 s) gives 0 and not -0.5.
    FLOAT fExpected;
  } aCases[] = {{0.0f, 0.0f}, {0.1f, 0.5f}, {0.2f, 1.0f}, {0.3f, 1.0f}, {-0.1f, 0.0f}};
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.fElapsed);
    anmSetCurrentTime(timAddTime(Seconds(10.0f), Seconds(c.fElapsed)));
    EXPECT_NEAR(mmh.GetBlendFactor(), c.fExpected, 1e-6f);
  }
}

TEST_F(MechanismMotionHandlerTest, PartsAreFoundByNameAndParentIndicesOutsideTheArrayNameNone) {
  CMechanismMotionHandler &mmh = TakeOver(1.0f);
  // The parts get indices 0 to 3. The second "Wheel" shares its name with part 1, and the search
  // has to return the earlier one. Parent 5 lies past the end of the four parts, -1 and -2 lie
  // below the start, and all three must give no parent.
  tstAddMechanismPart(*mt_pmch, {"Root", -1});
  tstAddMechanismPart(*mt_pmch, {"Wheel", 0});
  tstAddMechanismPart(*mt_pmch, {"Wheel", 5});
  tstAddMechanismPart(*mt_pmch, {"Lost", -2});
  CStaticStackArray<CMechanismPart> &apt = mt_pmch->mch_aptMechanismParts;
  EXPECT_EQ(mmh.FindPart(IDENT::FromText("Wheel")), &apt[1]);
  EXPECT_EQ(mmh.FindPart(IDENT::FromText("Door")), nullptr);
  EXPECT_EQ(mmh.GetParentPart(&apt[1]), &apt[0]);
  EXPECT_EQ(mmh.GetParentPart(&apt[0]), nullptr);
  EXPECT_EQ(mmh.GetParentPart(&apt[2]), nullptr);
  EXPECT_EQ(mmh.GetParentPart(&apt[3]), nullptr);
}

TEST_F(MechanismMotionHandlerTest, QueriesItCannotServeAreLeftUntouched) {
  CMechanismMotionHandler &mmh = TakeOver(1.0f);
  // This part could serve the query, so in each case below the only thing that holds it back is
  // the one condition that the case changes.
  tstAddMechanismPart(*mt_pmch, {"Root", -1, Body(Placement(5, 0, 0))});
  const struct {
    const char *strName;
    BOOL bLengths;
    BOOL bEvaluatingAnim;
    BOOL bRenderableGone;
  } aCases[] = {
      {"without position lengths", FALSE, FALSE, FALSE},
      {"while the animation is evaluated", TRUE, TRUE, FALSE},
      {"once the renderable is gone", TRUE, FALSE, TRUE},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strName);
    CEvaluationQuery eq = Query({"Root"}, c.bLengths);
    mmh.mmh_bEvaluatingAnim = c.bEvaluatingAnim;
    // The handle is kept so that the end of the pass can put it back. Together with clearing
    // mmh_bEvaluatingAnim this stops one case from leaking into the next, and the served query
    // after the loop depends on it too.
    const Handle<CModelRenderable> hre = mt_pmch->mch_hre;
    if (c.bRenderableGone) mt_pmch->mch_hre = nullptr;
    EXPECT_FALSE(mmh.ApplyToQuery(eq));
    EXPECT_EQ(eq.eq_apePositions[0].er_vResult, (Vector3f{1, 2, 3}));
    EXPECT_EQ(eq.eq_areRotations[0].er_vResult, MTH_IDENTITYQUAT);
    mmh.mmh_bEvaluatingAnim = FALSE;
    mt_pmch->mch_hre = hre;
  }
  // The same query with lengths is served.
  CEvaluationQuery eq = Query({"Root"});
  // One second after the take-over the factor is 1, so nothing of the animated (1, 2, 3) is left
  // and the bone sits at the body's (5, 0, 0).
  EXPECT_TRUE(mmh.ApplyToQuery(eq));
  ExpectNear(eq.eq_apePositions[0].er_vResult, {5, 0, 0});
}

TEST_F(MechanismMotionHandlerTest, NamesWithoutADrivingPartKeepTheirAnimation) {
  CMechanismMotionHandler &mmh = TakeOver(1.0f);
  // Each part has a body, so a missing body is never the reason for a refusal. "Hatch" has a valid
  // parent and is held back by its last argument, TRUE; "Orphan" and "Damaged" have parent indices
  // that name no part and are not the root's -1.
  tstAddMechanismPart(*mt_pmch, {"Root", -1, Body(Placement(5, 0, 0))});
  tstAddMechanismPart(*mt_pmch, {"Hatch", 0, Body(Placement(6, 0, 0)), nullptr, nullptr, Placement(0, 0, 0), TRUE});
  tstAddMechanismPart(*mt_pmch, {"Orphan", 5, Body(Placement(7, 0, 0))});
  tstAddMechanismPart(*mt_pmch, {"Damaged", -2, Body(Placement(8, 0, 0))});
  tstAddMechanismPart(*mt_pmch, {"Spare", 0, Body(Placement(9, 0, 0))});
  ASSERT_EQ(mt_pmch->mch_aptMechanismParts.Count(), 5);
  // "Door" has no part at all. "Root" and "Spare" are left out of the query, and parts nobody
  // asked for must not turn the result into TRUE.
  CEvaluationQuery eq = Query({"Door", "Hatch", "Orphan", "Damaged"});
  EXPECT_FALSE(mmh.ApplyToQuery(eq));
  for (INDEX i = 0; i < eq.eq_aidEnvelopes.Count(); i++) {
    SCOPED_TRACE(eq.eq_aidEnvelopes[i].GetText());
    EXPECT_EQ(eq.eq_apePositions[i].er_vResult, (Vector3f{1, 2, 3}));
    EXPECT_EQ(eq.eq_areRotations[i].er_vResult, MTH_IDENTITYQUAT);
  }
}

TEST_F(MechanismMotionHandlerTest, UnderFullPhysicsBonesTakeThePartsPlacementsRelativeToTheirParents) {
  // The model is stretched twice along X; the renderable stands at the origin.
  CMechanismMotionHandler &mmh = TakeOver(0.3f, {2, 1, 1});
  tstAddMechanismPart(*mt_pmch, {"Root", -1, Body(At(QUARTER_Y, 4, 0, 0))});
  tstAddMechanismPart(*mt_pmch, {"Arm", 0, Body(Placement(4, 0, -3))});
  // The child is asked for before its parent, so results must go by name and not by the order of
  // the parts.
  CEvaluationQuery eq = Query({"Arm", "Root"});
  EXPECT_TRUE(mmh.ApplyToQuery(eq));
  // The arm lies 3 along -Z of the world, which is +X of the turned root.
  ExpectNear(eq.eq_apePositions[0].er_vResult, {1.5f, 0, 0});
  // The arm's body is unturned in the world, so relative to the turned root it carries the
  // opposite quarter turn.
  ExpectNear(eq.eq_areRotations[0].er_vResult, mthQuatConjugate(QUARTER_Y));
  ExpectNear(eq.eq_apePositions[1].er_vResult, {2, 0, 0});
  ExpectNear(eq.eq_areRotations[1].er_vResult, QUARTER_Y);
}

TEST_F(MechanismMotionHandlerTest, WhileBlendingInAChildPartMovesFromItsAnimationToThePhysics) {
  const struct {
    FLOAT fElapsed;
    Vector3f vPosition;
    Quaternion4f qRotation;
  } aCases[] = {
      // At f = 0 exactly the animated values.
      {0.0f, {1, 2, 3}, MTH_IDENTITYQUAT},
      // Half-way: the mid-point, and half the quarter turn.
      {0.1f, {2.5f, 1, 1.5f}, {0.0f, std::sin(0.3926991f), 0.0f, std::cos(0.3926991f)}},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.fElapsed);
    CMechanismMotionHandler &mmh = TakeOver(c.fElapsed);
    // The mechanism lives on across the passes, so the parts are added in the first one only;
    // adding them again would double the names.
    if (mt_pmch->mch_aptMechanismParts.Count() == 0) {
      tstAddMechanismPart(*mt_pmch, {"Root", -1, Body(Placement(0, 0, 0))});
      tstAddMechanismPart(*mt_pmch, {"Arm", 0, Body(At(QUARTER_Y, 4, 0, 0))});
    }
    CEvaluationQuery eq = Query({"Arm"});
    EXPECT_TRUE(mmh.ApplyToQuery(eq));
    // At factor 0 the animated values must come back bit for bit, hence the exact comparison; the
    // blended case allows for rounding.
    if (c.fElapsed == 0.0f) {
      EXPECT_EQ(eq.eq_apePositions[0].er_vResult, c.vPosition);
      EXPECT_EQ(eq.eq_areRotations[0].er_vResult, c.qRotation);
    } else {
      ExpectNear(eq.eq_apePositions[0].er_vResult, c.vPosition);
      ExpectNear(eq.eq_areRotations[0].er_vResult, c.qRotation);
    }
  }
}

TEST_F(MechanismMotionHandlerTest, ARootPartBlendsFromTheAnimationCarriedOnFromTheTakeOver) {
  // Taken over at the origin moving at 10 m/s along X; the renderable has
  // been moved to (2, 0, 0) since, and the root body sits at (4, 0, 0).
  mt_pmr = Renderable(Placement(0, 0, 0));
  mt_pmch = tstNewMechanism("Car");
  tstTakeOverRenderable(*mt_pmch, mt_pmr, Seconds(10.0f), {10, 0, 0});
  mt_pmr->SetRelPlacement(Placement(2, 0, 0));
  tstAddMechanismPart(*mt_pmch, {"Root", -1, Body(Placement(4, 0, 0))});
  CMechanismMotionHandler &mmh = *mt_pmch->mch_pmmhMotionHandler;
  const struct {
    FLOAT fElapsed;
    Vector3f vPosition;
  } aCases[] = {
      // The animated (1, 2, 3) seen from the renderable: 2 back along X.
      {0.0f, {-1, 2, 3}},
      // After 0.1 s the take-over placement moved on by 1: (0, 2, 3), half-way
      // to the body's (2, 0, 0) relative to the renderable.
      {0.1f, {1, 1, 1.5f}},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.fElapsed);
    anmSetCurrentTime(timAddTime(Seconds(10.0f), Seconds(c.fElapsed)));
    CEvaluationQuery eq = Query({"Root"});
    EXPECT_TRUE(mmh.ApplyToQuery(eq));
    ExpectNear(eq.eq_apePositions[0].er_vResult, c.vPosition);
    ExpectNear(eq.eq_areRotations[0].er_vResult, MTH_IDENTITYQUAT);
  }
}

TEST_F(MechanismTest, APartFrameIsItsBodyOrHullWithTheAspectOffsetTakenOff) {
  CDynamicBody *pbo = Body(At(QUARTER_Y, 1, 2, 3));
  CTestBoxHull *phu = Hull(Placement(5, 0, 0));
  mt_pmch = tstNewMechanism("Doll");
  const QuatVect qvOffset = At(QUARTER_Y, 1, 0, 0);
  // The order of turning and stepping matters: (1, 2, 3) less an unturned step of (1, 0, 0) is (0,
  // 2, 3). Taking the step along the body's turned X, which is -Z, would give (1, 2, 4) instead.
  tstAddMechanismPart(*mt_pmch, {"Body", -1, pbo, nullptr, nullptr, qvOffset});
  tstAddMechanismPart(*mt_pmch, {"Hull", 0, nullptr, phu, nullptr, Placement(0, 1, 0)});
  // With neither body nor hull the part starts from the origin, and its offset is still taken off:
  // 0 - 1 = -1 along Y.
  tstAddMechanismPart(*mt_pmch, {"None", 0, nullptr, nullptr, nullptr, Placement(0, 1, 0)});
  const struct {
    const char *strName;
    QuatVect qvExpected;
  } aCases[] = {
      // The offset's turn undoes the body's; its X step is taken off along
      // the part's (unturned) X.
      {"body", At(MTH_IDENTITYQUAT, 0, 2, 3)},
      {"hull", At(MTH_IDENTITYQUAT, 5, -1, 0)},
      {"neither", At(MTH_IDENTITYQUAT, 0, -1, 0)},
  };
  for (INDEX i = 0; i < 3; i++) {
    SCOPED_TRACE(aCases[i].strName);
    const QuatVect qv = mt_pmch->mch_aptMechanismParts[i].GetPlacement();
    ExpectNear(qv.q, aCases[i].qvExpected.q);
    ExpectNear(qv.v, aCases[i].qvExpected.v);
  }
}

TEST_F(MechanismTest, DestructionTakesThePartsAlongAndLetsTheRenderableGo) {
  CModelRenderable *pmrCarrier = Renderable(Placement(0, 0, 0));
  mt_pmr = Renderable(Placement(0, 0, 0));
  mt_pmr->SetParent(pmrCarrier);
  // Held in a local and not in mt_pmch, because the test deletes it itself and TearDown must not
  // do so a second time.
  CMechanism *pmch = tstNewMechanism("Car");
  CDynamicBody *pboRoot = Body(Placement(0, 0, 0));
  CTestBoxHull *phuRoot = Hull(Placement(0, 0, 0), pboRoot);  // below the body, taken with it
  CDynamicBody *pboWheel = Body(Placement(1, 0, 0));
  CTestBoxHull *phuWheel = Hull(Placement(1, 0, 0));  // a tree of its own
  CHingeJoint *pjo = NewObject<CHingeJoint>();
  tstLinkJoint(pjo, pboWheel, pboRoot);
  tstAddMechanismPart(*pmch, {"Root", -1, pboRoot, phuRoot});
  tstAddMechanismPart(*pmch, {"Wheel", 0, pboWheel, phuWheel, pjo});
  CMechanismPartParametersWheel *pmppw = NewObject<CMechanismPartParametersWheel>();
  pmch->mch_aptMechanismParts[1].mp_pmppParameters = pmppw;
  tstTakeOverRenderable(*pmch, mt_pmr, Seconds(0.0f));
  void *apvGone[] = {pboRoot, phuRoot, pboWheel, phuWheel, pjo, pmppw, pmch->mch_pmmhMotionHandler, pmch};
  ULONG aulHandles[8];
  // Handles have to be taken while the objects are alive. Afterwards a handle that resolves to
  // null proves its object is gone, without touching freed memory.
  for (INDEX i = 0; i < 8; i++) aulHandles[i] = hdlPointerToHandle(apvGone[i]);

  tstDeleteMechanism(pmch);
  for (INDEX i = 0; i < 8; i++) EXPECT_EQ(hdlHandleToPointer(aulHandles[i]), nullptr) << i;
  // The renderable outlives the mechanism but leaves its carrier, and the link is cut on both
  // sides. Deleting the carrier below therefore leaves mt_pmr for TearDown to delete.
  EXPECT_EQ(mt_pmr->as_pasParent, nullptr);
  EXPECT_EQ(pmrCarrier->as_pasFirstChild, nullptr);
  memDeleteObject(pmrCarrier);
}

TEST_F(MechanismCollisionTest, RelatedMechanismsIgnoreEachOtherBothWays) {
  CMechanism *pmchA = tstNewMechanism("A"), *pmchB = tstNewMechanism("B");
  CMechanism *pmchChild = tstNewMechanism("Trailer"), *pmchOther = tstNewMechanism("Other");
  tstIgnoreEachOther(*pmchA, *pmchB);
  pmchChild->mch_hmchParentMechanism = pmchA;
  // A longer list on one side is searched from the shorter one.
  CMechanism *pmchC = tstNewMechanism("C");
  tstIgnoreEachOther(*pmchB, *pmchC);
  const struct {
    CMechanism *pmchX;
    CMechanism *pmchY;
    BOOL bIgnored;
  } aCases[] = {
      {pmchA, pmchB, TRUE},  {pmchB, pmchA, TRUE},      {pmchA, pmchChild, TRUE},  {pmchChild, pmchA, TRUE},
      {pmchB, pmchC, TRUE},  {pmchC, pmchB, TRUE},      {pmchA, pmchOther, FALSE}, {pmchOther, pmchA, FALSE},
      {pmchA, pmchC, FALSE}, {pmchChild, pmchB, FALSE},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(::testing::Message() << c.pmchX->mch_idMechanismName.GetText() << " / "
                                      << c.pmchY->mch_idMechanismName.GetText());
    EXPECT_EQ(c.pmchX->IgnoresCollisionWith(c.pmchY), c.bIgnored);
  }

  // Destroying B takes it out of every list that held it.
  tstDeleteMechanism(pmchB);
  EXPECT_EQ(pmchA->mch_cmechIgnoreList.Count(), 0);
  EXPECT_EQ(pmchC->mch_cmechIgnoreList.Count(), 0);
  EXPECT_FALSE(pmchA->IgnoresCollisionWith(pmchC));
  // A parent that is gone relates to nothing.
  tstDeleteMechanism(pmchA);
  EXPECT_FALSE(pmchChild->IgnoresCollisionWith(pmchOther));
  for (CMechanism *pmch : {pmchChild, pmchOther, pmchC}) tstDeleteMechanism(pmch);
}

TEST_F(MechanismCollisionTest, TheRayQuerySkipsTheHullsOfRelatedMechanisms) {
  // Along -Z: a hull of the trailer at 5, of a listed mechanism at 10, of an
  // unrelated one at 15.
  CMechanism *pmchCar = tstNewMechanism("Car"), *pmchTrailer = tstNewMechanism("Trailer");
  CMechanism *pmchListed = tstNewMechanism("Listed"), *pmchOther = tstNewMechanism("Other");
  pmchTrailer->mch_hmchParentMechanism = pmchCar;
  tstIgnoreEachOther(*pmchCar, *pmchListed);
  tstAddMechanismPart(*pmchTrailer, {"Root", -1, nullptr, Hull(Placement(0, 0, -5))});
  tstAddMechanismPart(*pmchListed, {"Root", -1, nullptr, Hull(Placement(0, 0, -10))});
  tstAddMechanismPart(*pmchOther, {"Root", -1, nullptr, Hull(Placement(0, 0, -15))});
  // The distance is to the near face, half a unit before the hull's centre. Ignoring the car skips
  // trailer and listed, so the hit is at 15 - 0.5 = 14.5. Ignoring the trailer skips only its own
  // hull, as the listed mechanism is related to the car alone: 9.5. Ignoring the unrelated one
  // leaves the nearest hull at 4.5.
  const struct {
    CMechanism *pmchIgnored;
    FLOAT fHit;
  } aCases[] = {{nullptr, 4.5f}, {pmchCar, 14.5f}, {pmchTrailer, 9.5f}, {pmchOther, 4.5f}};
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.fHit);
    // The ignored mechanism is part of the query's lasting state, so each case starts from a reset
    // query.
    cldResetRayQuery();
    cldSetRay({{0, 0, 0}, {0, 0, -1}});
    cldSetRayIgnoredMechanism(c.pmchIgnored);
    ASSERT_TRUE(cldCheckRay());
    EXPECT_FLOAT_EQ(cldGetRayHitDistance(), c.fHit);
  }
  for (CMechanism *pmch : {pmchTrailer, pmchListed, pmchOther, pmchCar}) tstDeleteMechanism(pmch);
}
