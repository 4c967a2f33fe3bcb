#include "core/time/timer.h"

#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/system/registry.h"
#include "core/time/calibration.h"
#include "core/time/dates.h"
#include "core/time/tick_handlers.h"
#include "os/os_time.h"

#include <atomic>
#include <cmath>

namespace {
// Written on the main thread; the frequency and the offset are read by every
// thread that asks for the time.
BOOL tim_bUseProcessorClock = TRUE;
SQUAD tim_llProcessorClock = 0;
std::atomic<SQUAD> tim_llFrequency{OS_COUNTER_FREQUENCY};
Time tim_tmStartDate;
std::atomic<SQUAD> tim_llOffset{0};
CClockCalibration tim_ccCalibration;

constexpr SQUAD UNMEASURED_CLOCK = 1000000000;
constexpr INDEX MEASURE_ATTEMPTS = 5;

SQUAD WaitForCounterChange(SQUAD llFrom) {
  SQUAD llNow;
  while ((llNow = osGetCounter()) == llFrom) {}
  return llNow;
}

// One attempt of the measurement: from a fresh counter tick, the time-stamp
// counter over at least a sixteenth of a second by the performance counter.
// The first attempt ends when the clock is first needed, so that start-up
// goes on meanwhile instead of waiting for it.
struct ClockAttempt {
  SQUAD ca_llStart = 0;
  UQUAD ca_ullStampStart = 0;
};

struct PendingMeasurement {
  BOOL pm_bPending = FALSE;
  SQUAD pm_llReference = 1;
  ClockAttempt pm_ca;
};
PendingMeasurement tim_pmPending;

ClockAttempt StartAttempt(void) {
  ClockAttempt ca;
  ca.ca_llStart = WaitForCounterChange(osGetCounter());
  ca.ca_ullStampStart = osReadTimeStampCounter();
  return ca;
}

// The process's first attempt starts as the program's own initialisation
// begins, before the core starts: the sixteenth of a second then runs while
// the core and the engine start instead of being waited for. Only the first
// initialisation of the timer takes it.
struct EarlyAttempt {
  BOOL ea_bTaken = FALSE;
  ClockAttempt ea_ca;
};
EarlyAttempt tim_eaEarly;

__attribute__((constructor(101))) void StartEarlyAttempt(void) { tim_eaEarly.ea_ca = StartAttempt(); }

ClockAttempt StartFirstAttempt(void) {
  const BOOL bEarly = !tim_eaEarly.ea_bTaken && tim_eaEarly.ea_ca.ca_llStart != 0;
  tim_eaEarly.ea_bTaken = TRUE;
  return bEarly ? tim_eaEarly.ea_ca : StartAttempt();
}

SQUAD EndAttempt(const ClockAttempt &ca, SQUAD llFrequency) {
  const SQUAD llLength = llFrequency / 16;
  // Most of what is left is slept through; the end is watched closely.
  const SQUAD llLeft = ca.ca_llStart + llLength - osGetCounter();
  const SQUAD llSpin = llFrequency / 1000;
  if (llLeft > 2 * llSpin) osSleepMilliseconds((llLeft - llSpin) * 1000 / llFrequency);
  SQUAD llEnd;
  while ((llEnd = osGetCounter()) - ca.ca_llStart < llLength) {}
  const UQUAD ullStampEnd = osReadTimeStampCounter();
  return timClockFromIntervals(ullStampEnd - ca.ca_ullStampStart, llEnd - ca.ca_llStart, llFrequency);
}

void StartMeasuringProcessorClock(void) {
  tim_pmPending = PendingMeasurement();
  if (!tim_bUseProcessorClock) {
    tim_eaEarly.ea_bTaken = TRUE;
    tim_llProcessorClock = UNMEASURED_CLOCK;
    return;
  }
  tim_llFrequency = OS_COUNTER_FREQUENCY;
  ULONG ulMHz = 0;
  if (sysRegReadDWORD("HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0\\~MHz", ulMHz)) {
    tim_pmPending.pm_llReference = SQUAD(ulMHz) * 1000000;
  }
  tim_pmPending.pm_ca = StartFirstAttempt();
  tim_pmPending.pm_bPending = TRUE;
}

// Ends the measurement begun at initialisation, with the attempts that follow
// a first one that disagrees with the reference.
void FinishMeasuringProcessorClock(void) {
  if (!tim_pmPending.pm_bPending) return;
  tim_pmPending.pm_bPending = FALSE;
  const SQUAD llFrequency = OS_COUNTER_FREQUENCY;
  SQUAD llReference = tim_pmPending.pm_llReference;
  SQUAD llClock = EndAttempt(tim_pmPending.pm_ca, llFrequency);
  for (INDEX iAttempt = 1; iAttempt < MEASURE_ATTEMPTS && !timClockAgrees(llClock, llReference); iAttempt++) {
    llReference = llClock;
    llClock = EndAttempt(StartAttempt(), llFrequency);
  }
  tim_llProcessorClock = llClock;
}

void RecalibrateOnTick(void *) {
  FinishMeasuringProcessorClock();
  tim_llFrequency = OS_COUNTER_FREQUENCY;
  tim_ccCalibration.Step(osReadTimeStampCounter(), osGetCounter(), tim_llFrequency, tim_llProcessorClock);
}
}  // namespace

void timUseProcessorClock(BOOL bUse) { tim_bUseProcessorClock = bUse; }

void timInitTimer(void) {
  conLog(strTranslate("ZODUTimer.Initialize=Initializing timer.\n"));
  StartMeasuringProcessorClock();

  // Every run's time starts somewhere between 100,000,000 and 200,000,000
  // seconds, never at 0.
  const FLOAT fStart = FLOAT(osReadTimeStampCounter() % 65536) / 65536.0f + 1.0f;
  const FLOAT fOffset = fStart * 100000000.0f * TIM_FREQUENCY;
  tim_llOffset = SQUAD(std::llrint(fOffset));

  tim_tmStartDate = timGetWallClockTime();
  conLog(strTranslate("ZODUTimer.TimeStamp=Timestamp: %1\n"), timFormatDateTime(timUTCToLocal(tim_tmStartDate)));
  timAddTickHandler(RecalibrateOnTick, nullptr);
}

Time timGetCurrentTime(void) { return timAddTime(timDivideFixed(osGetCounter(), tim_llFrequency), Time(tim_llOffset)); }

Time timGetWallClockTime(void) {
  const SQUAD llFileTime = timGetFileTimeOf1970() + osGetRealTimeNanoseconds() / 100;
  return timFileTimeToDate(llFileTime);
}

void timSleep(FLOAT fSeconds) {
  const FLOAT fMilliseconds = fSeconds * 1000.0f;
  if (!(fMilliseconds >= 1.0f)) return;
  osSleepMilliseconds(fMilliseconds < 9.0e18f ? SQUAD(fMilliseconds) : SQUAD(9000000000000000000LL));
}

SQUAD timGetCounter(void) { return osGetCounter(); }

DOUBLE timCounterToSeconds(SQUAD llTicks) { return timTimeToSeconds(timDivideFixed(llTicks, tim_llFrequency)); }

SQUAD timGetProcessorClock(void) {
  FinishMeasuringProcessorClock();
  return tim_llProcessorClock;
}

void timStartPerFrameUpdates(void) {}
void timStopPerFrameUpdates(void) {}
