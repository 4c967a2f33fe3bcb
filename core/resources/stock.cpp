/*
 * Keeps the resource files of the process findable by name and hands out files and resources,
 * reading from disk what is not there yet. A request first runs its name through the replacement
 * list and looks in the index; on a miss, resObtainResourceFile reads the file on the calling
 * thread, while the resObtainResource functions go through a proxy. Either way the first file
 * registered under a name is the one that lookups return. The shared state is touched under the
 * recursive stock mutex, so functions that hold it may call each other, but it should be free when
 * a load is started or awaited.
 */
#include "core/resources/stock.h"

#include <cstdlib>
#include <new>

#include "core/containers/index_hash_table.h"
#include "core/containers/slot_table.h"
#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/files/replace_history.h"
#include "core/files/stream.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/data_type.h"
#include "core/meta/files/meta_loader_file.h"
#include "core/meta/walk/object_release.h"
#include "core/resources/resource_file.h"
#include "core/resources/load_tasks.h"
#include "core/resources/resource_file_type.h"
#include "core/resources/resource_proxy.h"
#include "core/resources/stock_file_loads.h"
#include "core/text/compare.h"
#include "core/text/hash.h"
#include "core/threads/mutex.h"
#include "core/files/file_queries.h"

using QuorvelEngine::CException;
using QuorvelEngine::CFileException;
using QuorvelEngine::CSimpleException;

BOOL res_bEditorMode = FALSE;

namespace {
// A stocked file, and whether the index holds it.
struct StockSlot {
  CResourceFile *ss_prf;
  // Fixed when the file registers and changed only when it moves up into the index. Removal relies
  // on it to know whether there is an index entry to take out.
  BOOL ss_bIndexed;
};

// The files in order of registration, and the index by name: its values are
// slots of stk_stSlots, which keep their place while the list shifts. The
// index holds one file per name, the first registered: two loads of one file
// that each named their file must agree on which of them stays, and nobody
// may find the one that goes.
struct StockState {
  CDynamicContainer<CResourceFile> stk_cprfFiles;
  CSlotTable<StockSlot> stk_stSlots;
  CIndexHashTable stk_ihtIndex;
  INDEX stk_ctShadowed = 0;  // registered under a name already indexed
};

// Built in place and never destroyed: stocked files live as long as the
// process, also while global objects are destroyed, and stay reachable to the
// end.
StockState &Stock(void) {
  // The static reference is set once, on the first call, even when several threads arrive
  // together. That covers only the construction; the contents still need the stock mutex.
  static StockState &stk = *new (std::malloc(sizeof(StockState))) StockState;
  return stk;
}

// Gives the slot of the indexed file, or -1. Hash and comparison both ignore case and must agree
// on that: "A.rsc" and "a.rsc" have to reach the same bucket before they can compare equal. The
// name is read from the file itself, so it must not change while the index holds the file.
INDEX FindInIndex(StockState &stk, const char *strName) {
  // The index has no buckets until the first file registers.
  if (stk.stk_ihtIndex.iht_ctBuckets == 0) return -1;
  return stk.stk_ihtIndex.Find(strHashNoCase(strName), [&](INDEX iSlot) {
    return strCompareNoCase(stk.stk_stSlots[iSlot].ss_prf->rf_strFileName.Text(), strName) == 0;
  });
}
}  // namespace

CMutex &resGetStockMutex(void) {
  static CMutex mx;
  return mx;
}

void resRegisterFileInStock(CResourceFile *prf) {
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  StockState &stk = Stock();
  if (stk.stk_ihtIndex.iht_ctBuckets == 0) stk.stk_ihtIndex.Init(1000, 10, 10);
  stk.stk_cprfFiles.Add(prf);
  // Looked up before the insertion, while a hit can only be another file. If "a.rsc" is indexed
  // and "A.RSC" registers, the second gets a slot and a place in the list, but counts as shadowed.
  const BOOL bIndexed = FindInIndex(stk, prf->rf_strFileName.Text()) < 0;
  const INDEX iSlot = stk.stk_stSlots.Add(StockSlot{prf, bIndexed});
  // Remembered in the file, so that removal finds the slot without a search.
  prf->rf_iStockSlot = iSlot;
  if (bIndexed) {
    stk.stk_ihtIndex.Insert(iSlot, strHashNoCase(prf->rf_strFileName.Text()));
  } else {
    stk.stk_ctShadowed++;
  }
}

