#include "core/threads/thread.h"

#include <new>

#include "core/containers/dynamic_container.h"
#include "core/errors/exception.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/threads/mutex.h"
#include "core/threads/thread_list.h"
#include "os/os_thread.h"

INDEX thr_iMaxWorkerThreads = 1;
INDEX thr_iCurWorkerThreads = 0;
INDEX thr_iAffinityStrictness = 0;

namespace {

// The record of a thread started here: what the thread runs and its handle.
class CStartedThread : public CThreadRecord {
public:
  void *st_pvObject = nullptr;
  ThrWorkerProcedure st_pfProcedure = nullptr;
  UQUAD st_uqHandle = 0;
};

struct ThreadList {
  CMutex tl_mx;
  CDynamicContainer<CStartedThread> tl_cst;
};

// Never destroyed: threads may still leave the list while the process ends.
ThreadList &Threads(void) {
  alignas(ThreadList) static unsigned char s_aub[sizeof(ThreadList)];
  static ThreadList *s_ptl = new (s_aub) ThreadList;
  return *s_ptl;
}

// The record of the calling thread, when it was started here.
thread_local CStartedThread *thr_pstOwn = nullptr;

UQUAD thr_uqMainThreadHandle = 0;

void ThreadStart(void *pv) {
  CStartedThread *pst = static_cast<CStartedThread *>(pv);
  thr_pstOwn = pst;
  pst->st_pfProcedure(pst->st_pvObject);
  thr_pstOwn = nullptr;
  BOOL bActive;
  {
    ThreadList &tl = Threads();
    CMutexLocker ml(&tl.tl_mx, TRUE);
    tl.tl_cst.Remove(pst);
  }
  // The flag leaves with the record; the count is settled after it is gone.
  bActive = pst->tr_bActive;
  memAccountFree(pst, nullptr);
  pst->~CStartedThread();
  memFree(pst);
  if (bActive) thrLeaveActive(bActive);
}

}  // namespace

CThreadRecord *thrCreateThread(void *pvObject, ThrWorkerProcedure pfProcedure) {
  CStartedThread *pst = new (memAllocate(sizeof(CStartedThread), nullptr)) CStartedThread;
  pst->st_pvObject = pvObject;
  pst->st_pfProcedure = pfProcedure;
  thrEnterActive(pst->tr_bActive);
  {
    ThreadList &tl = Threads();
    CMutexLocker ml(&tl.tl_mx, TRUE);
    tl.tl_cst.Add(pst);
  }
  if (osStartThread(ThreadStart, pst, pst->tr_slThreadID, pst->st_uqHandle)) return pst;
  // No thread will ever remove the record or uncount it: do both here, so
  // that waiting for the thread list does not wait for a thread that is not.
  {
    ThreadList &tl = Threads();
    CMutexLocker ml(&tl.tl_mx, TRUE);
    tl.tl_cst.Remove(pst);
  }
  BOOL bActive = pst->tr_bActive;
  memAccountFree(pst, nullptr);
  pst->~CStartedThread();
  memFree(pst);
  if (bActive) thrLeaveActive(bActive);
  excThrowF(strTranslate("ZODUThreads.CannotStart=Cannot start a thread!"));
}

INDEX thrGetThreadCount(void) {
  ThreadList &tl = Threads();
  CMutexLocker ml(&tl.tl_mx, TRUE);
  return tl.tl_cst.Count();
}

CThreadRecord *thrGetOwnThreadRecord(void) { return thr_pstOwn; }

void thrStartThreading(void) {
  thrSetMainThread();
  thr_uqMainThreadHandle = osGetCurrentThreadHandle();
}

void thrStopThreading(void) {
  thrWaitForThreadList();
  if (thrGetThreadCount() > 0) {
    conError("Some threads weren't deleted in time of stoping 'Service.MultiThreading_System' service.\n");
  } else {
    thr_uqMainThreadHandle = 0;
    thrClearMainThread();
  }
  thrReleaseThreadList();
}

// Console variables: the console and configuration files set them by name.
MD_DECLARATIONS(Core) {
  MD_VARIABLE(INDEX, thr_iMaxWorkerThreads, MGF_COMPLETION)
  MD_VARIABLE(INDEX, thr_iCurWorkerThreads, MGF_COMPLETION)
  MD_VARIABLE(INDEX, thr_iAffinityStrictness, MGF_COMPLETION)
}
