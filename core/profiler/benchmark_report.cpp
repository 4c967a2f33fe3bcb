/*
 * Turns the recorded frame times and section totals into text. During a run it gives a short
 * report from the totals alone; after the run it goes over the frame times twice, first for
 * extremes and deviation, then to group the frames. Rates are computed as frames divided by
 * seconds, so short frame times mean high rates.
 */
#include "core/format/print.h"
#include "core/profiler/benchmark.h"
#include "core/profiler/profiler_clock.h"

#include <climits>
#include <cmath>

namespace {

// A rate or a share as a whole number; one that has none (no time measured)
// gives 0 rather than an undefined conversion.
INDEX ToIndex(DOUBLE d) {
  // Only NaN differs from itself; it arises here from 0/0. The limits below catch infinities
  // before the conversion.
  if (!(d == d)) return 0;
  if (d >= DOUBLE(INT_MAX)) return INT_MAX;
  if (d <= DOUBLE(INT_MIN)) return INT_MIN;
  return INDEX(d);
}

// Rounds halves up: 1 of 3 gives 33.3 + 0.5, so 33, and 2 of 3 gives 67. Rounded shares need not
// add up to 100.
INDEX Percent(DOUBLE dPart, DOUBLE dWhole) { return ToIndex(std::floor(100.0 * dPart / dWhole + 0.5)); }

// Frames grouped by their distance from the mean frame time.
struct FrameGroup {
  INDEX fg_ct = 0;
  DOUBLE fg_dSeconds = 0.0;
  void Add(DOUBLE dSeconds) {
    fg_ct++;
    fg_dSeconds += dSeconds;
  }
};

}  // namespace

CString bmkGetReport(void) {
  const CBenchmarkState &bs = bmkGetState();
  const CStaticStackArray<FLOAT> &afTimes = bs.bs_afFrameTimes;
  const INDEX ctFrames = afTimes.Count();
  if (ctFrames == 0) return CString();

  const ProfilerClock &pc = prfGetClock();
  DOUBLE adAverage[BMS_COUNT];
  DOUBLE dMean = 0.0;
  for (INDEX i = 0; i < BMS_COUNT; i++) {
    // Totals are taken over at the end of a frame, so they cover the same frames as ctFrames. The
    // five averages add up to the mean frame time.
    adAverage[i] = pc.pc_pfCounterToSeconds(bs.bs_allTotal[i]) / ctFrames;
    dMean += adAverage[i];
  }
  INDEX aiShare[BMS_COUNT];
  for (INDEX i = 0; i < BMS_COUNT; i++) aiShare[i] = Percent(adAverage[i], dMean);

  // Has to return before the full report: bs_llMeasured holds only the subtracted start value
  // until the run ends.
  if (bs.bs_bRunning) {
    if (!bmk_bOnScreenReport) return CString();
    // The rate is cut to a whole number: a mean of 0.015 seconds gives 66.
    return strPrintF("FPS: %1\n AI: %2%%\nPhy: %3%%\nSfx: %4%%\nGfx: %5%%\nmsc: %6%%\n", ToIndex(1.0 / dMean),
                     strFmt(aiShare[BMS_AI], "2"), strFmt(aiShare[BMS_PHYSICS], "2"), strFmt(aiShare[BMS_SOUND], "2"),
                     strFmt(aiShare[BMS_GRAPHICS], "2"), strFmt(aiShare[BMS_MISC], "2"));
  }

  DOUBLE dMin = afTimes[0];
  DOUBLE dMax = afTimes[0];
  DOUBLE dSquares = 0.0;
  for (INDEX i = 0; i < ctFrames; i++) {
    const DOUBLE d = afTimes[i];
    if (d < dMin) dMin = d;
    if (d > dMax) dMax = d;
    dSquares += (d - dMean) * (d - dMean);
  }
  // Divides by the frame count itself, as the frames are the whole run and not a sample of it.
  const DOUBLE dDeviation = std::sqrt(dSquares / ctFrames);

  FrameGroup fgHighs, fgLows, fgNormal;
  // Rate classes: below 15, 15 to 30, 30 to 60 and above 60 frames per second.
  INDEX actRates[4] = {};
  for (INDEX i = 0; i < ctFrames; i++) {
    // Kept as FLOAT for the rate limits below, which are FLOAT too, so that a frame time right at
    // a limit is compared in the same precision.
    const FLOAT f = afTimes[i];
    const DOUBLE d = f;
    // Every frame within one deviation is normal; so are equal frames, whose
    // deviation is 0.
    if (d < dMean - dDeviation) {
      fgHighs.Add(d);
    } else if (d > dMean + dDeviation) {
      fgLows.Add(d);
    } else {
      fgNormal.Add(d);
    }
    // Goes from slow to fast, so each test needs only a lower limit: 0.02 seconds passes the first
    // two and lands in 30 to 60. A time equal to a limit falls into the faster class.
    if (f > 1.0f / 15.0f) {
      actRates[0]++;
    } else if (f > 1.0f / 30.0f) {
      actRates[1]++;
    } else if (f > 1.0f / 60.0f) {
      actRates[2]++;
    } else {
      actRates[3]++;
    }
  }

  const DOUBLE dDuration = pc.pc_pfCounterToSeconds(bs.bs_llMeasured);
  CString strReport("\n- benchmark results -\n\n");
  strReport += strPrintF(" Duration: %1 seconds (%2 frames)\n", strFmt(dDuration, ".1"), ctFrames);
  // The second figure uses the normal group alone, so frames more than one deviation from the mean
  // do not count: 30 frames in 0.5 seconds give 60.0.
  strReport += strPrintF("  Average: %1 FPS (%2 w/o peaks)\n", strFmt(1.0 / dMean, ".1"),
                         strFmt(fgNormal.fg_ct / fgNormal.fg_dSeconds, ".1"));
  // The shortest frame gives the highest rate, hence dMin for the maximum.
  strReport += strPrintF("   Spikes: %1 max, %2 min\n", strFmt(1.0 / dMin, ".1"), strFmt(1.0 / dMax, ".1"));
  strReport += strPrintF(" Sections: AI=%1%%, phy=%2%%, sfx=%3%%, gfx=%4%%, msc=%5%%\n", aiShare[BMS_AI],
                         aiShare[BMS_PHYSICS], aiShare[BMS_SOUND], aiShare[BMS_GRAPHICS], aiShare[BMS_MISC]);
  const struct {
    const char *strLine;
    const FrameGroup &fg;
  } aGroups[] = {{"    Highs: %1 in %2 seconds (%3 FPS)\n", fgHighs},
                 {"     Lows: %1 in %2 seconds (%3 FPS)\n", fgLows}};
  for (const auto &g : aGroups) {
    // Leaves out an empty group, whose rate would be 0/0.
    if (g.fg.fg_ct == 0) continue;
    strReport +=
        strPrintF(g.strLine, g.fg.fg_ct, strFmt(g.fg.fg_dSeconds, ".1"), strFmt(g.fg.fg_ct / g.fg.fg_dSeconds, ".1"));
  }
  static const char *const astrRates[4] = {" < 15 FPS: %1%%\n", "15-30 FPS: %1%%\n", "30-60 FPS: %1%%\n",
                                           " > 60 FPS: %1%%\n"};
  for (INDEX i = 0; i < 4; i++) {
    const INDEX iShare = Percent(actRates[i], ctFrames);
    // Tests the rounded share: 1 frame of 300 rounds to 0 and gets no line, 2 of 300 round to 1
    // and do.
    if (iShare >= 1) strReport += strPrintF(astrRates[i], strFmt(iShare, "2"));
  }
  return strReport;
}
