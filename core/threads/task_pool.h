#pragma once
// Task pools: CBaseTask objects queued on a CTaskPool run on a small set of
// CTaskPoolThread workers, which the pool creates on the first added task and
// keeps until it is destroyed.

#include "core/containers/dynamic_container.h"
#include "core/containers/list.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/threads/base_thread.h"
#include "core/threads/mutex.h"
#include "core/threads/win_event.h"

#include <atomic>

class CBaseTask;
class CTaskPool;
class CTaskPoolImp;
class CTaskPoolThread;

// The node by which a task is queued; it knows its task.
class CTaskQueueNode : public CListNode {
public:
  CBaseTask *tqn_ptask = nullptr;
};

// Work for a pool. The pool owns a task from CTaskPool::AddTask until its
// completion operation, which normally deletes it.
class CBaseTask : public CObject {
public:
  MD_DECLARE_TYPE()
  CTaskQueueNode tk_lnQueue;  // links the task into its pool's queue
  // The pool whose queue holds the task; null when it is not queued. Changes
  // under that pool's queue mutex.
  std::atomic<CTaskPoolImp *> tk_ptpiQueue{nullptr};

  CBaseTask(void) { tk_lnQueue.tqn_ptask = this; }
  // A task still queued leaves its pool's queue first, under the queue mutex.
  ~CBaseTask() override;

  // Runs on a worker (or in CTaskPool::RunOneTask) without any pool lock.
  virtual void Execute(CTaskPool *ptp) = 0;
  // Called after Execute; books the free and deletes the task.
  virtual void OnCompleted(void);
  // Called instead of Execute for a task still queued when its pool is
  // destroyed: whoever waits for the task must be told. Deletes the task.
  virtual void OnCancelled(void);
};

class CTaskPool {
public:
  CTaskPoolImp *tp_ptpImp;

  CTaskPool(void);
  // Stops and deletes every worker, then cancels the tasks still queued
  // (first to last), so that no waiter is left waiting and no task leaks.
  ~CTaskPool();
  CTaskPool(const CTaskPool &) = delete;
  CTaskPool &operator=(const CTaskPool &) = delete;

  // Workers to create on the first added task, and their priority.
  void SetThreads(INDEX ctThreads, INDEX iPriority);
  // Queues a task at the back. Throws, leaving the task the caller's, when
  // the first task cannot start the workers.
  void AddTask(CBaseTask *ptask);
  // Queues a task at the front: it runs before the tasks already queued.
  void AddUrgentTask(CBaseTask *ptask);
  // Runs the first queued task on the calling thread; FALSE when none is queued.
  BOOL RunOneTask(void);
  // Moves a task that is still queued to the front.
  void MoveTaskToFront(CBaseTask *ptask);
  // The thread ID of a worker; -1 (and a code-guard report) for a bad index.
  SLONG GetThreadID(INDEX iWorker);
};

class CTaskPoolImp {
public:
  CMutex tp_mxQueue;
  CMutex tp_mxThreads;
  CTaskPool *tp_ptpPool = nullptr;
  INDEX tp_ctThreads = 0;  // workers to create
  INDEX tp_iPriority = 1;  // workers' priority
  INDEX tp_ctTasks = 0;    // tasks queued
  CListHead tp_lhTasks;
  CDynamicContainer<CTaskPoolThread> tp_ctptThreads;

  CTaskPoolImp(void);
  // Unlinks and returns the first queued task, or null.
  CBaseTask *TakeTask(void);
};

// A worker of a task pool: each run takes tasks until the queue is empty.
class CTaskPoolThread : public CBaseThread {
public:
  BOOL tpt_bIdle = TRUE;
  CMutex tpt_mx;
  CTaskPool *tpt_ptpTaskPool = nullptr;
  CWinEvent tpt_weExited;   // manual reset, not signalled
  CWinEvent tpt_weRelease;  // manual reset, not signalled

  CTaskPoolThread(void);
  ~CTaskPoolThread() override;

  CDataType *mdGetDataType(void) const override;
  void Run(void) override;
  // Leaves the pool's worker list, tells the pool, waits to be released and
  // deletes itself.
  void OnStop(void) override;
};
