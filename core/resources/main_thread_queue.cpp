#include "core/resources/main_thread_queue.h"

#include <new>

#include "core/containers/static_stack_array.h"
#include "core/memory/memory.h"
#include "core/resources/resource.h"
#include "core/threads/mutex.h"
#include "core/threads/thread_list.h"

namespace {

// The work queued for one resource.
struct QueueEntry {
  CResource *qe_pres;
  CStaticStackArray<CResourceTask *> qe_aptask;
};

struct MainThreadQueue {
  CMutex mtq_mx;
  CStaticStackArray<QueueEntry *> mtq_apqe;
  MainThreadQueue(void) { mtq_apqe.SetGrowStep(16); }
};

MainThreadQueue &Queue(void) {
  static MainThreadQueue mtq;
  return mtq;
}

// Under the queue mutex.
INDEX FindEntry(MainThreadQueue &mtq, const CResource *pres) {
  for (INDEX i = 0; i < mtq.mtq_apqe.Count(); i++) {
    if (mtq.mtq_apqe[i]->qe_pres == pres) return i;
  }
  return -1;
}

// Under the queue mutex: the entry leaves the queue, the last one takes its place.
QueueEntry *TakeEntry(MainThreadQueue &mtq, INDEX i) {
  QueueEntry *pqe = mtq.mtq_apqe[i];
  const INDEX iLast = mtq.mtq_apqe.Count() - 1;
  mtq.mtq_apqe[i] = mtq.mtq_apqe[iLast];
  mtq.mtq_apqe.RemoveAt(iLast);
  return pqe;
}

void FreeEntry(QueueEntry *pqe) {
  memAccountFree(pqe, nullptr);
  pqe->~QueueEntry();
  memFree(pqe);
}

// A task that throws is deleted all the same.
void RunAndDelete(CResourceTask *ptask, CResource *pres) {
  try {
    ptask->Execute(pres);
  } catch (...) {
    memDeleteObject(ptask);
    throw;
  }
  memDeleteObject(ptask);
}

// Deletes the entry's tasks from iFrom down to the first, then the entry.
void DeleteTasksAndFree(QueueEntry *pqe, INDEX iFrom) {
  for (INDEX i = iFrom; i >= 0; i--) memDeleteObject(pqe->qe_aptask[i]);
  FreeEntry(pqe);
}

}  // namespace

BOOL resIsMainThread(void) { return thrGetCurrentThreadID() == thrGetMainThreadID(); }

void resPostToMainThread(CResource *pres, CResourceTask *ptask) {
  if (ptask == nullptr) return;
  if (resIsMainThread()) {
    RunAndDelete(ptask, pres);
    return;
  }
  MainThreadQueue &mtq = Queue();
  CMutexLocker ml(&mtq.mtq_mx, TRUE);
  const INDEX i = FindEntry(mtq, pres);
  QueueEntry *pqe;
  if (i >= 0) {
    pqe = mtq.mtq_apqe[i];
  } else {
    pqe = new (memAllocate(sizeof(QueueEntry), nullptr)) QueueEntry{pres, {}};
    pqe->qe_aptask.SetGrowStep(16);
    mtq.mtq_apqe.Push(pqe);
  }
  pqe->qe_aptask.Push(ptask);
  if (pres != nullptr) __atomic_fetch_or(&pres->so_ulFlags, ULONG(RSF_RESOLVE), __ATOMIC_ACQ_REL);
}

INDEX resRunMainThreadQueue(void) {
  MainThreadQueue &mtq = Queue();
  INDEX ctRan = 0;
  for (;;) {
    QueueEntry *pqe;
    {
      CMutexLocker ml(&mtq.mtq_mx, TRUE);
      if (mtq.mtq_apqe.Count() == 0) break;
      pqe = TakeEntry(mtq, 0);
    }
    // Run without the queue mutex: a task may wait for a load whose task
    // posts to this queue from the loader thread.
    for (INDEX i = pqe->qe_aptask.Count() - 1; i >= 0; i--) {
      try {
        RunAndDelete(pqe->qe_aptask[i], pqe->qe_pres);
      } catch (...) {
        DeleteTasksAndFree(pqe, i - 1);
        throw;
      }
      ctRan++;
    }
    FreeEntry(pqe);
  }
  return ctRan;
}

INDEX resDropMainThreadTasks(CResource *pres) {
  MainThreadQueue &mtq = Queue();
  QueueEntry *pqe;
  {
    CMutexLocker ml(&mtq.mtq_mx, TRUE);
    const INDEX i = FindEntry(mtq, pres);
    if (i < 0) return 0;
    pqe = TakeEntry(mtq, i);
  }
  const INDEX ctDropped = pqe->qe_aptask.Count();
  DeleteTasksAndFree(pqe, ctDropped - 1);
  return ctDropped;
}

void resRetargetMainThreadTasks(CResource *presOld, CResource *presNew) {
  MainThreadQueue &mtq = Queue();
  CMutexLocker ml(&mtq.mtq_mx, TRUE);
  const INDEX i = FindEntry(mtq, presOld);
  if (i >= 0) mtq.mtq_apqe[i]->qe_pres = presNew;
}

INDEX resCountMainThreadTasks(void) {
  MainThreadQueue &mtq = Queue();
  CMutexLocker ml(&mtq.mtq_mx, TRUE);
  INDEX ct = 0;
  for (INDEX i = 0; i < mtq.mtq_apqe.Count(); i++) ct += mtq.mtq_apqe[i]->qe_aptask.Count();
  return ct;
}
