/*
 * Runs queued tasks on worker threads that are started when a task is first queued. QueueTask
 * links the task into the queue and wakes an idle worker, whose Run takes tasks until none is left
 * and then marks itself idle. The pool's list of workers and its queue have a mutex each, and each
 * worker has one for its idle flag. RunOneTask serves the same queue on the calling thread. The
 * pool's destructor stops the workers one by one, then cancels what is still queued.
 */
#include "core/threads/task_pool.h"

#include <new>

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/memory/memory.h"

// The pool's mutexes keep the order of docs/lock-order.md.

namespace {

// Where a task is queued.
enum TaskPlace { TPL_BACK, TPL_FRONT };

void QueueTask(CTaskPool &tp, CBaseTask *ptask, TaskPlace tpl) {
  CTaskPoolImp &tpi = *tp.tp_ptpImp;
  // Held to the end, so that two callers cannot both start workers and no worker leaves the list
  // while it is walked.
  CMutexLocker mlThreads(&tpi.tp_mxThreads, TRUE);
  if (tpi.tp_ctptThreads.Count() == 0 && tpi.tp_ctThreads > 0) {
    for (INDEX i = 0; i < tpi.tp_ctThreads; i++) {
      CTaskPoolThread *ptpt = new (mdGetType<CTaskPoolThread>()) CTaskPoolThread;
      ptpt->tpt_ptpTaskPool = &tp;
      try {
        ptpt->Start();
      } catch (QuorvelEngine::CException &) {
        // The task stays the caller's; the workers started so far serve it
        // next time.
        memDeleteObject(ptpt);
        throw;
      }
      tpi.tp_ctptThreads.Add(ptpt);
      ptpt->SetPriority(tpi.tp_iPriority);
    }
  }
  {
    // Released before any worker's mutex is locked: Run takes tp_mxQueue while holding tpt_mx, and
    // the opposite nesting here could deadlock.
    CMutexLocker mlQueue(&tpi.tp_mxQueue, TRUE);
    if (tpl == TPL_FRONT)
      tpi.tp_lhTasks.AddHead(ptask->tk_lnQueue);
    else
      tpi.tp_lhTasks.AddTail(ptask->tk_lnQueue);
    tpi.tp_ctTasks++;
    ptask->tk_ptpiQueue.store(&tpi);
  }
  // The first idle worker takes it; a busy one takes it when its current task
  // is done.
  for (INDEX i = 0; i < tpi.tp_ctptThreads.Count(); i++) {
    CTaskPoolThread *ptpt = tpi.tp_ctptThreads[i];
    CMutexLocker mlWorker(&ptpt->tpt_mx, TRUE);
    if (!ptpt->tpt_bIdle) continue;
    ptpt->tpt_bIdle = FALSE;
    // Run sets the idle flag before its thread signals the end of the run. Without this wait, that
    // late signal could follow the reset in Wake and pass for the end of the new run.
    ptpt->WaitDone();
    ptpt->Wake();
    return;
  }
}

}  // namespace

CBaseTask::~CBaseTask() {
  // Only a queued task has a pool to lock, and the pool outlives its queue.
  CTaskPoolImp *ptpi = tk_ptpiQueue.load();
  if (ptpi == nullptr) return;
  CMutexLocker ml(&ptpi->tp_mxQueue, TRUE);
  // TakeTask may have unlinked the task between the load above and the lock.
  if (!tk_lnQueue.IsLinked()) return;
  tk_lnQueue.Unlink();
  ptpi->tp_ctTasks--;
}

// The task is gone after either call, so callers must not touch it again.
void CBaseTask::OnCompleted(void) { memDeleteObject(this); }
void CBaseTask::OnCancelled(void) { memDeleteObject(this); }

CTaskPoolImp::CTaskPoolImp(void) { tp_ctptThreads.SetGrowStep(16); }

CBaseTask *CTaskPoolImp::TakeTask(void) {
  CMutexLocker ml(&tp_mxQueue, TRUE);
  if (tp_ctTasks <= 0) return nullptr;
  CBaseTask *ptask = static_cast<CTaskQueueNode *>(tp_lhTasks.First())->tqn_ptask;
  ptask->tk_lnQueue.Unlink();
  ptask->tk_ptpiQueue.store(nullptr);
  tp_ctTasks--;
  return ptask;
}

CTaskPool::CTaskPool(void) {
  tp_ptpImp = new (memAllocate(sizeof(CTaskPoolImp), nullptr)) CTaskPoolImp;
  tp_ptpImp->tp_ptpPool = this;
}

