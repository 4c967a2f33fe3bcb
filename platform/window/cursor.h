#pragma once
// The mouse cursor: position, visibility, the current shape, cursors built
// from pixels, capture, confinement and the mouse acquired by an input device.

#include "core/math/box.h"
#include "core/math/vector.h"
#include "core/types.h"

class COSWindow;
struct OsCursor;

constexpr INDEX WND_CURSOR_SIZE = 32;

// A cursor of the layer: the system's cursor where there is one, and the
// image as shown (alpha 0 or 255).
struct WndCursor {
  OsCursor *wc_pocSystem;
  ULONG wc_aulPixels[WND_CURSOR_SIZE * WND_CURSOR_SIZE];
  Vector2l wc_vHotSpot;
};

// In screen pixels: the layer's record of where the mouse was last seen.
Vector2l wndGetCursorPos(void);
void wndSetCursorPos(const Vector2l &v);
void wndShowCursor(void);
void wndHideCursor(void);
BOOL wndIsCursorVisible(void);
// The cursor holder applied while the mouse is over the layer's windows.
void wndSetCursor(WndCursor **ppwc);
// 32 rows of 32 pixels 0xAARRGGBB, first row at the top; null on failure.
WndCursor **wndCreateCursorFromPixels(const ULONG *pulPixels, const Vector2l &vHotSpot);
void wndSetCapture(COSWindow *pwnd);
COSWindow *wndGetCapture(void);
void wndClipCursor(const Box2l &boxScreen);
void wndUnclipCursor(void);
void wndAcquireMouse(void);
void wndReleaseMouse(void);
BOOL wndIsMouseAcquired(void);
// Queues a probe for the layer's window under a screen point, if any.
void wndProbeMouse(const Vector2l &vScreen);

// Sets a cursor on the system at once.
void wndApplyCursor(WndCursor **ppwc);
