#include "core/resources/proxy_maintenance.h"

#include <algorithm>

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/container_by_type.h"
#include "core/meta/types/container_layout.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/walk/walker.h"
#include "core/resources/resource_file.h"
#include "core/resources/resource_proxy.h"
#include "core/resources/stock.h"
#include "core/text/compare.h"
#include "core/threads/mutex.h"
#include "core/threads/thread_list.h"

using QuorvelEngine::CException;

CThreadListGate::CThreadListGate(void) { thrWaitForThreadList(); }
CThreadListGate::~CThreadListGate(void) { thrReleaseThreadList(); }

namespace {

// Under the proxy's load and result mutexes: back to not issued. The
// resource is handed to the caller, which releases it after the list's
// mutex: releasing may delete it.
void ForgetResult(CResourceProxy *pproxy, CStaticStackArray<Ptr<CResource>> &apresReleased) {
  __atomic_fetch_and(&pproxy->rp_ulFlags, ~ULONG(RPF_LOADISSUED), __ATOMIC_ACQ_REL);
  apresReleased.Push(pproxy->rp_presResource);
  pproxy->rp_presResource = nullptr;
  // The error of a failed load belongs to the forgotten result; a reload
  // that succeeds must not report it.
  pproxy->rp_strError.Clear();
  pproxy->rp_weLoaded.Reset();
}

// Makes a referenced revertible proxy forget its loaded result, so that its
// next resolve loads again.
void DropRevertibleResult(CResourceProxy *pproxy, CStaticStackArray<Ptr<CResource>> &apresReleased) {
  const ULONG ulDroppable = RPF_LOADISSUED | RPF_REVERTIBLE;
  if ((pproxy->GetFlags() & ulDroppable) != ulDroppable) return;
  CMutexLocker mlLoad(&pproxy->rp_mxLoad, TRUE);
  CMutexLocker mlResult(&pproxy->rp_mxResult, TRUE);
  // A load still on its way would complete a proxy that no longer counts it
  // as issued, and a second load would follow; such a proxy waits for the
  // next freeing.
  if (pproxy->rp_pltTask != nullptr) return;
  ForgetResult(pproxy, apresReleased);
}

// The file that a resource goes with when files are deleted: the one that
// holds it, else the one that exposes it.
CResourceFile *FileOf(CResource *pres) {
  if (pres->IsInFile()) return pres->GetFile();
  if (pres->IsExposed()) return pres->rs_prfOwner;
  return nullptr;
}

// A proxy with its reference count as the dump sorts it: counts read once,
// so that the order stays consistent while other threads release.
struct SDumpedProxy {
  SLONG dp_slRefs;
  CResourceProxy *dp_pproxy;
};

BOOL IsByID(const CResourceProxy *pproxy) { return (pproxy->GetFlags() & RPF_BYID) != 0; }

BOOL DumpsBefore(const SDumpedProxy &dpA, const SDumpedProxy &dpB) {
  if (dpA.dp_slRefs != dpB.dp_slRefs) return dpA.dp_slRefs < dpB.dp_slRefs;
  const CResourceProxy *ppA = dpA.dp_pproxy;
  const CResourceProxy *ppB = dpB.dp_pproxy;
  const INDEX iFile = strCompareNoCase(ppA->rp_strFileName.Text(), ppB->rp_strFileName.Text());
  if (iFile != 0) return iFile < 0;
  const BOOL bByIDA = IsByID(ppA);
  const BOOL bByIDB = IsByID(ppB);
  if (bByIDA != bByIDB) return !bByIDA;
  if (bByIDA) return ppA->rp_iResourceID < ppB->rp_iResourceID;
  return strCompareNoCase(ppA->rp_strResourceName.Text(), ppB->rp_strResourceName.Text()) < 0;
}

BOOL IsResourceType(CDataType *pdt) { return CDataType::IsDerivedFrom(pdt, mdGetType<CResource>()); }

// Turns the pointers of one value that may be proxies back into proxies;
// counts the changes.
void RevertValue(CDataType *pdt, UBYTE *pub, ULONG ulFlags, INDEX &ctChanged);

void RevertElements(CDataType *pdtElement, UBYTE *pub, INDEX ct, ULONG ulFlags, INDEX &ctChanged) {
  const size_t size = size_t(pdtElement->dt_slSize);
  for (INDEX i = 0; i < ct; i++) RevertValue(pdtElement, pub + size * size_t(i), ulFlags, ctChanged);
}

void RevertPointer(CDataType *pdt, UBYTE *pub, ULONG ulFlags, INDEX &ctChanged) {
  if (!(ulFlags & WLKF_REACHED40000)) return;
  CSmartObject *pso = *reinterpret_cast<CSmartObject **>(pub);
  if (pso == nullptr || !IsResourceType(pso->mdGetDataType())) return;
  CResource *pres = static_cast<CResource *>(pso);
  // A resource that no file holds has no file and ID to load it back from:
  // its proxy could never load, and the pointer would lose what it has.
  CString strFileName;
  INDEX iID;
  {
    CMutexLocker ml(&resGetStockMutex(), TRUE);
    if (!pres->IsInFile()) return;
    strFileName = pres->GetFile()->GetFileName();
    iID = pres->rs_iID;
  }
  Ptr<CResourceProxy> pproxy;
  resObtainProxyByID(pproxy, RLM_DEFER, TRUE, TRUE, pres->mdGetDataType(), strFileName.Text(), iID);
  mdSetPointerTarget(pdt, pub, nullptr, pproxy.Get());
  ctChanged++;
}

void RevertValue(CDataType *pdt, UBYTE *pub, ULONG ulFlags, INDEX &ctChanged) {
  if (pdt == nullptr || pub == nullptr) return;
  switch (pdt->dt_slKind) {
    case DTT_ARRAY: {
      CDataType *pdtElement = mdElementType(pdt);
      if (pdtElement->dt_slSize > 0) {
        RevertElements(pdtElement, pub, pdt->dt_slSize / pdtElement->dt_slSize, ulFlags, ctChanged);
      }
      return;
    }
    case DTT_STRUCT: {
      CDataType_Struct *pdts = static_cast<CDataType_Struct *>(pdt);
      if (!pdts->dts_dtrBase.IsEmpty()) RevertValue(pdts->dts_dtrBase.ResolveOrThrow(), pub, ulFlags, ctChanged);
      for (INDEX i = 0; i < pdts->dts_asmMembers.Count(); i++) {
        const CDataType_StructMember &sm = pdts->dts_asmMembers[i];
        RevertValue(sm.sm_dtrType.ResolveOrThrow(), pub + sm.sm_slOffset, sm.sm_ulFlags, ctChanged);
      }
      return;
    }
    case DTT_STATICARRAY: {
      CDataType *pdtElement = mdElementType(pdt);
      if (pdtElement->dt_ulFlags & DTF_PLAIN) return;
      const CAnyStaticArray &sa = *reinterpret_cast<const CAnyStaticArray *>(pub);
      RevertElements(pdtElement, sa.sa_pArray, sa.sa_ctCount, ulFlags, ctChanged);
      return;
    }
    case DTT_STATICSTACKARRAY: {
      CDataType *pdtElement = mdElementType(pdt);
      if (pdtElement->dt_ulFlags & DTF_PLAIN) return;
      const CAnyStackArray &ssa = *reinterpret_cast<const CAnyStackArray *>(pub);
      RevertElements(pdtElement, ssa.ssa_saStorage.sa_pArray, ssa.ssa_ctUsed, ulFlags, ctChanged);
      return;
    }
    case DTT_TYPEDEF: RevertValue(mdElementType(pdt), pub, ulFlags, ctChanged); return;
    case DTT_SMARTPOINTER: RevertPointer(pdt, pub, ulFlags, ctChanged); return;
    case DTT_NONE:
    case DTT_SIMPLE:
    case DTT_VALUEFIELD:
    case DTT_POINTER:
    case DTT_REFERENCE:
    case DTT_DYNAMICCONTAINER:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_HANDLE:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: return;
  }
}

// Reverts what one resource's own graph holds.
void RevertResourceGraph(CResource *pres, INDEX &ctChanged) {
  CWalkScope ws(WLKM_CLONE, nullptr);
  try {
    mdCollectRoot(pres->mdGetDataType(), pres, SMF_OWNED);
    mdExpandWalk();
  } catch (const CException &ex) {
    conError("%1\n", ex.GetMessage());
  }
  const CMetaIndex *pmi = mdGetMetaIndex();
  try {
    for (INDEX i = 0; i < pmi->GetObjectCount(); i++) {
      if (pmi->IsObjectExternal(i)) continue;
      const CMetaPointer &mp = pmi->GetObject(i);
      RevertValue(mp.mp_pdtType, static_cast<UBYTE *>(mp.mp_pvObject), 0, ctChanged);
    }
  } catch (const CException &ex) {
    conError("%1\n", ex.GetMessage());
  }
}
}  // namespace

