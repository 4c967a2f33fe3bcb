#include "core/resources/stock_file_loads.h"

#include "core/containers/static_stack_array.h"
#include "core/resources/load_tasks.h"
#include "core/resources/stock.h"
#include "core/text/compare.h"
#include "core/threads/mutex.h"
#include "core/threads/thread_list.h"
#include "core/threads/win_event.h"

#include <condition_variable>
#include <mutex>

struct StockFileLoad {
  CString fl_strName;  // the name it will be registered under
  SLONG fl_slOwner;    // the loading thread; 0 once the load ended
  INDEX fl_ctWaiters = 0;
  CWinEvent fl_weDone;  // manual reset
};

namespace {
// Under the stock mutex.
CStaticStackArray<StockFileLoad *> &FileLoads(void) {
  static CStaticStackArray<StockFileLoad *> apfl;
  return apfl;
}

// Loads this thread owns; a thread that owns one never waits for another's,
// so that two threads can never wait for each other.
constinit thread_local INDEX res_ctOwnLoads = 0;

// The count of waits begun. Its mutex is a leaf: nothing is taken under it.
struct WaitCount {
  std::mutex wc_mx;
  std::condition_variable wc_cv;
  INDEX wc_ct = 0;
};

WaitCount &Waits(void) {
  static WaitCount wc;
  return wc;
}

void CountWaitBegun(void) {
  WaitCount &wc = Waits();
  {
    std::lock_guard<std::mutex> lg(wc.wc_mx);
    wc.wc_ct++;
  }
  wc.wc_cv.notify_all();
}
}  // namespace

StockFileLoad *resFindFileLoad(const char *strName) {
  CStaticStackArray<StockFileLoad *> &apfl = FileLoads();
  for (INDEX i = 0; i < apfl.Count(); i++) {
    if (strCompareNoCase(apfl[i]->fl_strName.Text(), strName) == 0) return apfl[i];
  }
  return nullptr;
}

BOOL resMayWaitForFileLoad(const StockFileLoad *pfl, INDEX ctStockDepth) {
  return pfl != nullptr && pfl->fl_slOwner != thrGetOwnThreadID() && ctStockDepth == 1 && res_ctOwnLoads == 0 &&
         !resIsLoaderThread();
}

void resWaitForFileLoad(StockFileLoad *pfl) {
  pfl->fl_ctWaiters++;
  CountWaitBegun();
  resGetStockMutex().Unlock();
  pfl->fl_weDone.Wait();
  resGetStockMutex().Lock();
  if (--pfl->fl_ctWaiters == 0 && pfl->fl_slOwner == 0) delete pfl;
}

StockFileLoad *resBeginFileLoad(const CString &strReplaced) {
  StockFileLoad *pfl = new StockFileLoad;
  pfl->fl_strName = strReplaced;
  pfl->fl_slOwner = thrGetOwnThreadID();
  pfl->fl_weDone.Create(WEF_MANUALRESET);
  FileLoads().Push(pfl);
  res_ctOwnLoads++;
  return pfl;
}

// The last one out frees the record: the loader when nobody waits, else the
// last waiter.
void resEndFileLoad(StockFileLoad *pfl) {
  if (pfl == nullptr) return;
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  CStaticStackArray<StockFileLoad *> &apfl = FileLoads();
  for (INDEX i = 0; i < apfl.Count(); i++) {
    if (apfl[i] != pfl) continue;
    apfl[i] = apfl[apfl.Count() - 1];
    apfl.RemoveAt(apfl.Count() - 1);
    break;
  }
  res_ctOwnLoads--;
  pfl->fl_slOwner = 0;
  pfl->fl_weDone.Set();
  if (pfl->fl_ctWaiters == 0) delete pfl;
}

INDEX resCountFileLoadWaits(void) {
  WaitCount &wc = Waits();
  std::lock_guard<std::mutex> lg(wc.wc_mx);
  return wc.wc_ct;
}

void resWaitForFileLoadWaits(INDEX ctWaits) {
  WaitCount &wc = Waits();
  std::unique_lock<std::mutex> ul(wc.wc_mx);
  wc.wc_cv.wait(ul, [&] { return wc.wc_ct >= ctWaits; });
}