CTaskPool::~CTaskPool() {
  CTaskPoolImp *ptpi = tp_ptpImp;
  // Last to first: each worker leaves the list itself before it is released.
  for (INDEX i = ptpi->tp_ctptThreads.Count() - 1; i >= 0; i--) {
    CTaskPoolThread *ptpt = ptpi->tp_ctptThreads[i];
    // No mutex is held here, since OnStop needs tp_mxThreads to leave the list. Stop first waits
    // for the current run, which goes on until it finds the queue empty.
    ptpt->Stop();
    ptpt->tpt_weExited.Wait();
    ptpt->tpt_weRelease.Set();
  }
  for (CBaseTask *ptask = ptpi->TakeTask(); ptask != nullptr; ptask = ptpi->TakeTask()) ptask->OnCancelled();
  memAccountFree(ptpi, nullptr);
  ptpi->~CTaskPoolImp();
  memFree(ptpi);
  tp_ptpImp = nullptr;
}

// Workers read neither value again once started: QueueTask uses them only while the list is empty.
// With 0 threads, tasks stay queued until RunOneTask takes them.
void CTaskPool::SetThreads(INDEX ctThreads, INDEX iPriority) {
  tp_ptpImp->tp_ctThreads = ctThreads;
  tp_ptpImp->tp_iPriority = iPriority;
}

void CTaskPool::AddTask(CBaseTask *ptask) { QueueTask(*this, ptask, TPL_BACK); }

void CTaskPool::AddUrgentTask(CBaseTask *ptask) { QueueTask(*this, ptask, TPL_FRONT); }

BOOL CTaskPool::RunOneTask(void) {
  CBaseTask *ptask = tp_ptpImp->TakeTask();
  if (ptask == nullptr) return FALSE;
  ptask->Execute(this);
  ptask->OnCompleted();
  return TRUE;
}

void CTaskPool::MoveTaskToFront(CBaseTask *ptask) {
  CTaskPoolImp &tpi = *tp_ptpImp;
  CMutexLocker ml(&tpi.tp_mxQueue, TRUE);
  // A task that was already taken is no longer linked and must not be queued again.
  if (!ptask->tk_lnQueue.IsLinked()) return;
  ptask->tk_lnQueue.Unlink();
  tpi.tp_lhTasks.AddHead(ptask->tk_lnQueue);
}

SLONG CTaskPool::GetThreadID(INDEX iWorker) {
  CTaskPoolImp &tpi = *tp_ptpImp;
  CMutexLocker ml(&tpi.tp_mxThreads, TRUE);
  if (CODEGUARD_FAILS(iWorker >= 0 && iWorker < tpi.tp_ctptThreads.Count())) return -1;
  return tpi.tp_ctptThreads[iWorker]->GetThreadID();
}

CTaskPoolThread::CTaskPoolThread(void) {
  tpt_weExited.Create(WEF_MANUALRESET);
  tpt_weRelease.Create(WEF_MANUALRESET);
}

CTaskPoolThread::~CTaskPoolThread() {
  tpt_weExited.Close();
  tpt_weRelease.Close();
}

CDataType *CTaskPoolThread::mdGetDataType(void) const { return mdGetType<CTaskPoolThread>(); }

void CTaskPoolThread::Run(void) {
  CTaskPoolImp &tpi = *tpt_ptpTaskPool->tp_ptpImp;
  // Finding the queue empty and setting the idle flag happen under one hold of tpt_mx. Otherwise
  // QueueTask could add a task in between, see a busy worker and wake nobody. The mutex is dropped
  // while a task executes, so that QueueTask need not wait for it.
  tpt_mx.Lock();
  for (CBaseTask *ptask = tpi.TakeTask(); ptask != nullptr; ptask = tpi.TakeTask()) {
    tpt_mx.Unlock();
    ptask->Execute(tpt_ptpTaskPool);
    ptask->OnCompleted();
    tpt_mx.Lock();
  }
  tpt_bIdle = TRUE;
  tpt_mx.Unlock();
}

void CTaskPoolThread::OnStop(void) {
  CTaskPoolImp &tpi = *tpt_ptpTaskPool->tp_ptpImp;
  {
    CMutexLocker ml(&tpi.tp_mxThreads, TRUE);
    tpi.tp_ctptThreads.RemoveOrdered(this);
  }
  // Signalled after tp_mxThreads is released, because the pool may be destroyed once its
  // destructor goes on. The wait below keeps this object, and the event in it, alive until the
  // destructor has finished waiting on it.
  tpt_weExited.Set();
  tpt_weRelease.Wait();
  memDeleteObject(this);
}
