#pragma once
// CBaseThread: a worker thread that sleeps between runs and runs its body once
// per wake-up.

#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/threads/thread_record.h"
#include "core/threads/win_event.h"

class CBaseThreadImp;

// Thread priorities for CBaseThread::SetPriority; any other value is normal.
enum ThrPriority {
  THP_BELOW_NORMAL = 0,
  THP_NORMAL = 1,
  THP_ABOVE_NORMAL = 2,
  THP_TIME_CRITICAL = 3,
  THP_IDLE = 4,
};

// A thread that is started once, woken any number of times (each wake runs the
// body once) and stopped once (the exit operation runs on the thread, which
// then ends).
class CBaseThread : public CObject {
public:
  CBaseThreadImp *bt_pbtImp;

  CBaseThread(void);
  ~CBaseThread() override;
  CBaseThread(const CBaseThread &) = delete;
  CBaseThread &operator=(const CBaseThread &) = delete;
  MD_DECLARE_TYPE()

  // The body, run on the thread once per wake-up.
  virtual void Run(void) = 0;
  // Run on the thread when it is told to stop, as the last thing it does; it
  // may delete the object.
  virtual void OnStop(void) {}

  // Creates the thread and returns once it waits for its first run. Throws,
  // leaving the object unstarted, when no thread can be started.
  void Start(void);
  // Runs the body once more.
  void Wake(void);
  // Waits until the current run is over.
  void WaitDone(void);
  // Lets the current run end, then has the thread run its exit operation.
  void Stop(void);
  void SetPriority(INDEX iPriority);
  SLONG GetThreadID(void) const;
};

// The state a CBaseThread shares with its thread.
class CBaseThreadImp {
public:
  BOOL bti_bStop = FALSE;
  INDEX bti_ctRuns = 0;     // runs started
  CWinEvent bti_weRun;      // automatic reset, not signalled
  CWinEvent bti_weDone;     // manual reset, initially signalled
  CWinEvent bti_weStarted;  // manual reset, not signalled
  CThreadRecord *bti_ptrThread = nullptr;
};
