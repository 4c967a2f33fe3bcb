/*
 * Runs the benchmark as a small state machine driven by one bmkUpdate call per frame. Starting
 * only sets the times; a later update begins the run, further updates record one frame each, and
 * the update that passes the end closes the run and prints the results. Time is summed by
 * subtracting the counter when a section begins and adding it when the section ends, so each sum
 * is right only after both halves.
 */
#include "core/profiler/benchmark.h"

#include "core/errors/code_guard.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "core/profiler/profiler_clock.h"

BOOL bmk_bOnScreenReport = TRUE;
BOOL bmk_bBenchmarkDemos = FALSE;
BOOL bmk_bAutoQuit = FALSE;

namespace {

CBenchmarkState bmk_bsState;

// Timer units of the millisecond that a stop lets pass after the start.
constexpr SQUAD BMK_STOP_UNITS = SQUAD(DOUBLE(TIM_FREQUENCY) * 0.001 + 0.5);

}  // namespace

CBenchmarkState &bmkGetState(void) { return bmk_bsState; }

// Schedules a run without starting it. With a duration of zero or less the end is not after the
// start, and the run lasts until bmkStopBenchmarking.
void bmkStartBenchmarking(FLOAT tmStartIn, FLOAT tmDuration) {
  CBenchmarkState &bs = bmk_bsState;
  if (bs.bs_bRunning) {
    conWarning("Benchmark is already running.\n");
    return;
  }
  const Time tmNow = prfGetClock().pc_pfGetCurrentTime();
  bs.bs_tmStart = timAddTime(tmNow, Time::FromSeconds(tmStartIn));
  bs.bs_tmEnd = timAddTime(bs.bs_tmStart, Time::FromSeconds(tmDuration));
  // The sums must start from zero, since the timing adds and subtracts raw counter values in them.
  for (INDEX i = 0; i < BMS_COUNT; i++) {
    bs.bs_allSection[i] = 0;
    bs.bs_allTotal[i] = 0;
  }
  bs.bs_llMeasured = 0;
  bs.bs_afFrameTimes.Reserve(BMK_RESERVED_FRAMES);
  bs.bs_afFrameTimes.ssa_ctUsed = 0;  // keeps the storage
  bs.bs_afFrameTimes.SetGrowStep(BMK_FRAMES_GROW_STEP);
  bs.bs_iSection = BMS_MISC;
  bs.bs_bRunning = FALSE;
}

void bmkSwitchSection(INDEX iSection) {
  if (CODEGUARD_FAILS(iSection >= 0 && iSection < BMS_COUNT)) return;
  CBenchmarkState &bs = bmk_bsState;
  if (!bs.bs_bRunning || iSection == bs.bs_iSection) return;
  const SQUAD llNow = prfGetClock().pc_pfGetCounter();
  // Closes the old section and opens the new one at the same counter value, so no tick is lost or
  // counted twice. With a frame begun at 100, a switch at 130 and an update at 150, the sections
  // get 30 and 20, together the frame's 50.
  bs.bs_allSection[bs.bs_iSection] += llNow;
  bs.bs_allSection[iSection] -= llNow;
  bs.bs_iSection = iSection;
}

void bmkUpdate(void) {
  CBenchmarkState &bs = bmk_bsState;
  const ProfilerClock &pc = prfGetClock();
  const Time tmNow = pc.pc_pfGetCurrentTime();
  const SQUAD llNow = pc.pc_pfGetCounter();

  if (bs.bs_bRunning) {
    // Closes the open section; until then its sum still holds a negative start value.
    bs.bs_allSection[bs.bs_iSection] += llNow;
    SQUAD llFrame = 0;
    for (INDEX i = 0; i < BMS_COUNT; i++) {
      bs.bs_allTotal[i] += bs.bs_allSection[i];
      llFrame += bs.bs_allSection[i];
      bs.bs_allSection[i] = 0;
    }
    bs.bs_afFrameTimes.Push(FLOAT(pc.pc_pfCounterToSeconds(llFrame)));
    // An end at or before the start is no end: such a run waits for a stop.
    if (bs.bs_tmEnd.value != 0 && bs.bs_tmEnd.value > bs.bs_tmStart.value && bs.bs_tmEnd.value <= tmNow.value) {
      bs.bs_llMeasured += llNow;
      // Cleared before bmkResults, which refuses to report during a run. The zero times below keep
      // the next update from starting another one.
      bs.bs_bRunning = FALSE;
      bs.bs_tmStart = Time(0);
      bs.bs_tmEnd = Time(0);
      bmkResults();
      return;
    }
  } else {
    // Idle, or scheduled but not due yet.
    if (bs.bs_tmStart.value == 0 || bs.bs_tmStart.value > tmNow.value) return;
    bs.bs_bRunning = TRUE;
    // The update that starts the run records no frame; the first frame time comes with the next
    // update.
    bs.bs_llMeasured -= llNow;
  }
  // The current section's timing restarts with the next frame.
  bs.bs_allSection[bs.bs_iSection] -= llNow;
}

void bmkStopBenchmarking(void) {
  CBenchmarkState &bs = bmk_bsState;
  // Set after the start and not equal to it, because bmkUpdate ignores an end that is not later. A
  // run younger than this millisecond ends at a later update.
  bs.bs_tmEnd = timAddTime(bs.bs_tmStart, Time(BMK_STOP_UNITS));
  bmkUpdate();
}

void bmkResults(void) {
  if (bmk_bsState.bs_bRunning) {
    conWarning("Cannot report results while benchmark is still running.\n");
    return;
  }
  const CString strReport = bmkGetReport();
  if (strReport.IsEmpty()) {
    conWarning("Benchmark hasn't been run yet.\n");
    return;
  }
  conInfo("%1\n", strReport);
}

// Console variables: the console and configuration files set them by name.
MD_DECLARATIONS(Core) {
  MD_VARIABLE(BOOL, bmk_bOnScreenReport, MGF_COMPLETION)
  MD_VARIABLE(BOOL, bmk_bBenchmarkDemos, MGF_COMPLETION)
  MD_VARIABLE(BOOL, bmk_bAutoQuit, MGF_COMPLETION)
}
