#pragma once
// The shared stand-in for a resource named by data type, file and name (or
// ID) that may not be loaded yet. A proxy always carries RSF_RESOLVE; whoever
// meets one resolves it and uses the resource it returns. One proxy exists per
// key; the proxy list keeps them until nothing references them.
//
// The proxies' three mutexes keep the order of docs/lock-order.md. A load
// task is queued with none of them held: waking the loader waits at the
// thread-list gate, whose holder takes them.

#include "core/containers/dynamic_container.h"
#include "core/objects/ptr.h"
#include "core/resources/resource.h"
#include "core/strings/string.h"
#include "core/threads/mutex.h"
#include "core/threads/win_event.h"
#include "core/types.h"

class CDataType;
class CLoadResourceTask;

// Bits of CResourceProxy::rp_ulFlags.
#define RPF_REPORT 0x01      // load errors are logged
#define RPF_REPLACE 0x02     // a missing file or resource is replaced by an empty one
#define RPF_BYID 0x04        // named by ID
#define RPF_LOADISSUED 0x08  // a load task was made for the current result
#define RPF_REVERTIBLE 0x10  // made without loading; its result may be dropped

// The ID of a proxy that is named by name.
#define RP_IDNOTSET INDEX(0xCDCDCDCD)

// Load modes of the obtain operations: what a newly made proxy starts, and
// what the caller gets.
#define RLM_WAIT 0    // load queued at the front; the caller gets the resolved resource
#define RLM_QUEUE 1   // load queued at the back; the caller gets the proxy
#define RLM_URGENT 2  // load queued at the front; the caller gets the proxy
#define RLM_DEFER 3   // nothing queued, the proxy is revertible; the caller gets the proxy

class CResourceProxy : public CSmartObject {
public:
  ULONG rp_ulFlags = 0;  // RPF_*
  INDEX rp_iResourceID = RP_IDNOTSET;
  CString rp_strResourceName;               // "invalid" for a proxy by ID
  CString rp_strFileName;                   // as requested
  CDataType *rp_pdtType = nullptr;          // the resource must derive from it
  CString rp_strError;                      // set when loading failed
  CLoadResourceTask *rp_pltTask = nullptr;  // while queued or running
  BOOL rp_bTaskQueued = FALSE;              // rp_pltTask is on the loader's queue (not held for a waiter)
  INDEX rp_iIndexSlot = -1;                 // its slot in the proxy list's index; -1 while not listed
  CWinEvent rp_weLoaded;                    // manual reset; set when completed
  CMutex rp_mxResult;                       // guards the result, the task and the event
  CMutex rp_mxLoad;                         // makes starting the load happen once
  Ptr<CResource> rp_presResource;           // the loaded resource; null after a failure

  CResourceProxy(void);
  ~CResourceProxy() override;

  CDataType *mdGetDataType(void) const override;
  // Stays in the proxy list until the unused proxies are freed.
  void OnUnreferenced(void) override;
  // Starts the load when not issued, waits for it and returns the resource.
  CSmartObject *Resolve(void) override;
  // Starts the load at the front of the loader queue without waiting.
  void RequestLoad(void) override;
  BOOL IsLoaded(void) override;

  // Queues the load task when none was issued for the current result: at the
  // front of the loader queue when urgent, else at the back.
  void StartLoad(BOOL bUrgent);
  // Called by the load task: forgets the task, stores the result (null after
  // a failure) and signals the event.
  void Complete(CResource *pres);
  // Called by the load task before it completes a failed load.
  void SetError(const CString &strError);
  // The error text of a failed load; empty otherwise.
  CString GetError(void);
  // The flags word; the loader reads it while requests set their switches.
  ULONG GetFlags(void) const { return __atomic_load_n(&rp_ulFlags, __ATOMIC_ACQUIRE); }
  // The stored resource as it is, without loading or resolving.
  CResource *GetResource(void) const { return rp_presResource.Get(); }
};

// The shared proxy of the key, made (and its load started as the mode says)
// when there is none; switches given set the proxy's flags, a mode other than
// RLM_DEFER ends its revertibility. Names compare ASCII case-insensitive.
void resObtainProxyByName(Ptr<CResourceProxy> &pp, INDEX iLoadMode, BOOL bReplace, BOOL bReport, CDataType *pdt,
                          const char *strFileName, const char *strName);
void resObtainProxyByID(Ptr<CResourceProxy> &pp, INDEX iLoadMode, BOOL bReplace, BOOL bReport, CDataType *pdt,
                        const char *strFileName, INDEX iID);

// The list of every proxy, in order of creation except where a removal moved
// the last one into a freed place or a dump sorted it; read it and reorder it
// only under its mutex.
CMutex &resGetProxyListMutex(void);
CDynamicContainer<CResourceProxy> &resGetProxyList(void);
// Under the list's mutex: takes the proxy out of the list (the last one moves
// into its place) and out of the index by which requests find it; iAt is its
// place in the list when the caller knows it. The caller deletes it.
void resRemoveProxyFromList(CResourceProxy *pproxy, INDEX iAt = -1);
