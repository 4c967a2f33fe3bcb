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

SQUAD MeasureProcessorClock(void) {
  if (!tim_bUseProcessorClock) return UNMEASURED_CLOCK;
  const SQUAD llFrequency = OS_COUNTER_FREQUENCY;
  tim_llFrequency = llFrequency;
  ULONG ulMHz = 0;
  SQUAD llReference = 1;
  if (sysRegReadDWORD("HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0\\~MHz", ulMHz)) {
    llReference = SQUAD(ulMHz) * 1000000;
  }
  SQUAD llClock = llReference;
  for (INDEX iAttempt = 0; iAttempt < MEASURE_ATTEMPTS; iAttempt++) {
    // Start on a fresh counter tick and measure for a sixteenth of a second.
    const SQUAD llStart = WaitForCounterChange(osGetCounter());
    const UQUAD ullStampStart = osReadTimeStampCounter();
    SQUAD llEnd;
    while ((llEnd = osGetCounter()) - llStart < llFrequency / 16) {}
    const UQUAD ullStampEnd = osReadTimeStampCounter();
    llClock = timClockFromIntervals(ullStampEnd - ullStampStart, llEnd - llStart, llFrequency);
    if (timClockAgrees(llClock, llReference)) break;
    llReference = llClock;
  }
  return llClock;
}

void RecalibrateOnTick(void *) {
  tim_llFrequency = OS_COUNTER_FREQUENCY;
  tim_ccCalibration.Step(osReadTimeStampCounter(), osGetCounter(), tim_llFrequency, tim_llProcessorClock);
}
}  // namespace

void timUseProcessorClock(BOOL bUse) { tim_bUseProcessorClock = bUse; }

void timInitTimer(void) {
  conLog(strTranslate("ZODUTimer.Initialize=Initializing timer.\n"));
  tim_llProcessorClock = MeasureProcessorClock();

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

SQUAD timGetProcessorClock(void) { return tim_llProcessorClock; }

void timStartPerFrameUpdates(void) {}
void timStopPerFrameUpdates(void) {}
