/*
 * Checks how aspects keep a relative and a cached world placement in step while they are linked,
 * moved, deleted, copied and read back. Tests build small trees by hand with NewAspect and
 * SetParent, change one node, then compare the cached as_qvAbsPlacement with a placement worked
 * out separately. Linking and moving have different effects: SetParent keeps the world placement
 * and rewrites the relative one, while SetRelPlacement does the reverse and pushes the change down
 * through initialised aspects. Each test deletes what it made, and the order matters wherever
 * links or owners still join the objects.
 */
#include "engine/world/aspect.h"

#include <cmath>

#include "core/meta/walk/clone.h"
#include "core/meta/files/object_files.h"
#include "engine/world/placement.h"
#include "tests/engine/world/world_test_support.h"
#include "tests/support/temp_tree.h"

namespace {
class AspectTest : public ::testing::Test {
protected:
  // Runs before each test, because NewAspect looks its type up with mdGetType and needs it
  // registered by then.
  void SetUp() override { RegisterWorldTestTypes(); }
};

// The caller owns the result and gives it back through memDeleteObject, through DeleteTree on it
// or an ancestor, or by adding it to an entity that owns its aspects.
CTestAspect *NewAspect(void) { return new (mdGetType<CTestAspect>()) CTestAspect; }

// A rotation about an axis by an angle, and a position.
QuatVect Placement(FLOAT fX, FLOAT fY, FLOAT fZ, FLOAT fAngle, Vector3f vAxis = {0.0f, 1.0f, 0.0f}) {
  // The angle is in radians and the axis is expected to have unit length. The default axis is y,
  // and an angle of 0 leaves a pure translation.
  return {mthAxisAngleToQuat({vAxis.x, vAxis.y, vAxis.z, fAngle}), {fX, fY, fZ}};
}

// The sign of the four-component dot product picks which form of B to compare. With A = (0, 0, 0,
// 1) and B = (0, 0, 0, -1) the dot is -1, so B is negated and the two match. Positions have no
// such double form and are compared as they are.
void ExpectNear(const QuatVect &qvA, const QuatVect &qvB) {
  const FLOAT fEps = 1e-4f;
  // q and -q are the same rotation.
  const FLOAT fSign =
      (qvA.q.w * qvB.q.w + qvA.q.x * qvB.q.x + qvA.q.y * qvB.q.y + qvA.q.z * qvB.q.z) < 0 ? -1.0f : 1.0f;
  EXPECT_NEAR(qvA.q.x, fSign * qvB.q.x, fEps);
  EXPECT_NEAR(qvA.q.y, fSign * qvB.q.y, fEps);
  EXPECT_NEAR(qvA.q.z, fSign * qvB.q.z, fEps);
  EXPECT_NEAR(qvA.q.w, fSign * qvB.q.w, fEps);
  EXPECT_NEAR(qvA.v.x, qvB.v.x, fEps);
  EXPECT_NEAR(qvA.v.y, qvB.v.y, fEps);
  EXPECT_NEAR(qvA.v.z, qvB.v.z, fEps);
}

// Children in list order.
std::vector<CAspect *> Children(const CAspect *pas) {
  // The walk ends at a null sibling link, so the list must not loop. Order is kept because the
  // relinking test depends on it.
  std::vector<CAspect *> apas;
  for (CAspect *pasChild = pas->as_pasFirstChild; pasChild != nullptr; pasChild = pasChild->as_pasNextSibling) {
    apas.push_back(pasChild);
  }
  return apas;
}
}  // namespace

