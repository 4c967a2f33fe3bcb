/*
 * Checks the fixed-point time type, which stores seconds in a signed 64-bit integer with 32
 * fraction bits, so that half a second is 2147483648.
 */
#include "core/time/time.h"

#include <gtest/gtest.h>

TEST(TimerFixedPoint, FromSecondsAndBack) {
  struct Case {
    FLOAT fSeconds;
    SQUAD llValue;
  } const acases[] = {
      {1.0f, 4294967296LL}, {0.5f, 2147483648LL}, {0.0f, 0}, {-2.0f, -8589934592LL}, {100000000.0f, 100000000LL << 32},
  };
  for (const Case &c : acases) {
    const Time tm = Time::FromSeconds(c.fSeconds);
    EXPECT_EQ(tm.value, c.llValue) << c.fSeconds;
    EXPECT_EQ(timTimeToSeconds(tm), DOUBLE(c.fSeconds));
  }
  // The product is rounded to single precision before it becomes an integer.
  EXPECT_EQ(Time::FromSeconds(0.1f).value, 429496736LL);
}

// The quotient is a time with its remainder cut off: 1/3 is 2^32 / 3 = 1431655765.33, stored as
// 1431655765. A divisor of 0 gives 0.
TEST(TimerFixedPoint, DivideFixed) {
  struct Case {
    SQUAD llValue, llDivisor, llResult;
  } const acases[] = {
      {10, 4, (10LL << 32) / 4},
      {3000000000LL, 1000000000LL, 3LL << 32},
      {1, 3, 1431655765},
      // Large divisors lose their low bits before dividing.
      {SQUAD(1) << 40, SQUAD(1) << 31, SQUAD(1) << 41},
      {7, 0, 0},
  };
  for (const Case &c : acases) {
    EXPECT_EQ(timDivideFixed(c.llValue, c.llDivisor).value, c.llResult) << c.llValue << "/" << c.llDivisor;
  }
  // 25,000,000 ticks of a 1 GHz counter are 0.025 s.
  EXPECT_NEAR(timTimeToSeconds(timDivideFixed(25000000, 1000000000)), 0.025, 1e-9);
}

TEST(TimerFixedPoint, ArithmeticAndWholeSeconds) {
  const Time tmA = Time::FromSeconds(2.5f);
  const Time tmB = Time::FromSeconds(0.75f);
  // The operands are exact in binary, so raw values can be compared without a tolerance.
  EXPECT_EQ(timAddTime(tmA, tmB).value, Time::FromSeconds(3.25f).value);
  EXPECT_EQ(timSubTime(tmB, tmA).value, Time::FromSeconds(-1.75f).value);
  EXPECT_EQ(timGetWholeSeconds(tmA), 2);
  // Whole seconds round down, not towards zero: -0.5 gives -1.
  EXPECT_EQ(timGetWholeSeconds(Time::FromSeconds(-0.5f)), -1);
}
