#pragma once
// System windows: one per window of the window layer that has no parent.
// Positions are those of the client area's top-left corner in screen pixels.

#include "core/types.h"

struct OsWindow;

// Starts the video and event subsystems once; the process quits only when
// the window layer says so. FALSE when there is no video at all.
BOOL osVideoInitialize(void);
// Windows can reach a user: the video starts on a driver with a screen, or
// the headless driver it runs on was asked for by name (SDL_VIDEODRIVER, as
// tests and headless runs do). FALSE when the system fell back to a driver
// without a screen because no display answered.
BOOL osVideoHasDisplay(void);

// Null when the system refuses.
// What a top-level window is to the desktop: the application's window has a
// taskbar button; the others have none and are kept with it (a utility
// window, or a popup such as a menu).
enum OsWindowRole : SLONG { OWR_APPLICATION = 0, OWR_UTILITY = 1, OWR_POPUP = 2 };
OsWindow *osWindowCreate(const char *strTitle, SLONG slX, SLONG slY, SLONG slWidth, SLONG slHeight, BOOL bBorderless,
                         BOOL bResizable, OsWindowRole owr);
// The role the window was created with, as the system keeps it.
OsWindowRole osWindowGetRole(OsWindow *pow);
void osWindowDestroy(OsWindow *pow);
// The identifier that events carry.
ULONG osWindowID(OsWindow *pow);
void osWindowSetTitle(OsWindow *pow, const char *strTitle);
void osWindowShow(OsWindow *pow);
void osWindowHide(OsWindow *pow);
void osWindowMaximize(OsWindow *pow);
void osWindowMinimize(OsWindow *pow);
void osWindowRaise(OsWindow *pow);
// Gives the window the keyboard focus itself, also where no window manager
// hands it on (ignored where the system does not let a program do that).
void osWindowTakeFocus(OsWindow *pow);
BOOL osWindowIsMaximized(OsWindow *pow);
BOOL osWindowIsMinimized(OsWindow *pow);
// Frame sizes around the client area (0 where the system has none).
void osWindowGetBorders(OsWindow *pow, SLONG &slLeft, SLONG &slTop, SLONG &slRight, SLONG &slBottom);
void osWindowSetClientRect(OsWindow *pow, SLONG slX, SLONG slY, SLONG slWidth, SLONG slHeight);
void osWindowGetClientRect(OsWindow *pow, SLONG &slX, SLONG &slY, SLONG &slWidth, SLONG &slHeight);
// Copies 32-bit 0xAARRGGBB pixels, row by row from the top, into the window.
void osWindowPresent(OsWindow *pow, const ULONG *pulPixels, SLONG slWidth, SLONG slHeight);
// The window's own pixels, when they take 0xAARRGGBB pixels as they are (the
// alpha bits not shown), for writing a frame straight into them: rows from
// the top, the pitch and the size in pixels. Null when they take another
// layout (then osWindowPresent). osWindowShowPixels shows what was written.
ULONG *osWindowGetPixels(OsWindow *pow, SLONG &slPitch, SLONG &slWidth, SLONG &slHeight);
void osWindowShowPixels(OsWindow *pow);
// Confines the mouse to a rectangle of the client area; null frees it.
void osWindowSetMouseRect(OsWindow *pow, const SLONG *pslRect);
// The confining rectangle (left, top, right, bottom); false when the mouse is free.
BOOL osWindowGetMouseRect(OsWindow *pow, SLONG *pslRect);
