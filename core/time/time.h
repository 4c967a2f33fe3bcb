#pragma once
// Time: seconds as a 64-bit fixed-point number with 32 fractional bits. The
// high 32 bits are whole seconds, the low 32 bits the fraction. Dates are Time
// values counted from 1970-01-01 00:00:00 UTC.

#include "core/types.h"

// Units of a Time value per second.
inline constexpr FLOAT TIM_FREQUENCY = 4294967296.0f;

class Time {
public:
  SQUAD value = 0;

  constexpr Time() = default;
  constexpr explicit Time(SQUAD llValue) : value(llValue) {}

  // Seconds times 2^32, rounded to single precision, then to the nearest unit.
  static Time FromSeconds(FLOAT fSeconds);
};

Time timAddTime(Time tmA, Time tmB);
Time timSubTime(Time tmA, Time tmB);
DOUBLE timTimeToSeconds(Time tm);
// The whole seconds (high 32 bits).
SLONG timGetWholeSeconds(Time tm);
// value / divisor as a 32.32 fixed-point number; a divisor of 0 gives 0.
Time timDivideFixed(SQUAD llValue, SQUAD llDivisor);
