/*
 * Checks how bodies start out, wake, sleep, take mass and velocity, and leave the physics world.
 * Most tests compare two records that must agree: the flags on the body, and the domain's lists of
 * registered and of active bodies. Waking spreads over joints and marks the bodies it reached, so
 * a test that wakes them again first has to clear that mark, as a solver step would. The later
 * tests add a hull and switch the current world, to show that membership follows the world joined
 * and not the current one.
 */
#include <gtest/gtest.h>

#include "core/memory/memory.h"
#include "engine/physics/collision_domain.h"
#include "engine/physics/physics_domain.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/joint_links.h"

namespace {
constexpr Matrix33f ZERO33 = {{0, 0, 0, 0, 0, 0, 0, 0, 0}};

class BodyTest : public PhysicsFixture {
protected:
  // A body placed in the world: registered and awake.
  template <class T> T *PlacedBody(FLOAT x = 0.0f) {
    // The placement is set before Initialize, so the body is already in position when it joins the
    // world.
    T *pbo = NewObject<T>();
    pbo->SetRelPlacement(Placement(x, 0, 0));
    pbo->Initialize();
    return pbo;
  }
  // Forgets this step's wake-ups, as the solver does after a cluster.
  void EndStep(std::initializer_list<CBody *> apbo) {
    for (CBody *pbo : apbo) pbo->ClearFlags(ASF_CLUSTERACTIVATED);
  }
  INDEX ActiveCount(CBody *pbo) {
    INDEX ct = 0;
    // Counts entries instead of looking for one, so a body listed twice gives 2 and fails the
    // checks for 1.
    for (INDEX i = 0; i < Domain().pd_cboActiveBodies.Count(); i++) ct += Domain().pd_cboActiveBodies[i] == pbo;
    return ct;
  }
};

// A body and a hull registered with the fixture's world, and awake.
class BodyWorlds : public BodyTest {
protected:
  CDynamicBody *bw_pbo = nullptr;
  CTestHull *bw_phu = nullptr;
  // Both objects join whichever world is current at the time of the call. The body is awake after
  // Initialize, while the hull needs its own Activate to enter the active list. The caller deletes
  // both.
  void Join(void) {
    bw_pbo = PlacedBody<CDynamicBody>();
    bw_phu = NewObject<CTestHull>();
    bw_phu->SetRelPlacement(Placement(5, 0, 0));
    bw_phu->Initialize();
    bw_phu->Activate();
  }
};
}  // namespace

TEST_F(BodyTest, TheThreeKindsStartAsTheirKind) {
  CDynamicBody *pboDynamic = NewObject<CDynamicBody>();
  CKinematicBody *pboKinematic = NewObject<CKinematicBody>();
  CHybridBody *pboHybrid = NewObject<CHybridBody>();
  EXPECT_EQ(pboDynamic->bo_fMass, 1.0f);
  EXPECT_EQ(pboDynamic->bo_vI, (Vector3f{1, 1, 1}));
  EXPECT_EQ(pboDynamic->bo_iDof, 6);
  EXPECT_FALSE(pboDynamic->HasFlags(ASF_KINEMATIC | ASF_NOGRAVITY | ASF_DAMPING));
  EXPECT_EQ(pboDynamic->bo_iClusterIndex, -1);
  EXPECT_EQ(pboKinematic->bo_vI, (Vector3f{0, 0, 0}));
  EXPECT_EQ(pboKinematic->GetInertiaTensor(), MTH_IDENTITY33);
  EXPECT_EQ(pboKinematic->GetInverseMassMatrix(), ZERO33);
  // Masked and compared, so that a missing flag of either kind fails the check.
  EXPECT_EQ(pboKinematic->as_ulFlags & (ASF_KINEMATIC | ASF_NOGRAVITY), ULONG(ASF_KINEMATIC | ASF_NOGRAVITY));
  EXPECT_EQ(pboHybrid->bo_iDof, 3);
  EXPECT_FALSE(pboHybrid->CanRotate());
  EXPECT_EQ(pboHybrid->GetInertiaTensor(), ZERO33);
  for (CBody *pbo :
       {static_cast<CBody *>(pboDynamic), static_cast<CBody *>(pboKinematic), static_cast<CBody *>(pboHybrid)}) {
    memDeleteObject(pbo);
  }
}

