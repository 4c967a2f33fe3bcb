#pragma once
// The event that every thread primitive waits on: manual or automatic reset,
// optionally created signalled. It lives inside its owner and allocates
// nothing, so that the allocation mutex can own one before the heap exists.

#include "core/types.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#define WEF_MANUALRESET 0x1  // stays signalled until Reset; otherwise a Wait consumes it
#define WEF_SIGNALLED 0x2    // signalled on creation

class CWinEvent {
public:
  ULONG we_ulFlags = 0;
  BOOL we_bCreated = FALSE;                // stands for the event handle: FALSE until Create
  std::atomic<BOOL> we_bSignalled{FALSE};  // changed under we_mxState; read without it by spinners
  std::mutex we_mxState;
  std::condition_variable we_cvSignal;

  CWinEvent() = default;
  CWinEvent(const CWinEvent &) = delete;
  CWinEvent &operator=(const CWinEvent &) = delete;

  void Create(ULONG ulFlags);
  // Forgets the event; nothing when there is none.
  void Close(void);
  BOOL IsCreated(void) const { return we_bCreated; }

  // Wakes every waiter of a manual-reset event, exactly one of an automatic one.
  void Set(void);
  void Reset(void);
  // Waits without a time-out; an automatic event is reset by the wait it ends.
  void Wait(void);
  // Watches the event for a while before sleeping on it: a waiter that is
  // awake when the event is set goes on at once, without a context switch.
  void WaitSpinning(INDEX ctSpins);
  // The same, watching for up to that many seconds: for waits that usually
  // end within a short, known while (a worker's next run, the end of a run).
  void WaitSpinningFor(double dSeconds);
  // Consumes an automatic event when signalled (a manual one stays); TRUE
  // when it was signalled.
  BOOL TryConsume(void);
  // Waits until the event is signalled or the time has passed, without
  // consuming it; TRUE when it is signalled.
  BOOL WaitSignalled(double dSeconds);
  // Looks without waiting; never consumes an automatic event.
  BOOL IsSignalled(void);
};
