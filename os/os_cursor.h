#pragma once
// Mouse cursors and the system's mouse pointer.

#include "core/types.h"

struct OsCursor;
struct OsWindow;

// A 32 x 32 colour cursor from 0xAARRGGBB pixels, first row at the top. Null
// where the system has no cursors (as without a display).
OsCursor *osCursorCreate(const ULONG *pulPixels, SLONG slHotX, SLONG slHotY);
void osCursorFree(OsCursor *poc);
void osCursorSet(OsCursor *poc);
void osCursorShow(BOOL bShow);
// Moves the pointer to a screen position; FALSE when the system cannot move
// it on the screen (video drivers without a global pointer).
BOOL osMouseWarp(SLONG slX, SLONG slY);
// Moves the pointer to a screen position inside the window; the system then
// reports the move as one motion event of that window.
void osMouseWarpInWindow(OsWindow *pow, SLONG slX, SLONG slY);
// Keeps mouse events coming while a button is held outside the windows.
void osMouseCapture(BOOL bCapture);
