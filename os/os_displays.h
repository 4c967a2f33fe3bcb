#pragma once
// The displays of the desktop; display 0 is the primary one.

#include "core/types.h"

INDEX osDisplayCount(void);
// Rectangles as left, top, right, bottom. FALSE for a display that is gone.
BOOL osDisplayBounds(INDEX iDisplay, SLONG aslBounds[4], SLONG aslUsable[4]);
// The desktop display mode of a display: size, bits per pixel of its
// format and refresh rate (0 when unknown). FALSE when there is none.
BOOL osDesktopDisplayMode(INDEX iDisplay, SLONG &slWidth, SLONG &slHeight, SLONG &slBitsPerPixel, SLONG &slRefreshRate);
