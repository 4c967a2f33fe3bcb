/*
 * Measures the processor clock against a reference counter and corrects it when the two drift
 * apart. Step converts both advances to Time values, collects their smaller-to-larger ratios and
 * judges them in batches of ten.
 */
#include "core/time/calibration.h"

#include "core/time/time.h"

SQUAD timClockFromIntervals(UQUAD ullStampTicks, SQUAD llCounterTicks, SQUAD llFrequency) {
  if (llCounterTicks <= 0) return 0;
  // A nanosecond counter makes the product too large for 64 bits after a few seconds.
  const unsigned __int128 uProduct = (unsigned __int128)ullStampTicks * UQUAD(llFrequency);
  return SQUAD(UQUAD(uProduct / UQUAD(llCounterTicks)));
}

BOOL timClockAgrees(SQUAD llMeasured, SQUAD llReference) {
  // A reference of 0 gives infinity or NaN, which fails both-sided comparison and returns FALSE.
  const FLOAT fRatio = (FLOAT(llMeasured) / 65536.0f) / (FLOAT(llReference) / 65536.0f);
  return fRatio > 0.995f && fRatio < 1.005f;
}

void CClockCalibration::Step(UQUAD ullStamp, SQUAD llCounter, SQUAD llFrequency, SQUAD &llProcessorClock) {
  // Without this the unsigned difference below would wrap when the stamp steps back.
  if (ullStamp <= cc_ullLastStamp) return;
  const UQUAD ullStampTicks = ullStamp - cc_ullLastStamp;
  const SQUAD llCounterTicks = llCounter - cc_llLastCounter;
  const Time tmByCounter = timDivideFixed(llCounterTicks, llFrequency);
  const Time tmByStamp = timDivideFixed(SQUAD(ullStampTicks), llProcessorClock);
  cc_ullLastStamp = ullStamp;
  cc_llLastCounter = llCounter;
  // Intervals above one second are not judged, but the last readings have already moved on, so the
  // next interval starts fresh.
  if (tmByCounter.value > (SQUAD(1) << 32)) return;

  const SQUAD llSmaller = tmByCounter.value < tmByStamp.value ? tmByCounter.value : tmByStamp.value;
  const SQUAD llLarger = tmByCounter.value < tmByStamp.value ? tmByStamp.value : tmByCounter.value;
  FLOAT fRatio = llLarger > 0 ? FLOAT(DOUBLE(llSmaller) / DOUBLE(llLarger)) : 1.0f;
  if (fRatio > 1.0f) fRatio = 1.0f;
  cc_afRatios[cc_iRatio++] = fRatio;
  if (cc_iRatio < CC_RATIOS) return;

  cc_iRatio = 0;
  FLOAT fSum = 0.0f;
  for (FLOAT f : cc_afRatios) fSum += f;
  // The average decides: nine ratios of 1.0 and one of 0.8 give 0.98 and replace the clock.
  if (fSum / FLOAT(CC_RATIOS) < 0.99f) {
    const SQUAD llClock = timClockFromIntervals(ullStampTicks, llCounterTicks, llFrequency);
    if (llClock > 0) llProcessorClock = llClock;
  }
}
