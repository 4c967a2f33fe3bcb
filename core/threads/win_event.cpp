#include "core/threads/win_event.h"

#include "core/errors/code_guard.h"

#include <chrono>

void CWinEvent::Create(ULONG ulFlags) {
  std::lock_guard<std::mutex> lk(we_mxState);
  we_ulFlags = ulFlags;
  we_bSignalled = (ulFlags & WEF_SIGNALLED) ? TRUE : FALSE;
  we_bCreated = TRUE;
}

void CWinEvent::Close(void) {
  std::lock_guard<std::mutex> lk(we_mxState);
  we_bCreated = FALSE;
  we_bSignalled = FALSE;
}

void CWinEvent::Set(void) {
  if (CODEGUARD_FAILS(we_bCreated)) return;
  std::lock_guard<std::mutex> lk(we_mxState);
  we_bSignalled = TRUE;
  // Notified under the lock: a woken waiter may destroy the event at once.
  if (we_ulFlags & WEF_MANUALRESET) {
    we_cvSignal.notify_all();
  } else {
    we_cvSignal.notify_one();
  }
}

void CWinEvent::Reset(void) {
  if (CODEGUARD_FAILS(we_bCreated)) return;
  std::lock_guard<std::mutex> lk(we_mxState);
  we_bSignalled = FALSE;
}

void CWinEvent::Wait(void) {
  // Waiting on an event that does not exist would never end.
  if (CODEGUARD_FAILS(we_bCreated)) return;
  std::unique_lock<std::mutex> lk(we_mxState);
  we_cvSignal.wait(lk, [this] { return TryConsume(); });
}

BOOL CWinEvent::TryConsume(void) {
  // Taken by exchange: a spinning waiter consumes without the lock, and one
  // signal must never let two waiters through.
  if (we_ulFlags & WEF_MANUALRESET) return we_bSignalled.load(std::memory_order_acquire);
  return we_bSignalled.exchange(FALSE, std::memory_order_acq_rel);
}

void CWinEvent::WaitSpinning(INDEX ctSpins) {
  if (CODEGUARD_FAILS(we_bCreated)) return;
  for (INDEX iSpin = 0; iSpin < ctSpins; iSpin++) {
    __builtin_ia32_pause();
    if (we_bSignalled.load(std::memory_order_relaxed) && TryConsume()) return;
  }
  Wait();
}

void CWinEvent::WaitSpinningFor(double dSeconds) {
  if (CODEGUARD_FAILS(we_bCreated)) return;
  const auto tmEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(dSeconds);
  do {
    // The clock is read once per batch of spins: it costs more than a look.
    for (INDEX iSpin = 0; iSpin < 64; iSpin++) {
      __builtin_ia32_pause();
      if (we_bSignalled.load(std::memory_order_relaxed) && TryConsume()) return;
    }
  } while (std::chrono::steady_clock::now() < tmEnd);
  Wait();
}

BOOL CWinEvent::WaitSignalled(double dSeconds) {
  if (CODEGUARD_FAILS(we_bCreated)) return FALSE;
  std::unique_lock<std::mutex> lk(we_mxState);
  const BOOL bSignalled = we_cvSignal.wait_for(lk, std::chrono::duration<double>(dSeconds),
                                               [this] { return we_bSignalled.load() != FALSE; });
  // A wake-up meant for a waiter that consumes it is passed on.
  if (bSignalled && !(we_ulFlags & WEF_MANUALRESET)) we_cvSignal.notify_one();
  return bSignalled;
}

BOOL CWinEvent::IsSignalled(void) {
  if (CODEGUARD_FAILS(we_bCreated)) return FALSE;
  std::lock_guard<std::mutex> lk(we_mxState);
  return we_bSignalled;
}
