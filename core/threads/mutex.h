#pragma once
// The engine's one lock: a recursive mutex built on an interlocked counter and
// an automatic-reset event. An uncontended lock or unlock is one atomic
// operation and never touches the event; an unlock wakes at most one waiter.
//
// The counter is -1 when the mutex is free and counts every pending and
// granted lock call minus one, so the thread whose increment finds -1 owns the
// mutex and an unlock that leaves it at 0 or more knows that someone waits.
// Every lock is atomic, on every thread: threads that the core did not start
// (those of libraries) lock the same mutexes.

#include "core/errors/code_guard.h"
#include "core/threads/thread_list.h"
#include "core/threads/win_event.h"
#include "core/types.h"

#include <atomic>

// How often a contended lock polls before it waits on the event, and how
// often a waiter looks for the hand-off before it sleeps.
constexpr INDEX MX_SPIN_COUNT = 200;
constexpr INDEX MX_HANDOFF_SPIN_COUNT = 20000;

class CMutex {
public:
  SLONG mx_slLevel = -1;                // lock level; -1: none
  std::atomic<SLONG> mx_slCounter{-1};  // -1 when free
  std::atomic<SLONG> mx_slOwner{0};     // owner's thread ID; 0 when free
  INDEX mx_ctDepth = 0;                 // recursion depth, the owner's alone
  CWinEvent mx_weEvent;                 // automatic reset, not signalled

  CMutex();
  ~CMutex();
  CMutex(const CMutex &) = delete;
  CMutex &operator=(const CMutex &) = delete;

  // Returns the recursion depth after locking (1 on first acquisition).
  INDEX Lock(void);
  // Locks only when free or already owned by the calling thread and returns
  // the depth; returns 0 without taking the mutex otherwise.
  INDEX TryLock(void);
  // Returns the remaining depth (0 when released).
  INDEX Unlock(void);

private:
  INDEX LockContended(SLONG slID);
  void Release(void);
};

inline INDEX CMutex::Lock(void) {
  const SLONG slID = thrGetOwnThreadID();
  SLONG slFree = -1;
  if (mx_slCounter.compare_exchange_strong(slFree, 0, std::memory_order_acq_rel)) {
    mx_slOwner.store(slID, std::memory_order_relaxed);
    mx_ctDepth = 1;
    return 1;
  }
  return LockContended(slID);
}

inline void CMutex::Release(void) {
  mx_slOwner.store(0, std::memory_order_relaxed);
  // Still 0 or more: someone waits, and exactly one waiter gets the mutex.
  if (mx_slCounter.fetch_sub(1, std::memory_order_acq_rel) >= 1) mx_weEvent.Set();
}

inline INDEX CMutex::Unlock(void) {
  // Only the owner may unlock; anything else would wreck the counter.
  if (CODEGUARD_FAILS(mx_ctDepth > 0 && mx_slOwner.load(std::memory_order_relaxed) == thrGetOwnThreadID())) {
    return 0;
  }
  const INDEX ctDepth = --mx_ctDepth;
  if (ctDepth > 0) {
    mx_slCounter.fetch_sub(1, std::memory_order_acq_rel);
    return ctDepth;
  }
  Release();
  return 0;
}

// Holds a mutex for a scope and records the mutex's lock level, if it has
// one, in the thread's record while the mutex is held.
class CMutexLocker {
public:
  CMutex *ml_pmx;
  BOOL ml_bLocked = FALSE;
  SLONG ml_slSavedLevel = -2;  // -2: nothing saved

  CMutexLocker(CMutex *pmx, BOOL bLockNow);
  ~CMutexLocker();
  CMutexLocker(const CMutexLocker &) = delete;
  CMutexLocker &operator=(const CMutexLocker &) = delete;

  // Locks the mutex unless this locker holds it already.
  void Lock(void);
  // Unlocks the mutex if this locker holds it.
  void Unlock(void);
};
