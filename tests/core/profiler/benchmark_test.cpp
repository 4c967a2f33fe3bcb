/*
 * Runs the benchmark on a clock of 1024 ticks per second that moves only by hand, and compares its
 * reports with exact texts. A start only arms the run; a later update opens it, and each further
 * update closes a frame, with time booked on the section that is current. The run ends by a stop
 * or when its duration is over, and the results then go to the console. The tests read them from
 * the benchmark state, the report and the console history.
 */
#include "core/profiler/benchmark.h"

#include "core/log/console.h"
#include "tests/core/profiler/test_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace ProfilerTest;

namespace {

// Lines are counted back from the newest, which is 0.
std::string LastLine(ULONG *pulType = nullptr, INDEX iLine = 0) {
  ULONG ulType = 0;
  CString str;
  conGetHistoryLine(iLine, ulType, str);
  if (pulType != nullptr) *pulType = ulType;
  return str.Text();
}

// One frame: ticks spent in each section, in order, then the frame's update.
void Frame(const std::vector<std::pair<INDEX, SQUAD>> &aSections) {
  for (const auto &[iSection, llTicks] : aSections) {
    // The switch must come before the time passes, or the ticks would go to the previous section.
    // The last section stays current after the update.
    bmkSwitchSection(iSection);
    Advance(llTicks);
  }
  bmkUpdate();
}

class ProfilerBenchmark : public ProfilerFixture {};

}  // namespace

TEST_F(ProfilerBenchmark, EqualFramesGiveZeroDeviation) {
  bmkStartBenchmarking(0.0f, 0.0f);
  bmkUpdate();
  ASSERT_TRUE(bmkGetState().bs_bRunning);
  // 64 frames of 1/64 s, shared 4:4:2:2:4 by misc, AI, physics, sound and
  // graphics; the stop ends the last one.
  const std::vector<std::pair<INDEX, SQUAD>> aSections = {
      {BMS_MISC, 4}, {BMS_AI, 4}, {BMS_PHYSICS, 2}, {BMS_SOUND, 2}, {BMS_GRAPHICS, 4}};
  for (INDEX i = 0; i < 63; i++) Frame(aSections);
  for (const auto &[iSection, llTicks] : aSections) {
    bmkSwitchSection(iSection);
    Advance(llTicks);
  }
  bmkStopBenchmarking();
  EXPECT_FALSE(bmkGetState().bs_bRunning);
  EXPECT_EQ(bmkGetState().bs_afFrameTimes.Count(), 64);

  // Each frame has 16 ticks, so 2 of them are 12.5%, shown as 13%, and the shares add up to 101%.
  // Equal frames have no highs or lows, so those lines are absent.
  const char *strExpected =
      "\n- benchmark results -\n\n"
      " Duration: 1.0 seconds (64 frames)\n"
      "  Average: 64.0 FPS (64.0 w/o peaks)\n"
      "   Spikes: 64.0 max, 64.0 min\n"
      " Sections: AI=25%, phy=13%, sfx=13%, gfx=25%, msc=25%\n"
      " > 60 FPS: 100%\n";
  EXPECT_EQ(std::string(bmkGetReport().Text()), strExpected);
  // Printed when the run ended, with a line end of its own.
  ULONG ulType = 0;
  EXPECT_EQ(LastLine(&ulType, 1), " > 60 FPS: 100%\n");
  EXPECT_EQ(LastLine(nullptr, 0), "\n");
  EXPECT_EQ(ulType, CMT_INFO);
}

TEST_F(ProfilerBenchmark, PeaksAndRateClasses) {
  // Ends by itself after 264/1024 s, at the update of the last frame.
  bmkStartBenchmarking(0.0f, 264.0f / TICKS_PER_SECOND);
  bmkUpdate();
  // The frames add up to exactly 264 ticks, so the run must still be on before the eighth and over
  // after it.
  for (SQUAD llTicks : {32, 32, 8, 32, 32, 64, 32, 32}) {
    ASSERT_TRUE(bmkGetState().bs_bRunning);
    Advance(llTicks);
    bmkUpdate();
  }
  EXPECT_FALSE(bmkGetState().bs_bRunning);
  EXPECT_EQ(bmkGetState().bs_tmStart.value, 0);
  EXPECT_EQ(bmkGetState().bs_tmEnd.value, 0);
  // Mean 33/1024 s, deviation about 14/1024 s: the frame of 8 is a high, the
  // one of 64 a low.
  const char *strExpected =
      "\n- benchmark results -\n\n"
      " Duration: 0.3 seconds (8 frames)\n"
      "  Average: 31.0 FPS (32.0 w/o peaks)\n"
      "   Spikes: 128.0 max, 16.0 min\n"
      " Sections: AI=0%, phy=0%, sfx=0%, gfx=0%, msc=100%\n"
      "    Highs: 1 in 0.0 seconds (128.0 FPS)\n"
      "     Lows: 1 in 0.1 seconds (16.0 FPS)\n"
      "15-30 FPS: 13%\n"
      "30-60 FPS: 75%\n"
      " > 60 FPS: 13%\n";
  EXPECT_EQ(std::string(bmkGetReport().Text()), strExpected);
}

