#pragma once
// The work of the loader thread, the single worker of the pool behind
// "Service.ResourceLoader": loading a resource file for a proxy, reading a
// metadata file for a waiting caller, and reporting load progress. Waiting
// never blocks the loader on itself, and the main thread keeps running its
// queue while it waits.

#include "core/meta/types/meta_pointer.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/ptr.h"
#include "core/objects/smart_object.h"
#include "core/strings/string.h"
#include "core/threads/mutex.h"
#include "core/threads/task_pool.h"
#include "core/threads/win_event.h"
#include "core/time/time.h"
#include "core/types.h"

class CDataType;
class CResourceProxy;
class CStream;

// Loads a file for a proxy and completes it with the resource or an error.
class CLoadResourceTask : public CBaseTask {
public:
  MD_DECLARE_TYPE()
  BOOL lrt_bByID = FALSE;
  INDEX lrt_iResourceID = INDEX(0xCDCDCDCD);  // not set
  CString lrt_strResourceName;                // "invalid" when by ID
  CString lrt_strFileName;                    // as the requester gave it
  CDataType *lrt_pdtType = nullptr;
  Ptr<CResourceProxy> lrt_pproxy;

  void SetByName(CResourceProxy *pproxy, CDataType *pdt, const char *strFileName, const char *strName);
  void SetByID(CResourceProxy *pproxy, CDataType *pdt, const char *strFileName, INDEX iID);

  void Execute(CTaskPool *ptp) override;
  // Releases the proxy and deletes the task.
  void OnCompleted(void) override;
  // Completes the proxy with the error and deletes the task.
  void OnCancelled(void) override;
};

// The waiting caller's side of a metadata read on the loader thread.
class CMetaLoadRequest {
public:
  BOOL mlr_bError = FALSE;
  CString mlr_strError;
  CMetaPointer mlr_mpResult;
  CWinEvent mlr_weDone;  // automatic reset
};

// Reads a metadata file (or a stream) for a caller that waits for it.
class CMetaLoadTask : public CBaseTask {
public:
  MD_DECLARE_TYPE()
  CString mlt_strFileName;
  CStream *mlt_pstrm = nullptr;  // null when the file name is read
  CMetaLoadRequest *mlt_pmlr = nullptr;

  void Execute(CTaskPool *ptp) override;
  void OnCompleted(void) override;
  // Fails the request and wakes its caller.
  void OnCancelled(void) override;
};

// How much of a load has completed; owned by the world's load status.
class CLoadProgress : public CSmartObject {
public:
  void *lp_pvFirst = nullptr;
  void *lp_pvSecond = nullptr;  // cleared by every completion marker
  INDEX lp_ctCompleted = 0;
  CMutex lp_mx;

  CDataType *mdGetDataType(void) const override { return nullptr; }
  // Deletes it.
  void OnUnreferenced(void) override;
};

// Queued behind the load tasks it follows: adds its count to the progress.
class CLoadCompleteMarker : public CBaseTask {
public:
  MD_DECLARE_TYPE()
  INDEX lcm_ctCount = 0;
  Ptr<CLoadProgress> lcm_plpTarget;

  void Execute(CTaskPool *ptp) override;
  void OnCompleted(void) override;
};

// The world's record of a load in progress.
class CLoadStatus {
public:
  INDEX ls_iState = 0;
  Time ls_tmTime;
  CString ls_strFileName;
  INDEX ls_iReserved = 0;
  Ptr<CSmartObject> ls_psoReserved;
  Ptr<CLoadProgress> ls_plpProgress;

  CLoadStatus(void);
};

// The loader pool while "Service.ResourceLoader" runs; null otherwise.
CTaskPool *resGetLoaderPool(void);
// TRUE on the loader pool's worker.
BOOL resIsLoaderThread(void);

// The root object of a metadata file (or stream), read on the loader thread
// while the caller waits; read errors are thrown to the caller as a
// CSimpleException. Without a loader, the caller reads it itself.
CMetaPointer resLoadMetaFileOnLoader(const char *strFileName);
CMetaPointer resLoadMetaStreamOnLoader(CStream &strm);

// Waits until the proxy's load has finished, moving its task to the front of
// the loader queue; the loader runs the task itself, the main thread runs its
// queue meanwhile.
void resWaitForLoad(CResourceProxy *pproxy);

// Starts and stops the loader pool ("Service.ResourceLoader").
void resStartResourceLoader(void);
void resStopResourceLoader(void);

// Posts the deletion of an object that a metadata read left unused to the
// main thread.
void resPostDeferredDeletion(ULONG ulHandle, CDataType *pdt);
