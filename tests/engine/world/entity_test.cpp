/*
 * Checks the life of entities and of the property records that create them. A record made by
 * NewRecord gets its entity from CreateEntity, which lists both in the world, gives out an ID and
 * enters the record's references in the world's pair table; Delete undoes this. That table is how
 * a change to one record reaches the entities of the records that refer to it. The current time
 * and the network object are global, so the tests that set them put them back before they end.
 */
#include "engine/world/entity.h"

#include "core/meta/types/create_by_type.h"
#include "core/meta/types/type_operations.h"
#include "engine/model/anim_time.h"
#include "engine/rcon/network_layer.h"
#include "engine/world/entity_pair_table.h"
#include "engine/world/placement.h"
#include "engine/world/state_manager.h"
#include "tests/engine/world/world_test_support.h"

namespace {
class EntityTest : public WorldFixture {};

// Asks the world's own pair table, so the tests see what creation and deletion really entered
// there.
CDynamicContainer<CEntityProperties> Referrers(CWorld *pwo, CEntityProperties *pep) {
  CDynamicContainer<CEntityProperties> cep;
  pwo->wo_peptPairs->GetReferrers(pep, cep);
  return cep;
}

// A network object in one role that records the deletions it is told of.
class CRoleNetwork : public INetworkLayer {
public:
  // Both roles start switched off. The test turns on one at a time, so that the server's notice
  // and the client's warning are seen apart.
  BOOL rn_bServer = FALSE;
  BOOL rn_bClient = FALSE;
  std::vector<ULONG> rn_aulDeleted;
  INDEX GetStringIndex(const CString &) override { return -1; }
  void EndSession(void) override {}
  INDEX Disconnect(void) override { return 0; }
  BOOL IsHost(void) override { return FALSE; }
  BOOL IsServer(void) override { return rn_bServer; }
  BOOL IsClient(void) override { return rn_bClient; }
  BOOL IsParticipant(void) override { return FALSE; }
  BOOL IsObserver(void) override { return FALSE; }
  BOOL CanCaptureDemo(void) override { return FALSE; }
  BOOL HasSession(void) override { return TRUE; }
  void SendMessage(CNetworkMessage *) override {}
  void StartDemoCapture(void) override {}
  void StopDemoCapture(void) override {}
  void UpdateSession(void) override {}
  void OnObjectDeleted(ULONG ulHandle) override { rn_aulDeleted.push_back(ulHandle); }
};

// Changes only the reported behaviour, which is enough to make a client's deletion of it worth a
// warning.
class CDynamicTestEntity : public CTestEntity {
public:
  ENetworkBehaviour GetNetworkBehaviour(void) override { return NEB_DYNAMIC; }
};
}  // namespace

TEST_F(EntityTest, CreationListsAttachesAndNumbers) {
  // A value other than zero, so that a creation which left the clock at zero would fail the check
  // below.
  anmSetCurrentTime(Time(12345));
  CTestProperties *pep = NewRecord("First");
  CTestProperties *pepSecond = NewRecord("Second");
  pep->CreateEntity();
  pepSecond->CreateEntity();
  EXPECT_EQ(anmGetCurrentTime().value, 12345);  // restored after creation

  ASSERT_NE(pep->ep_penEntity, nullptr);
  CTestEntity *pen = static_cast<CTestEntity *>(pep->ep_penEntity);
  EXPECT_EQ(pen->ten_pepAttached, pep);
  EXPECT_EQ(pen->ten_ctInitialized, 1);
  // IDs start at 0 in a new world.
  EXPECT_EQ(pep->ep_ulEntityID, 0u);
  // The counter goes up by one with each creation, so the IDs follow the order of the CreateEntity
  // calls and not that of the records' construction.
  EXPECT_EQ(pepSecond->ep_ulEntityID, 1u);
  EXPECT_EQ(pen->en_ulEntityID, 0u);
  // The ID is also handed to the entity through its own callback, apart from being stored in
  // en_ulEntityID.
  EXPECT_EQ(pen->ten_ulIDSet, 0u);
  EXPECT_EQ(pen->en_pecClass.Get(), TestEntityClass());
  EXPECT_EQ(wf_pwo->wo_cenEntities.Count(), 2);
  EXPECT_EQ(wf_pwo->wo_cepProperties.Count(), 2);
  EXPECT_STREQ(mdDescribeObject(mdGetType<CTestProperties>(), pep).Text(), "First");
  // The clock is global and would otherwise carry over into later tests.
  anmSetCurrentTime(Time(0));
}