TEST_F(ProfilerBenchmark, DelayedStartAndEndAfterDuration) {
  bmkStartBenchmarking(0.5f, 0.25f);
  // The delay of 0.5 s is 512 ticks, reached at the third update, which opens the run.
  const struct {
    SQUAD llTicks;
    BOOL bRunning;
  } aSteps[] = {{0, FALSE}, {256, FALSE}, {256, TRUE}};
  for (const auto &s : aSteps) {
    Advance(s.llTicks);
    bmkUpdate();
    EXPECT_EQ(bmkGetState().bs_bRunning, s.bRunning) << s.llTicks;
  }
  // The duration of 0.25 s is 256 ticks, or 16 frames of 16, so 15 frames must not end it. The
  // report shows 0.25 as 0.3.
  for (INDEX i = 0; i < 15; i++) Frame({{BMS_MISC, 16}});
  EXPECT_TRUE(bmkGetState().bs_bRunning);
  Frame({{BMS_MISC, 16}});
  EXPECT_FALSE(bmkGetState().bs_bRunning);
  EXPECT_NE(std::string(bmkGetReport().Text()).find(" Duration: 0.3 seconds (16 frames)\n"), std::string::npos);
}

TEST_F(ProfilerBenchmark, ZeroDurationRunsUntilStopped) {
  bmkStartBenchmarking(0.0f, 0.0f);
  bmkUpdate();
  // 200 frames of 64 ticks make 12.5 s, and a duration of 0 must not end the run at any of them.
  for (INDEX i = 0; i < 200; i++) Frame({{BMS_GRAPHICS, 64}});
  EXPECT_TRUE(bmkGetState().bs_bRunning);
  bmkStopBenchmarking();
  EXPECT_FALSE(bmkGetState().bs_bRunning);
  // The stop closes the frame in progress.
  EXPECT_EQ(bmkGetState().bs_afFrameTimes.Count(), 201);
}

TEST_F(ProfilerBenchmark, RefusalsAndWarnings) {
  // Before any run; stopping and switching sections do nothing while idle.
  bmkStopBenchmarking();
  bmkSwitchSection(BMS_AI);
  EXPECT_EQ(bmkGetState().bs_iSection, BMS_MISC);
  bmkResults();
  ULONG ulType = 0;
  EXPECT_EQ(LastLine(&ulType), "Benchmark hasn't been run yet.\n");
  EXPECT_EQ(ulType, CMT_WARNING);

  bmkStartBenchmarking(0.0f, 10.0f);
  bmkUpdate();
  Frame({{BMS_AI, 16}});
  const Time tmStart = bmkGetState().bs_tmStart;
  // A second start is refused and must leave the start time, the current section and the frames
  // collected so far untouched.
  bmkStartBenchmarking(5.0f, 5.0f);
  EXPECT_EQ(LastLine(), "Benchmark is already running.\n");
  EXPECT_EQ(bmkGetState().bs_tmStart.value, tmStart.value);
  EXPECT_EQ(bmkGetState().bs_iSection, BMS_AI);
  EXPECT_EQ(bmkGetState().bs_afFrameTimes.Count(), 1);

  bmkResults();
  EXPECT_EQ(LastLine(), "Cannot report results while benchmark is still running.\n");
}

TEST_F(ProfilerBenchmark, OnScreenReportWhileRunning) {
  bmkStartBenchmarking(0.0f, 0.0f);
  bmkUpdate();
  Frame({{BMS_AI, 8}, {BMS_PHYSICS, 4}, {BMS_SOUND, 1}, {BMS_GRAPHICS, 2}, {BMS_MISC, 1}});
  // Shares of the 16 ticks in the last frame: 8 give 50%, 4 give 25%, 2 give 12.5%, shown as 13%,
  // and 1 gives 6.25%, shown as 6%.
  EXPECT_EQ(std::string(bmkGetReport().Text()), "FPS: 64\n AI: 50%\nPhy: 25%\nSfx:  6%\nGfx: 13%\nmsc:  6%\n");
  bmk_bOnScreenReport = FALSE;
  EXPECT_TRUE(bmkGetReport().IsEmpty());
}
