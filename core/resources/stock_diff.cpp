// A snapshot of the resource stock and what has been added to it since, for
// finding resources that stay loaded when they should not.

#include "core/log/console.h"
#include "core/memory/memory_report.h"
#include "core/meta/types/data_type.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "core/resources/stock_listing.h"
#include "core/text/compare.h"
#include "core/threads/mutex.h"
#include "core/threads/thread_list.h"

namespace {
// ss_bRecorded tells a recorded stock that held no files apart from a state that was never
// recorded, which the name list alone could not do.
struct StockSnapshot {
  BOOL ss_bRecorded = FALSE;
  CStaticStackArray<CString> ss_astrFiles;  // sorted ignoring case
};

StockSnapshot &Snapshot(void) {
  static StockSnapshot ss;
  return ss;
}

void PrintResources(CResourceFile *prf) {
  CDynamicContainer<CResource> crs;
  prf->ListResources(crs);
  for (INDEX i = 0; i < crs.Count(); i++) {
    conInfo("  %1\n", resDescribeStockResource(crs[i], "NoType"));
  }
}
}  // namespace

// The caller owns the returned array and must delete it. Names are kept instead of file pointers,
// so the list stays usable after a file is freed.
CStaticStackArray<CString> *resCaptureStockState(void) {
  CStaticStackArray<CString> *pastrFiles = new CStaticStackArray<CString>;
  pastrFiles->SetGrowStep(16);
  // No loader may add a file halfway through the listing.
  thrWaitForThreadList();
  {
    // The mutex is taken inside the thread-list wait and released first, when this block ends.
    // Code that needs both must keep this order, or two threads could block each other.
    CMutexLocker ml(&resGetStockMutex(), TRUE);
    CDynamicContainer<CResourceFile> cprf;
    resListSortedStockFiles(cprf);
    for (INDEX i = 0; i < cprf.Count(); i++) pastrFiles->Push(cprf[i]->GetFileName());
  }
  thrReleaseThreadList();
  return pastrFiles;
}

void resStoreStockState(void) {
  StockSnapshot &ss = Snapshot();
  // The flag drops first and rises last, so a capture that throws leaves nothing recorded, not
  // half a list.
  ss.ss_bRecorded = FALSE;
  ss.ss_astrFiles.Clear();
  ss.ss_astrFiles.SetGrowStep(16);
  CStaticStackArray<CString> *pastrFiles = resCaptureStockState();
  for (INDEX i = 0; i < pastrFiles->Count(); i++) ss.ss_astrFiles.Push((*pastrFiles)[i]);
  delete pastrFiles;
  ss.ss_bRecorded = TRUE;
  conInfo("Stock state recorded. Stock diff can be later examined with resDisplayStockDiff() call.\n");
}

// Only additions show. With a and b recorded and b and c stocked now, just c is printed; the loss
// of a goes unmentioned, and a file freed and loaded again under its old name does not count as
// new.
void resDisplayStockDiff(void) {
  const StockSnapshot &ss = Snapshot();
  if (!ss.ss_bRecorded) {
    conInfo("Nothing to compare stock state with. Use resStoreStockState() to record stock state.\n");
    return;
  }
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  CDynamicContainer<CResourceFile> cprf;
  resListSortedStockFiles(cprf);
  CDynamicContainer<CResourceFile> cprfAdded;
  for (INDEX i = 0; i < cprf.Count(); i++) {
    if (!resIsFileNameListed(ss.ss_astrFiles, cprf[i]->GetFileName())) cprfAdded.Add(cprf[i]);
  }
  if (cprfAdded.Count() == 0) {
    conInfo("No diff in stock.\n");
    return;
  }
  for (INDEX i = 0; i < cprfAdded.Count(); i++) {
    conInfo("%1.\n", cprfAdded[i]->GetFileName());
    PrintResources(cprfAdded[i]);
  }
}
