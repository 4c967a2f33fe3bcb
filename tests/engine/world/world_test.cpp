/*
 * Takes worlds through their life in memory: creation with their domains, adding and finalising
 * records, becoming current, being replaced and being deleted. The current world is global state
 * shared by these tests, and setting it also switches the current state manager and the sound and
 * vibration lists. A world placed in a resource file is deleted with that file, so a test first
 * clears the current world and the fixture's reference and only then deletes the file. The last
 * tests cover the simulation clock, project messages and the stopping of a running script.
 */
#include "engine/world/world.h"

#include "core/errors/code_guard.h"
#include "core/handles/handles.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/type_operations.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/script/script_stack.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "engine/physics/collision_domain.h"
#include "engine/render/rendering_domain.h"
#include "engine/world/entity_pair_table.h"
#include "engine/world/project_params.h"
#include "engine/world/scripting_domain.h"
#include "engine/world/simulation.h"
#include "engine/world/state_manager.h"
#include "tests/engine/world/world_test_support.h"

namespace {
class WorldTest : public WorldFixture {};

// Keeps the order of the container, so a comparison checks the order of the records as well as
// which ones are left.
std::vector<std::string> Names(const CDynamicContainer<CEntityProperties> &cep) {
  std::vector<std::string> astr;
  for (INDEX i = 0; i < cep.Count(); i++) astr.push_back(cep[i]->ep_strName.Text());
  return astr;
}

// The caller deletes the returned file with memDeleteObject, and its resources go with it, so
// counted references to them have to be dropped beforehand.
CResourceFile *NewFileWith(const char *strName, CResource *pres) {
  CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
  prf->SetFileName(strName);
  prf->AddResource(pres, -1);
  return prf;
}
}  // namespace

TEST_F(WorldTest, ANewWorldHasItsDomainsAndDefaults) {
  CWorld *pwo = wf_pwo;
  EXPECT_NE(pwo->wo_prdRendering, nullptr);
  EXPECT_NE(pwo->wo_prdRendering->rd_prgRenderables, nullptr);
  EXPECT_NE(pwo->wo_ppdPhysics, nullptr);
  EXPECT_NE(pwo->wo_pcdCollision->cd_pcgCollisionGrid, nullptr);
  EXPECT_NE(pwo->wo_pmdMacro, nullptr);
  EXPECT_NE(pwo->wo_peptPairs, nullptr);
  EXPECT_EQ(wldGetCurrentSoundSyncList(), pwo->wo_psslSoundList);
  EXPECT_EQ(wldGetCurrentVibroSyncList(), pwo->wo_pvslVibroList);
  EXPECT_NE(pwo->wo_pmslMovieList, nullptr);
  EXPECT_EQ(stmGetCurrentStateManager(), pwo->wo_psdScripting->sd_pstmStateManager);
  EXPECT_EQ(pwo->wo_ulSaveCounter, 1u);
  // All bits set means that no ID has been handed out yet: the next one is this plus 1, which
  // wraps to 0.
  EXPECT_EQ(pwo->wo_ulEntityID, 0xFFFFFFFFu);
  EXPECT_TRUE(simGetGravity(pwo) == (Vector3f{0.0f, -30.0f, 0.0f}));
  EXPECT_FLOAT_EQ(pwo->wo_vDampingCoeff, 0.5f);
  EXPECT_EQ(pwo->wo_iGridSubdivision, 12);
  EXPECT_FLOAT_EQ(pwo->wo_fGridWorldSize, 4096.0f);
  EXPECT_FALSE(pwo->CanBeReferenced());

  // Without a current world the three globals must be null rather than go on pointing into the
  // world that was current.
  wldSetCurrentWorld(nullptr);
  EXPECT_EQ(stmGetCurrentStateManager(), nullptr);
  EXPECT_EQ(wldGetCurrentSoundSyncList(), nullptr);
  EXPECT_EQ(wldGetCurrentVibroSyncList(), nullptr);
}

