#pragma once
// The displays of the desktop; display 0 is the primary one.

#include "core/types.h"

INDEX osDisplayCount(void);
// Rectangles as left, top, right, bottom. FALSE for a display that is gone.
BOOL osDisplayBounds(INDEX iDisplay, SLONG aslBounds[4], SLONG aslUsable[4]);
