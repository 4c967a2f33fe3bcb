#pragma once
// Begins a control's draw port with the pixel projection for drawing
// primitives, and ends it however the painting leaves.

#include "platform/gfx/draw_port.h"

class CPixelFrame {
public:
  explicit CPixelFrame(CDrawPort *pdp) { gfxBeginDrawPort(pdp, TRUE); }
  ~CPixelFrame(void) { gfxEndDrawPort(); }
  CPixelFrame(const CPixelFrame &) = delete;
  CPixelFrame &operator=(const CPixelFrame &) = delete;
};
