#include "core/threads/win_event.h"

#include "core/errors/code_guard.h"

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
  we_cvSignal.wait(lk, [this] { return we_bSignalled != FALSE; });
  if (!(we_ulFlags & WEF_MANUALRESET)) we_bSignalled = FALSE;
}

BOOL CWinEvent::IsSignalled(void) {
  if (CODEGUARD_FAILS(we_bCreated)) return FALSE;
  std::lock_guard<std::mutex> lk(we_mxState);
  return we_bSignalled;
}