TEST_F(AspectTest, PlacementAlgebraAsWritten) {
  // A quarter turn about y maps x to -z; the child's position is rotated and
  // offset by the parent's.
  const QuatVect qvParent = Placement(1.0f, 2.0f, 3.0f, FLOAT(M_PI / 2));
  // The child's angle is 0, so the composed rotation must be the parent's unchanged. Its offset
  // (1, 0, 0) turns into (0, 0, -1), and adding (1, 2, 3) gives (1, 2, 2).
  const QuatVect qvChild = Placement(1.0f, 0.0f, 0.0f, 0.0f);
  const QuatVect qvWorld = aspComposePlacement(qvParent, qvChild);
  ExpectNear(qvWorld, {qvParent.q, {1.0f, 2.0f, 2.0f}});
  // The relative placement undoes the composition.
  ExpectNear(aspRelativePlacement(qvParent, qvWorld), qvChild);
  // The rotation matrix's first row is (1 − 2(y² + z²), 2(xy − zw), 2(xz + yw)).
  const Quaternion4f q = {0.1f, 0.2f, 0.3f, 0.927362f};
  // Rotating a unit axis reads out one column of the matrix, so v.x is the first entry of the
  // first row and vY.x below is the second. Here they are 1 - 2(0.04 + 0.09) = 0.74 and 2(0.02 -
  // 0.2782) = -0.516. A swapped rotation direction would flip the sign of the zw term and show in
  // vY.x.
  const Vector3f v = aspRotate(q, {1.0f, 0.0f, 0.0f});
  EXPECT_FLOAT_EQ(v.x, 1 - 2 * (q.y * q.y + q.z * q.z));
  const Vector3f vY = aspRotate(q, {0.0f, 1.0f, 0.0f});
  EXPECT_FLOAT_EQ(vY.x, 2 * (q.x * q.y - q.z * q.w));
}

TEST_F(AspectTest, ReparentingKeepsTheWorldPlacement) {
  CTestAspect *pasParent = NewAspect();
  CTestAspect *pasChild = NewAspect();
  pasParent->SetRelPlacement(Placement(5.0f, 0.0f, -2.0f, 0.7f, {0.0f, 0.0f, 1.0f}));
  pasParent->Initialize();
  const QuatVect qvW = Placement(-1.0f, 4.0f, 2.0f, 1.3f);
  // While the child has no parent its relative placement is also its world placement, so qvW is
  // the value that SetParent has to preserve.
  pasChild->SetRelPlacement(qvW);
  pasChild->Initialize();

  pasChild->SetParent(pasParent);
  ExpectNear(pasChild->as_qvAbsPlacement, qvW);
  ExpectNear(pasChild->as_qvRelPlacement, aspRelativePlacement(pasParent->as_qvAbsPlacement, qvW));
  // The cached placement was checked above; this asks for it to be computed anew, so a cache and a
  // relative placement that disagree would be noticed.
  QuatVect qvComputed;
  ASSERT_TRUE(aspComputeAbsPlacement(pasChild, qvComputed));
  ExpectNear(qvComputed, qvW);

  // Detaching leaves the former world placement as the relative one.
  const QuatVect qvAbsBefore = pasChild->as_qvAbsPlacement;
  pasChild->SetParent(nullptr);
  // Compared exactly and not through ExpectNear: the cached world placement has to be taken over
  // as it is, without a recomputation that rounds.
  EXPECT_EQ(pasChild->as_qvRelPlacement, qvAbsBefore);
  EXPECT_EQ(pasChild->as_pasParent, nullptr);
  EXPECT_EQ(pasParent->as_pasFirstChild, nullptr);
  memDeleteObject(pasChild);
  memDeleteObject(pasParent);
}

TEST_F(AspectTest, SettingTheSameParentRelinksAtTheHead) {
  CTestAspect *pasParent = NewAspect();
  CTestAspect *apas[3] = {NewAspect(), NewAspect(), NewAspect()};
  // Each new child goes in at the head, so adding 0, 1, 2 lists them as 2, 1, 0. The two calls
  // below then relink the last child and a middle one, which take different paths through
  // unlinking from a singly linked list.
  for (CTestAspect *pas : apas) pas->SetParent(pasParent);
  EXPECT_EQ(Children(pasParent), (std::vector<CAspect *>{apas[2], apas[1], apas[0]}));
  apas[0]->SetParent(pasParent);
  EXPECT_EQ(Children(pasParent), (std::vector<CAspect *>{apas[0], apas[2], apas[1]}));
  apas[2]->SetParent(pasParent);
  EXPECT_EQ(Children(pasParent), (std::vector<CAspect *>{apas[2], apas[0], apas[1]}));
  // The children are deleted while still linked; each has to unlink itself, which leaves the
  // parent's list empty.
  for (CTestAspect *pas : apas) memDeleteObject(pas);
  EXPECT_EQ(pasParent->as_pasFirstChild, nullptr);
  memDeleteObject(pasParent);
}

