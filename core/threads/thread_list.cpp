/*
 * Keeps the main thread's ID and the count of active workers, whose changes are serialised by a
 * gate event. thrEnterActive and thrLeaveActive consume the gate, adjust the count, switch the
 * no-active event when the count leaves or reaches 0, then set the gate again.
 * thrWaitForThreadList returns with the gate still consumed, so entering and leaving both block
 * until thrReleaseThreadList.
 */
#include "core/threads/thread_list.h"

#include "core/threads/thread_record.h"
#include "core/threads/win_event.h"
#include "os/os_thread_id.h"

#include <atomic>
#include <new>

// With constinit, other files can read it without a thread-local initialisation check.
constinit thread_local SLONG thr_slOwnThreadID = 0;

SLONG thrFetchOwnThreadID(void) {
  thr_slOwnThreadID = osGetThreadID();
  return thr_slOwnThreadID;
}

namespace {

constinit std::atomic<SLONG> thr_slMainThreadID{-1};
constinit std::atomic<SLONG> thr_ctActiveThreads{0};

// The gate (automatic, initially signalled) and the no-active-threads event
// (manual, initially signalled), created on first use.
struct ThreadListEvents {
  CWinEvent tle_weGate;
  CWinEvent tle_weNoActive;
  ThreadListEvents() {
    tle_weGate.Create(WEF_SIGNALLED);
    tle_weNoActive.Create(WEF_MANUALRESET | WEF_SIGNALLED);
  }
};

// Never destroyed: detached workers may still pass the gate while the
// process ends.
ThreadListEvents &Events(void) {
  alignas(ThreadListEvents) static unsigned char s_aubEvents[sizeof(ThreadListEvents)];
  static ThreadListEvents *s_ptle = new (s_aubEvents) ThreadListEvents;
  return *s_ptle;
}

}  // namespace

SLONG thrGetCurrentThreadID(void) {
  if (thr_slMainThreadID.load(std::memory_order_acquire) == -1) return -1;
  return thrGetOwnThreadID();
}

SLONG thrGetMainThreadID(void) { return thr_slMainThreadID.load(std::memory_order_acquire); }

SLONG thrGetThreadID(const CThreadRecord *ptr) {
  if (ptr == nullptr) return thrGetMainThreadID();
  return ptr->tr_slThreadID;
}

void thrSetMainThread(void) { thr_slMainThreadID.store(thrGetOwnThreadID(), std::memory_order_release); }

void thrClearMainThread(void) { thr_slMainThreadID.store(-1, std::memory_order_release); }

SLONG thrGetActiveThreadCount(void) { return thr_ctActiveThreads.load(std::memory_order_acquire); }

void thrWaitForThreadList(void) {
  ThreadListEvents &tle = Events();
  for (;;) {
    tle.tle_weGate.Wait();
    // Checked while holding the gate, so no worker can enter between this look and the return.
    if (tle.tle_weNoActive.IsSignalled()) return;
    // Let the active workers finish (they need the gate to become inactive).
    tle.tle_weGate.Set();
    // A worker may enter after this wait ends and before the gate is retaken, hence the loop.
    tle.tle_weNoActive.Wait();
  }
}

void thrReleaseThreadList(void) { Events().tle_weGate.Set(); }

void thrEnterActive(BOOL &bActive) {
  ThreadListEvents &tle = Events();
  tle.tle_weGate.Wait();
  // The thread's own flag keeps a repeated call from counting it twice.
  if (!bActive) {
    bActive = TRUE;
    if (thr_ctActiveThreads.fetch_add(1, std::memory_order_acq_rel) == 0) tle.tle_weNoActive.Reset();
  }
  tle.tle_weGate.Set();
}

void thrLeaveActive(BOOL &bActive) {
  ThreadListEvents &tle = Events();
  tle.tle_weGate.Wait();
  if (bActive) {
    bActive = FALSE;
    // fetch_sub returns the former count, so 1 means the last active worker has left.
    if (thr_ctActiveThreads.fetch_sub(1, std::memory_order_acq_rel) == 1) tle.tle_weNoActive.Set();
  }
  tle.tle_weGate.Set();
}
