#pragma once
// Full-screen graphics: switching the main window into a display mode and
// back to the desktop.

#include "platform/gfx/gfx_api.h"

// Makes the main window full screen in the mode; when the refresh rate or
// the depth (32 or 16 bits) is not offered, the system's rate and then the
// nearest depth (24 or 15 bits) are tried. FALSE, with the reason logged,
// when no mode could be set.
BOOL gfxSetDisplayMode(const GfxDisplayMode &dm);
// Returns the main window to the desktop in the desktop's own mode.
void gfxResetDisplayMode(void);
