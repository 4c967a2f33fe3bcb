// Many workers request resources while the main thread frees what nothing
// uses: every request gets its resource, nothing deadlocks, and once the
// workers let go every file, resource, proxy and task is gone again.
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/meta/types/data_type.h"
#include "core/resources/main_thread_queue.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock_free.h"
#include "core/threads/task_pool.h"
#include "core/threads/thread.h"
#include "tests/core/resources/loader_test_support.h"

namespace {

class StockStress : public LoaderTest {};

constexpr INDEX CT_THREADS = 8;
constexpr INDEX CT_FILES = 10;
constexpr INDEX CT_PER_FILE = 100;
constexpr INDEX CT_BATCHES = 25;  // of one 10-request task per worker

std::string FileName(INDEX iFile) { return "Stress/F" + std::to_string(iFile) + ".cnt"; }
std::string ResourceName(INDEX iFile, INDEX iRes) { return "r" + std::to_string(iFile) + "_" + std::to_string(iRes); }

SLONG LiveOf(CDataType *pdt) { return pdt->dt_mcMemory.dtm_ctLive; }

// Requests a few resources, holding the last ones in its slot of the held
// table (so that references also go away in later tasks and on other
// workers), and counts itself done.
class CRequestTask : public CBaseTask {
public:
  INDEX rt_iSeed = 0;
  Ptr<CResource> *rt_apresHeld = nullptr;  // 4 slots
  std::atomic<INDEX> *rt_pctDone = nullptr;
  std::atomic<INDEX> *rt_pctWrong = nullptr;
  CDataType *mdGetDataType(void) const override { return nullptr; }
  void Execute(CTaskPool *) override {
    std::mt19937 rng(unsigned(rt_iSeed) * 7919u + 1u);
    for (INDEX i = 0; i < 10; i++) {
      const INDEX iFile = INDEX(rng() % CT_FILES);
      const INDEX iRes = INDEX(rng() % CT_PER_FILE);
      const std::string strName = ResourceName(iFile, iRes);
      Ptr<CResource> pres = resObtainResource(mdGetType<CTestResource>(), FileName(iFile).c_str(), strName.c_str());
      if (pres == nullptr || strName != pres->GetName().Text()) (*rt_pctWrong)++;
      rt_apresHeld[i % 4] = pres;
    }
    (*rt_pctDone)++;
  }
};

}  // namespace

TEST_F(StockStress, WorkersRequestWhileTheMainThreadFrees) {
  for (INDEX iFile = 0; iFile < CT_FILES; iFile++) {
    std::string strNames;
    for (INDEX iRes = 0; iRes < CT_PER_FILE; iRes++) {
      if (iRes > 0) strNames += ",";
      strNames += ResourceName(iFile, iRes);
    }
    WriteCounted(FileName(iFile).c_str(), strNames.c_str());
  }
  // The freeing below reaches every unused file, also those an earlier test
  // left in the stock: they go before the counts are taken.
  resFreeUnusedStock();
  CDataType *pdtRes = mdGetType<CTestResource>();
  const SLONG ctResourcesBefore = LiveOf(pdtRes);
  const SLONG ctFilesBefore = LiveOf(mdGetType<CResourceFile>());

  // Eight workers request in batches of one task each, fed from a thread of
  // their own, while the main thread keeps freeing: freeing holds the
  // thread-list gate, so it runs between batches, never under a worker.
  std::atomic<INDEX> ctDone{0}, ctWrong{0};
  std::vector<Ptr<CResource>> apresHeld(CT_THREADS * 4);
  std::atomic<BOOL> bFed{FALSE};
  {
    CTaskPool tpRequests;
    tpRequests.SetThreads(CT_THREADS, THP_NORMAL);
    std::thread thFeeder([&] {
      for (INDEX iBatch = 0; iBatch < CT_BATCHES; iBatch++) {
        for (INDEX iWorker = 0; iWorker < CT_THREADS; iWorker++) {
          CRequestTask *prt = new (static_cast<CDataType *>(nullptr)) CRequestTask;
          prt->rt_iSeed = iBatch * CT_THREADS + iWorker;
          prt->rt_apresHeld = &apresHeld[size_t(iWorker * 4)];
          prt->rt_pctDone = &ctDone;
          prt->rt_pctWrong = &ctWrong;
          tpRequests.AddTask(prt);
        }
        while (ctDone < (iBatch + 1) * CT_THREADS) std::this_thread::yield();
      }
      bFed = TRUE;
    });
    INDEX ctFreeRuns = 0;
    while (!bFed) {
      resFreeUnusedStock();
      ctFreeRuns++;
    }
    thFeeder.join();
    EXPECT_GT(ctFreeRuns, 0);
  }
  EXPECT_EQ(ctDone, CT_BATCHES * CT_THREADS);
  EXPECT_EQ(ctWrong, 0);

  // Nothing holds anything now: one more run frees it all.
  apresHeld.clear();
  resFreeUnusedStock();
  EXPECT_EQ(StockNames(), "");
  {
    CMutexLocker ml(&resGetProxyListMutex(), TRUE);
    EXPECT_EQ(resGetProxyList().Count(), 0);
  }
  EXPECT_EQ(LiveOf(pdtRes), ctResourcesBefore);
  EXPECT_EQ(LiveOf(mdGetType<CResourceFile>()), ctFilesBefore);
  EXPECT_EQ(LiveOf(mdGetType<CResourceProxy>()), 0);
  EXPECT_EQ(LiveOf(mdGetType<CLoadResourceTask>()), 0);
  EXPECT_EQ(resCountMainThreadTasks(), 0);
}
