#include "core/resources/resource_proxy.h"

#include <new>

#include "core/memory/memory.h"
#include "core/meta/type_variable.h"
#include "core/resources/load_tasks.h"
#include "core/text/compare.h"

namespace {

struct ProxyList {
  CMutex pl_mx;
  CDynamicContainer<CResourceProxy> pl_cpp;
};

ProxyList &Proxies(void) {
  static ProxyList pl;
  return pl;
}

// The flags word is read by the loader while requests on other threads set
// their switches in it.
void SetFlags(CResourceProxy *pproxy, ULONG ulFlags) { __atomic_fetch_or(&pproxy->rp_ulFlags, ulFlags, __ATOMIC_ACQ_REL); }
void ClearFlags(CResourceProxy *pproxy, ULONG ulFlags) {
  __atomic_fetch_and(&pproxy->rp_ulFlags, ~ulFlags, __ATOMIC_ACQ_REL);
}
ULONG GetFlags(const CResourceProxy *pproxy) { return __atomic_load_n(&pproxy->rp_ulFlags, __ATOMIC_ACQUIRE); }

BOOL SameName(const CString &str, const char *strOther) { return strCompareNoCase(str.Text(), strOther) == 0; }

// Under the proxy-list mutex.
CResourceProxy *FindByName(CDataType *pdt, const char *strFileName, const char *strName) {
  CDynamicContainer<CResourceProxy> &cpp = Proxies().pl_cpp;
  for (INDEX i = 0; i < cpp.Count(); i++) {
    CResourceProxy *pproxy = cpp[i];
    if (pproxy->rp_pdtType == pdt && SameName(pproxy->rp_strFileName, strFileName) &&
        SameName(pproxy->rp_strResourceName, strName)) {
      return pproxy;
    }
  }
  return nullptr;
}

CResourceProxy *FindByID(CDataType *pdt, const char *strFileName, INDEX iID) {
  CDynamicContainer<CResourceProxy> &cpp = Proxies().pl_cpp;
  for (INDEX i = 0; i < cpp.Count(); i++) {
    CResourceProxy *pproxy = cpp[i];
    if ((GetFlags(pproxy) & RPF_BYID) && pproxy->rp_pdtType == pdt && pproxy->rp_iResourceID == iID &&
        SameName(pproxy->rp_strFileName, strFileName)) {
      return pproxy;
    }
  }
  return nullptr;
}

// Under the proxy-list mutex: a later request changes the switches of the
// shared proxy; one that wants the resource ends its revertibility.
void UpdateSwitches(CResourceProxy *pproxy, INDEX iLoadMode, BOOL bReplace, BOOL bReport) {
  if (bReplace) SetFlags(pproxy, RPF_REPLACE);
  if (bReport) SetFlags(pproxy, RPF_REPORT);
  if (iLoadMode != RLM_DEFER) ClearFlags(pproxy, RPF_REVERTIBLE);
}

// Under the proxy-list mutex: a new proxy in the list. Its load starts once
// the list is let go (StartRequestedLoad).
CResourceProxy *NewProxy(INDEX iLoadMode, BOOL bReplace, BOOL bReport, CDataType *pdt, const char *strFileName) {
  CResourceProxy *pproxy = new (mdGetType<CResourceProxy>()) CResourceProxy;
  ULONG ulFlags = 0;
  if (bReport) ulFlags |= RPF_REPORT;
  if (bReplace) ulFlags |= RPF_REPLACE;
  if (iLoadMode == RLM_DEFER) ulFlags |= RPF_REVERTIBLE;
  pproxy->rp_ulFlags = ulFlags;
  pproxy->rp_strFileName = strFileName;
  pproxy->rp_pdtType = pdt;
  Proxies().pl_cpp.Add(pproxy);
  return pproxy;
}

void StartRequestedLoad(CResourceProxy *pproxy, INDEX iLoadMode) {
  if (iLoadMode == RLM_WAIT || iLoadMode == RLM_URGENT) pproxy->StartLoad(TRUE);
  else if (iLoadMode == RLM_QUEUE) pproxy->StartLoad(FALSE);
}

}  // namespace

CMutex &resGetProxyListMutex(void) { return Proxies().pl_mx; }
CDynamicContainer<CResourceProxy> &resGetProxyList(void) { return Proxies().pl_cpp; }

CResourceProxy::CResourceProxy(void) {
  so_ulFlags |= RSF_RESOLVE;
  rp_weLoaded.Create(WEF_MANUALRESET);
}

CResourceProxy::~CResourceProxy() {}

CDataType *CResourceProxy::mdGetDataType(void) const { return md_pdtTypeOf<CResourceProxy>; }

void CResourceProxy::OnUnreferenced(void) {}

