#include "core/profiler/profiler_clock.h"

#include "os/os_time.h"

namespace {

// The timer's time base: the monotonic counter and its frequency.
SQUAD GetCounter(void) { return osGetCounter(); }
DOUBLE CounterToSeconds(SQUAD llTicks) {
  return timTimeToSeconds(timDivideFixed(llTicks, OS_COUNTER_FREQUENCY));
}
Time GetCurrentTime(void) { return timDivideFixed(osGetCounter(), OS_COUNTER_FREQUENCY); }

const ProfilerClock prf_pcSystem = {osReadTimeStampCounter, GetCounter, CounterToSeconds, GetCurrentTime};
const ProfilerClock *prf_ppcClock = &prf_pcSystem;

}  // namespace

const ProfilerClock &prfGetClock(void) { return *prf_ppcClock; }

void prfSetClock(const ProfilerClock *ppc) { prf_ppcClock = ppc != nullptr ? ppc : &prf_pcSystem; }
