/*
 * Checks when and in what order the on-screen benchmark report calls its graphics hook. The hook
 * is a table of callbacks that append a word to a shared recorder, and the tests compare the
 * recorded sequence. A frame has to be run on the test clock first, because an idle benchmark
 * draws nothing.
 */
#include "core/profiler/benchmark_overlay.h"

#include "core/profiler/benchmark.h"
#include "tests/core/profiler/test_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ProfilerTest;

namespace {

struct Recorder {
  BOOL r_bHasTarget = TRUE;
  std::vector<std::string> r_astrCalls;
};
// The callbacks are lambdas without captures, so they can reach the recorder only through static
// storage.
Recorder &Rec(void) {
  static Recorder r;
  return r;
}

// Filled by position, so the entries must keep the order of the fields in BenchmarkGraphics.
const BenchmarkGraphics bgRecording = {
    [](CDrawPort *) {
      Rec().r_astrCalls.push_back("target");
      return Rec().r_bHasTarget;
    },
    [] { Rec().r_astrCalls.push_back("prepare"); },
    [] { Rec().r_astrCalls.push_back("opaque"); },
    [](CDrawPort *, BOOL bPixels) { Rec().r_astrCalls.push_back(bPixels ? "begin pixels" : "begin"); },
    [](const char *strText, FLOAT fX, FLOAT fY, FLOAT fZ, COLOR col) {
      EXPECT_EQ(fX, 64.0f);
      EXPECT_EQ(fY, 8.0f);
      EXPECT_EQ(fZ, 0.0f);
      EXPECT_EQ(col, 0xFF7FFF7Fu);
      Rec().r_astrCalls.push_back(std::string("print ") + strText);
    },
    [] { Rec().r_astrCalls.push_back("end"); },
};

// Stands for the graphics library's draw port, which only the hook looks into.
CDrawPort *DrawPort(void) {
  // Any non-null address will do, because the recording callbacks ignore the port.
  static int iPort;
  return reinterpret_cast<CDrawPort *>(&iPort);
}

// The first update opens the run and the second closes a frame of 16/1024 s, hence "FPS: 64". No
// section is switched to, so misc gets 100%.
void RunOneFrame(void) {
  UseTestClock();
  bmkStartBenchmarking(0.0f, 0.0f);
  bmkUpdate();
  Advance(16);
  bmkUpdate();
}

class ProfilerOverlay : public ProfilerFixture {
protected:
  void SetUp() override {
    ProfilerFixture::SetUp();
    // The recorder outlives each test, so calls left by the last one must be dropped.
    Rec() = Recorder();
  }
};

}  // namespace

TEST_F(ProfilerOverlay, DrawsTheReportThroughTheHook) {
  bmkSetGraphics(&bgRecording);
  RunOneFrame();
  bmkDrawOnScreenReport(DrawPort());
  const std::vector<std::string> astrExpected = {"target",
                                                 "prepare",
                                                 "opaque",
                                                 "begin pixels",
                                                 "print FPS: 64\n AI:  0%\nPhy:  0%\nSfx:  0%\nGfx:  0%\nmsc: 100%\n",
                                                 "end"};
  EXPECT_EQ(Rec().r_astrCalls, astrExpected);
}

TEST_F(ProfilerOverlay, DrawsNothingWhenItCannot) {
  bmkSetGraphics(&bgRecording);
  // Idle.
  UseTestClock();
  bmkDrawOnScreenReport(DrawPort());
  EXPECT_TRUE(Rec().r_astrCalls.empty());

  RunOneFrame();
  bmkDrawOnScreenReport(nullptr);
  EXPECT_TRUE(Rec().r_astrCalls.empty());
  Rec().r_bHasTarget = FALSE;
  bmkDrawOnScreenReport(DrawPort());
  EXPECT_EQ(Rec().r_astrCalls, std::vector<std::string>{"target"});
  // An empty report.
  Rec().r_bHasTarget = TRUE;
  Rec().r_astrCalls.clear();
  bmk_bOnScreenReport = FALSE;
  bmkDrawOnScreenReport(DrawPort());
  // The target is asked for before the empty report stops the drawing, so this one call remains.
  EXPECT_EQ(Rec().r_astrCalls, std::vector<std::string>{"target"});
}

TEST_F(ProfilerOverlay, EmptyHookIsGuarded) {
  RunOneFrame();
  bmkDrawOnScreenReport(DrawPort());
  BenchmarkGraphics bgPartial = bgRecording;
  // One missing callback disables the whole hook: not even the target is asked for.
  bgPartial.bg_pfPrintText = nullptr;
  bmkSetGraphics(&bgPartial);
  bmkDrawOnScreenReport(DrawPort());
  EXPECT_TRUE(Rec().r_astrCalls.empty());
}
