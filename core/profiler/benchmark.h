#pragma once
// The benchmark: measures the frames between a start and an end time,
// attributing each frame's time to five sections, and reports the frame-rate
// statistics of the run. A benchmark is idle, scheduled (start time set, not
// running yet), running, or finished (times reset, results kept until the
// next start). It belongs to the main thread.

#include "core/containers/static_stack_array.h"
#include "core/strings/string.h"
#include "core/time/time.h"

// Sections of a frame.
enum : INDEX {
  BMS_MISC = 0,
  BMS_AI = 1,
  BMS_PHYSICS = 2,
  BMS_SOUND = 3,
  BMS_GRAPHICS = 4,
  BMS_COUNT = 5,
};

// Frame storage reserved at the start of a run, and its grow step after.
inline constexpr INDEX BMK_RESERVED_FRAMES = 4096;
inline constexpr INDEX BMK_FRAMES_GROW_STEP = 2048;

class CBenchmarkState {
public:
  BOOL bs_bRunning = FALSE;
  Time bs_tmStart;  // 0 when unset
  Time bs_tmEnd;    // 0 when unset
  INDEX bs_iSection = BMS_MISC;
  SQUAD bs_allSection[BMS_COUNT] = {};       // this frame's counter ticks
  SQUAD bs_allTotal[BMS_COUNT] = {};         // the run's counter ticks
  SQUAD bs_llMeasured = 0;                   // the run's counter ticks, start to end
  CStaticStackArray<FLOAT> bs_afFrameTimes;  // seconds
};

CBenchmarkState &bmkGetState(void);

// Console functions.
void bmkStartBenchmarking(FLOAT tmStartIn, FLOAT tmDuration);
void bmkStopBenchmarking(void);
void bmkResults(void);

// Switches the section that the frame's time goes to (while running).
void bmkSwitchSection(INDEX iSection);
// Once per frame, after the frame is presented.
void bmkUpdate(void);
// The report text; empty when no frame was recorded.
CString bmkGetReport(void);

// Console variables.
extern BOOL bmk_bOnScreenReport;
extern BOOL bmk_bBenchmarkDemos;  // registered, read by no component
extern BOOL bmk_bAutoQuit;        // registered, read by no component