void resRemoveFileFromStock(CResourceFile *prf) {
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  StockState &stk = Stock();
  const INDEX iSlot = prf->rf_iStockSlot;
  // A negative slot means that the file is not in the stock, so removing it again does nothing.
  if (iSlot < 0) return;
  const char *strName = prf->rf_strFileName.Text();
  const BOOL bIndexed = stk.stk_stSlots[iSlot].ss_bIndexed;
  if (bIndexed) {
    // The hash must be that of the insertion, so a file has to leave the stock under its old name
    // before it gets a new one. The index entry goes first, while the slot still points to the
    // file.
    stk.stk_ihtIndex.Remove(iSlot, strHashNoCase(strName));
  } else {
    stk.stk_ctShadowed--;
  }
  stk.stk_stSlots.Remove(iSlot, StockSlot{nullptr, FALSE});
  prf->rf_iStockSlot = -1;
  stk.stk_cprfFiles.RemoveOrdered(prf);
  // A shadowed file leaves the index as it was, and without other shadowed files there is nobody
  // to move up.
  if (!bIndexed || stk.stk_ctShadowed == 0) return;
  // The next registered under the name takes its place in the index.
  for (INDEX i = 0; i < stk.stk_cprfFiles.Count(); i++) {
    CResourceFile *prfNext = stk.stk_cprfFiles[i];
    const INDEX iNext = prfNext->rf_iStockSlot;
    if (stk.stk_stSlots[iNext].ss_bIndexed || strCompareNoCase(prfNext->rf_strFileName.Text(), strName) != 0) continue;
    stk.stk_stSlots[iNext].ss_bIndexed = TRUE;
    stk.stk_ctShadowed--;
    stk.stk_ihtIndex.Insert(iNext, strHashNoCase(strName));
    break;
  }
}

CResourceFile *resFindFileInStock(const char *strFileName, CString &strReplaced) {
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  // strReplaced is filled before the search, so callers can use it after a miss as well, to load
  // or register the file under that name.
  filApplyReplacementsTo(strFileName, strReplaced);
  StockState &stk = Stock();
  const INDEX iSlot = FindInIndex(stk, strReplaced.Text());
  return iSlot >= 0 ? stk.stk_stSlots[iSlot].ss_prf : nullptr;
}

namespace {
// Reads the file on the calling thread and registers it, unless another
// load registered it first; then the copy read here is deleted.
CResourceFile *LoadFile(const CString &strReplaced) {
  CStream strm;
  strm.Open(strReplaced.Text(), "r");
  CResourceFileType *prft = resFindLoadFileType(strm);
  if (prft == nullptr) throw CFileException("Unrecognized file type.", strm.GetDescription());
  CResourceFile *prf = prft->Load(strm);
  {
    // The search and SetFileName share one lock, so no other thread can register the name between
    // them.
    CMutexLocker ml(&resGetStockMutex(), TRUE);
    CString strFound;
    CResourceFile *prfFirst = resFindFileInStock(strReplaced.Text(), strFound);
    // The search may also find prf itself, if it got its name while loading; that copy must stay.
    if (prfFirst != nullptr && prfFirst != prf) {
      memDeleteObject(prf);
      strm.Close();
      return prfFirst;
    }
    prf->SetFileName(strReplaced.Text());
  }
  if (res_bEditorMode) {
    // Zero remains when the time cannot be read; the load still succeeds, with a warning.
    prf->rf_sqFileTime = 0;
    try {
      prf->rf_sqFileTime = filGetFileTime_t(strReplaced.Text()).value;
    } catch (const CException &ex) {
      conWarning("%1\n", ex.GetMessage());
    }
  }
  strm.Close();
  return prf;
}
}  // namespace