TEST_F(EntityTest, ClassReferencesAreGivenBack) {
  CEntityClass *pec = TestEntityClass();
  // Counts are taken relative to this one, since the class may have other holders. A record adds 2
  // and its entity 2 more, so the count rises by 4 and must fall by the same 4 when Delete removes
  // both.
  const SLONG slBefore = pec->GetRefCount();
  CTestProperties *pep = NewRecord();
  EXPECT_EQ(pec->GetRefCount(), slBefore + 2);  // ep_pecClass and the record's own
  pep->CreateEntity();
  EXPECT_EQ(pec->GetRefCount(), slBefore + 4);  // en_pecClass and the entity's own
  pep->Delete();
  EXPECT_EQ(pec->GetRefCount(), slBefore);
  EXPECT_EQ(wf_pwo->wo_cenEntities.Count(), 0);
  EXPECT_EQ(wf_pwo->wo_cepProperties.Count(), 0);
}

TEST_F(EntityTest, ANullClassFallsBackToTheClassOfTheRecordsType) {
  // Built from its type alone and not through NewRecord, which leaves the class pointer null for
  // CreateEntity to fill in.
  CTestProperties *pep =
      static_cast<CTestProperties *>(static_cast<CObject *>(mdCreateObject(mdGetType<CTestProperties>()).mp_pvObject));
  ASSERT_EQ(pep->ep_pecClass.Get(), nullptr);
  pep->CreateEntity();
  EXPECT_EQ(pep->ep_pecClass.Get(), TestEntityClass());
  EXPECT_NE(pep->ep_penEntity, nullptr);
  // The text has to match what is logged, character for character, so the two must be changed
  // together.
  EXPECT_EQ(CountLogged("Invaild ep_pecClass pointer saved. Please report.\n"), 1);
}

TEST_F(EntityTest, TheEntityClassDescribesItself) {
  CEntityClass *pec = TestEntityClass();
  EXPECT_STREQ(pec->GetThumbnailName().Text(), "Images/Test.tga");
  EXPECT_STREQ(mdDescribeObject(mdGetType<CEntityClass>(), pec).Text(), "CTestEntity");
  // Find gives an index, or a negative number when the class is not listed.
  EXPECT_GE(entGetEntityClasses().Find(pec), 0);
  EXPECT_EQ(entGetTypeEntityClass(mdGetType<CTestEntity>()), pec);
  EXPECT_EQ(entGetTypeEntityClass(mdGetType<CWorld>()), nullptr);

  // A class without a properties class cannot make records.
  CEntityClass *pecEmpty = new (mdGetType<CEntityClass>()) CEntityClass;
  EXPECT_EQ(pecEmpty->CreateProperties(), nullptr);
  EXPECT_EQ(CountLogged("has no properties class"), 1);
  memDeleteObject(pecEmpty);
  // Deleting a class must also take it off the global list. The pointer serves only as an address
  // to search for here.
  EXPECT_LT(entGetEntityClasses().Find(pecEmpty), 0);
}

TEST_F(EntityTest, ReferencesBecomePairsButNeverWithItself) {
  CTestProperties *pepTarget = NewRecord("Target");
  CTestProperties *pepReferrer = NewRecord("Referrer");
  CTestProperties *pepSelf = NewRecord("Self");
  // Setting the pointers enters nothing in the table yet; the pairs are made by the CreateEntity
  // calls below.
  pepReferrer->tp_pepTarget = pepTarget;
  pepSelf->tp_pepTarget = pepSelf;
  pepTarget->CreateEntity();
  pepReferrer->CreateEntity();
  pepSelf->CreateEntity();
  EXPECT_EQ(Referrers(wf_pwo, pepSelf).Count(), 0);
  const CDynamicContainer<CEntityProperties> cep = Referrers(wf_pwo, pepTarget);
  ASSERT_EQ(cep.Count(), 1);
  EXPECT_EQ(cep[0], pepReferrer);

  // Deleting a record removes it from both sides of the table.
  pepTarget->Delete();
  // The only pair was the referrer's, since the self reference never made one, so the table is now
  // empty although two records remain.
  EXPECT_EQ(wf_pwo->wo_peptPairs->CountPairs(), 0);
  // The target is gone, so the pointer to it is cleared before the remaining records are taken
  // down.
  pepReferrer->tp_pepTarget = nullptr;
}

