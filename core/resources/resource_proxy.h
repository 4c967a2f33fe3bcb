#pragma once
// The shared stand-in for a resource named by data type, file and name (or
// ID) that may not be loaded yet. A proxy always carries RSF_RESOLVE; whoever
// meets one resolves it and uses the resource it returns. One proxy exists per
// key; the proxy list keeps them until nothing references them.
//
// Lock order: the proxy-list mutex, then a proxy's load mutex, then the
// loader pool's locks.

#include "core/objects/ptr.h"
#include "core/resources/resource.h"
#include "core/strings/string.h"
#include "core/threads/mutex.h"
#include "core/threads/win_event.h"
#include "core/types.h"

class CDataType;
class CLoadResourceTask;

// Bits of CResourceProxy::rp_ulFlags.
#define RPF_REPORT     0x01  // load errors are logged
#define RPF_REPLACE    0x02  // a missing file or resource is replaced by an empty one
#define RPF_BYID       0x04  // named by ID
#define RPF_LOADISSUED 0x08  // a load task was made for the current result
#define RPF_REVERTIBLE 0x10  // made without loading; its result may be dropped

// The ID of a proxy that is named by name.
#define RP_IDNOTSET INDEX(0xCDCDCDCD)

class CResourceProxy : public CSmartObject {
public:
  ULONG rp_ulFlags = 0;                      // RPF_*
  INDEX rp_iResourceID = RP_IDNOTSET;
  CString rp_strResourceName;                // "invalid" for a proxy by ID
  CString rp_strFileName;                    // as requested
  CDataType *rp_pdtType = nullptr;           // the resource must derive from it
  CString rp_strError;                       // set when loading failed
  CLoadResourceTask *rp_pltTask = nullptr;   // while queued or running
  CWinEvent rp_weLoaded;                     // manual reset; set when completed
  CMutex rp_mxResult;                        // guards the result, the task and the event
  CMutex rp_mxLoad;                          // makes starting the load happen once
  Ptr<CResource> rp_presResource;            // the loaded resource; null after a failure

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

  // Called by the load task: stores the result and signals the event.
  void Complete(CResource *pres);
  // The stored resource as it is, without loading or resolving.
  CResource *GetResource(void) const { return rp_presResource.Get(); }
};
