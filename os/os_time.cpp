/*
 * Reads the system clocks as single nanosecond counts, sleeps, and breaks seconds into calendar
 * fields with the reentrant C runtime calls.
 */
#include "os/os_time.h"

#include <x86intrin.h>

#include <cerrno>
#include <ctime>

static SQUAD ReadClock(clockid_t clk) {
  timespec ts;
  clock_gettime(clk, &ts);
  // Widened before multiplying; 2 s and 5 ns give 2000000005.
  return SQUAD(ts.tv_sec) * OS_COUNTER_FREQUENCY + ts.tv_nsec;
}

SQUAD osGetCounter(void) { return ReadClock(CLOCK_MONOTONIC); }

SQUAD osGetRealTimeNanoseconds(void) { return ReadClock(CLOCK_REALTIME); }

UQUAD osReadTimeStampCounter(void) { return __rdtsc(); }

void osSleepMilliseconds(SQUAD slMilliseconds) {
  if (slMilliseconds <= 0) return;
  timespec ts;
  // 1500 ms become 1 s and 500000000 ns; an interrupted nanosleep writes the remaining time back
  // into ts.
  ts.tv_sec = time_t(slMilliseconds / 1000);
  ts.tv_nsec = long(slMilliseconds % 1000) * 1000000L;
  // A signal must not cut the sleep short.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}

static BOOL FromTm(const tm *ptm, OsCalendar &oc) {
  // The runtime returns null when the year does not fit its field.
  if (ptm == nullptr) return FALSE;
  oc.oc_slSecond = ptm->tm_sec;
  oc.oc_slMinute = ptm->tm_min;
  oc.oc_slHour = ptm->tm_hour;
  oc.oc_slDay = ptm->tm_mday;
  oc.oc_slMonth = ptm->tm_mon;
  oc.oc_slYear = ptm->tm_year;
  return TRUE;
}

BOOL osBreakUTCTime(SQUAD slSeconds, OsCalendar &oc) {
  time_t t = time_t(slSeconds);
  tm tmOut;
  return FromTm(gmtime_r(&t, &tmOut), oc);
}

BOOL osBreakLocalTime(SQUAD slSeconds, OsCalendar &oc) {
  time_t t = time_t(slSeconds);
  tm tmOut;
  return FromTm(localtime_r(&t, &tmOut), oc);
}
