// Worlds in "*.wld" files: saving, loading, finalising, and refusing files
// whose trees loop.

#include <string>

#include "core/errors/exception.h"
#include "core/files/file_settings.h"
#include "core/files/virtual_paths.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/type_linking.h"
#include "core/resources/load_tasks.h"
#include "core/resources/main_thread_queue.h"
#include "core/resources/meta_file_type.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "core/threads/thread_list.h"
#include "engine/world/entity_pair_table.h"
#include "engine/world/scripting_domain.h"
#include "engine/world/state_manager.h"
#include "tests/engine/world/world_test_support.h"
#include "tests/support/temp_tree.h"

namespace {
// Gives each test a file root of its own, a running resource loader and an editor's settings.
// MakeWorldFile builds a known world in memory; LoadDamaged saves one with broken links and
// returns the error that loading it raises.
class WorldFileTest : public WorldFixture {
protected:
  CTempTree wft_tt;
  INDEX wft_iAllowRawLoading = 0;
  BOOL wft_bKeepEditData = FALSE;

  void SetUp() override {
    WorldFixture::SetUp();
    // As after engine start-up: world files are read under their own name.
    wft_iAllowRawLoading = md_bAllowRawLoading;
    md_bAllowRawLoading = 2;
    // As an editor: the properties records are edit data.
    wft_bKeepEditData = md_bKeepEditData;
    md_bKeepEditData = TRUE;
    // Names such as "Worlds/Twice.wld" resolve below this root, so saving stays inside the
    // temporary tree.
    filSetRootDirectory(wft_tt.Root().c_str());
    resCreateMetaFileType();
    // The main thread is set before the loader starts. TearDown goes the other way round: it stops
    // the loader, runs what is still queued for the main thread, and clears the main thread last.
    thrSetMainThread();
    resStartResourceLoader();
  }
  void TearDown() override {
    resStopResourceLoader();
    resRunMainThreadQueue();
    thrClearMainThread();
    md_bAllowRawLoading = wft_iAllowRawLoading;
    md_bKeepEditData = wft_bKeepEditData;
    WorldFixture::TearDown();
    CDynamicContainer<CResourceFile> cprf;
    resListStockFiles(cprf);
    // Goes from the last to the first, so the indexes still to come stay valid if a deletion
    // shortens the list. Only world files are removed; other files in the stock stay.
    for (INDEX i = cprf.Count() - 1; i >= 0; i--) {
      if (std::string(cprf[i]->rf_strFileName.Text()).find(".wld") != std::string::npos) memDeleteObject(cprf[i]);
    }
  }

  // A world in a file of that name, with two records (the second under the
  // first, referring to it) and an aspect tree on the first record's entity.
  CResourceFile *MakeWorldFile(const char *strName, CWorld *&pwoOut) {
    CWorld *pwo = NewWorld();
    CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
    prf->SetFileName(strName);
    prf->AddResource(pwo, -1);
    // The current world is itself a counted reference. Holding one here keeps the world alive
    // while the current world moves to it and away again.
    Ptr<CWorld> pwoHeld = pwo;
    // Nothing below names the world, so it has to be the current one for the records and entities
    // to land in it.
    wldSetCurrentWorld(pwo);
    CTestProperties *pepRoot = NewRecord("Root");
    CTestProperties *pepChild = NewRecord("Child");
    // The root comes first so that it is record 0 and its entity is entity 0; the damage functions
    // find both by these indexes.
    pepRoot->CreateEntity();
    pepChild->CreateEntity();
    pepChild->SetParent(pepRoot);
    pepChild->tp_pepTarget = pepRoot;
    CTestEntity *pen = static_cast<CTestEntity *>(pepRoot->ep_penEntity);
    for (INDEX i = 0; i < 3; i++) pen->ten_casAspects.Add(new (mdGetType<CTestAspect>()) CTestAspect);
    // Aspect 0 becomes the parent of aspects 1 and 2, a shape the damage functions count on.
    pen->ten_casAspects[1]->SetParent(pen->ten_casAspects[0]);
    pen->ten_casAspects[2]->SetParent(pen->ten_casAspects[0]);
    wldSetCurrentWorld(wf_pwo);
    pwoOut = pwo;
    return prf;
  }

