#include "platform/gfx/fade_factor.h"

#include <algorithm>

namespace {
FLOAT gfx_fFadeFactor = 1.0f;
}  // namespace

void gfxSetFadeFactor(FLOAT fFactor) {
  // A NaN (a fade length of 0 over a distance of 0) draws nothing rather than
  // reaching a shader as a colour.
  gfx_fFadeFactor = fFactor >= 0.0f ? std::min(fFactor, 1.0f) : 0.0f;
}

FLOAT gfxGetFadeFactor(void) { return gfx_fFadeFactor; }
