#pragma once
// Converting a movie's decoded frames into the pixel formats of the
// graphics API.

#include "platform/gfx/gfx_types.h"

// Converts one frame of that size from the source format to the
// destination format.
void movConvertYUVFrame(const void *pvSource, void *pvDestination, PIX pixWidth, PIX pixHeight,
                        GfxColorFormat eSource, GfxColorFormat eDestination);
