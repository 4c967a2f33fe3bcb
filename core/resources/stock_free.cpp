#include "core/resources/stock_free.h"

#include "core/errors/exception.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/data_type.h"
#include "core/meta/walk/meta_index.h"
#include "core/meta/walk/walker.h"
#include "core/meta/walk/walker_resources.h"
#include "core/resources/proxy_maintenance.h"
#include "core/resources/resource_file.h"
#include "core/resources/resource_proxy.h"
#include "core/resources/stock.h"
#include "core/text/compare.h"
#include "core/threads/mutex.h"
#include "core/time/timer.h"

using QuorvelEngine::CException;

namespace {
// Resources that a file exposes count as its own for the walks below, so
// that a file is not freed while another file reaches them through it.
class CExposeModeScope {
public:
  CExposeModeScope(void) : ems_bPrevious(md_bWalkExposeMode) { md_bWalkExposeMode = TRUE; }
  ~CExposeModeScope(void) { md_bWalkExposeMode = ems_bPrevious; }
  CExposeModeScope(const CExposeModeScope &) = delete;
  CExposeModeScope &operator=(const CExposeModeScope &) = delete;

private:
  BOOL ems_bPrevious;
};

SLONG SumReferences(const CDynamicContainer<CResource> &crs) {
  SLONG slSum = 0;
  for (INDEX i = 0; i < crs.Count(); i++) {
    if (crs[i] != nullptr) slSum += crs[i]->GetRefCount();
  }
  return slSum;
}

// Every reference to the file's shared and exposed resources.
SLONG SumFileReferences(CResourceFile *prf) {
  return SumReferences(prf->rf_crsShared) + SumReferences(prf->rf_crsExposed);
}

BOOL HasNoReferences(const CDynamicContainer<CResource> &crs) {
  for (INDEX i = 0; i < crs.Count(); i++) {
    if (crs[i] != nullptr && crs[i]->GetRefCount() > 0) return FALSE;
  }
  return TRUE;
}

// The file whose resource this is for the freeing: the file that holds it,
// else the file that exposes it.
CResourceFile *OwnerOf(CResource *pres) {
  if (pres->IsInFile()) return pres->GetFile();
  if (pres->IsExposed()) return pres->GetOwnerFile();
  return nullptr;
}

// The counted references that the file's own graph holds to the file's
// resources and to proxies naming the file. Resources of other files and
// proxies stay outside the walk, so references through them are not seen.
SLONG CountInternalReferences(CResourceFile *prf) {
  CWalkScope ws(WLKM_SAVE, prf);
  try {
    mdCollectRoot(prf->mdGetDataType(), prf, SMF_OWNED);
    mdExpandWalk();
  } catch (const CException &ex) {
    conError("%1\n", ex.GetMessage());
  }
  const CMetaIndex *pmi = mdGetMetaIndex();
  SLONG slInternal = 0;
  for (INDEX i = 0; i < pmi->GetObjectCount(); i++) {
    const SLONG slRefs = pmi->GetRefCount(i);
    if (slRefs == 0) continue;
    // A proxy is indexed under the type its pointer names, so the object's
    // own type decides what it is.
    const CMetaPointer &mp = pmi->GetObject(i);
    if (!mdIsResourceType(mp.mp_pdtType) && !mdIsResourceProxyType(mp.mp_pdtType)) continue;
    CObject *pobj = static_cast<CObject *>(mp.mp_pvObject);
    CDataType *pdtObject = pobj->mdGetDataType();
    if (mdIsResourceProxyType(pdtObject)) {
      const CResourceProxy *pproxy = static_cast<const CResourceProxy *>(pobj);
      if (strCompareNoCase(pproxy->rp_strFileName.Text(), prf->rf_strFileName.Text()) == 0) slInternal += slRefs;
    } else if (mdIsResourceType(pdtObject) && OwnerOf(static_cast<CResource *>(pobj)) == prf) {
      slInternal += slRefs;
    }
  }
  return slInternal;
}

// The tallies of a freeing run.
struct SFreeingTally {
  INDEX ft_ctFreed = 0;
  SQUAD ft_llFreeing = 0;  // counter ticks spent deleting files
};

void DeleteFile(CResourceFile *prf, SFreeingTally &ft) {
  const SQUAD llStart = timGetCounter();
  // A proxy whose own references the file held still has the file's
  // resource as its result; it loads the file again when next resolved.
  resForgetFileInProxies(prf);
  memDeleteObject(prf);
  ft.ft_llFreeing += timGetCounter() - llStart;
  ft.ft_ctFreed++;
}

// One pass from the last file to the first; TRUE when it freed a file. Under
// the stock mutex.
BOOL FreeOnePass(SFreeingTally &ft) {
  CDynamicContainer<CResourceFile> cprf;
  resListStockFiles(cprf);
  BOOL bFreed = FALSE;
  for (INDEX j = cprf.Count() - 1; j >= 0; j--) {
    // Deleting a file may have taken others with it.
    if (j >= cprf.Count()) continue;
    CResourceFile *prf = cprf[j];
    const SLONG slReferences = SumFileReferences(prf);
    if (slReferences != 0 && slReferences > CountInternalReferences(prf)) continue;
    DeleteFile(prf, ft);
    bFreed = TRUE;
    resListStockFiles(cprf);
  }
  return bFreed;
}

// Points the references that files flagged for it hold through proxies back
// at proxies, so that what only they kept can be freed.
void RevertFlaggedFiles(void) {
  CDynamicContainer<CResourceFile> cprf;
  resListStockFiles(cprf);
  INDEX ctReverted = 0;
  for (INDEX i = 0; i < cprf.Count(); i++) {
    if (cprf[i]->rf_ulFlags & RFF_REVERT) ctReverted += resRevertToProxies(cprf[i]);
  }
  conLog("'%1' resources were reverted to resource proxy objects.\n", ctReverted);
}
}  // namespace

void resFreeUnusedStock(void) {
  resFreeUnusedProxies();
  CThreadListGate tlg;
  CExposeModeScope ems;
  RevertFlaggedFiles();

  CMutexLocker ml(&resGetStockMutex(), TRUE);
  const SQUAD llStart = timGetCounter();
  SFreeingTally ft;
  INDEX ctPasses = 0;
  BOOL bFreed;
  do {
    bFreed = FreeOnePass(ft);
    ctPasses++;
  } while (bFreed);
  conLog("resFreeUnusedStock() released %1 files in %2 seconds (%3 freeing), after %4 passes\n", ft.ft_ctFreed,
         strFmt(timCounterToSeconds(timGetCounter() - llStart), ".2f"),
         strFmt(timCounterToSeconds(ft.ft_llFreeing), ".3f"), ctPasses);
}

void resFreeUnusedStockTrivial(void) {
  resFreeUnusedProxies();
  CThreadListGate tlg;
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  CExposeModeScope ems;
  const SQUAD llStart = timGetCounter();
  SFreeingTally ft;
  CDynamicContainer<CResourceFile> cprf;
  resListStockFiles(cprf);
  for (INDEX j = cprf.Count() - 1; j >= 0; j--) {
    if (j >= cprf.Count()) continue;
    CResourceFile *prf = cprf[j];
    if (!HasNoReferences(prf->rf_crsShared) || !HasNoReferences(prf->rf_crsExposed)) continue;
    DeleteFile(prf, ft);
    resListStockFiles(cprf);
  }
  conLog("resFreeUnusedStockTrivial() released %1 files in %2 seconds.\n", ft.ft_ctFreed,
         strFmt(timCounterToSeconds(timGetCounter() - llStart), ".2f"));
}