TEST_F(EntityTest, ReparentingRecreatesAndReinitialisesReferrers) {
  CTestProperties *pepParent = NewRecord("Parent");
  CTestProperties *pepChild = NewRecord("Child");
  CTestProperties *pepReferrer = NewRecord("Referrer");
  pepReferrer->tp_pepTarget = pepChild;
  // The parent is both turned and moved, so keeping the child's world placement needs a real
  // change of its relative one.
  pepParent->ep_qvPlacement = {mthAxisAngleToQuat({0.0f, 1.0f, 0.0f, 0.8f}), {4.0f, 0.0f, 0.0f}};
  const QuatVect qvChildWorld = {mthAxisAngleToQuat({1.0f, 0.0f, 0.0f, 0.2f}), {1.0f, 2.0f, 3.0f}};
  pepChild->ep_qvPlacement = qvChildWorld;
  for (CTestProperties *pep : {pepParent, pepChild, pepReferrer}) pep->CreateEntity();
  CEntity *penOld = pepChild->ep_penEntity;
  // A handle tells the old entity from the new one even if the new one is allocated at the same
  // address.
  const ULONG ulOldHandle = hdlPointerToHandle(penOld);
  CTestEntity *penReferrer = static_cast<CTestEntity *>(pepReferrer->ep_penEntity);
  ASSERT_EQ(penReferrer->ten_ctInitialized, 1);

  pepChild->SetParent(pepParent);
  EXPECT_EQ(pepChild->ep_pepParent, pepParent);
  EXPECT_EQ(pepParent->ep_pepFirstChild, pepChild);
  const QuatVect qvAbs = pepChild->GetAbsPlacement();
  EXPECT_NEAR(qvAbs.v.x, qvChildWorld.v.x, 1e-4f);
  EXPECT_NEAR(qvAbs.v.z, qvChildWorld.v.z, 1e-4f);
  EXPECT_EQ(hdlHandleToPointer(ulOldHandle), nullptr);  // the entity was made anew
  ASSERT_NE(pepChild->ep_penEntity, nullptr);
  // The referrer's entity is kept and initialised a second time, so that it can pick up the
  // child's new entity in place of the deleted one.
  EXPECT_EQ(penReferrer->ten_ctInitialized, 2);
  // One entity was replaced by another, so there are still three.
  EXPECT_EQ(wf_pwo->wo_cenEntities.Count(), 3);
}

TEST_F(EntityTest, ReparentingUnderADescendantLeavesARoot) {
  CTestProperties *pepA = NewRecord("A");
  CTestProperties *pepB = NewRecord("B");
  CTestProperties *pepC = NewRecord("C");
  // The records are put in the world without CreateEntity, as only the hierarchy and the
  // placements matter here.
  for (CTestProperties *pep : {pepA, pepB, pepC}) wldAddProperties(pep, TRUE);
  pepA->ep_qvPlacement = {MTH_IDENTITYQUAT, {1.0f, 0.0f, 0.0f}};
  pepB->ep_qvPlacement = {MTH_IDENTITYQUAT, {0.0f, 2.0f, 0.0f}};
  pepC->ep_qvPlacement = {MTH_IDENTITYQUAT, {0.0f, 0.0f, 3.0f}};
  // Placements set so far are world placements. Keeping them makes B relative to A (-1, 2, 0) and
  // C relative to B (0, -2, 3). The sum along the chain, (1, 0, 0) + (-1, 2, 0) + (0, -2, 3), is
  // again (0, 0, 3).
  pepB->SetParent(pepA);
  pepC->SetParent(pepB);
  EXPECT_TRUE(pepC->IsDescendantOf(pepA));
  EXPECT_FALSE(pepA->IsDescendantOf(pepC));

  // Tries a child, a grandchild and A itself. Each would close a loop in the parent chain, so A
  // has to stay a root with its placement unchanged.
  for (CTestProperties *pepUnder : {pepB, pepC, pepA}) {
    pepA->SetParent(pepUnder);
    EXPECT_EQ(pepA->ep_pepParent, nullptr);
    const Vector3f vWorld = {1.0f, 0.0f, 0.0f};
    EXPECT_TRUE(pepA->ep_qvPlacement.v == vWorld);
  }
  // Below A, nothing moved.
  EXPECT_TRUE(pepC->GetAbsPlacement().v == (Vector3f{0.0f, 0.0f, 3.0f}));
}

