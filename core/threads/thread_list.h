#pragma once
// Thread identities and the thread-list gate: the main thread's ID, the count
// of active worker threads, and the gate with which the main thread waits
// until no worker is active and keeps new ones from becoming active.

#include "core/types.h"

class CThreadRecord;

// Cache of the calling thread's own ID; 0 until first asked.
extern constinit thread_local SLONG thr_slOwnThreadID;
SLONG thrFetchOwnThreadID(void);

// The calling thread's own ID, whether or not the threading service runs:
// never 0 (which marks a free mutex) and never -1. Cheap: one thread-local read.
inline SLONG thrGetOwnThreadID(void) {
  SLONG slID = thr_slOwnThreadID;
  return slID != 0 ? slID : thrFetchOwnThreadID();
}

// The calling thread's ID, or -1 while the main thread ID is -1.
SLONG thrGetCurrentThreadID(void);
// The main thread's ID; -1 outside the threading service's life.
SLONG thrGetMainThreadID(void);
// The thread ID of a started thread; the main thread ID for null.
SLONG thrGetThreadID(const CThreadRecord *ptr);

// Called by the threading service on start (the calling thread becomes the
// main thread) and on stop.
void thrSetMainThread(void);
void thrClearMainThread(void);

// Number of worker threads that are active.
SLONG thrGetActiveThreadCount(void);

// Returns once no worker is active, holding the gate: no worker can become
// active until thrReleaseThreadList.
void thrWaitForThreadList(void);
void thrReleaseThreadList(void);

// Count a thread active or inactive by its active flag, under the gate.
void thrEnterActive(BOOL &bActive);
void thrLeaveActive(BOOL &bActive);
