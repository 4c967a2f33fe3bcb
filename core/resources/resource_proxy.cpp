#include "core/resources/resource_proxy.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "core/memory/memory.h"
#include "core/meta/types/type_variable.h"
#include "core/resources/load_tasks.h"
#include "core/containers/index_hash_table.h"
#include "core/containers/slot_table.h"
#include "core/text/compare.h"
#include "core/text/hash.h"

namespace {

// The list and, so that a request does not compare against every proxy, an
// index of it: every proxy under the hash of its type, file and name (a proxy
// by ID under "invalid"), and proxies by ID also under type, file and ID. The
// index holds slots of pl_stSlots, which keep their place while the list
// reorders.
struct ProxyList {
  CMutex pl_mx;
  CDynamicContainer<CResourceProxy> pl_cpp;
  CIndexHashTable pl_ihtByName;
  CIndexHashTable pl_ihtByID;
  CSlotTable<CResourceProxy *> pl_stSlots;
  ProxyList(void) {
    pl_ihtByName.Init(PL_BUCKETS, 1, 1);
    pl_ihtByID.Init(PL_BUCKETS, 1, 1);
  }
  static constexpr INDEX PL_BUCKETS = 4096;
};

// Built in place and never destroyed, as the stock is: proxies live as long
// as the process and stay reachable to the end.
ProxyList &Proxies(void) {
  static ProxyList &pl = *new (std::malloc(sizeof(ProxyList))) ProxyList;
  return pl;
}

// The flags word is read by the loader while requests on other threads set
// their switches in it.
void SetFlags(CResourceProxy *pproxy, ULONG ulFlags) {
  __atomic_fetch_or(&pproxy->rp_ulFlags, ulFlags, __ATOMIC_ACQ_REL);
}
void ClearFlags(CResourceProxy *pproxy, ULONG ulFlags) {
  __atomic_fetch_and(&pproxy->rp_ulFlags, ~ulFlags, __ATOMIC_ACQ_REL);
}

BOOL SameName(const CString &str, const char *strOther) { return strCompareNoCase(str.Text(), strOther) == 0; }

// The three parts mixed so that keys differing in one part spread over the
// buckets.
ULONG HashOf(CDataType *pdt, const char *strFileName, ULONG ulLast) {
  uint64_t uq = uint64_t(uintptr_t(pdt)) ^ (uint64_t(strHashNoCase(strFileName)) << 32) ^ ulLast;
  uq ^= uq >> 33;
  uq *= 0xFF51AFD7ED558CCDull;
  uq ^= uq >> 33;
  uq *= 0xC4CEB9FE1A85EC53ull;
  uq ^= uq >> 33;
  return ULONG(uq);
}
ULONG NameHashOf(CDataType *pdt, const char *strFileName, const char *strName) {
  return HashOf(pdt, strFileName, strHashNoCase(strName));
}
ULONG IDHashOf(CDataType *pdt, const char *strFileName, INDEX iID) { return HashOf(pdt, strFileName, ULONG(iID)); }

// Under the proxy-list mutex: of the proxies that match, the one that comes
// first in the list. Only a request by name for "invalid" can match more than
// one (every proxy by ID of the file is named so).
template <class Matches> CResourceProxy *FindIndexed(CIndexHashTable &iht, ULONG ulHash, Matches bMatches) {
  ProxyList &pl = Proxies();
  CResourceProxy *pproxyFirst = nullptr;
  iht.Find(ulHash, [&](INDEX iSlot) {
    CResourceProxy *pproxy = pl.pl_stSlots[iSlot];
    if (!bMatches(pproxy)) return false;
    if (pproxyFirst == nullptr || pl.pl_cpp.Find(pproxy) < pl.pl_cpp.Find(pproxyFirst)) pproxyFirst = pproxy;
    // Looked at all: the chain is short, and the first in the list is wanted.
    return false;
  });
  return pproxyFirst;
}

CResourceProxy *FindByName(CDataType *pdt, const char *strFileName, const char *strName) {
  return FindIndexed(Proxies().pl_ihtByName, NameHashOf(pdt, strFileName, strName), [&](CResourceProxy *pproxy) {
    return pproxy->rp_pdtType == pdt && SameName(pproxy->rp_strFileName, strFileName) &&
           SameName(pproxy->rp_strResourceName, strName);
  });
}

CResourceProxy *FindByID(CDataType *pdt, const char *strFileName, INDEX iID) {
  return FindIndexed(Proxies().pl_ihtByID, IDHashOf(pdt, strFileName, iID), [&](CResourceProxy *pproxy) {
    return (pproxy->GetFlags() & RPF_BYID) && pproxy->rp_pdtType == pdt && pproxy->rp_iResourceID == iID &&
           SameName(pproxy->rp_strFileName, strFileName);
  });
}

// Under the proxy-list mutex: a complete new proxy joins the list and the index.
void ListProxy(CResourceProxy *pproxy) {
  ProxyList &pl = Proxies();
  pl.pl_cpp.Add(pproxy);
  const INDEX iSlot = pl.pl_stSlots.Add(pproxy);
  pproxy->rp_iIndexSlot = iSlot;
  const char *strFile = pproxy->rp_strFileName.Text();
  pl.pl_ihtByName.Insert(iSlot, NameHashOf(pproxy->rp_pdtType, strFile, pproxy->rp_strResourceName.Text()));
  if (pproxy->GetFlags() & RPF_BYID)
    pl.pl_ihtByID.Insert(iSlot, IDHashOf(pproxy->rp_pdtType, strFile, pproxy->rp_iResourceID));
}

// Under the proxy-list mutex: a later request changes the switches of the
// shared proxy; one that wants the resource ends its revertibility.
void UpdateSwitches(CResourceProxy *pproxy, INDEX iLoadMode, BOOL bReplace, BOOL bReport) {
  if (bReplace) SetFlags(pproxy, RPF_REPLACE);
  if (bReport) SetFlags(pproxy, RPF_REPORT);
  if (iLoadMode != RLM_DEFER) ClearFlags(pproxy, RPF_REVERTIBLE);
}

// Under the proxy-list mutex: a new proxy, listed by the caller once its key
// is complete. Its load starts once the list is let go (StartRequestedLoad).
CResourceProxy *NewProxy(INDEX iLoadMode, BOOL bReplace, BOOL bReport, CDataType *pdt, const char *strFileName) {
  CResourceProxy *pproxy = new (mdGetType<CResourceProxy>()) CResourceProxy;
  ULONG ulFlags = 0;
  if (bReport) ulFlags |= RPF_REPORT;
  if (bReplace) ulFlags |= RPF_REPLACE;
  if (iLoadMode == RLM_DEFER) ulFlags |= RPF_REVERTIBLE;
  pproxy->rp_ulFlags = ulFlags;
  pproxy->rp_strFileName = strFileName;
  pproxy->rp_pdtType = pdt;
  return pproxy;
}

void StartRequestedLoad(CResourceProxy *pproxy, INDEX iLoadMode) {
  if (iLoadMode == RLM_WAIT || iLoadMode == RLM_URGENT)
    pproxy->StartLoad(TRUE);
  else if (iLoadMode == RLM_QUEUE)
    pproxy->StartLoad(FALSE);
}

}  // namespace