void resFreeUnusedProxies(void) {
  CThreadListGate tlg;
  // Released after the list's mutex, because releasing may delete them.
  CStaticStackArray<Ptr<CResource>> apresReleased;
  INDEX ctDeleted = 0;
  {
    CMutexLocker ml(&resGetProxyListMutex(), TRUE);
    CDynamicContainer<CResourceProxy> &cpp = resGetProxyList();
    for (INDEX i = cpp.Count() - 1; i >= 0; i--) {
      CResourceProxy *pproxy = cpp[i];
      if (pproxy->GetRefCount() > 0) {
        DropRevertibleResult(pproxy, apresReleased);
        continue;
      }
      resRemoveProxyFromList(pproxy, i);
      apresReleased.Push(pproxy->rp_presResource);
      pproxy->rp_presResource = nullptr;
      memDeleteObject(pproxy);
      ctDeleted++;
    }
  }
  apresReleased.Clear();
  conLog("resFreeUnusedProxies() released '%1' proxy object.\n", ctDeleted);
}

void resForgetFileInProxies(CResourceFile *prf) {
  if (CODEGUARD_FAILS(prf != nullptr)) return;
  CMutexLocker mlStock(&resGetStockMutex(), TRUE);
  CStaticStackArray<Ptr<CResource>> apresReleased;
  {
    CMutexLocker ml(&resGetProxyListMutex(), TRUE);
    CDynamicContainer<CResourceProxy> &cpp = resGetProxyList();
    for (INDEX i = 0; i < cpp.Count(); i++) {
      CResourceProxy *pproxy = cpp[i];
      CMutexLocker mlLoad(&pproxy->rp_mxLoad, TRUE);
      CMutexLocker mlResult(&pproxy->rp_mxResult, TRUE);
      CResource *pres = pproxy->GetResource();
      if (pres != nullptr && FileOf(pres) == prf) ForgetResult(pproxy, apresReleased);
    }
  }
  // The file still holds them, so releasing deletes nothing here.
  apresReleased.Clear();
}

