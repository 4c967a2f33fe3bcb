#pragma once
// The depth buffer that shadow casters are rendered into, seen from a light:
// FLOAT values 0..1, 1 the far end, layers of width x height each. The baker
// that resizes it owns it between passes.

#include "core/types.h"

struct SwrDepthBuffer {
  FLOAT *db_pfValues = nullptr;
  PIX db_pixWidth = 0;
  PIX db_pixHeight = 0;
  INDEX db_ctLayers = 0;
  INDEX db_ctValues = 0;  // width x height x layers in use
};
extern SwrDepthBuffer swr_dbDepthBuffer;

// Room for width x height x layers values; the storage is made anew only
// when there is none or fewer values are in use than asked. Values are not
// cleared.
void swrResizeDepthBuffer(PIX pixWidth, PIX pixHeight, INDEX ctLayers);
// Every value in use to 1.0.
void swrClearDepthBuffer(void);
void swrFreeDepthBuffer(void);
