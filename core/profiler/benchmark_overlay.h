#pragma once
// The benchmark's on-screen report. The drawing itself belongs to the
// graphics library, which fills its hook (BenchmarkGraphics, core/hooks.h)
// when it starts; until then the report draws nothing.

#include "core/color/color.h"
#include "core/hooks.h"
#include "core/types.h"

class CDrawPort;

// Where the report's text goes, and in what colour.
inline constexpr FLOAT BMK_REPORT_X = 64.0f;
inline constexpr FLOAT BMK_REPORT_Y = 8.0f;
inline constexpr COLOR BMK_REPORT_COLOR = 0xFF7FFF7Fu;

// Draws the running benchmark's report into the draw port, when it has a
// target and the report is not empty.
void bmkDrawOnScreenReport(CDrawPort *pdp);
