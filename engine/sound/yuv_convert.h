#pragma once
// The conversion of a decoded movie frame from planar YUV into the formats a
// movie texture is uploaded in; the graphics layer calls it when it uploads a
// movie frame.

#include "core/types.h"
#include "platform/gfx/gfx_types.h"

// A planar YV12 frame as the decoder leaves it: one chroma sample of each
// plane serves a 2 x 2 block of luma samples.
struct MovieFramePlanes {
  const UBYTE *mfp_pubY = nullptr;
  const UBYTE *mfp_pubU = nullptr;
  const UBYTE *mfp_pubV = nullptr;
  SLONG mfp_slPitchY = 0;       // bytes from one luma row to the next
  SLONG mfp_slPitchChroma = 0;  // bytes from one chroma row to the next
};

// Converts one frame of width x height pixels. A GFX_YV12 source is a
// MovieFramePlanes record; it becomes packed 4:2:2 (bytes Y0 U Y1 V) for
// GFX_YUV and 32-bit pixels (bytes B G R 255) for any other destination. A
// source in the destination's own format is copied. Other sources write
// nothing.
void movConvertYUVFrame(const void *pvSource, void *pvDestination, PIX pixWidth, PIX pixHeight,
                        GfxColorFormat eSourceFormat, GfxColorFormat eDestinationFormat);
