#include "core/threads/mutex.h"

#include "core/memory/memory.h"

CMutex::CMutex() { mx_weEvent.Create(0); }

CMutex::~CMutex() { mx_weEvent.Close(); }

INDEX CMutex::LockContended(SLONG slID) {
  // The counter keeps the extra count of a recursive lock until its unlock.
  if (mx_slOwner.load(std::memory_order_relaxed) == slID) {
    mx_slCounter.fetch_add(1, std::memory_order_acq_rel);
    return ++mx_ctDepth;
  }
  // Locks are held briefly (the allocation mutex for one heap call), so a
  // short spin usually beats sleeping on the event and the context switch of
  // the hand-off. A spinner is not counted, so an unlock never signals it.
  for (INDEX iSpin = 0; iSpin < MX_SPIN_COUNT; iSpin++) {
    __builtin_ia32_pause();
    SLONG slCounter = mx_slCounter.load(std::memory_order_relaxed);
    if (slCounter == -1 && mx_slCounter.compare_exchange_weak(slCounter, 0, std::memory_order_acq_rel)) {
      mx_slOwner.store(slID, std::memory_order_relaxed);
      mx_ctDepth = 1;
      return 1;
    }
  }
  // Counted now, this thread gets the mutex handed over by an unlock; it
  // keeps watching for a while, as a sleeping waiter would make every
  // hand-off wait for a context switch while the others queue behind it.
  if (mx_slCounter.fetch_add(1, std::memory_order_acq_rel) != -1) mx_weEvent.WaitSpinning(MX_HANDOFF_SPIN_COUNT);
  mx_slOwner.store(slID, std::memory_order_relaxed);
  mx_ctDepth = 1;
  return 1;
}

INDEX CMutex::TryLock(void) {
  const SLONG slID = thrGetOwnThreadID();
  if (mx_slCounter.fetch_add(1, std::memory_order_acq_rel) == -1) {
    mx_slOwner.store(slID, std::memory_order_relaxed);
    mx_ctDepth = 1;
    return 1;
  }
  if (mx_slOwner.load(std::memory_order_relaxed) == slID) return ++mx_ctDepth;

  // Another thread owns it: take the increment back. When ours is the only
  // count left, the owner has released meanwhile and, having seen our count,
  // signals the event for a waiter; a plain decrement and reset of the event
  // could run before that signal and leave it to let a later waiter in while
  // the mutex is held. So take the hand-off and release the mutex properly.
  SLONG slCounter = mx_slCounter.load(std::memory_order_acquire);
  for (;;) {
    if (slCounter == 0) {
      mx_weEvent.Wait();
      mx_slOwner.store(slID, std::memory_order_relaxed);
      mx_ctDepth = 0;
      Release();
      return 0;
    }
    if (mx_slCounter.compare_exchange_weak(slCounter, slCounter - 1, std::memory_order_acq_rel)) return 0;
  }
}

CMutexLocker::CMutexLocker(CMutex *pmx, BOOL bLockNow) : ml_pmx(pmx) {
  if (bLockNow) Lock();
}

CMutexLocker::~CMutexLocker() { Unlock(); }

void CMutexLocker::Lock(void) {
  if (ml_bLocked) return;
  if (ml_pmx->Lock() == 1 && ml_pmx->mx_slLevel != -1) {
    SLONG &slLevel = memGetThreadRecord().mtr_slLockLevel;
    ml_slSavedLevel = slLevel;
    slLevel = ml_pmx->mx_slLevel;
  }
  ml_bLocked = TRUE;
}

void CMutexLocker::Unlock(void) {
  if (!ml_bLocked) return;
  if (ml_pmx->Unlock() == 0 && ml_pmx->mx_slLevel != -1) {
    memGetThreadRecord().mtr_slLockLevel = ml_slSavedLevel;
    ml_slSavedLevel = -2;
  }
  ml_bLocked = FALSE;
}
