// The operations of resources and files that walk object graphs.

#include "core/errors/exception.h"
#include "core/format/print.h"
#include "core/handles/handles.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/data_type.h"
#include "core/meta/walk/clone.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/walk/meta_index.h"
#include "core/meta/types/type_names.h"
#include "core/meta/walk/walker.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "core/threads/mutex.h"
#include "core/time/timer.h"

using QuorvelEngine::CException;

namespace {
BOOL IsResource(CDataType *pdt) { return CDataType::IsDerivedFrom(pdt, mdGetType<CResource>()); }

CMetaPointer PointerTo(CObject *pobj) { return CMetaPointer(pobj->mdGetDataType(), pobj); }

// The shared resources of a file as walk roots.
void SharedRoots(CResourceFile *prf, CStaticStackArray<CMetaPointer> &ampRoots) {
  // Entries may be null, and PointerTo asks the object for its type, so those are left out.
  for (INDEX i = 0; i < prf->rf_crsShared.Count(); i++) {
    if (prf->rf_crsShared[i] != nullptr) ampRoots.Push(PointerTo(prf->rf_crsShared[i]));
  }
}

BOOL Holds(const CStaticStackArray<CMetaPointer> &amp, void *pv) {
  for (INDEX i = 0; i < amp.Count(); i++) {
    if (amp[i].mp_pvObject == pv) return TRUE;
  }
  return FALSE;
}
}  // namespace

void CResource::GetUsageInfo(CResourceUsageInfo &rui) {
  rui.rui_strHeader = "Size [KB]";
  rui.rui_strCSVFile = "Unsorted.csv";
  SQUAD sqBytes;
  try {
    sqBytes = mdGetObjectMemoryUsage(this);
  } catch (const CException &ex) {
    conWarning("%1\n", ex.GetMessage());
    // When measuring fails, the largest signed 32-bit number takes the place of the size, which
    // shows as about 2097152 KB. A measured size of 1536 bytes shows as 1.5.
    sqBytes = 0x7FFFFFFF;
  }
  rui.rui_strValues = strPrintF("%1", strFmt(DOUBLE(sqBytes) * (1.0 / 1024.0), ".1"));
}

CResourceFile *resFindFileOwningObject(const CMetaPointer &mpObject) {
  conWarning("Using exhaustive search to find file owning object %1!\n",
             mdDescribeValue(mpObject.mp_pdtType, mpObject.mp_pvObject));
  // Held over the whole search, so the files in the copied list cannot leave the stock while their
  // graphs are walked. resListStockFiles takes it again, which the recursive mutex allows.
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  CDynamicContainer<CResourceFile> cprf;
  resListStockFiles(cprf);
  for (INDEX iFile = 0; iFile < cprf.Count(); iFile++) {
    CStaticStackArray<CMetaPointer> ampRoots, ampInternal, ampExternal;
    SharedRoots(cprf[iFile], ampRoots);
    mdWalkObjectGraph(ampRoots, ampInternal, ampExternal, nullptr, FALSE);
    // External hits count as well, so the answer is the first file in order of registration whose
    // shared resources reach the object, even when a later file reaches it too.
    if (Holds(ampInternal, mpObject.mp_pvObject) || Holds(ampExternal, mpObject.mp_pvObject)) return cprf[iFile];
  }
  return nullptr;
}

void resExposeFileResources(CResourceFile *prf) {
  if (CODEGUARD_FAILS(prf != nullptr)) return;
  const SQUAD llStart = timGetCounter();
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  // Earlier exposures are undone while the list still holds them; then the counter and the list
  // start afresh, so repeated calls do not build on an older result.
  prf->UnexposeAll();
  prf->rf_iNextExposeID = -1;
  prf->rf_crsExposed.Clear();

  INDEX ctExposed = 0;
  {
    CWalkScope ws(WLKM_STOCK, nullptr);
    try {
      for (INDEX i = 0; i < prf->rf_crsShared.Count(); i++) {
        CResource *pres = prf->rf_crsShared[i];
        if (pres != nullptr) mdCollectObject(pres->mdGetDataType(), pres, SMF_OWNED, TRUE, FALSE);
      }
      mdExpandWalk();
    } catch (const CException &ex) {
      // A walk that fails is logged, and the loop below works on what was collected until then.
      conError("%1\n", ex.GetMessage());
    }
    CMetaIndex *pmi = mdGetMetaIndex();
    for (INDEX i = 0; i < pmi->GetObjectCount(); i++) {
      const CMetaPointer &mp = pmi->GetObject(i);
      // Only resources that the walk marked external qualify; IsInFile then drops those that a
      // file holds already.
      if (!pmi->IsObjectExternal(i) || !IsResource(mp.mp_pdtType)) continue;
      CResource *pres = static_cast<CResource *>(mp.mp_pvObject);
      if (pres->IsInFile()) continue;
      prf->ExposeResource(pres);
      ctExposed++;
    }
  }
  conInfo("%1 resources exposed from '%2' in %3 sec.\n", ctExposed, prf->rf_strFileName,
          strFmt(timCounterToSeconds(timGetCounter() - llStart), ".2f"));
}

