#include "core/resources/load_tasks.h"

#include <thread>

#include "core/files/stream.h"
#include "core/memory/memory.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type.h"
#include "core/meta/files/object_files.h"
#include "core/resources/main_thread_queue.h"
#include "core/resources/meta_file_type.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock_file_loads.h"
#include "core/threads/thread_list.h"
#include "tests/core/resources/loader_test_support.h"

using QuorvelEngine::CException;

namespace {

class LoadTask : public LoaderTest {};
class LoadTaskMainThreadQueue : public LoaderTest {};

// Holds the loader's worker until released.
class CBlockingTask : public CBaseTask {
public:
  CWinEvent bt_weStarted;
  CWinEvent bt_weRelease;
  CBlockingTask(void) {
    bt_weStarted.Create(WEF_MANUALRESET);
    bt_weRelease.Create(WEF_MANUALRESET);
  }
  CDataType *mdGetDataType(void) const override { return nullptr; }
  void Execute(CTaskPool *) override {
    bt_weStarted.Set();
    bt_weRelease.Wait();
  }
  // The test still signals it after it ran.
  void OnCompleted(void) override {}
};

// Appends its letter to a journal when it runs.
class CJournalTask : public CResourceTask {
public:
  std::string *jt_pstr;
  char jt_ch;
  CWinEvent *jt_pweRan = nullptr;
  CJournalTask(std::string *pstr, char ch) : jt_pstr(pstr), jt_ch(ch) {}
  CDataType *mdGetDataType(void) const override { return nullptr; }
  void Execute(CResource *) override {
    *jt_pstr += jt_ch;
    if (jt_pweRan != nullptr) jt_pweRan->Set();
  }
};
CJournalTask *NewJournalTask(std::string &str, char ch) {
  return new (static_cast<CDataType *>(nullptr)) CJournalTask(&str, ch);
}

// Posts a journal task to the main thread and waits until it ran.
void PostAndWait(std::string &str, char ch) {
  CWinEvent weRan;
  weRan.Create(WEF_MANUALRESET);
  CJournalTask *pjt = NewJournalTask(str, ch);
  pjt->jt_pweRan = &weRan;
  resPostToMainThread(nullptr, pjt);
  weRan.Wait();
}

// Runs a function on a thread of its own and waits for it.
void OnOtherThread(const std::function<void()> &fn) { std::thread(fn).join(); }

}  // namespace

TEST_F(LoadTask, UrgentRequestsRunBeforeQueuedOnes) {
  WriteCounted("A.cnt", "a");
  WriteCounted("B.cnt", "b");
  WriteCounted("C.cnt", "c");
  CBlockingTask bt;
  resGetLoaderPool()->AddTask(&bt);
  bt.bt_weStarted.Wait();
  Ptr<CSmartObject> psoA, psoB, psoC;
  resObtainResourceEx(psoA, mdGetType<CTestResource>(), RLM_QUEUE, FALSE, FALSE, "A.cnt", "a");
  resObtainResourceEx(psoB, mdGetType<CTestResource>(), RLM_QUEUE, FALSE, FALSE, "B.cnt", "b");
  resObtainResourceEx(psoC, mdGetType<CTestResource>(), RLM_URGENT, FALSE, FALSE, "C.cnt", "c");
  // Modes other than waiting hand out the proxy.
  EXPECT_EQ(psoC->mdGetDataType(), mdGetType<CResourceProxy>());
  bt.bt_weRelease.Set();
  // Resolving would move a task forward: the loader is let run dry instead.
  thrWaitForThreadList();
  thrReleaseThreadList();
  EXPECT_EQ(StockNames(), "C.cnt A.cnt B.cnt");
  for (CSmartObject *pso : {psoA.Get(), psoB.Get(), psoC.Get()}) EXPECT_TRUE(pso->IsLoaded());
}

TEST_F(LoadTask, AWaitOnTheMainThreadRunsWorkTheLoadPostsToIt) {
  WriteCounted("Posting.cnt", "p");
  std::string strRan;
  // The load cannot finish before the main thread has run its task.
  lt_pcft->cft_fnOnLoad = [&](const CString &) {
    EXPECT_FALSE(resIsMainThread());
    PostAndWait(strRan, 'T');
  };
  Ptr<CResource> pres = resObtainResource(mdGetType<CTestResource>(), "Posting.cnt", "p");
  ASSERT_NE(pres, nullptr);
  EXPECT_EQ(strRan, "T");
  EXPECT_EQ(resCountMainThreadTasks(), 0);
}

