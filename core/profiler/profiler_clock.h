#pragma once
// Where the profiler and the benchmark read their time: the time-stamp
// counter for profile scopes, the performance counter for benchmark sections,
// and the timer's current time for schedules and the FPS counter. Tests put a
// clock of their own in place of the system's, so that results are exact.

#include "core/time/time.h"

struct ProfilerClock {
  UQUAD (*pc_pfReadTimeStamp)(void);
  SQUAD (*pc_pfGetCounter)(void);
  DOUBLE (*pc_pfCounterToSeconds)(SQUAD llTicks);
  Time (*pc_pfGetCurrentTime)(void);
};

// The clock in use; the system's unless one was set.
const ProfilerClock &prfGetClock(void);
// Null puts the system's clock back. The clock must outlive its use.
void prfSetClock(const ProfilerClock *ppc);