TEST_F(BodyTest, SmallVelocityChangesAreIgnored) {
  CDynamicBody *pbo = NewObject<CDynamicBody>();
  // From rest, a change of 0.003 is dropped entirely: the velocity stays zero and the body stays
  // asleep. 0.004 is past the threshold and does both, storing the value and waking the body.
  pbo->SetVelocity({0.003f, 0, 0});
  EXPECT_EQ(pbo->bo_vVelocity, (Vector3f{0, 0, 0}));
  EXPECT_FALSE(pbo->HasFlags(ASF_ACTIVE));
  pbo->SetVelocity({0.004f, 0, 0});
  EXPECT_EQ(pbo->bo_vVelocity, (Vector3f{0.004f, 0, 0}));
  EXPECT_TRUE(pbo->HasFlags(ASF_ACTIVE));
  EXPECT_EQ(ActiveCount(pbo), 1);
  memDeleteObject(pbo);
  EXPECT_EQ(Domain().pd_cboActiveBodies.Count(), 0);
}

TEST_F(BodyTest, AHybridNeverTurns) {
  CHybridBody *pbo = NewObject<CHybridBody>();
  pbo->SetAngularVelocity({0, 5, 0});
  EXPECT_EQ(pbo->bo_vAngVelocity, (Vector3f{0, 0, 0}));
  // Writing the field goes round the setter, so this shows that the getter itself answers zero for
  // a hybrid.
  pbo->bo_vAngVelocity = {1, 2, 3};
  EXPECT_EQ(pbo->GetAngularVelocity(), (Vector3f{0, 0, 0}));
  memDeleteObject(pbo);
}

TEST_F(BodyTest, WakingOneLinkWakesTheChainOncePerStep) {
  CDynamicBody *pboA = PlacedBody<CDynamicBody>(0), *pboB = PlacedBody<CDynamicBody>(1);
  CDynamicBody *pboC = PlacedBody<CDynamicBody>(2);
  CTestJoint *pjoAB = NewObject<CTestJoint>(), *pjoBC = NewObject<CTestJoint>();
  tstLinkJoint(pjoAB, pboA, pboB);
  tstLinkJoint(pjoBC, pboB, pboC);
  EXPECT_EQ(Domain().pd_cboBodies.Count(), 3);
  for (CBody *pbo : {pboA, pboB, pboC}) pbo->Deactivate();
  EXPECT_EQ(Domain().pd_cboActiveBodies.Count(), 0);
  EXPECT_TRUE(pboA->HasFlags(ASF_JUSTSLEPT));

  // A and C share no joint, so C can only be reached through B.
  pboA->Activate();
  for (CBody *pbo : {pboA, pboB, pboC}) {
    EXPECT_TRUE(pbo->HasFlags(ASF_ACTIVE) && pbo->HasFlags(ASF_CLUSTERACTIVATED));
    EXPECT_EQ(ActiveCount(pbo), 1);
  }
  // Within the same step a second wake-up returns at once.
  pboC->ClearFlags(ASF_ACTIVE);
  // B still carries the mark of the first wake-up, so this call does not walk on to C, whose
  // cleared flag serves as the probe.
  pboB->Activate();
  EXPECT_FALSE(pboC->HasFlags(ASF_ACTIVE));
  // C never left the active list; only its flag was cleared. Setting it again makes flag and list
  // agree before the next wake-up, which must not list anybody twice.
  pboC->SetFlags(ASF_ACTIVE);
  EndStep({pboA, pboB, pboC});
  pboC->Activate();
  EXPECT_EQ(Domain().pd_cboActiveBodies.Count(), 3);

  memDeleteObject(pjoAB);
  memDeleteObject(pjoBC);
  for (CBody *pbo : {pboA, pboB, pboC}) memDeleteObject(pbo);
  EXPECT_EQ(Domain().pd_cboBodies.Count(), 0);
}

