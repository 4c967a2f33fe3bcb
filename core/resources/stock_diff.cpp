// A snapshot of the resource stock and what has been added to it since, for
// finding resources that stay loaded when they should not.

#include <algorithm>

#include "core/log/console.h"
#include "core/memory/memory_report.h"
#include "core/meta/types/data_type.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "core/text/compare.h"
#include "core/threads/mutex.h"
#include "core/threads/thread_list.h"

namespace {
struct StockSnapshot {
  BOOL ss_bRecorded = FALSE;
  CStaticStackArray<CString> ss_astrFiles;  // sorted ignoring case
};

StockSnapshot &Snapshot(void) {
  static StockSnapshot ss;
  return ss;
}

// The stock's files sorted by name ignoring case. Called with the stock mutex
// held.
void ListSortedFiles(CDynamicContainer<CResourceFile> &cprf) {
  resListStockFiles(cprf);
  if (cprf.Count() < 2) return;
  CResourceFile **pprf = &cprf[0];
  std::stable_sort(pprf, pprf + cprf.Count(), [](const CResourceFile *prfA, const CResourceFile *prfB) {
    return strCompareNoCase(prfA->GetFileName().Text(), prfB->GetFileName().Text()) < 0;
  });
}

BOOL WasRecorded(const CStaticStackArray<CString> &astrFiles, const CString &strFile) {
  for (INDEX i = 0; i < astrFiles.Count(); i++) {
    if (strCompareNoCase(astrFiles[i].Text(), strFile.Text()) == 0) return TRUE;
  }
  return FALSE;
}

void PrintResources(CResourceFile *prf) {
  CDynamicContainer<CResource> crs;
  prf->ListResources(crs);
  for (INDEX i = 0; i < crs.Count(); i++) {
    CResource *pres = crs[i];
    const CDataType *pdt = pres->mdGetDataType();
    const CString strType = pdt != nullptr ? CString(pdt->GetName().GetText()) : CString("NoType");
    conInfo("  Type = '%1', RefCount = '%2', Name = '%3', ID = '%4'\n", strType, pres->GetRefCount(), pres->GetName(),
            pres->rs_iID);
  }
}
}  // namespace

CStaticStackArray<CString> *resCaptureStockState(void) {
  CStaticStackArray<CString> *pastrFiles = new CStaticStackArray<CString>;
  pastrFiles->SetGrowStep(16);
  // No loader may add a file halfway through the listing.
  thrWaitForThreadList();
  {
    CMutexLocker ml(&resGetStockMutex(), TRUE);
    CDynamicContainer<CResourceFile> cprf;
    ListSortedFiles(cprf);
    for (INDEX i = 0; i < cprf.Count(); i++) pastrFiles->Push(cprf[i]->GetFileName());
  }
  thrReleaseThreadList();
  return pastrFiles;
}

void resStoreStockState(void) {
  StockSnapshot &ss = Snapshot();
  ss.ss_bRecorded = FALSE;
  ss.ss_astrFiles.Clear();
  ss.ss_astrFiles.SetGrowStep(16);
  CStaticStackArray<CString> *pastrFiles = resCaptureStockState();
  for (INDEX i = 0; i < pastrFiles->Count(); i++) ss.ss_astrFiles.Push((*pastrFiles)[i]);
  delete pastrFiles;
  ss.ss_bRecorded = TRUE;
  conInfo("Stock state recorded. Stock diff can be later examined with resDisplayStockDiff() call.\n");
}

void resDisplayStockDiff(void) {
  const StockSnapshot &ss = Snapshot();
  if (!ss.ss_bRecorded) {
    conInfo("Nothing to compare stock state with. Use resStoreStockState() to record stock state.\n");
    return;
  }
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  CDynamicContainer<CResourceFile> cprf;
  ListSortedFiles(cprf);
  CDynamicContainer<CResourceFile> cprfAdded;
  for (INDEX i = 0; i < cprf.Count(); i++) {
    if (!WasRecorded(ss.ss_astrFiles, cprf[i]->GetFileName())) cprfAdded.Add(cprf[i]);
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