// Walks from the file itself in save mode and stops at the first changed resource. External ones
// are skipped, so a change in a resource that is merely referenced does not count. A failed walk
// is logged and answered with FALSE.
BOOL CResourceFile::IsModified(void) {
  try {
    CWalkScope ws(WLKM_SAVE, this);
    mdCollectRoot(mdGetDataType(), this, SMF_OWNED);
    mdExpandWalk();
    CMetaIndex *pmi = mdGetMetaIndex();
    for (INDEX i = 0; i < pmi->GetObjectCount(); i++) {
      const CMetaPointer &mp = pmi->GetObject(i);
      if (pmi->IsObjectExternal(i) || !IsResource(mp.mp_pdtType)) continue;
      if (static_cast<CResource *>(mp.mp_pvObject)->HasChanges()) return TRUE;
    }
  } catch (const CException &ex) {
    conError("%1\n", ex.GetMessage());
  }
  return FALSE;
}

void resFinalizeFileResources(CResourceFile *prf, INDEX iPlatform, const CString &strFileName) {
  // The reference keeps the default resource alive through its own Finalize and the rest of the
  // function. Resolve may give another object or null, hence the second test.
  Ptr<CResource> presDefault = prf->GetDefaultResource();
  if (presDefault != nullptr && (presDefault->so_ulFlags & RSF_RESOLVE)) {
    presDefault = static_cast<CResource *>(presDefault->Resolve());
  }
  if (presDefault != nullptr) presDefault->Finalize(iPlatform, strFileName);

  // The graph is walked after the default resource was finalized, so it shows what that call left
  // behind.
  CStaticStackArray<CMetaPointer> ampRoots, ampInternal, ampExternal;
  ampRoots.Push(PointerTo(prf));
  SharedRoots(prf, ampRoots);
  mdWalkObjectGraph(ampRoots, ampInternal, ampExternal, nullptr, FALSE);
  // Weak handles, because a Finalize may delete resources met later.
  CStaticStackArray<ULONG> aulHandles;
  for (const CStaticStackArray<CMetaPointer> *pamp : {&ampInternal, &ampExternal}) {
    for (INDEX i = 0; i < pamp->Count(); i++) {
      const CMetaPointer &mp = (*pamp)[i];
      if (mp.mp_pvObject == nullptr || mp.mp_pvObject == presDefault.Get() || !IsResource(mp.mp_pdtType)) continue;
      aulHandles.Push(hdlPointerToHandle(mp.mp_pvObject));
    }
  }
  for (INDEX i = 0; i < aulHandles.Count(); i++) {
    CObject *pobj = static_cast<CObject *>(hdlHandleToPointer(aulHandles[i]));
    // A null pointer means that an earlier Finalize deleted the object.
    if (pobj == nullptr || !IsResource(pobj->mdGetDataType())) continue;
    static_cast<CResource *>(pobj)->Finalize(iPlatform, strFileName);
  }
}

CResource *resCloneResource(CObject *pobjSource) {
  if (pobjSource == nullptr) return nullptr;
  CMetaPointer mpCopy;
  mdCloneObject(mpCopy, PointerTo(pobjSource));
  if (!mpCopy.IsValid()) return nullptr;
  if (IsResource(mpCopy.mp_pdtType)) return static_cast<CResource *>(mpCopy.mp_pvObject);
  // The caller expects a resource and learns nothing of this copy, so it would leak if it were not
  // deleted here.
  mdDeleteObject(mpCopy.mp_pdtType, mpCopy.mp_pvObject);
  return nullptr;
}