CResourceFile *resObtainResourceFile(const char *strFileName) {
  CMutex &mx = resGetStockMutex();
  CString strReplaced;
  StockFileLoad *pfl = nullptr;
  {
    // Locked by hand, not by a CMutexLocker, because the mutex is released before the file is
    // read. Each way out of this block therefore has to unlock. The depth that Lock returns helps
    // to decide whether this thread may wait.
    const INDEX ctDepth = mx.Lock();
    if (strFileName == nullptr || strFileName[0] == 0) {
      mx.Unlock();
      throw CSimpleException("Can't obtain resource file without provided file name.");
    }
    // After a wait the stock is searched again, since the other load may have failed or registered
    // the file.
    for (;;) {
      CResourceFile *prf = resFindFileInStock(strFileName, strReplaced);
      if (prf != nullptr) {
        mx.Unlock();
        return prf;
      }
      StockFileLoad *pflOther = resFindFileLoad(strReplaced.Text());
      if (!resMayWaitForFileLoad(pflOther, ctDepth)) break;
      resWaitForFileLoad(pflOther);
    }
    // If another load is announced but must not be waited for, this one goes ahead unannounced and
    // pfl stays null; LoadFile then settles which copy is kept.
    if (resFindFileLoad(strReplaced.Text()) == nullptr) pfl = resBeginFileLoad(strReplaced);
    // Other threads use the stock while this one reads the file.
    mx.Unlock();
  }
  try {
    CResourceFile *prf = LoadFile(strReplaced);
    // Ended only after LoadFile has registered the file, so that a waiting thread finds it when it
    // searches again. The catch block does the same for a failure of whatever kind, as waiters
    // would otherwise stay blocked.
    resEndFileLoad(pfl);
    return prf;
  } catch (...) {
    resEndFileLoad(pfl);
    throw;
  }
}

namespace {
// The resource when it derives from the type, after resolving it.
CResource *AcceptResource(CDataType *pdt, CResource *pres) {
  if (pres == nullptr) return nullptr;
  // Resolving comes before the type test because the object it returns may be of another type, or
  // null.
  if (pres->so_ulFlags & RSF_RESOLVE) pres = static_cast<CResource *>(pres->Resolve());
  if (pres == nullptr) return nullptr;
  return CDataType::IsDerivedFrom(pres->mdGetDataType(), pdt) ? pres : nullptr;
}
}  // namespace

CResource *resFindResourceInFile(CDataType *pdt, CResourceFile *prf, const char *strName) {
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  if (CODEGUARD_FAILS(prf != nullptr)) return nullptr;
  // A null name and an empty one both ask for the default resource. The local reference ends with
  // the function, so the caller gets a plain pointer.
  Ptr<CResource> pres =
      (strName != nullptr && strName[0] != 0) ? prf->FindResourceByName(strName) : prf->GetDefaultResource();
  return AcceptResource(pdt, pres.Get());
}

CResource *resFindResourceByIDInFile(CDataType *pdt, CResourceFile *prf, INDEX iID) {
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  if (CODEGUARD_FAILS(prf != nullptr)) return nullptr;
  Ptr<CResource> pres = prf->FindResourceByID(iID);
  return AcceptResource(pdt, pres.Get());
}

Ptr<CResource> resObtainResourceNow(CDataType *pdt, const char *strFileName, const char *strName) {
  CResourceFile *prf = resObtainResourceFile(strFileName);
  // Taken only after the file was obtained, because a thread that holds the mutex may not wait for
  // another thread's load.
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  const BOOL bNamed = strName != nullptr && strName[0] != 0;
  Ptr<CResource> pres = bNamed ? prf->FindResourceByName(strName) : prf->GetDefaultResource();
  if (pres != nullptr && (pres->so_ulFlags & RSF_RESOLVE)) pres = static_cast<CResource *>(pres->Resolve());
  // The two messages tell a missing name from a missing default resource.
  if (pres == nullptr) {
    if (bNamed) excThrowF("No resource with name %1 in file %2.", strName, strFileName);
    excThrowF("No default resource in file %1.", strFileName);
  }
  CDataType *pdtFound = pres->mdGetDataType();
  if (!CDataType::IsDerivedFrom(pdtFound, pdt)) {
    excThrowF("Resource %1 in file %2 is %3, expected %4.", bNamed ? strName : "", strFileName,
              pdtFound != nullptr ? pdtFound->dt_idName.GetText() : "", pdt != nullptr ? pdt->dt_idName.GetText() : "");
  }
  return pres;
}

