#pragma once
// Profiler scopes of the physics code. The profiler's tree belongs to the
// main thread, so workers on other threads leave it alone.

#include "core/profiler/profiler.h"
#include "core/resources/main_thread_queue.h"

inline BOOL phyIsProfiling(void) { return prf_bShowProfiler && resIsMainThread(); }

// Opens a named scope for its lifetime while profiling.
class CPhysicsProfileScope {
public:
  explicit CPhysicsProfileScope(const char *strName) : pps_bOpen(phyIsProfiling()) {
    if (pps_bOpen) prfBeginScope(strName, 0.0f);
  }
  ~CPhysicsProfileScope() {
    if (pps_bOpen) prfEndScope();
  }
  CPhysicsProfileScope(const CPhysicsProfileScope &) = delete;
  CPhysicsProfileScope &operator=(const CPhysicsProfileScope &) = delete;

private:
  BOOL pps_bOpen;
};
