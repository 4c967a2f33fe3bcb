/*
 * Draws the running benchmark's report through a table of function pointers set by bmkSetGraphics.
 * The checks come before the first drawing call, so the begin and end calls stay paired.
 */
#include "core/profiler/benchmark_overlay.h"

#include "core/errors/code_guard.h"
#include "core/profiler/benchmark.h"

namespace {

const BenchmarkGraphics *bmk_pbgGraphics = nullptr;

// Requires the whole table, so the drawing code can call each entry without testing it.
BOOL IsFilled(const BenchmarkGraphics *pbg) {
  return pbg != nullptr && pbg->bg_pfHasTarget != nullptr && pbg->bg_pfPrepare2D != nullptr &&
         pbg->bg_pfSetOpaqueBlending != nullptr && pbg->bg_pfBeginDrawPort != nullptr &&
         pbg->bg_pfPrintText != nullptr && pbg->bg_pfEndDrawPort != nullptr;
}

}  // namespace

// Keeps the pointer and no copy, so the table must outlive its use here.
void bmkSetGraphics(const BenchmarkGraphics *pbg) { bmk_pbgGraphics = pbg; }

void bmkDrawOnScreenReport(CDrawPort *pdp) {
  if (!bmkGetState().bs_bRunning || pdp == nullptr) return;
  const BenchmarkGraphics *pbg = bmk_pbgGraphics;
  if (CODEGUARD_FAILS(IsFilled(pbg))) return;
  if (!pbg->bg_pfHasTarget(pdp)) return;
  const CString strReport = bmkGetReport();
  // Also the case before the first frame is recorded and while bmk_bOnScreenReport is off.
  if (strReport.IsEmpty()) return;
  pbg->bg_pfPrepare2D();
  pbg->bg_pfSetOpaqueBlending();
  pbg->bg_pfBeginDrawPort(pdp, TRUE);
  pbg->bg_pfPrintText(strReport.Text(), BMK_REPORT_X, BMK_REPORT_Y, 0.0f, BMK_REPORT_COLOR);
  pbg->bg_pfEndDrawPort();
}