namespace {
// The resource when the file is in the stock and holds it; referenced before
// the stock mutex is released, so that freeing cannot take it meanwhile.
Ptr<CResource> FindStocked(CDataType *pdt, const char *strFileName, const char *strName, INDEX iID, BOOL bByID) {
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  CString strReplaced;
  CResourceFile *prf = resFindFileInStock(strFileName != nullptr ? strFileName : "", strReplaced);
  // A missing file, a missing resource and one of the wrong type all come back as null; callers
  // then turn to a proxy.
  if (prf == nullptr) return Ptr<CResource>();
  return bByID ? resFindResourceByIDInFile(pdt, prf, iID) : resFindResourceInFile(pdt, prf, strName);
}

// The resolved resource of a proxy, or the proxy itself when the mode does
// not wait.
void HandOut(Ptr<CSmartObject> &pso, CResourceProxy *pproxy, INDEX iLoadMode) {
  if (iLoadMode == RLM_WAIT)
    pso = pproxy->Resolve();
  else
    pso = pproxy;
}
}  // namespace

Ptr<CResource> resObtainResource(CDataType *pdt, const char *strFileName, const char *strName) {
  Ptr<CResource> pres = FindStocked(pdt, strFileName, strName, 0, FALSE);
  if (pres != nullptr) return pres;
  // The stock mutex is free: the load task takes it on the loader thread.
  Ptr<CResourceProxy> pproxy;
  resObtainProxyByName(pproxy, RLM_URGENT, FALSE, FALSE, pdt, strFileName, strName);
  Ptr<CSmartObject> pso = pproxy->Resolve();
  // Read after Resolve, when the outcome of the load is known. An error text wins over a result,
  // and null without a text gets the general message.
  const CString strError = pproxy->GetError();
  if (strError != "") throw CSimpleException(strError.Text());
  if (pso == nullptr) throw CSimpleException("Error in loading");
  return Ptr<CResource>(static_cast<CResource *>(pso.Get()));
}

Ptr<CResource> resObtainAnyResource(const char *strFileName, const char *strName) {
  return resObtainResource(mdGetType<CResource>(), strFileName, strName);
}

void resObtainResourceEx(Ptr<CSmartObject> &pso, CDataType *pdt, INDEX iLoadMode, BOOL bReplace, BOOL bReport,
                         const char *strFileName, const char *strName) {
  Ptr<CResource> pres = FindStocked(pdt, strFileName, strName, 0, FALSE);
  if (pres != nullptr) {
    // A stocked resource is handed out in whatever mode was asked for, so a caller that does not
    // wait must be ready for either a resource or a proxy.
    pso = pres.Get();
    return;
  }
  Ptr<CResourceProxy> pproxy;
  resObtainProxyByName(pproxy, iLoadMode, bReplace, bReport, pdt, strFileName, strName);
  HandOut(pso, pproxy, iLoadMode);
}

void resObtainResourceByID(Ptr<CSmartObject> &pso, CDataType *pdt, INDEX iLoadMode, BOOL bReplace, BOOL bReport,
                           const char *strFileName, INDEX iID) {
  Ptr<CResource> pres = FindStocked(pdt, strFileName, nullptr, iID, TRUE);
  if (pres != nullptr) {
    pso = pres.Get();
    return;
  }
  Ptr<CResourceProxy> pproxy;
  resObtainProxyByID(pproxy, iLoadMode, bReplace, bReport, pdt, strFileName, iID);
  HandOut(pso, pproxy, iLoadMode);
}

CResourceFile *resObtainLoadedFile(const char *strFileName) {
  // The empty name selects the default resource, so a file without one ends in an exception even
  // if it can be read.
  Ptr<CResource> pres = resObtainAnyResource(strFileName, "");
  if (pres == nullptr) throw CSimpleException("Error in loading");
  return pres->GetFile();
}

void resListStockFiles(CDynamicContainer<CResourceFile> &cprfOut) {
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  // The caller gets a copy of the list and can walk it without the mutex, but the copy does not by
  // itself keep the files from being deleted.
  cprfOut = Stock().stk_cprfFiles;
}

