#pragma once
// A clock that moves only when the test says so. Counter ticks are 1/1024 s,
// so frame times and their sums stay exact in binary.

#include "core/hooks.h"
#include "core/profiler/benchmark.h"
#include "core/profiler/profiler.h"
#include "core/profiler/profiler_clock.h"

#include <gtest/gtest.h>

namespace ProfilerTest {

inline constexpr SQUAD TICKS_PER_SECOND = 1024;

struct TestClock {
  UQUAD tc_ullStamp = 1000;
  SQUAD tc_llCounter = 0;
  Time tc_tmNow = Time(SQUAD(1000) << 32);  // the timer never starts at 0
};

inline TestClock &Clock(void) {
  static TestClock tc;
  return tc;
}

inline void UseTestClock(void) {
  static const ProfilerClock pc = {
      [] { return Clock().tc_ullStamp; },
      [] { return Clock().tc_llCounter; },
      [](SQUAD llTicks) { return DOUBLE(llTicks) / DOUBLE(TICKS_PER_SECOND); },
      [] { return Clock().tc_tmNow; },
  };
  prfSetClock(&pc);
}

// Moves the counter and the current time on together.
inline void Advance(SQUAD llTicks) {
  Clock().tc_llCounter += llTicks;
  Clock().tc_tmNow.value += (llTicks << 32) / TICKS_PER_SECOND;
}

// The test clock at its start, an idle benchmark without drawing hook, and
// the system clock, a fresh benchmark and the on-screen report's and the
// profiler's settings back afterwards. The profile tree only grows, so checks
// of its shape run in a fresh process.
class ProfilerFixture : public ::testing::Test {
protected:
  void SetUp() override {
    pf_bOnScreenReport = bmk_bOnScreenReport;
    pf_bShowProfiler = prf_bShowProfiler;
    pf_tmRefreshInterval = prf_tmRefreshInterval;
    Clock() = TestClock();
    UseTestClock();
    bmkGetState() = CBenchmarkState();
  }
  void TearDown() override {
    bmkSetGraphics(nullptr);
    bmkGetState() = CBenchmarkState();
    prfSetClock(nullptr);
    bmk_bOnScreenReport = pf_bOnScreenReport;
    prf_bShowProfiler = pf_bShowProfiler;
    prf_tmRefreshInterval = pf_tmRefreshInterval;
    // A dump asked for and not taken would be taken by a later test.
    prfTakeDumpRequest();
  }
  BOOL pf_bOnScreenReport = TRUE;
  BOOL pf_bShowProfiler = FALSE;
  FLOAT pf_tmRefreshInterval = 1.0f;
};

}  // namespace ProfilerTest