TEST_F(AspectTest, ActivationOnlyUnderAnActiveParent) {
  CTestAspect *pasParent = NewAspect();
  CTestAspect *pasChild = NewAspect();
  CTestAspect *pasGrandChild = NewAspect();
  // The subtree is joined before it meets an active parent, so that one later SetParent can show
  // activation reaching both levels.
  pasGrandChild->SetParent(pasChild);
  pasChild->SetParent(pasParent);
  EXPECT_EQ(pasChild->ta_ctActivated, 0);
  // Detached first, so that the next SetParent is a real change of parent and not a relink under
  // the same one.
  pasChild->SetParent(nullptr);

  // Only the flag is set here. It is what SetParent looks for in the new parent when it decides
  // whether to activate the child.
  pasParent->SetFlags(ASF_ACTIVE);
  pasChild->SetParent(pasParent);
  EXPECT_EQ(pasChild->ta_ctActivated, 1);
  EXPECT_EQ(pasGrandChild->ta_ctActivated, 1);   // passed down the subtree
  EXPECT_FALSE(pasChild->HasFlags(ASF_ACTIVE));  // the base sets no flag

  // Detaching from an active parent does not deactivate.
  pasChild->SetParent(nullptr);
  EXPECT_EQ(pasChild->ta_ctActivated, 1);
  pasGrandChild->DeleteTree();
  memDeleteObject(pasChild);
  memDeleteObject(pasParent);
}