TEST_F(LoadTask, MetadataFilesAreReadOnTheLoaderEvenFromTheLoaderItself) {
  CTestResource *pres = NewTestResource();
  pres->tr_iValue = 42;
  mdSaveObjectToFile("Item.rsc", CMetaPointer(mdGetType<CTestResource>(), pres));
  memDeleteObject(pres);

  SLONG slReader = 0;
  const SLONG slLoader = [&] {
    // The loader's worker exists once it ran a task.
    CBlockingTask bt;
    bt.bt_weRelease.Set();
    resGetLoaderPool()->AddTask(&bt);
    bt.bt_weStarted.Wait();
    thrWaitForThreadList();
    thrReleaseThreadList();
    return resGetLoaderPool()->GetThreadID(0);
  }();
  lt_pcft->cft_fnOnLoad = [&](const CString &) {
    // A load on the loader that reads a metadata file must not wait for itself.
    slReader = thrGetOwnThreadID();
    const CMetaPointer mp = resLoadMetaFileOnLoader("Item.rsc");
    EXPECT_EQ(static_cast<CTestResource *>(mp.mp_pvObject)->tr_iValue, 42);
    mdDeleteObject(mp.mp_pdtType, mp.mp_pvObject);
  };
  WriteCounted("Outer.cnt", "o");
  EXPECT_NE(resObtainResource(mdGetType<CTestResource>(), "Outer.cnt", "o"), nullptr);
  EXPECT_EQ(slReader, slLoader);

  const CMetaPointer mp = resLoadMetaFileOnLoader("Item.rsc");
  ASSERT_TRUE(mp.IsValid());
  EXPECT_EQ(static_cast<CTestResource *>(mp.mp_pvObject)->tr_iValue, 42);
  mdDeleteObject(mp.mp_pdtType, mp.mp_pvObject);
  // Errors of the read come back to the caller.
  EXPECT_NE(ThrownMessage([] { resLoadMetaFileOnLoader("Missing.rsc"); }), "");
}

TEST_F(LoadTask, MissingFilesAndResources) {
  WriteCounted("Has.cnt", "x");
  CDataType *pdt = mdGetType<CTestResource>();
  struct Case {
    const char *strFile;
    const char *strName;
    const char *strError;  // the start of the proxy's error
  } acs[] = {
      {"Has.cnt", "y", "Can't find resource with name 'y' of data type 'CTestResource' in file 'Has.cnt'."},
      {"Nowhere.cnt", "x", ""},  // the file system's message
  };
  for (const Case &cs : acs) {
    EXPECT_NE(ThrownMessage([&] { resObtainResource(pdt, cs.strFile, cs.strName); }), "") << cs.strFile;
    Ptr<CSmartObject> pso;
    resObtainResourceEx(pso, pdt, RLM_WAIT, FALSE, TRUE, cs.strFile, cs.strName);
    EXPECT_EQ(pso, nullptr) << cs.strFile;
  }
  EXPECT_EQ(ThrownMessage([&] { resObtainResource(pdt, "Has.cnt", "y"); }), acs[0].strError);

  // With the replace switch a missing resource by ID gets a default object
  // under the file's next free ID, and the file is marked.
  Ptr<CSmartObject> pso;
  resObtainResourceByID(pso, pdt, RLM_WAIT, TRUE, FALSE, "Has.cnt", 7);
  ASSERT_NE(pso, nullptr);
  CTestResource *pres = static_cast<CTestResource *>(pso.Get());
  EXPECT_EQ(pres->rs_iID, 2);
  EXPECT_TRUE(pres->GetFile()->rf_ulFlags & RFF_NOTLOADED);
  // A missing file with the replace switch: an empty replacement file.
  resObtainResourceEx(pso, pdt, RLM_WAIT, TRUE, FALSE, "Gone.cnt", "g");
  ASSERT_NE(pso, nullptr);
  EXPECT_STREQ(static_cast<CTestResource *>(pso.Get())->GetName().Text(), "g");
  EXPECT_TRUE(static_cast<CTestResource *>(pso.Get())->GetFile()->rf_ulFlags & RFF_REPLACEMENT);
}

