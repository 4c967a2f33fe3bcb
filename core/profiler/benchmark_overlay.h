#pragma once
// The benchmark's on-screen report. The drawing itself belongs to the
// graphics library, which fills the hook below when it starts; until then the
// report draws nothing.

#include "core/color/color.h"
#include "core/types.h"

class CDrawPort;

struct BenchmarkGraphics {
  // Whether the draw port has a target to draw into.
  BOOL (*bg_pfHasTarget)(CDrawPort *pdp);
  // The two state entries of the active graphics API that precede 2D
  // drawing: the tenth, then the ninth of its function table.
  void (*bg_pfPrepare2D)(void);
  void (*bg_pfSetOpaqueBlending)(void);
  // Pushes the draw-port state and makes the port current, with a pixel
  // projection when asked.
  void (*bg_pfBeginDrawPort)(CDrawPort *pdp, BOOL bPixelProjection);
  void (*bg_pfPrintText)(const char *strText, FLOAT fX, FLOAT fY, FLOAT fZ, COLOR col);
  void (*bg_pfEndDrawPort)(void);
};

// Where the report's text goes, and in what colour.
inline constexpr FLOAT BMK_REPORT_X = 64.0f;
inline constexpr FLOAT BMK_REPORT_Y = 8.0f;
inline constexpr COLOR BMK_REPORT_COLOR = 0xFF7FFF7Fu;

// Null empties the hook. The table must outlive its use.
void bmkSetGraphics(const BenchmarkGraphics *pbg);

// Draws the running benchmark's report into the draw port, when it has a
// target and the report is not empty.
void bmkDrawOnScreenReport(CDrawPort *pdp);
