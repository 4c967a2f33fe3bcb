#include "core/resources/load_tasks.h"

#include <atomic>
#include <new>

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/create_by_name.h"
#include "core/meta/types/data_type.h"
#include "core/meta/files/meta_loader.h"
#include "core/meta/files/meta_loader_file.h"
#include "core/meta/files/object_files.h"
#include "core/modules/service.h"
#include "core/resources/main_thread_queue.h"
#include "core/resources/resource_file.h"
#include "core/resources/resource_proxy.h"
#include "core/resources/stock.h"
#include "core/threads/thread_list.h"

using QuorvelEngine::CException;
using QuorvelEngine::CSimpleException;

namespace {

std::atomic<CTaskPool *> res_ptpLoader{nullptr};

// Tasks of this file are charged to their own types: freeing books against
// the same type before the task deletes itself.
template <class T> T *NewTask(void) { return new (mdGetType<T>()) T; }

// Makes a resource of the type for a missing one; the process cannot go on
// without it, as every reference bound to it expects an object.
CResource *CreateReplacementObject(CDataType *pdt) {
  CResource *pres = pdt != nullptr ? mdCreateObjectByTypeName(pdt->dt_idName) : nullptr;
  if (pres == nullptr)
    conFatalError("Can't create object of type '%1'.\n", pdt != nullptr ? pdt->dt_idName.GetText() : "");
  return pres;
}

// A deferred deletion of an object that a metadata read left unused: it runs
// on the main thread and deletes the object only when it still exists.
class CDeferredDeletionTask : public CResourceTask {
public:
  ULONG ddt_ulHandle = 0;
  CDataType *ddt_pdt = nullptr;
  CDataType *mdGetDataType(void) const override { return nullptr; }
  void Execute(CResource *) override { mdRunDeferredDeletion(ddt_ulHandle, ddt_pdt); }
};

}  // namespace

void resPostDeferredDeletion(ULONG ulHandle, CDataType *pdt) {
  CDeferredDeletionTask *pddt = new (static_cast<CDataType *>(nullptr)) CDeferredDeletionTask;
  pddt->ddt_ulHandle = ulHandle;
  pddt->ddt_pdt = pdt;
  resPostToMainThread(nullptr, pddt);
}

namespace {
// On the main thread, runs the main-thread queue at least every millisecond
// until the event is signalled (without consuming it): loads may post work to
// the main thread and wait for it. Other threads go on at once.
void WaitRunningMainThreadQueue(CWinEvent &we) {
  if (!resIsMainThread()) return;
  for (;;) {
    resRunMainThreadQueue();
    if (we.WaitSignalled(0.001)) return;
  }
}

CMetaPointer RunMetaLoad(const CString &strFileName, CStream *pstrm) {
  CMetaLoadRequest mlr;
  mlr.mlr_weDone.Create(0);
  CMetaLoadTask *pmlt = NewTask<CMetaLoadTask>();
  pmlt->mlt_strFileName = strFileName;
  pmlt->mlt_pstrm = pstrm;
  pmlt->mlt_pmlr = &mlr;
  CTaskPool *ptp = res_ptpLoader;
  if (ptp == nullptr) {
    // No loader runs (before the services start, after they stop): the
    // caller reads it.
    pmlt->Execute(nullptr);
    pmlt->OnCompleted();
  } else {
    ptp->AddUrgentTask(pmlt);
    // The loader waiting for itself would wait forever: it runs the queue up
    // to its own task.
    if (resIsLoaderThread()) {
      while (!mlr.mlr_weDone.IsSignalled() && ptp->RunOneTask()) {}
    } else {
      // The read may load files whose work must run on the main thread.
      WaitRunningMainThreadQueue(mlr.mlr_weDone);
    }
  }
  mlr.mlr_weDone.Wait();
  if (mlr.mlr_bError) throw CSimpleException(mlr.mlr_strError.Text());
  return mlr.mlr_mpResult;
}

}  // namespace

// ---- loading a resource for a proxy

void CLoadResourceTask::SetByName(CResourceProxy *pproxy, CDataType *pdt, const char *strFileName,
                                  const char *strName) {
  lrt_bByID = FALSE;
  lrt_pproxy = pproxy;
  lrt_pdtType = pdt;
  lrt_strFileName = strFileName;
  lrt_strResourceName = strName;
}

