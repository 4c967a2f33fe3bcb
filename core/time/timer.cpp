#include "core/time/timer.h"

#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/system/registry.h"
#include "core/time/calibration.h"
#include "core/time/dates.h"
#include "core/time/tick_handlers.h"
#include "os/os_thread.h"
#include "os/os_time.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace {
// Written on the main thread; the frequency and the offset are read by every
// thread that asks for the time. The clock is written by the thread that
// measures it, and then by the recalibration on the main thread.
BOOL tim_bUseProcessorClock = TRUE;
std::atomic<SQUAD> tim_llProcessorClock{0};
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
struct ClockAttempt {
  SQUAD ca_llStart = 0;
  UQUAD ca_ullStampStart = 0;
};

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

// The measurement begun at initialisation ends on a thread of its own, so
// that start-up goes on meanwhile; whoever needs the clock waits for it.
// Never destroyed: a thread may still be measuring while the process ends.
struct ClockMeasurement {
  std::mutex cm_mx;
  std::condition_variable cm_cv;
  std::atomic<BOOL> cm_bKnown{TRUE};
  // Each initialisation measures anew; a thread of an earlier one that is
  // still measuring (or one that a forked process does not have) is ignored.
  INDEX cm_iGeneration = 0;
  TimClockKnownFunction cm_pfWhenKnown = nullptr;
};

ClockMeasurement &Measurement(void) {
  static ClockMeasurement &cm = *new ClockMeasurement;
  return cm;
}

// What one thread measures from.
struct MeasurementStart {
  INDEX ms_iGeneration = 0;
  SQUAD ms_llReference = 1;
  ClockAttempt ms_caFirst;
};

// The first attempt, and those that follow one that disagrees with the
// reference.
SQUAD MeasureProcessorClock(const ClockAttempt &caFirst, SQUAD llReference) {
  const SQUAD llFrequency = OS_COUNTER_FREQUENCY;
  SQUAD llClock = EndAttempt(caFirst, llFrequency);
  for (INDEX iAttempt = 1; iAttempt < MEASURE_ATTEMPTS && !timClockAgrees(llClock, llReference); iAttempt++) {
    llReference = llClock;
    llClock = EndAttempt(StartAttempt(), llFrequency);
  }
  return llClock;
}

void FinishMeasurement(void *pvStart) {
  MeasurementStart *pms = static_cast<MeasurementStart *>(pvStart);
  const SQUAD llClock = MeasureProcessorClock(pms->ms_caFirst, pms->ms_llReference);
  ClockMeasurement &cm = Measurement();
  TimClockKnownFunction pfWhenKnown = nullptr;
  {
    std::lock_guard<std::mutex> lk(cm.cm_mx);
    if (pms->ms_iGeneration == cm.cm_iGeneration) {
      tim_llProcessorClock.store(llClock);
      cm.cm_bKnown.store(TRUE);
      pfWhenKnown = cm.cm_pfWhenKnown;
      cm.cm_pfWhenKnown = nullptr;
    }
  }
  delete pms;
  cm.cm_cv.notify_all();
  if (pfWhenKnown != nullptr) pfWhenKnown();
}

void StartMeasuringProcessorClock(void) {
  ClockMeasurement &cm = Measurement();
  if (!tim_bUseProcessorClock) {
    tim_eaEarly.ea_bTaken = TRUE;
    TimClockKnownFunction pfWhenKnown;
    {
      std::lock_guard<std::mutex> lk(cm.cm_mx);
      cm.cm_iGeneration++;
      tim_llProcessorClock.store(UNMEASURED_CLOCK);
      cm.cm_bKnown.store(TRUE);
      pfWhenKnown = cm.cm_pfWhenKnown;
      cm.cm_pfWhenKnown = nullptr;
    }
    cm.cm_cv.notify_all();
    if (pfWhenKnown != nullptr) pfWhenKnown();
    return;
  }
  tim_llFrequency = OS_COUNTER_FREQUENCY;
  MeasurementStart *pms = new MeasurementStart;
  ULONG ulMHz = 0;
  if (sysRegReadDWORD("HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0\\~MHz", ulMHz)) {
    pms->ms_llReference = SQUAD(ulMHz) * 1000000;
  }
  pms->ms_caFirst = StartFirstAttempt();
  {
    std::lock_guard<std::mutex> lk(cm.cm_mx);
    pms->ms_iGeneration = ++cm.cm_iGeneration;
    cm.cm_bKnown.store(FALSE);
  }
  SLONG slThreadID = 0;
  UQUAD uqHandle = 0;
  // Without a thread of its own, the measurement ends here.
  if (!osStartThread(FinishMeasurement, pms, slThreadID, uqHandle)) FinishMeasurement(pms);
}

void RecalibrateOnTick(void *) {
  // While the clock is measured there is none to correct yet.
  if (!Measurement().cm_bKnown.load()) return;
  tim_llFrequency = OS_COUNTER_FREQUENCY;
  SQUAD llClock = tim_llProcessorClock.load();
  tim_ccCalibration.Step(osReadTimeStampCounter(), osGetCounter(), tim_llFrequency, llClock);
  tim_llProcessorClock.store(llClock);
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
  ClockMeasurement &cm = Measurement();
  if (!cm.cm_bKnown.load()) {
    std::unique_lock<std::mutex> lk(cm.cm_mx);
    cm.cm_cv.wait(lk, [&cm] { return cm.cm_bKnown.load(); });
  }
  return tim_llProcessorClock.load();
}

BOOL timIsProcessorClockKnown(void) { return Measurement().cm_bKnown.load(); }

void timCallWhenProcessorClockKnown(TimClockKnownFunction pfFunction) {
  ClockMeasurement &cm = Measurement();
  {
    std::lock_guard<std::mutex> lk(cm.cm_mx);
    if (!cm.cm_bKnown.load()) {
      cm.cm_pfWhenKnown = pfFunction;
      return;
    }
  }
  pfFunction();
}

void timStartPerFrameUpdates(void) {}
void timStopPerFrameUpdates(void) {}