CMutex &resGetProxyListMutex(void) { return Proxies().pl_mx; }
CDynamicContainer<CResourceProxy> &resGetProxyList(void) { return Proxies().pl_cpp; }

void resRemoveProxyFromList(CResourceProxy *pproxy, INDEX iAt) {
  ProxyList &pl = Proxies();
  const INDEX iSlot = pproxy->rp_iIndexSlot;
  if (CODEGUARD_FAILS(iSlot >= 0)) return;
  CDynamicContainer<CResourceProxy> &cpp = pl.pl_cpp;
  if (iAt < 0 || iAt >= cpp.Count() || cpp[iAt] != pproxy) iAt = cpp.Find(pproxy);
  cpp[iAt] = cpp[cpp.Count() - 1];
  cpp.ssa_ctUsed--;
  const char *strFile = pproxy->rp_strFileName.Text();
  pl.pl_ihtByName.Remove(iSlot, NameHashOf(pproxy->rp_pdtType, strFile, pproxy->rp_strResourceName.Text()));
  if (pproxy->GetFlags() & RPF_BYID)
    pl.pl_ihtByID.Remove(iSlot, IDHashOf(pproxy->rp_pdtType, strFile, pproxy->rp_iResourceID));
  pl.pl_stSlots.Remove(iSlot, nullptr);
  pproxy->rp_iIndexSlot = -1;
}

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
    if (GetFlags() & RPF_LOADISSUED) return;
    plrt = new (mdGetType<CLoadResourceTask>()) CLoadResourceTask;
    if (GetFlags() & RPF_BYID)
      plrt->SetByID(this, rp_pdtType, rp_strFileName.Text(), rp_iResourceID);
    else
      plrt->SetByName(this, rp_pdtType, rp_strFileName.Text(), rp_strResourceName.Text());
    CMutexLocker mlResult(&rp_mxResult, TRUE);
    rp_pltTask = plrt;
    // Without a loader the first waiter runs the task.
    rp_bTaskQueued = ptp != nullptr;
    SetFlags(this, RPF_LOADISSUED);
  }
  if (ptp == nullptr) return;
  // Queued with no lock held: waking the loader waits at the thread-list
  // gate, whose holder (freeing) takes the proxies' locks.
  if (bUrgent)
    ptp->AddUrgentTask(plrt);
  else
    ptp->AddTask(plrt);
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
      ListProxy(pproxy);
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
      ListProxy(pproxy);
      bNew = TRUE;
    }
    pp = pproxy;
  }
  if (bNew) StartRequestedLoad(pp, iLoadMode);
}