TEST_F(BodyTest, DeactivatingASleepingBodyChangesNothing) {
  CDynamicBody *pbo = NewObject<CDynamicBody>();
  pbo->Deactivate();
  EXPECT_FALSE(pbo->HasFlags(ASF_JUSTSLEPT));
  memDeleteObject(pbo);
}

TEST_F(BodyTest, DestroyingABodyDetachesItsJointsAndLetsGoOfItsHulls) {
  CDynamicBody *pboA = PlacedBody<CDynamicBody>(0), *pboB = PlacedBody<CDynamicBody>(1);
  CDynamicBody *pboC = PlacedBody<CDynamicBody>(2);
  CTestJoint *pjoAB = NewObject<CTestJoint>(), *pjoCA = NewObject<CTestJoint>();
  tstLinkJoint(pjoAB, pboA, pboB);
  // A is the first body of one joint and the second of the other, so detaching is tested from both
  // ends.
  tstLinkJoint(pjoCA, pboC, pboA);
  CTestHull *phu = NewObject<CTestHull>(), *phuInner = NewObject<CTestHull>();
  phu->SetParent(pboA);
  phuInner->SetParent(phu);
  phu->SetBody(pboA);
  EXPECT_EQ(phuInner->hu_pboBody, pboA);
  // All are put to sleep so that the activity of B and C seen below can only come from the
  // destruction of A.
  for (CBody *pbo : {pboA, pboB, pboC}) pbo->Deactivate();

  memDeleteObject(pboA);
  EXPECT_EQ(pboB->bo_pjoFirst, nullptr);
  EXPECT_EQ(pboC->bo_pjoFirst, nullptr);
  for (CTestJoint *pjo : {pjoAB, pjoCA}) {
    EXPECT_EQ(pjo->jo_pboSrc, nullptr);
    // The far end is cleared too, not just the one that pointed to A. The joint itself survives,
    // disabled, and is still the test's to delete.
    EXPECT_EQ(pjo->jo_pboDst, nullptr);
    EXPECT_FALSE(pjo->HasFlags(JOF_ENABLED));
  }
  EXPECT_TRUE(pboB->HasFlags(ASF_ACTIVE));
  EXPECT_TRUE(pboC->HasFlags(ASF_ACTIVE));
  EXPECT_EQ(phu->hu_pboBody, nullptr);
  EXPECT_EQ(phuInner->hu_pboBody, nullptr);
  EXPECT_EQ(Domain().pd_cboBodies.Find(pboA), -1);
  EXPECT_EQ(Domain().pd_cboActiveBodies.Count(), 2);

  for (CObject *pobj : std::initializer_list<CObject *>{pjoAB, pjoCA, phuInner, phu, pboB, pboC}) {
    memDeleteObject(pobj);
  }
}

TEST_F(BodyTest, MassPropertiesFollowTheShape) {
  CDynamicBody *pbo = NewObject<CDynamicBody>();
  pbo->SetMassProperties({PRT_BOX, 1, 2, 3}, 12);
  // For a box it is mass / 12 times the sum of the other two squared sides: 12 / 12 * (4 + 9, 1 +
  // 9, 1 + 4).
  EXPECT_EQ(pbo->bo_vI, (Vector3f{13, 10, 5}));
  pbo->SetMassProperties({PRT_CONE, 1, 2, 3}, 7);
  EXPECT_EQ(pbo->bo_fMass, 7.0f);
  // A cone takes the new mass but leaves the inertia as the box set it.
  EXPECT_EQ(pbo->bo_vI, (Vector3f{13, 10, 5}));
  CKinematicBody *pboKinematic = NewObject<CKinematicBody>();
  pboKinematic->SetMassProperties({PRT_SPHERE, 1, 1, 1}, 5);
  EXPECT_EQ(pboKinematic->bo_fMass, 5.0f);
  EXPECT_EQ(pboKinematic->bo_vI, (Vector3f{0, 0, 0}));
  memDeleteObject(pbo);
  memDeleteObject(pboKinematic);
}