TEST_F(WorldTest, AddingPropertiesFindsHiddenRecordsAndHandsOutIDs) {
  CTestProperties *pepA = NewRecord("A");
  CTestProperties *pepHidden = NewRecord("Hidden");
  // Put straight into the hidden list, so that wldAddProperties has to look there as well before
  // it takes the record for a new one.
  wf_pwo->wo_cepHidden.Add(pepHidden);
  EXPECT_EQ(wldAddProperties(pepA, TRUE), 0);
  EXPECT_EQ(pepA->ep_ulEntityID, 0u);
  EXPECT_EQ(wldAddProperties(pepA, TRUE), 0);
  EXPECT_EQ(wf_pwo->wo_ulEntityID, 0u);  // already listed: no new ID
  // Found among the hidden records: the call still returns 0, but the record is neither listed nor
  // given an ID.
  EXPECT_EQ(wldAddProperties(pepHidden, TRUE), 0);
  EXPECT_EQ(wf_pwo->wo_cepProperties.Count(), 1);
  EXPECT_EQ(pepHidden->ep_ulEntityID, ENT_NO_ID);
}

TEST_F(WorldTest, FinalisingWithoutRecordsStillReexposes) {
  Ptr<CWorld> pwoOther = NewWorld();
  // Another world is current on purpose: Finalize has to work on a world that is not current and
  // put this one back afterwards.
  wldSetCurrentWorld(pwoOther);
  CWorld *pwo = wf_pwo;
  CTestWorldResource *pres = new (mdGetType<CTestWorldResource>()) CTestWorldResource;
  CTestWorldResource *presFree = new (mdGetType<CTestWorldResource>()) CTestWorldResource;
  // presFree belongs to no file and is reached only through this reference, so finalising has to
  // find it and expose it in the world's file.
  pres->twr_presOther = presFree;
  CResourceFile *prf = NewFileWith("Temp/Empty.wld", pwo);
  prf->AddResource(pres, -1);
  prf->rf_ulFlags |= 0x8;
  CRenderingDomain *prdBefore = pwo->wo_prdRendering;

  pwo->Finalize(1, "");
  EXPECT_EQ(wldGetCurrentWorld(), pwoOther.Get());
  EXPECT_EQ(stmGetCurrentStateManager(), pwoOther->wo_psdScripting->sd_pstmStateManager);
  EXPECT_EQ(pwo->wo_prdRendering, prdBefore);  // nothing was re-created
  EXPECT_EQ(prf->rf_ulFlags & 0x8, 0x8u);
  ASSERT_EQ(prf->rf_crsExposed.Count(), 1);
  EXPECT_EQ(prf->rf_crsExposed[0], presFree);
  // The current world and the fixture's pointer are both counted references, so both are cleared
  // before the file takes its world down.
  wldSetCurrentWorld(nullptr);
  wf_pwo.Reset();
  memDeleteObject(prf);
}

TEST_F(WorldTest, FinalisingForAllPlatformsKeepsHiddenRecords) {
  CTestProperties *pepPC = NewRecord("PC");
  CTestProperties *pepHidden = NewRecord("Hidden");
  pepPC->ep_ulPlatforms = PLA_PC;
  pepPC->CreateEntity();
  wf_pwo->wo_cepHidden.Add(pepHidden);
  // -1 stands for all platforms. No record is dropped for its platform, and the hidden ones are
  // left hidden, without a warning.
  wf_pwo->Finalize(-1, "");
  EXPECT_EQ(Names(wf_pwo->wo_cepProperties), std::vector<std::string>{"PC"});
  EXPECT_EQ(Names(wf_pwo->wo_cepHidden), std::vector<std::string>{"Hidden"});
  EXPECT_EQ(CountLogged("hidden, unhiding"), 0);
  // The counter starts at all bits set, so "PC" has ID 0 and the hidden record gets the next.
  EXPECT_EQ(pepHidden->ep_ulEntityID, 1u);  // numbered, not unhidden
  EXPECT_EQ(pepHidden->ep_penEntity, nullptr);
  EXPECT_NE(pepPC->ep_penEntity, nullptr);
  EXPECT_EQ(pepPC->tp_ulFinalizedMask, 0u);  // no record finalisation for -1
}