  // Writes a world file whose links were damaged by the function, then
  // forgets the file and loads it again.
  std::string LoadDamaged(const char *strName, void (*pfDamage)(CWorld *)) {
    CWorld *pwo = nullptr;
    CResourceFile *prf = MakeWorldFile(strName, pwo);
    pfDamage(pwo);
    // Saved while the links are still broken; the repair afterwards touches memory alone and
    // leaves the damaged file on disk.
    prf->Save();
    // Repaired in memory, so that the file's own deletion is sound.
    CTestEntity *pen = static_cast<CTestEntity *>(pwo->wo_cenEntities[0]);
    for (INDEX i = 0; i < pen->ten_casAspects.Count(); i++) {
      CAspect *pas = pen->ten_casAspects[i];
      // The links are cut rather than restored, which is enough: with no parent, child or sibling
      // left, nothing can be walked in a loop.
      pas->as_pasParent = pas->as_pasFirstChild = pas->as_pasNextSibling = nullptr;
    }
    for (INDEX i = 0; i < pwo->wo_cepProperties.Count(); i++) {
      CEntityProperties *pep = pwo->wo_cepProperties[i];
      pep->ep_pepParent = pep->ep_pepFirstChild = pep->ep_pepNextSibling = nullptr;
    }
    // The file object has to go before the load, or the name could be answered with the object in
    // memory instead of the bytes on disk.
    memDeleteObject(prf);
    try {
      resObtainResourceFile(strName);
    } catch (const QuorvelEngine::CException &ex) {
      return ex.GetMessage();
    }
    // An empty result means the file loaded without an exception; the callers look for text in it
    // and so fail.
    return std::string();
  }
};
}  // namespace

TEST_F(WorldFileTest, SavingTwiceRaisesTheCounterByTwo) {
  CWorld *pwo = nullptr;
  CResourceFile *prf = MakeWorldFile("Worlds/Twice.wld", pwo);
  EXPECT_EQ(pwo->wo_ulSaveCounter, 1u);
  prf->Save();
  prf->Save();
  EXPECT_EQ(pwo->wo_ulSaveCounter, 3u);
}

TEST_F(WorldFileTest, AWorldWithTheNeutralDomainsLoadsFinalisesSavesAndReloads) {
  CWorld *pwo = nullptr;
  CResourceFile *prf = MakeWorldFile("Worlds/Round.wld", pwo);
  pwo->wo_vGravity = {0.0f, -9.81f, 0.0f};
  prf->Save();
  memDeleteObject(prf);

  // The first round reads the world as it was built, the second reads what the first saved after
  // finalising. Both must find the same two records and links.
  for (INDEX iRound = 0; iRound < 2; iRound++) {
    CResourceFile *prfRead = resObtainResourceFile("Worlds/Round.wld");
    ASSERT_NE(prfRead, nullptr);
    Ptr<CResource> pres = prfRead->GetDefaultResource();
    CWorld *pwoRead = dynamic_cast<CWorld *>(pres.Get());
    ASSERT_NE(pwoRead, nullptr) << iRound;
    EXPECT_FLOAT_EQ(pwoRead->wo_vGravity.y, -9.81f);
    EXPECT_NE(pwoRead->wo_prdRendering, nullptr);
    EXPECT_NE(pwoRead->wo_pcdCollision, nullptr);
    EXPECT_NE(pwoRead->wo_pmdMacro, nullptr);
    EXPECT_NE(pwoRead->wo_peptPairs, nullptr);
    EXPECT_NE(pwoRead->wo_psdScripting->sd_pstmStateManager, nullptr);
    ASSERT_EQ(pwoRead->wo_cepProperties.Count(), 2);
    CTestProperties *pepRoot = static_cast<CTestProperties *>(pwoRead->wo_cepProperties[0]);
    CTestProperties *pepChild = static_cast<CTestProperties *>(pwoRead->wo_cepProperties[1]);
    EXPECT_STREQ(pepRoot->ep_strName.Text(), "Root");
    EXPECT_EQ(pepChild->ep_pepParent, pepRoot);
    EXPECT_EQ(pepChild->tp_pepTarget, pepRoot);
    EXPECT_EQ(pepRoot->ep_pecClass.Get(), TestEntityClass());

    // Finalising for PC must keep both records and leave one entity for each. Saving happens after
    // it, so the second round starts from a finalised world.
    pwoRead->Finalize(PLA_PC, "");
    EXPECT_EQ(pwoRead->wo_cenEntities.Count(), 2);
    CDynamicContainer<CEntityProperties> cep;
    pwoRead->wo_peptPairs->GetReferrers(pepRoot, cep);
    // The child refers to the root through tp_pepTarget, and the pair table has to list it as a
    // referrer once the world is finalised.
    EXPECT_GE(cep.Find(pepChild), 0);
    prfRead->Save();
    // The world goes with its file: no reference may outlive the deletion.
    pres.Reset();
    memDeleteObject(prfRead);
  }
}