void resDumpResourceProxies(void) {
  CMutexLocker ml(&resGetProxyListMutex(), TRUE);
  conInfo("Dumping resource proxies:\n");
  CDynamicContainer<CResourceProxy> &cpp = resGetProxyList();
  const INDEX ctProxies = cpp.Count();
  CStaticStackArray<SDumpedProxy> adp;
  for (INDEX i = 0; i < ctProxies; i++) adp.Push(SDumpedProxy{cpp[i]->GetRefCount(), cpp[i]});
  if (ctProxies > 1) std::sort(&adp[0], &adp[0] + ctProxies, &DumpsBefore);

  SQUAD sqRefs = 0;
  for (INDEX i = 0; i < ctProxies; i++) {
    CResourceProxy *pproxy = adp[i].dp_pproxy;
    cpp[i] = pproxy;
    if (IsByID(pproxy)) {
      conInfo("'%1', '%2', %3 refs.\n", pproxy->rp_strFileName, pproxy->rp_iResourceID, adp[i].dp_slRefs);
    } else {
      conInfo("'%1', '%2', %3 refs.\n", pproxy->rp_strFileName, pproxy->rp_strResourceName, adp[i].dp_slRefs);
    }
    sqRefs += adp[i].dp_slRefs;
  }
  conInfo("Total of '%1' resource proxies with '%2' references.\n", ctProxies, sqRefs);
}

INDEX resRevertToProxies(CResourceFile *prf) {
  if (CODEGUARD_FAILS(prf != nullptr)) return 0;
  INDEX ctChanged = 0;
  CDynamicContainer<CResource> crs;
  {
    CMutexLocker ml(&resGetStockMutex(), TRUE);
    prf->ListResources(crs);
  }
  for (INDEX i = 0; i < crs.Count(); i++) {
    if (crs[i] != nullptr) RevertResourceGraph(crs[i], ctChanged);
  }
  return ctChanged;
}
