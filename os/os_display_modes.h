#pragma once
// The display modes a display offers, and putting a system window into full
// screen in one of them or taking it out again.

#include <vector>

#include "core/types.h"

struct OsWindow;

struct OsDisplayMode {
  SLONG dm_slWidth = 0;
  SLONG dm_slHeight = 0;
  SLONG dm_slBitsPerPixel = 0;  // of the mode's pixel format
  SLONG dm_slRefreshRate = 0;   // Hz; 0 when unknown
};

enum OsDisplayModeResult : SLONG {
  ODM_OK = 0,
  ODM_BADMODE = 1,  // the display offers no such mode
  ODM_FAILED = 2,   // the system refused otherwise
};

// The modes of a display; empty when there is none.
void osListDisplayModes(INDEX iDisplay, std::vector<OsDisplayMode> &admModes);
// Makes the window full screen in the mode of the window's display with that
// size, depth and refresh rate (a depth or rate of 0 takes any).
OsDisplayModeResult osSetFullScreenMode(OsWindow *pow, SLONG slWidth, SLONG slHeight, SLONG slBitsPerPixel,
                                        SLONG slRefreshRate);
// Back to a window on the desktop in its own mode.
void osLeaveFullScreen(OsWindow *pow);

// Test seam: while set, the list stands for every display's modes and
// nothing is switched; tests clear it when done.
extern const std::vector<OsDisplayMode> *os_padmTestDisplayModes;