TEST_F(WorldFileTest, FilesWithLoopingTreesAreRefused) {
  // The record cases differ in kind. In RecordParents, record 0 gets record 1 as its parent while
  // 1 already hangs under 0. In RecordChildren, record 1 is its own next sibling. Disagreeing has
  // no loop: record 1 drops its parent while the root still has it as a child, so the two
  // directions contradict each other.
  const struct {
    const char *strFile;
    void (*pfDamage)(CWorld *);
  } aCases[] = {
      {"Worlds/AspectParents.wld",
       [](CWorld *pwo) {
         CTestEntity *pen = static_cast<CTestEntity *>(pwo->wo_cenEntities[0]);
         // Aspect 1 already has aspect 0 as its parent, so climbing from either goes 0, 1, 0
         // without end.
         pen->ten_casAspects[0]->as_pasParent = pen->ten_casAspects[1];
       }},
      {"Worlds/AspectChildren.wld",
       [](CWorld *pwo) {
         CTestEntity *pen = static_cast<CTestEntity *>(pwo->wo_cenEntities[0]);
         // The two siblings now point at each other, so a walk along the children never reaches a
         // null link.
         pen->ten_casAspects[1]->as_pasNextSibling = pen->ten_casAspects[2];
         pen->ten_casAspects[2]->as_pasNextSibling = pen->ten_casAspects[1];
       }},
      {"Worlds/RecordParents.wld",
       [](CWorld *pwo) { pwo->wo_cepProperties[0]->ep_pepParent = pwo->wo_cepProperties[1]; }},
      {"Worlds/RecordChildren.wld",
       [](CWorld *pwo) { pwo->wo_cepProperties[1]->ep_pepNextSibling = pwo->wo_cepProperties[1]; }},
      {"Worlds/Disagreeing.wld", [](CWorld *pwo) { pwo->wo_cepProperties[1]->ep_pepParent = nullptr; }},
  };
  for (const auto &c : aCases) {
    const std::string strError = LoadDamaged(c.strFile, c.pfDamage);
    EXPECT_NE(strError.find("World file '"), std::string::npos) << c.strFile << ": " << strError;
    EXPECT_NE(strError.find(c.strFile), std::string::npos) << c.strFile << ": " << strError;
  }
}

TEST_F(WorldFileTest, FilesWithABrokenScheduleAreRefused) {
  // In SchedulePast an entry is followed by index 9, with just two entries inserted. In
  // ScheduleLoop the tail leads back to the head. A head of -7 is neither a slot nor the -1 that
  // marks an empty list. ScheduleFree calls slot 2 free, although the two entries take slots 0 and
  // 1.
  const struct {
    const char *strFile;
    void (*pfDamage)(CEntryList &enl);
  } aCases[] = {
      {"Worlds/SchedulePast.wld", [](CEntryList &enl) { enl.enl_asmeEntries[enl.enl_iHead].sme_iNextEntry = 9; }},
      {"Worlds/ScheduleLoop.wld",
       [](CEntryList &enl) { enl.enl_asmeEntries[enl.enl_iTail].sme_iNextEntry = enl.enl_iHead; }},
      {"Worlds/ScheduleHead.wld", [](CEntryList &enl) { enl.enl_iHead = -7; }},
      {"Worlds/ScheduleFree.wld", [](CEntryList &enl) { enl.enl_aiFreeSlots.Push(2); }},
  };
  for (const auto &c : aCases) {
    CWorld *pwo = nullptr;
    CResourceFile *prf = MakeWorldFile(c.strFile, pwo);
    // Two scheduled entries, then the case's damage.
    CEntryList &enl = pwo->wo_psdScripting->sd_pstmStateManager->stm_enlEntries;
    CSMEntry sme;
    sme.sme_tmNextThink = Time(1);
    enl.Insert(sme);
    sme.sme_tmNextThink = Time(2);
    enl.Insert(sme);
    c.pfDamage(enl);
    prf->Save();
    // Emptied in memory, so that the file's own deletion is sound.
    enl.enl_asmeEntries.Clear();
    enl.enl_aiFreeSlots.Clear();
    // -1 in both ends is the empty list; the entries and free slots are cleared with them so that
    // the parts agree.
    enl.enl_iHead = enl.enl_iTail = -1;
    memDeleteObject(prf);
    std::string strRefused;
    try {
      resObtainResourceFile(c.strFile);
    } catch (const QuorvelEngine::CException &ex) {
      strRefused = ex.GetMessage();
    }
    EXPECT_NE(strRefused.find(std::string("World file '") + c.strFile), std::string::npos) << strRefused;
    // The word "schedule" shows that the load failed for the damage done here and not for some
    // other reason.
    EXPECT_NE(strRefused.find("schedule"), std::string::npos) << c.strFile << ": " << strRefused;
  }
}