TEST_F(BodyTest, UnusableMassesGiveZeroInverses) {
  CDynamicBody *pbo = NewObject<CDynamicBody>();
  pbo->bo_fMass = 0.0f;
  // One usable, one zero and one negative value: 2 inverts to 0.5, while the others must give 0
  // and not an infinity or a negative inverse.
  pbo->bo_vI = {2.0f, 0.0f, -1.0f};
  EXPECT_EQ(pbo->GetInverseMassMatrix(), ZERO33);
  const Matrix33f mInverse = pbo->GetInverseInertiaTensor();
  EXPECT_EQ(mInverse(0, 0), 0.5f);
  EXPECT_EQ(mInverse(1, 1), 0.0f);
  EXPECT_EQ(mInverse(2, 2), 0.0f);
  memDeleteObject(pbo);
}

TEST_F(BodyTest, WithoutAWorldABodyStaysInactive) {
  wldSetCurrentWorld(nullptr);
  CDynamicBody *pbo = NewObject<CDynamicBody>();
  // Set by hand so that Initialize has something to clear; a new body is not active anyway.
  pbo->SetFlags(ASF_ACTIVE);
  pbo->Initialize();
  EXPECT_FALSE(pbo->HasFlags(ASF_ACTIVE));
  pbo->AddForce({1, 0, 0});
  EXPECT_EQ(pbo->GetForce(), (Vector3f{1, 0, 0}));
  memDeleteObject(pbo);
}

TEST_F(BodyWorlds, BodiesAndHullsLeaveTheWorldTheyJoinedWhateverIsCurrent) {
  CCollisionDomain &cd = *pf_pwo->wo_pcdCollision;
  for (const bool bOtherWorld : {true, false}) {
    SCOPED_TRACE(bOtherWorld ? "another world current" : "no world current");
    Join();
    ASSERT_TRUE(Domain().IsActiveBody(bw_pbo));
    ASSERT_GE(cd.cd_chuHulls.Find(bw_phu), 0);
    ASSERT_GE(cd.cd_chuActiveHulls.Find(bw_phu), 0);
    Ptr<CWorld> pwoOther = new (mdGetType<CWorld>()) CWorld;
    wldSetCurrentWorld(bOtherWorld ? pwoOther.Get() : nullptr);
    // Waking and sleeping while another world is current stay in this one.
    bw_pbo->Deactivate();
    // A change of 1 is far above the ignored size, so this wakes the body again, now with the
    // other world or none current.
    bw_pbo->SetVelocity({1, 0, 0});
    EXPECT_FALSE(pwoOther->wo_ppdPhysics->IsActiveBody(bw_pbo));
    const CDynamicBody *pboGone = bw_pbo;
    const CTestHull *phuGone = bw_phu;
    memDeleteObject(bw_pbo);
    memDeleteObject(bw_phu);
    // The next round's Join has to enter the fixture's world again.
    wldSetCurrentWorld(pf_pwo);
    // Only the addresses are compared.
    EXPECT_LT(Domain().pd_cboBodies.Find(pboGone), 0);
    EXPECT_LT(Domain().pd_cboActiveBodies.Find(pboGone), 0);
    EXPECT_LT(cd.cd_chuHulls.Find(phuGone), 0);
    EXPECT_LT(cd.cd_chuActiveHulls.Find(phuGone), 0);
  }
}

TEST_F(BodyWorlds, ABodyAndAHullOutlivingTheirWorldForgetIt) {
  Ptr<CWorld> pwoGoing = new (mdGetType<CWorld>()) CWorld;
  wldSetCurrentWorld(pwoGoing);
  Join();
  // Switched back first, so that the world about to go is no longer the current one.
  wldSetCurrentWorld(pf_pwo);
  pwoGoing.Reset();
  // The deletions below rely on these being null: a domain pointer left in place would lead into
  // the destroyed world.
  EXPECT_EQ(bw_pbo->bo_ppdDomain, nullptr);
  EXPECT_EQ(bw_phu->hu_pcdDomain, nullptr);
  memDeleteObject(bw_pbo);
  memDeleteObject(bw_phu);
  EXPECT_EQ(Domain().pd_cboBodies.Count(), 0);
  EXPECT_EQ(pf_pwo->wo_pcdCollision->cd_chuHulls.Count(), 0);
}
