#pragma once
// The processor clock (time-stamp counter ticks per second): how a measurement
// is judged, and its recalibration while the program runs.

#include "core/types.h"

// Stamp ticks × counter frequency ÷ counter ticks; 0 for no counter ticks.
SQUAD timClockFromIntervals(UQUAD ullStampTicks, SQUAD llCounterTicks, SQUAD llFrequency);

// Whether a measured clock lies strictly within half a percent of the
// reference.
BOOL timClockAgrees(SQUAD llMeasured, SQUAD llReference);

// Compares the time-stamp counter with the performance counter on every tick;
// when the two disagree for ten intervals in a row, the clock is set from the
// last interval.
class CClockCalibration {
public:
  static constexpr INDEX CC_RATIOS = 10;
  UQUAD cc_ullLastStamp = 0;
  SQUAD cc_llLastCounter = 0;
  FLOAT cc_afRatios[CC_RATIOS] = {};
  INDEX cc_iRatio = 0;

  void Step(UQUAD ullStamp, SQUAD llCounter, SQUAD llFrequency, SQUAD &llProcessorClock);
};