TEST_F(LoadTask, TwoThreadsAskingForOneFileLoadItOnce) {
  WriteCounted("Shared.cnt", "s");
  CWinEvent weInLoad, weRelease;
  weInLoad.Create(WEF_MANUALRESET);
  weRelease.Create(WEF_MANUALRESET);
  lt_pcft->cft_fnOnLoad = [&](const CString &) {
    weInLoad.Set();
    weRelease.Wait();
  };
  CResourceFile *aprf[2] = {};
  const INDEX ctWaitsBefore = resCountFileLoadWaits();
  std::thread thFirst([&] { aprf[0] = resObtainResourceFile("Shared.cnt"); });
  weInLoad.Wait();
  std::thread thSecond([&] { aprf[1] = resObtainResourceFile("SHARED.cnt"); });
  // The second thread must be waiting for the first one's load before that
  // load ends, or it would find the file stocked without ever waiting.
  resWaitForFileLoadWaits(ctWaitsBefore + 1);
  weRelease.Set();
  thFirst.join();
  thSecond.join();
  EXPECT_EQ(aprf[0], aprf[1]);
  EXPECT_EQ(lt_pcft->cft_ctLoads, 1);
}

TEST_F(LoadTask, CancelledTasksTellTheirWaiters) {
  Ptr<CResourceProxy> pproxy;
  resObtainProxyByName(pproxy, RLM_DEFER, FALSE, FALSE, mdGetType<CTestResource>(), "Never.cnt", "n");
  CMetaLoadRequest mlr;
  mlr.mlr_weDone.Create(0);
  {
    CTaskPool tp;  // no workers: nothing runs
    CLoadResourceTask *plrt = new (mdGetType<CLoadResourceTask>()) CLoadResourceTask;
    plrt->SetByName(pproxy, mdGetType<CTestResource>(), "Never.cnt", "n");
    tp.AddTask(plrt);
    CMetaLoadTask *pmlt = new (mdGetType<CMetaLoadTask>()) CMetaLoadTask;
    pmlt->mlt_strFileName = "Never.rsc";
    pmlt->mlt_pmlr = &mlr;
    tp.AddTask(pmlt);
  }
  EXPECT_TRUE(pproxy->IsLoaded());
  EXPECT_STREQ(pproxy->GetError().Text(), "Loading cancelled.");
  EXPECT_TRUE(mlr.mlr_weDone.IsSignalled());
  EXPECT_TRUE(mlr.mlr_bError);
  EXPECT_EQ(mdGetType<CLoadResourceTask>()->dt_mcMemory.dtm_ctLive, 0);
  EXPECT_EQ(mdGetType<CMetaLoadTask>()->dt_mcMemory.dtm_ctLive, 0);
}

TEST_F(LoadTask, CompletionMarkersAddToTheirProgress) {
  CLoadStatus *pls = new CLoadStatus;
  CLoadProgress *plp = pls->ls_plpProgress;
  plp->lp_pvSecond = plp;
  CLoadCompleteMarker *plcm = new (mdGetType<CLoadCompleteMarker>()) CLoadCompleteMarker;
  plcm->lcm_ctCount = 3;
  plcm->lcm_plpTarget = plp;
  resGetLoaderPool()->AddTask(plcm);
  CBlockingTask bt;
  bt.bt_weRelease.Set();
  resGetLoaderPool()->AddTask(&bt);
  bt.bt_weStarted.Wait();
  thrWaitForThreadList();
  thrReleaseThreadList();
  EXPECT_EQ(plp->lp_ctCompleted, 3);
  EXPECT_EQ(plp->lp_pvSecond, nullptr);
  EXPECT_EQ(plp->GetRefCount(), 1);
  delete pls;
}