void CResourceProxy::StartLoad(BOOL bUrgent) {
  CTaskPool *ptp = resGetLoaderPool();
  CLoadResourceTask *plrt;
  {
    CMutexLocker mlLoad(&rp_mxLoad, TRUE);
    if (GetFlags(this) & RPF_LOADISSUED) return;
    plrt = new (mdGetType<CLoadResourceTask>()) CLoadResourceTask;
    if (GetFlags(this) & RPF_BYID) plrt->SetByID(this, rp_pdtType, rp_strFileName.Text(), rp_iResourceID);
    else plrt->SetByName(this, rp_pdtType, rp_strFileName.Text(), rp_strResourceName.Text());
    CMutexLocker mlResult(&rp_mxResult, TRUE);
    rp_pltTask = plrt;
    // Without a loader the first waiter runs the task.
    rp_bTaskQueued = ptp != nullptr;
    SetFlags(this, RPF_LOADISSUED);
  }
  if (ptp == nullptr) return;
  // Queued with no lock held: waking the loader waits at the thread-list
  // gate, whose holder (freeing) takes the proxies' locks.
  if (bUrgent) ptp->AddUrgentTask(plrt);
  else ptp->AddTask(plrt);
}

CSmartObject *CResourceProxy::Resolve(void) {
  StartLoad(TRUE);
  resWaitForLoad(this);
  Ptr<CResource> pres;
  {
    CMutexLocker ml(&rp_mxResult, TRUE);
    pres = rp_presResource;
  }
  if (pres == nullptr || !(__atomic_load_n(&pres->so_ulFlags, __ATOMIC_ACQUIRE) & RSF_RESOLVE)) return pres.Get();
  // Resolved without the proxy's lock: resolving runs main-thread work.
  Ptr<CResource> presResolved = static_cast<CResource *>(pres->Resolve());
  CMutexLocker ml(&rp_mxResult, TRUE);
  if (rp_presResource.Get() == pres.Get()) rp_presResource = presResolved;
  return rp_presResource.Get();
}

void CResourceProxy::RequestLoad(void) { StartLoad(TRUE); }

BOOL CResourceProxy::IsLoaded(void) { return rp_weLoaded.IsSignalled(); }

void CResourceProxy::SetError(const CString &strError) {
  CMutexLocker ml(&rp_mxResult, TRUE);
  rp_strError = strError;
}

CString CResourceProxy::GetError(void) {
  CMutexLocker ml(&rp_mxResult, TRUE);
  return rp_strError;
}

void CResourceProxy::Complete(CResource *pres) {
  // The previous result is released after the lock: releasing may delete it.
  Ptr<CResource> presOld;
  {
    CMutexLocker ml(&rp_mxResult, TRUE);
    rp_pltTask = nullptr;
    rp_bTaskQueued = FALSE;
    presOld = rp_presResource;
    rp_presResource = pres;
    rp_weLoaded.Set();
  }
}

void resObtainProxyByName(Ptr<CResourceProxy> &pp, INDEX iLoadMode, BOOL bReplace, BOOL bReport, CDataType *pdt,
                          const char *strFileName, const char *strName) {
  if (strFileName == nullptr) strFileName = "";
  if (strName == nullptr) strName = "";
  BOOL bNew = FALSE;
  {
    CMutexLocker ml(&resGetProxyListMutex(), TRUE);
    CResourceProxy *pproxy = FindByName(pdt, strFileName, strName);
    if (pproxy != nullptr) {
      UpdateSwitches(pproxy, iLoadMode, bReplace, bReport);
    } else {
      pproxy = NewProxy(iLoadMode, bReplace, bReport, pdt, strFileName);
      pproxy->rp_strResourceName = strName;
      bNew = TRUE;
    }
    // Referenced before the list is let go, so that freeing cannot take it.
    pp = pproxy;
  }
  if (bNew) StartRequestedLoad(pp, iLoadMode);
}

void resObtainProxyByID(Ptr<CResourceProxy> &pp, INDEX iLoadMode, BOOL bReplace, BOOL bReport, CDataType *pdt,
                        const char *strFileName, INDEX iID) {
  if (strFileName == nullptr) strFileName = "";
  BOOL bNew = FALSE;
  {
    CMutexLocker ml(&resGetProxyListMutex(), TRUE);
    CResourceProxy *pproxy = FindByID(pdt, strFileName, iID);
    if (pproxy != nullptr) {
      UpdateSwitches(pproxy, iLoadMode, bReplace, bReport);
    } else {
      pproxy = NewProxy(iLoadMode, bReplace, bReport, pdt, strFileName);
      SetFlags(pproxy, RPF_BYID);
      pproxy->rp_iResourceID = iID;
      pproxy->rp_strResourceName = "invalid";
      bNew = TRUE;
    }
    pp = pproxy;
  }
  if (bNew) StartRequestedLoad(pp, iLoadMode);
}