void CLoadResourceTask::SetByID(CResourceProxy *pproxy, CDataType *pdt, const char *strFileName, INDEX iID) {
  lrt_bByID = TRUE;
  lrt_pproxy = pproxy;
  lrt_pdtType = pdt;
  lrt_strFileName = strFileName;
  lrt_iResourceID = iID;
  lrt_strResourceName = "invalid";
}

void CLoadResourceTask::Execute(CTaskPool *) {
  CResourceProxy *pproxy = lrt_pproxy.Get();
  const BOOL bReport = (pproxy->GetFlags() & RPF_REPORT) != 0;
  const BOOL bReplace = (pproxy->GetFlags() & RPF_REPLACE) != 0;

  CResourceFile *prf = nullptr;
  try {
    prf = resObtainResourceFile(lrt_strFileName.Text());
  } catch (const CException &ex) {
    if (!bReplace) {
      pproxy->SetError(ex.GetMessage());
      if (bReport) conError("%1\n", ex.GetMessage());
      pproxy->Complete(nullptr);
      return;
    }
    prf = resCreateReplacementFile(lrt_strFileName.Text(), bReport ? ex.GetMessage() : nullptr);
  }

  CResource *pres = lrt_bByID ? resFindResourceByIDInFile(lrt_pdtType, prf, lrt_iResourceID)
                              : resFindResourceInFile(lrt_pdtType, prf, lrt_strResourceName.Text());
  if (pres != nullptr) {
    if (md_bPrecaching) pres->Precache();
    pproxy->Complete(pres);
    return;
  }

  const char *strType = lrt_pdtType != nullptr ? lrt_pdtType->dt_idName.GetText() : "";
  const CString strError = lrt_bByID ? strPrintF("Can't find resource with ID '%1' of data type '%2' in file '%3'.",
                                                 lrt_iResourceID, strType, lrt_strFileName)
                                     : strPrintF("Can't find resource with name '%1' of data type '%2' in file '%3'.",
                                                 lrt_strResourceName, strType, lrt_strFileName);
  pproxy->SetError(strError);
  if (bReport) conError("%1\n", strError);
  if (!bReplace) {
    pproxy->Complete(nullptr);
    return;
  }
  pres = CreateReplacementObject(lrt_pdtType);
  {
    CMutexLocker ml(&resGetStockMutex(), TRUE);
    prf->rf_ulFlags |= RFF_NOTLOADED;
    // It takes the file's next free ID: the requested one may be taken by a
    // resource of another type.
    prf->AddResource(pres, -1);
    if (!lrt_bByID) pres->SetName(lrt_strResourceName.Text());
  }
  pproxy->Complete(pres);
}

void CLoadResourceTask::OnCompleted(void) {
  lrt_pproxy.Reset();
  memDeleteObject(this);
}

void CLoadResourceTask::OnCancelled(void) {
  if (lrt_pproxy != nullptr) {
    lrt_pproxy->SetError("Loading cancelled.");
    lrt_pproxy->Complete(nullptr);
  }
  OnCompleted();
}

// ---- reading a metadata file for a waiting caller

void CMetaLoadTask::Execute(CTaskPool *) {
  CMetaLoadRequest &mlr = *mlt_pmlr;
  try {
    if (mlt_pstrm != nullptr) {
      mlr.mlr_mpResult = mdReadMetaFile(*mlt_pstrm);
    } else {
      CStream strm;
      strm.Open(mlt_strFileName.Text(), "r");
      mlr.mlr_mpResult = mdReadMetaFile(strm);
      strm.Close();
    }
  } catch (const CException &ex) {
    mlr.mlr_bError = TRUE;
    mlr.mlr_strError = ex.GetMessage();
  }
  // The caller may leave as soon as it is told: the request is not touched
  // after this.
  mlt_pmlr = nullptr;
  mlr.mlr_weDone.Set();
}

void CMetaLoadTask::OnCompleted(void) { memDeleteObject(this); }

void CMetaLoadTask::OnCancelled(void) {
  if (mlt_pmlr != nullptr) {
    CMetaLoadRequest &mlr = *mlt_pmlr;
    mlt_pmlr = nullptr;
    mlr.mlr_bError = TRUE;
    mlr.mlr_strError = "Loading cancelled.";
    mlr.mlr_weDone.Set();
  }
  memDeleteObject(this);
}

// ---- progress