TEST_F(EntityTest, DeletingARecordLeavesItsChildrenRootsWhereTheyWere) {
  CTestProperties *pepParent = NewRecord("Parent");
  CTestProperties *pepChild = NewRecord("Child");
  wldAddProperties(pepParent, TRUE);
  wldAddProperties(pepChild, TRUE);
  pepParent->ep_qvPlacement = {MTH_IDENTITYQUAT, {5.0f, 0.0f, 0.0f}};
  pepChild->SetParent(pepParent);
  // Set after SetParent, so it is relative to the parent: (5, 0, 0) + (0, 1, 0) gives the world
  // position (5, 1, 0) that the child must keep once the parent is gone. Set before, it would have
  // been taken as a world position.
  pepChild->ep_qvPlacement = {MTH_IDENTITYQUAT, {0.0f, 1.0f, 0.0f}};
  pepParent->Delete();
  EXPECT_EQ(pepChild->ep_pepParent, nullptr);
  EXPECT_TRUE(pepChild->ep_qvPlacement.v == (Vector3f{5.0f, 1.0f, 0.0f}));
  EXPECT_EQ(wf_pwo->wo_cepProperties.Count(), 1);
}

TEST_F(EntityTest, DeletionTellsTheNetworkAndTheStateManager) {
  CRoleNetwork rn;
  // The global pointer now refers to a local object, so it has to be cleared before the test
  // returns.
  net_pnlNetworkObject = &rn;
  CTestProperties *pep = NewRecord("Net");
  pep->CreateEntity();
  // The state manager forgets the entity's schedule entry.
  CStateManager *pstm = stmGetCurrentStateManager();
  ASSERT_NE(pstm, nullptr);
  // The entry is made by hand as a list of one: slot 0 is both head and tail, which relies on the
  // manager having no entries yet.
  CSMEntry &sme = pstm->stm_enlEntries.enl_asmeEntries.Push();
  sme.sme_mhObject = CMetaHandle(pep->ep_penEntity, pep->ep_penEntity->mdGetDataType());
  pstm->stm_enlEntries.enl_iHead = pstm->stm_enlEntries.enl_iTail = 0;
  // Read before the deletion, while the entity can still be turned into a handle.
  const ULONG ulHandle = hdlPointerToHandle(pep->ep_penEntity);

  rn.rn_bServer = TRUE;
  pep->Delete();
  EXPECT_EQ(rn.rn_aulDeleted, std::vector<ULONG>{ulHandle});
  // An index of -1 marks the empty list. The slot itself is not removed but goes to the free slots
  // for reuse.
  EXPECT_EQ(pstm->stm_enlEntries.enl_iHead, -1);
  EXPECT_EQ(pstm->stm_enlEntries.enl_aiFreeSlots.Count(), 1);

  // A client deleting a dynamic entity is warned about, and it goes anyway.
  rn.rn_bServer = FALSE;
  rn.rn_bClient = TRUE;
  // Created under the type of CTestEntity, which is why the warning names that type and not the
  // derived class.
  CDynamicTestEntity *pen = new (mdGetType<CTestEntity>()) CDynamicTestEntity;
  // Added straight to the world with no record behind it, so the deletion below starts from the
  // entity and not from a record.
  wldAddEntity(pen);
  pen->Delete();
  EXPECT_EQ(CountLogged("Client is deleting a NEB_DYNAMIC entity of type CTestEntity.\n"), 1);
  EXPECT_EQ(wf_pwo->wo_cenEntities.Count(), 0);
  net_pnlNetworkObject = nullptr;
  // With no network object, every one of these role checks must answer false without looking for
  // one.
  EXPECT_FALSE(netIsServer() || netIsClient() || netIsObserver() || netIsClientSide());
}