TEST_F(LoadTaskMainThreadQueue, TasksOfAResourceRunLastPostedFirst) {
  std::string strRan;
  CTestResource *pres = NewTestResource();
  Ptr<CTestResource> pHold = pres;
  OnOtherThread([&] {
    for (char ch : {'1', '2', '3'}) resPostToMainThread(pres, NewJournalTask(strRan, ch));
  });
  EXPECT_TRUE(pres->so_ulFlags & RSF_RESOLVE);
  EXPECT_EQ(resCountMainThreadTasks(), 3);
  // Resolving on the main thread runs the queue.
  EXPECT_EQ(pres->Resolve(), pres);
  EXPECT_EQ(strRan, "321");
  EXPECT_FALSE(pres->so_ulFlags & RSF_RESOLVE);
  // On the main thread a task runs at once.
  resPostToMainThread(pres, NewJournalTask(strRan, 'M'));
  EXPECT_EQ(strRan, "321M");
}

TEST_F(LoadTaskMainThreadQueue, DeletedResourcesDropTheirTasksAndRetargetingMovesThem) {
  std::string strRan;
  CTestResource *presDeleted = NewTestResource();
  CTestResource *presOld = NewTestResource();
  CTestResource *presNew = NewTestResource();
  OnOtherThread([&] {
    resPostToMainThread(presDeleted, NewJournalTask(strRan, 'd'));
    resPostToMainThread(presDeleted, NewJournalTask(strRan, 'e'));
    resPostToMainThread(presOld, NewJournalTask(strRan, 'o'));
  });
  memDeleteObject(presDeleted);
  EXPECT_EQ(resCountMainThreadTasks(), 1);
  resRetargetMainThreadTasks(presOld, presNew);
  EXPECT_EQ(resDropMainThreadTasks(presOld), 0);
  EXPECT_EQ(resRunMainThreadQueue(), 1);
  EXPECT_EQ(strRan, "o");
  memDeleteObject(presOld);
  memDeleteObject(presNew);
}

TEST_F(LoadTaskMainThreadQueue, AQueuedTaskMayWaitForALoadThatPostsToTheQueue) {
  WriteCounted("Nested.cnt", "n");
  std::string strRan;
  // The load posts to the main thread from the loader and waits until that
  // ran, while the main thread is inside a queued task waiting for the load.
  lt_pcft->cft_fnOnLoad = [&](const CString &) { PostAndWait(strRan, 'U'); };
  class CWaitingTask : public CResourceTask {
  public:
    std::string *wt_pstr;
    explicit CWaitingTask(std::string *pstr) : wt_pstr(pstr) {}
    CDataType *mdGetDataType(void) const override { return nullptr; }
    void Execute(CResource *) override {
      Ptr<CResource> pres = resObtainResource(mdGetType<CTestResource>(), "Nested.cnt", "n");
      *wt_pstr += pres != nullptr ? 'T' : '-';
    }
  };
  OnOtherThread([&] { resPostToMainThread(nullptr, new (static_cast<CDataType *>(nullptr)) CWaitingTask(&strRan)); });
  // U ran in the wait inside T: the outer run counts T alone.
  EXPECT_EQ(resRunMainThreadQueue(), 1);
  EXPECT_EQ(strRan, "UT");
}

TEST_F(LoadTask, AMetadataFileLoadsWithItsDependencyOnTheLoader) {
  resCreateMetaFileType();
  {
    CResourceFile *prfB = NewResourceFile("Deps/B.rsc");
    CTestResource *presB = NewTestResource();
    presB->tr_iValue = 7;
    prfB->AddResource(presB, -1);
    CResourceFile *prfA = NewResourceFile("Deps/A.rsc");
    CTestResource *presA = NewTestResource();
    presA->tr_presOther = presB;
    prfA->AddResource(presA, -1);
    prfB->Save();
    prfA->Save();
    memDeleteObject(prfA);
    memDeleteObject(prfB);
  }
  Ptr<CResource> pres = resObtainResource(mdGetType<CTestResource>(), "Deps/A.rsc", "");
  ASSERT_NE(pres, nullptr);
  CTestResource *presOther = static_cast<CTestResource *>(pres.Get())->tr_presOther;
  ASSERT_NE(presOther, nullptr);
  EXPECT_EQ(presOther->tr_iValue, 7);
  EXPECT_STREQ(presOther->GetFileName().Text(), "Deps/B.rsc");
  // B was read inside A's read, both on the loader.
  EXPECT_EQ(StockNames(), "Deps/B.rsc Deps/A.rsc");
}