void resListStockDataTypes(CDynamicContainer<CDataType> &cdtOut) {
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  auto AddType = [&](CResource *pres) {
    if (pres == nullptr) return;
    CDataType *pdt = pres->mdGetDataType();
    // Lists each type once, also against entries that the caller's container held before.
    if (cdtOut.Find(pdt) < 0) cdtOut.Add(pdt);
  };
  CDynamicContainer<CResourceFile> &cprf = Stock().stk_cprfFiles;
  for (INDEX iFile = 0; iFile < cprf.Count(); iFile++) {
    CResourceFile *prf = cprf[iFile];
    for (INDEX i = 0; i < prf->rf_crsShared.Count(); i++) {
      CResource *pres = prf->rf_crsShared[i];
      // Shared resources without a name are passed over; the default resource is added below
      // whether it has a name or not.
      if (pres != nullptr && pres->rs_idName != IDENT()) AddType(pres);
    }
    AddType(AcceptResource(mdGetType<CResource>(), prf->GetDefaultResource().Get()));
  }
}

void resListStockResourcesOfType(CDataType *pdt, CDynamicContainer<CResource> &crsOut) {
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  CDynamicContainer<CResourceFile> &cprf = Stock().stk_cprfFiles;
  for (INDEX iFile = 0; iFile < cprf.Count(); iFile++) {
    CResourceFile *prf = cprf[iFile];
    for (INDEX i = 0; i < prf->rf_crsShared.Count(); i++) {
      CResource *pres = prf->rf_crsShared[i];
      // Compares for the exact type, so resources of derived types are left out.
      if (pres != nullptr && pres->rs_idName != IDENT() && pres->mdGetDataType() == pdt) crsOut.Add(pres);
    }
    CResource *presDefault = AcceptResource(mdGetType<CResource>(), prf->GetDefaultResource().Get());
    if (presDefault != nullptr && presDefault->mdGetDataType() == pdt) crsOut.Add(presDefault);
  }
}

CString resMakeResourceReference(const char *strFileName, const char *strName) {
  CString str(strFileName);
  // "a.rsc" with "Lamp" gives "a.rsc|Lamp"; with a null or empty name it stays "a.rsc", without
  // the bar.
  if (strName != nullptr && strName[0] != 0) {
    str += "|";
    str += strName;
  }
  return str;
}

CString resGetResourceReference(CResource *pres) {
  if (CODEGUARD_FAILS(pres != nullptr)) return CString();
  return resMakeResourceReference(pres->GetFileName().Text(), pres->GetName().Text());
}

void resAddResourceToFile(CResourceFile *prf, CResource *pres) {
  if (CODEGUARD_FAILS(prf != nullptr && pres != nullptr)) return;
  prf->AddResource(pres, -1);
}

void resExposeResourceInFile(CResourceFile *prf, CResource *pres) {
  if (CODEGUARD_FAILS(prf != nullptr && pres != nullptr)) return;
  prf->ExposeResource(pres);
}

void resUnexposeResource(CResource *pres) {
  if (CODEGUARD_FAILS(pres != nullptr)) return;
  // Taken before the owner is read, so that the owner cannot change between the test and the call.
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  if (CODEGUARD_FAILS(pres->rs_prfOwner != nullptr)) return;
  pres->rs_prfOwner->UnexposeResource(pres);
}

void resDeleteFileObjects(CResourceFile *prf) {
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  mdDeleteFileObjects(prf);
}

CResourceFile *resCreateReplacementFile(const char *strFileName, const char *strError) {
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  if (strError != nullptr) conError("%1. Creating replacement file.\n", strError);
  CString strReplaced;
  // Another request may have made it while this one failed.
  CResourceFile *prf = resFindFileInStock(strFileName, strReplaced);
  // This may be a properly loaded file, so the result does not have to carry the replacement flag.
  if (prf != nullptr) return prf;
  prf = new (mdGetType<CResourceFile>()) CResourceFile;
  prf->rf_ulFlags |= RFF_REPLACEMENT;
  // Registered under the replaced name, which is what later lookups of strFileName search for. The
  // mutex is held since the search, so no second file can take the name in between.
  prf->SetFileName(strReplaced.Text());
  return prf;
}

CResourceFile *resObtainResourceFileOrReplacement(const char *strFileName) {
  try {
    return resObtainResourceFile(strFileName);
  } catch (const CException &ex) {
    // An aborted read is no fault of the file, so no empty file is put into the stock in its
    // place.
    if (mdAreMetaFileReadsAborted()) return nullptr;
    return resCreateReplacementFile(strFileName, ex.GetMessage());
  }
}
