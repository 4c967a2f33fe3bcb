/*
 * Keeps one pointer to the clock in use, initially the system's table; prfSetClock never leaves it
 * null, so prfGetClock can dereference it unchecked.
 */
#include "core/profiler/profiler_clock.h"

#include "core/time/timer.h"
#include "os/os_time.h"

namespace {

const ProfilerClock prf_pcSystem = {osReadTimeStampCounter, timGetCounter, timCounterToSeconds, timGetCurrentTime};
const ProfilerClock *prf_ppcClock = &prf_pcSystem;

}  // namespace

const ProfilerClock &prfGetClock(void) { return *prf_ppcClock; }

void prfSetClock(const ProfilerClock *ppc) { prf_ppcClock = ppc != nullptr ? ppc : &prf_pcSystem; }