TEST_F(WorldTest, FinalisingForAPlatformDeletesExactlyTheOthers) {
  struct {
    bool bHidden;
    INDEX ctWarnings;
  } aCases[] = {{false, 0}, {true, 1}};
  // The second round adds a hidden record, and everything but the warning must come out the same.
  // A fresh world is made for each round, because finalising deletes records.
  for (const auto &c : aCases) {
    wf_pwo = NewWorld();
    wldSetCurrentWorld(wf_pwo);
    CTestProperties *pepPC = NewRecord("PC");
    CTestProperties *pepXbox = NewRecord("Xbox");
    CTestProperties *pepBoth = NewRecord("Both");
    CTestProperties *pepChild = NewRecord("Child");
    pepPC->ep_ulPlatforms = PLA_PC;
    pepXbox->ep_ulPlatforms = PLA_XBOX;
    pepChild->ep_ulPlatforms = PLA_PC;
    for (CTestProperties *pep : {pepPC, pepXbox, pepBoth, pepChild}) pep->CreateEntity();
    pepXbox->ep_qvPlacement = {MTH_IDENTITYQUAT, {7.0f, 0.0f, 0.0f}};
    // The parent is set before the child's placement is written, so that placement is relative to
    // the parent. When "Xbox" at (7, 0, 0) is deleted, the child at (0, 1, 0) must end up at (7,
    // 1, 0).
    pepChild->SetParent(pepXbox);
    pepChild->ep_qvPlacement = {MTH_IDENTITYQUAT, {0.0f, 1.0f, 0.0f}};
    if (c.bHidden) {
      CTestProperties *pepHidden = NewRecord("Hidden");
      // An Xbox record, so after being unhidden it is deleted with the others of that platform and
      // the list of names is the same in both rounds.
      pepHidden->ep_ulPlatforms = PLA_XBOX;
      wf_pwo->wo_cepHidden.Add(pepHidden);
    }
    const ULONG ulLastID = wf_pwo->wo_ulEntityID;
    // Lines from the earlier round may still be in the log, so the test compares the growth in the
    // count and not the count itself.
    const INDEX ctWarningsBefore = CountLogged("entities were hidden, unhiding them during finalization.\n", 40);

    wf_pwo->Finalize(PLA_PC, "");
    EXPECT_EQ(Names(wf_pwo->wo_cepProperties), (std::vector<std::string>{"PC", "Both", "Child"})) << c.bHidden;
    EXPECT_EQ(wf_pwo->wo_cepHidden.Count(), 0);
    EXPECT_EQ(CountLogged("entities were hidden, unhiding them during finalization.\n", 40) - ctWarningsBefore,
              c.ctWarnings);
    EXPECT_EQ(pepPC->tp_ulFinalizedMask, ULONG(PLA_PC));
    // The child of a deleted record is a root where it was.
    EXPECT_EQ(pepChild->ep_pepParent, nullptr);
    EXPECT_TRUE(pepChild->ep_qvPlacement.v == (Vector3f{7.0f, 1.0f, 0.0f}));
    EXPECT_EQ(wf_pwo->wo_cenEntities.Count(), 3);
    for (INDEX i = 0; i < 3; i++) EXPECT_NE(wf_pwo->wo_cepProperties[i]->ep_penEntity, nullptr);
    EXPECT_EQ(wf_pwo->wo_ulEntityID, ulLastID);  // every record had its ID
  }
}

TEST_F(WorldTest, FinalisingNumbersRecordsAndRebuildsTheHierarchy) {
  CTestProperties *pepParent = NewRecord("Parent");
  CTestProperties *pepA = NewRecord("A");
  CTestProperties *pepB = NewRecord("B");
  // Added to the list directly and not through wldAddProperties, so the records enter finalising
  // without IDs.
  for (CTestProperties *pep : {pepParent, pepA, pepB}) wf_pwo->wo_cepProperties.Add(pep);
  pepParent->SetEntityID(4);
  // "Parent" keeps its ID of 4. The others are numbered in list order after the highest ID handed
  // out: A gets 10 and B gets 11.
  wf_pwo->wo_ulEntityID = 9;
  // Only the parent links count; stale child links are rebuilt.
  pepA->ep_pepParent = pepParent;
  pepB->ep_pepParent = pepParent;
  pepA->ep_qvPlacement = {MTH_IDENTITYQUAT, {1.0f, 0.0f, 0.0f}};
  wf_pwo->Finalize(-1, "");
  EXPECT_EQ(pepParent->ep_ulEntityID, 4u);
  EXPECT_EQ(pepA->ep_ulEntityID, 10u);
  EXPECT_EQ(pepB->ep_ulEntityID, 11u);
  // Children go in at the front. A is linked first and B after it, so B ends up as the first child
  // with A as its next sibling.
  EXPECT_EQ(pepParent->ep_pepFirstChild, pepB);
  EXPECT_EQ(pepB->ep_pepNextSibling, pepA);
  EXPECT_TRUE(pepA->ep_qvPlacement.v == (Vector3f{1.0f, 0.0f, 0.0f}));  // kept as it was
  for (CTestProperties *pep : {pepParent, pepA, pepB}) {
    ASSERT_NE(pep->ep_penEntity, nullptr);
    EXPECT_EQ(static_cast<CTestEntity *>(pep->ep_penEntity)->ten_ctInitialized, 2);
  }
}