void CLoadProgress::OnUnreferenced(void) { memDeleteObject(this); }

void CLoadCompleteMarker::Execute(CTaskPool *) {
  CLoadProgress *plp = lcm_plpTarget.Get();
  if (plp == nullptr) return;
  CMutexLocker ml(&plp->lp_mx, TRUE);
  plp->lp_pvSecond = nullptr;
  plp->lp_ctCompleted += lcm_ctCount;
}

void CLoadCompleteMarker::OnCompleted(void) {
  lcm_plpTarget.Reset();
  memDeleteObject(this);
}

CLoadStatus::CLoadStatus(void) { ls_plpProgress = new (static_cast<CDataType *>(nullptr)) CLoadProgress; }

// ---- the loader

CTaskPool *resGetLoaderPool(void) { return res_ptpLoader; }

BOOL resIsLoaderThread(void) {
  CTaskPool *ptp = res_ptpLoader;
  if (ptp == nullptr) return FALSE;
  // No worker exists before the first task; nobody can be it then.
  CTaskPoolImp &tpi = *ptp->tp_ptpImp;
  CMutexLocker ml(&tpi.tp_mxThreads, TRUE);
  return tpi.tp_ctptThreads.Count() > 0 && tpi.tp_ctptThreads[0]->GetThreadID() == thrGetOwnThreadID();
}

CMetaPointer resLoadMetaFileOnLoader(const char *strFileName) { return RunMetaLoad(strFileName, nullptr); }
CMetaPointer resLoadMetaStreamOnLoader(CStream &strm) { return RunMetaLoad(CString(), &strm); }

void resWaitForLoad(CResourceProxy *pproxy) {
  CTaskPool *ptp = res_ptpLoader;
  CLoadResourceTask *plrtUnqueued = nullptr;
  {
    CMutexLocker ml(&pproxy->rp_mxResult, TRUE);
    if (!pproxy->rp_weLoaded.IsSignalled() && pproxy->rp_pltTask != nullptr) {
      if (pproxy->rp_bTaskQueued) {
        // Left alone when it already runs.
        if (ptp != nullptr) ptp->MoveTaskToFront(pproxy->rp_pltTask);
      } else {
        // Made while no loader ran: the waiter that finds it runs it.
        plrtUnqueued = pproxy->rp_pltTask;
        pproxy->rp_pltTask = nullptr;
      }
    }
  }
  if (plrtUnqueued != nullptr) {
    plrtUnqueued->Execute(nullptr);
    plrtUnqueued->OnCompleted();
  } else if (ptp != nullptr && resIsLoaderThread()) {
    // The loader runs the queue up to the proxy's task; when the queue runs
    // dry first, the task is this thread's own (a load waiting for itself)
    // and waiting could never end.
    while (!pproxy->rp_weLoaded.IsSignalled()) {
      if (!ptp->RunOneTask()) return;
    }
  } else {
    WaitRunningMainThreadQueue(pproxy->rp_weLoaded);
  }
  pproxy->rp_weLoaded.Wait();
}

void resStartResourceLoader(void) {
  CTaskPool *ptp = new (memAllocate(sizeof(CTaskPool), mdGetType<CTaskPool>())) CTaskPool;
  ptp->SetThreads(1, 0);
  res_ptpLoader = ptp;
}

void resStopResourceLoader(void) {
  // Requests from now on read on their own threads; tasks still queued are
  // cancelled by the pool, which wakes their waiters.
  CTaskPool *ptp = res_ptpLoader.exchange(nullptr);
  if (ptp == nullptr) return;
  memAccountFree(ptp, mdGetType<CTaskPool>());
  ptp->~CTaskPool();
  memFree(ptp);
}

SVC_SERVICE(Core, res_svcResourceLoader, "ResourceLoader", "Application", 0, 2, SST_AUTOMATIC, &resStartResourceLoader,
            &resStopResourceLoader)

MD_DECLARATIONS(Core) {
  MD_CLASS(CLoadResourceTask, CBaseTask, 1)
  MD_END_CLASS()
  MD_CLASS(CMetaLoadTask, CBaseTask, 1)
  MD_END_CLASS()
  MD_CLASS(CLoadCompleteMarker, CBaseTask, 1)
  MD_END_CLASS()
  MD_CLASS(CResourceTask, CObject, 1)
  MD_END_CLASS()
}
