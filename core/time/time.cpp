/*
 * Does the fixed-point arithmetic of Time, where sums wrap around and a quotient is built from its
 * whole part and scaled remainder.
 */
#include "core/time/time.h"

#include <bit>
#include <cmath>

Time Time::FromSeconds(FLOAT fSeconds) {
  const FLOAT fUnits = fSeconds * TIM_FREQUENCY;
  return Time(SQUAD(std::llrint(fUnits)));
}

Time timAddTime(Time tmA, Time tmB) { return Time(SQUAD(UQUAD(tmA.value) + UQUAD(tmB.value))); }

Time timSubTime(Time tmA, Time tmB) { return Time(SQUAD(UQUAD(tmA.value) - UQUAD(tmB.value))); }

DOUBLE timTimeToSeconds(Time tm) { return DOUBLE(tm.value) / DOUBLE(TIM_FREQUENCY); }

// The shift rounds down, so minus half a second gives -1.
SLONG timGetWholeSeconds(Time tm) { return SLONG(tm.value >> 32); }

Time timDivideFixed(SQUAD llValue, SQUAD llDivisor) {
  UQUAD v = UQUAD(llValue);
  UQUAD d = UQUAD(llDivisor);
  // Shift both until the divisor fits in about 30 bits, so the remainder can
  // be scaled by 2^32 without overflowing.
  const ULONG e = ULONG(d >> 30);
  int s = 0;
  // A divisor of 2^33 gives e = 8 and s = 3, leaving 2^30.
  if (e != 0) s = std::bit_width(e) - (std::has_single_bit(e) ? 1 : 0);
  v >>= s;
  d >>= s;
  if (d == 0) return Time(0);
  const UQUAD uWhole = v / d;
  // For 3 / 2 the remainder 1 becomes 2^31, half a second.
  const UQUAD uFraction = ((v % d) << 32) / d;
  return Time(SQUAD((uWhole << 32) + uFraction));
}