TEST_F(WorldTest, DeletingAWorldRunsWithItsOwnStateManagerAndRestoresThePrevious) {
  Ptr<CWorld> pwoDoomed = NewWorld();
  CStateManager *pstmDoomed = pwoDoomed->wo_psdScripting->sd_pstmStateManager;
  wldSetCurrentWorld(pwoDoomed);
  NewRecord("Doomed")->CreateEntity();
  wldSetCurrentWorld(wf_pwo);
  // Kept as an address to compare with; the world behind it is gone after the reset and must not
  // be used.
  CWorld *pwoRaw = pwoDoomed;
  // Cleared so that the count of 1 below comes from this deletion alone.
  g_edsSeen = EntityDeletionSeen();
  // The last reference goes while another world is current. The entity must still see its own
  // world and state manager as current when it is deleted, and the previous ones must be back
  // afterwards.
  pwoDoomed.Reset();
  EXPECT_EQ(g_edsSeen.ct, 1);
  EXPECT_EQ(g_edsSeen.eds_pwoCurrent, pwoRaw);
  EXPECT_EQ(g_edsSeen.eds_pvStateManager, pstmDoomed);
  EXPECT_EQ(wldGetCurrentWorld(), wf_pwo.Get());
  EXPECT_EQ(stmGetCurrentStateManager(), wf_pwo->wo_psdScripting->sd_pstmStateManager);
}

TEST_F(WorldTest, AWorldBecomingCurrentAsksTheProviderForItsWorldInfo) {
  class CCountingProvider : public CWorldInfoProvider {
  public:
    MD_DECLARE_TYPE()
    INDEX cp_ct = 0;
    // The provider lives on the stack, so losing its last reference must not delete it.
    void OnUnreferenced(void) override {}
    void CreateWorldInfo(CWorld *) override { cp_ct++; }
  };
  // The class is local to this test, so it borrows the type of CObject instead of having one of
  // its own.
  md_pdtTypeOf<CCountingProvider> = mdGetType<CObject>();
  CCountingProvider cp;
  wldSetWorldInfoProvider(&cp);
  wldSetCurrentWorld(wf_pwo);
  EXPECT_EQ(cp.cp_ct, 0);  // a world in no file
  CResourceFile *prf = NewFileWith("Temp/Info.wld", wf_pwo);
  wldSetCurrentWorld(wf_pwo);
  // The provider is asked when the world is in a file and has no world info entity yet. Setting
  // the same world again is enough to trigger it, and once the entity is set below the count stays
  // at 1.
  EXPECT_EQ(cp.cp_ct, 1);
  CTestEntity *pen = new (mdGetType<CTestEntity>()) CTestEntity;
  wf_pwo->wo_henWorldInfo = pen;
  wldSetCurrentWorld(wf_pwo);
  EXPECT_EQ(cp.cp_ct, 1);
  // Unregistered before the function ends, or the global would keep pointing at an object on a
  // stack frame that is gone.
  wldSetWorldInfoProvider(nullptr);
  memDeleteObject(pen);
  wldSetCurrentWorld(nullptr);
  wf_pwo.Reset();
  memDeleteObject(prf);
}

