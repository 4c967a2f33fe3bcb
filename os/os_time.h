#pragma once
// Clocks and calendar conversions of the operating system.

#include "core/types.h"

// The monotonic counter counts nanoseconds.
inline constexpr SQUAD OS_COUNTER_FREQUENCY = 1000000000;

// Monotonic counter (CLOCK_MONOTONIC), in nanoseconds.
SQUAD osGetCounter(void);
// Wall clock (CLOCK_REALTIME), in nanoseconds since 1970-01-01 00:00:00 UTC.
SQUAD osGetRealTimeNanoseconds(void);
// The processor's time-stamp counter.
UQUAD osReadTimeStampCounter(void);
// Suspends the calling thread.
void osSleepMilliseconds(SQUAD slMilliseconds);

// Calendar fields of a moment, as the C runtime breaks them.
struct OsCalendar {
  SLONG oc_slSecond;  // 0..60
  SLONG oc_slMinute;  // 0..59
  SLONG oc_slHour;    // 0..23
  SLONG oc_slDay;     // day of month, 1..31
  SLONG oc_slMonth;   // 0..11
  SLONG oc_slYear;    // years since 1900
};

// Break seconds since 1970 into UTC or local calendar fields; FALSE (fields
// untouched) when the runtime cannot represent the moment.
BOOL osBreakUTCTime(SQUAD slSeconds, OsCalendar &oc);
BOOL osBreakLocalTime(SQUAD slSeconds, OsCalendar &oc);