TEST_F(AspectTest, AnUninitialisedChildIsMovedButDoesNotPassItOn) {
  CTestAspect *pasRoot = NewAspect();
  CTestAspect *pasChild = NewAspect();
  CTestAspect *pasGrandChild = NewAspect();
  pasRoot->Initialize();
  pasChild->SetRelPlacement(Placement(1.0f, 0.0f, 0.0f, 0.0f));
  pasChild->SetParent(pasRoot);
  pasGrandChild->SetRelPlacement(Placement(0.0f, 1.0f, 0.0f, 0.0f));
  // The child stands at (1, 0, 0), so keeping the grandchild's world position (0, 1, 0) makes its
  // relative position (-1, 1, 0).
  pasGrandChild->SetParent(pasChild);
  pasGrandChild->Initialize();
  const QuatVect qvGrandChildBefore = pasGrandChild->as_qvAbsPlacement;

  pasRoot->SetRelPlacement(Placement(10.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(pasRoot->ta_ctPropagated, 1);
  ExpectNear(pasChild->as_qvAbsPlacement, Placement(11.0f, 0.0f, 0.0f, 0.0f));
  // The child's own placement has been updated, but its count stays 0: without Initialize it stops
  // the move there, and the grandchild keeps its old cached placement.
  EXPECT_EQ(pasChild->ta_ctPropagated, 0);
  EXPECT_EQ(pasGrandChild->as_qvAbsPlacement, qvGrandChildBefore);

  // Initialised, the child passes the next move on.
  pasChild->Initialize();
  pasRoot->SetRelPlacement(Placement(20.0f, 0.0f, 0.0f, 0.0f));
  // The child is now at 20 + 1 = 21, and the grandchild's relative x of -1 brings it to 20, with y
  // still 1.
  ExpectNear(pasGrandChild->as_qvAbsPlacement, Placement(20.0f, 1.0f, 0.0f, 0.0f));
  EXPECT_EQ(pasGrandChild->ta_ctPropagated, 1);
  pasRoot->DeleteTree();
}

TEST_F(AspectTest, ADestroyedParentLeavesItsChildrenWhereTheyWere) {
  CTestAspect *pasParent = NewAspect();
  pasParent->SetRelPlacement(Placement(3.0f, 1.0f, 0.0f, 0.9f, {1.0f, 0.0f, 0.0f}));
  pasParent->Initialize();
  CTestAspect *apas[2] = {NewAspect(), NewAspect()};
  apas[0]->SetRelPlacement(Placement(0.0f, 2.0f, 0.0f, 0.3f));
  apas[1]->SetRelPlacement(Placement(-4.0f, 0.0f, 1.0f, 0.0f));
  QuatVect aqvWorld[2];
  for (INDEX i = 0; i < 2; i++) {
    apas[i]->SetParent(pasParent);
    // Setting the relative placement to its own value makes the world placement be derived again
    // from the parent, so aqvWorld holds what the parent link really gives.
    apas[i]->SetRelPlacement(apas[i]->as_qvRelPlacement);
    aqvWorld[i] = apas[i]->as_qvAbsPlacement;
  }
  memDeleteObject(pasParent);
  for (INDEX i = 0; i < 2; i++) {
    EXPECT_EQ(apas[i]->as_pasParent, nullptr);
    // The sibling links must be cleared along with the parent links, since this loop deletes the
    // first child before it looks at the second.
    EXPECT_EQ(apas[i]->as_pasNextSibling, nullptr);
    ExpectNear(apas[i]->as_qvRelPlacement, aqvWorld[i]);
    memDeleteObject(apas[i]);
  }
}

TEST_F(AspectTest, DeleteTreeDetachesAnotherOwnersChild) {
  CTestEntity *penA = new (mdGetType<CTestEntity>()) CTestEntity;
  CTestEntity *penB = new (mdGetType<CTestEntity>()) CTestEntity;
  CTestAspect *pasRoot = NewAspect();
  CTestAspect *pasOwn = NewAspect();
  CTestAspect *pasOther = NewAspect();
  pasRoot->as_penOwner = penA;
  pasOwn->as_penOwner = penA;
  pasOther->as_penOwner = penB;
  pasOwn->SetParent(pasRoot);
  pasOther->SetParent(pasOwn);
  // The handle is taken while the aspect is alive. After DeleteTree the pointer may not be used,
  // but the handle can still be looked up and gives null for a deleted object.
  const ULONG ulOwnHandle = hdlPointerToHandle(pasOwn);

  pasRoot->DeleteTree();
  EXPECT_EQ(hdlHandleToPointer(ulOwnHandle), nullptr);
  // DeleteTree goes down through aspects that have the root's owner. This one belongs to penB, so
  // it is cut loose as a root and the test still has to delete it.
  EXPECT_EQ(pasOther->as_pasParent, nullptr);
  memDeleteObject(pasOther);
  memDeleteObject(penA);
  memDeleteObject(penB);
}

TEST_F(AspectTest, VelocityOfARootIsZeroAndChildrenAskTheirParent) {
  CTestAspect *pasRoot = NewAspect();
  CTestAspect *pasChild = NewAspect();
  pasChild->SetParent(pasRoot);
  const Vector3f vZero = {0.0f, 0.0f, 0.0f};
  EXPECT_TRUE(pasRoot->GetVelocity() == vZero);
  // The child has no velocity of its own to report here, so the answer is the root's zero.
  EXPECT_TRUE(pasChild->GetVelocity() == vZero);
  EXPECT_TRUE(pasChild->GetAngularVelocity() == vZero);
  pasRoot->DeleteTree();
}

TEST_F(AspectTest, ALoopingParentChainHasNoWorldPlacement) {
  CTestAspect *pasA = NewAspect();
  CTestAspect *pasB = NewAspect();
  // The links are written directly, without SetParent, so neither aspect is in the other's child
  // list.
  pasA->as_pasParent = pasB;
  pasB->as_pasParent = pasA;
  // A recognisable value, to show that a failed computation leaves the output as it was.
  QuatVect qv = Placement(7.0f, 7.0f, 7.0f, 0.0f);
  EXPECT_FALSE(aspComputeAbsPlacement(pasA, qv));
  EXPECT_EQ(qv, Placement(7.0f, 7.0f, 7.0f, 0.0f));
  // The loop is broken by hand before deletion, so that neither destructor meets a parent whose
  // child list never held it.
  pasA->as_pasParent = nullptr;
  pasB->as_pasParent = nullptr;
  memDeleteObject(pasA);
  memDeleteObject(pasB);
}

TEST_F(AspectTest, ACopyIsReinitialisedAndAReadOneHasItsWorldPlacement) {
  // An entity owns two aspects, the second under the first.
  CTestEntity *pen = new (mdGetType<CTestEntity>()) CTestEntity;
  CTestAspect *pasRoot = NewAspect();
  CTestAspect *pasChild = NewAspect();
  pen->ten_casAspects.Add(pasRoot);
  pen->ten_casAspects.Add(pasChild);
  pasRoot->SetRelPlacement(Placement(2.0f, 0.0f, 0.0f, 0.5f));
  pasChild->SetParent(pasRoot);
  pasChild->SetRelPlacement(Placement(0.0f, 0.0f, 3.0f, 0.0f));
  // Worked out from the relative placements, before the cache is spoiled. The root's turn of 0.5
  // carries (0, 0, 3) to about (1.438, 0, 2.633), and its offset of 2 makes that (3.438, 0,
  // 2.633).
  const QuatVect qvChildWorld = aspComposePlacement(pasRoot->as_qvRelPlacement, pasChild->as_qvRelPlacement);
  pasChild->as_qvAbsPlacement = ASP_IDENTITYPLACEMENT;  // stale cache, as in a file
  pasChild->SetFlags(ASF_ADDEDTODOMAIN);

  CMetaPointer mpCopy;
  mdCloneObject(mpCopy, CMetaPointer(mdGetType<CTestEntity>(), pen));
  ASSERT_TRUE(mpCopy.IsValid());
  CTestEntity *penCopy = static_cast<CTestEntity *>(static_cast<CObject *>(mpCopy.mp_pvObject));
  ASSERT_EQ(penCopy->ten_casAspects.Count(), 2);
  CTestAspect *pasChildCopy = penCopy->ten_casAspects[1];
  // The parent link must lead to the copied root and not back to the original one, or the copy
  // would hang in the first entity's tree.
  EXPECT_EQ(pasChildCopy->as_pasParent, penCopy->ten_casAspects[0]);
  // Initialize was never called on the originals, so this flag comes from the cloning itself.
  EXPECT_TRUE(pasChildCopy->HasFlags(ASF_INITIALIZED));
  EXPECT_FALSE(pasChildCopy->HasFlags(ASF_ADDEDTODOMAIN));
  ExpectNear(pasChildCopy->as_qvAbsPlacement, qvChildWorld);
  memDeleteObject(penCopy);

  CTempTree tt;
  const std::string strFile = "$" + tt.Path("Aspects.bin");
  mdSaveObjectToFile(strFile.c_str(), CMetaPointer(mdGetType<CTestEntity>(), pen));
  const CMetaPointer mpRead = mdLoadObjectFromFile(strFile.c_str());
  ASSERT_TRUE(mpRead.IsValid());
  CTestEntity *penRead = static_cast<CTestEntity *>(static_cast<CObject *>(mpRead.mp_pvObject));
  ASSERT_EQ(penRead->ten_casAspects.Count(), 2);
  // Reading derives the world placement again, so the identity saved in the stale cache does not
  // survive. Unlike cloning, it does not initialise the aspect.
  ExpectNear(penRead->ten_casAspects[1]->as_qvAbsPlacement, qvChildWorld);
  EXPECT_FALSE(penRead->ten_casAspects[1]->HasFlags(ASF_INITIALIZED));
  EXPECT_TRUE(penRead->ten_casAspects[1]->HasFlags(ASF_ADDEDTODOMAIN));  // flags untouched
  memDeleteObject(penRead);
  // Deletes the two original aspects as well, since the entity owns them.
  memDeleteObject(pen);
}