TEST_F(WorldTest, SimulationClockAndProjectMessages) {
  // With no current simulation both functions answer 0 instead of reaching through a null pointer.
  EXPECT_EQ(simGetCurrentTime().value, 0);
  EXPECT_EQ(simGetTimeStep(), 0.0f);
  CSimulation *psim = new (mdGetType<CSimulation>()) CSimulation;
  EXPECT_NE(psim->sim_pslLoads, nullptr);
  psim->sim_tmCurrentTime = Time(77);
  psim->sim_fStepLength = 0.05f;
  sim_psimCurrent = psim;
  EXPECT_EQ(simGetCurrentTime().value, 77);
  EXPECT_FLOAT_EQ(simGetTimeStep(), 0.05f);
  // The current simulation takes the current world with it.
  memDeleteObject(psim);
  EXPECT_EQ(sim_psimCurrent, nullptr);
  EXPECT_EQ(wldGetCurrentWorld(), nullptr);

  for (const char *strVariable : {"sim_fStepMin", "sim_fStepMax", "sim_fRealTimeFactor", "sim_bCheckWorldVersion",
                                  "sim_fSyncRate", "sim_bReportMemoryUsage", "sim_bReportOpenedFiles"}) {
    EXPECT_NE(mdFindMetaGlobal(strVariable), nullptr) << strVariable;
  }
  EXPECT_FLOAT_EQ(sim_fStepMin, 0.001f);
  EXPECT_FLOAT_EQ(sim_fStepMax, 0.1f);
  EXPECT_EQ(sim_bCheckWorldVersion, 1);

  class CRecordingProject : public CProjectInstance {
  public:
    std::string rp_str;
    void PostMessage(const char *strMessage, INDEX iArgument) override {
      rp_str += std::string(strMessage) + ":" + std::to_string(iArgument);
    }
  } rp;
  // Without a current project the message is dropped. It must not turn up later either: the
  // recorded text holds just the second one.
  prjPostMessage("Message.Network.ConnectionLost", 0);  // nobody listens
  prj_ppiCurrent = &rp;
  prjPostMessage("Message.Network.CableDisconnected", 3);
  prj_ppiCurrent = nullptr;
  EXPECT_EQ(rp.rp_str, "Message.Network.CableDisconnected:3");

  CBaseProjectParams *pbpp = new (mdGetType<CBaseProjectParams>()) CBaseProjectParams;
  EXPECT_EQ(pbpp->bgp_qvStartPos.q.w, 1.0f);
  // The name in the type data differs from the C++ class name, and it is the former that the
  // description shows.
  EXPECT_STREQ(mdDescribeObject(mdGetType<CBaseProjectParams>(), pbpp).Text(), "CBaseTestRunParams");
  memDeleteObject(pbpp);
}

TEST_F(WorldTest, TheCurrentWorldFollowsItsReplacement) {
  class CReplacedWorld : public CWorld {
  public:
    CWorld *rw_pwoReplacement = nullptr;
    CSmartObject *Resolve(void) override { return rw_pwoReplacement; }
  };
  // Created with the type of CWorld, though the C++ class is derived, so the overridden Resolve is
  // reached through the virtual call.
  CReplacedWorld *pwoOld = new (mdGetType<CWorld>()) CReplacedWorld;
  pwoOld->rw_pwoReplacement = wf_pwo;
  wldSetCurrentWorld(pwoOld);  // the only reference to the old world
  // A handle is taken because the raw pointer cannot show whether the object was deleted; the
  // handle gives null once it is.
  const ULONG ulOldHandle = hdlPointerToHandle(pwoOld);
  EXPECT_EQ(wldGetCurrentWorld(), pwoOld);
  // The flag alone changes nothing. The next wldGetCurrentWorld sees it, calls Resolve, and makes
  // the replacement current in place of the old world.
  pwoOld->so_ulFlags |= RSF_RESOLVE;
  EXPECT_EQ(wldGetCurrentWorld(), wf_pwo.Get());
  EXPECT_EQ(hdlHandleToPointer(ulOldHandle), nullptr);  // released, and so deleted
  // One reference is the fixture's and the other is the current world's, so the switch neither
  // leaked a reference nor lost one.
  EXPECT_EQ(wf_pwo->GetRefCount(), 2);
  EXPECT_EQ(stmGetCurrentStateManager(), wf_pwo->wo_psdScripting->sd_pstmStateManager);
}

// Removing the object whose script the machine is running ends and suspends
// that run; removing any other object leaves the run alone.
TEST(StateManagerTest, RemovingTheRunningObjectStopsItsScript) {
  // These flags belong to the script machine and are global, so the test saves them here and puts
  // them back at the end.
  const BOOL bEnd = _vm_bEnd, bSuspend = _vm_bSuspend;
  CStateManager stm;
  // Marks handle 7 as the object whose script is running. No object exists behind 7 or 8; what
  // counts is whether the removed handle equals this one.
  stm.stm_smeCurrentEntry.sme_mhObject.mh_ulHandle = 7;
  _vm_bEnd = FALSE;
  _vm_bSuspend = FALSE;
  CMetaHandle mhOther;
  mhOther.mh_ulHandle = 8;
  stm.RemoveObject(mhOther);
  EXPECT_FALSE(_vm_bEnd);
  EXPECT_FALSE(_vm_bSuspend);
  stm.RemoveObject(stm.stm_smeCurrentEntry.sme_mhObject);
  EXPECT_TRUE(_vm_bEnd);
  EXPECT_TRUE(_vm_bSuspend);
  _vm_bEnd = bEnd;
  _vm_bSuspend = bSuspend;
}
