#pragma once
// The window procedure: the messages that the system's translated events
// become, turned into window events for the handlers.

#include "platform/window/window.h"

enum WindowMessageKind : SLONG {
  WNDM_SETFOCUS,   // focus arrives; the other window is the one that had it
  WNDM_KILLFOCUS,  // focus leaves; the other window is the one that gets it
  WNDM_CLOSE,
  WNDM_ACTIVATEAPP,  // parameter: nonzero when activated
  WNDM_KEYDOWN,      // parameter: set-1 scan code
  WNDM_KEYUP,
  WNDM_MOUSE,       // parameter: MouseEventType
  WNDM_MOUSEWHEEL,  // parameter: signed notches
  WNDM_PAINT,
  WNDM_MOVESIZE,
  WNDM_DISPLAYCHANGE,
  WNDM_SETCURSOR,
};

struct WindowMessage {
  SLONG wm_eKind;
  COSWindow *wm_pwnd;
  SLONG wm_slParam = 0;
  BOOL wm_bRepeat = FALSE;
  COSWindow *wm_pwndOther = nullptr;
};

// Nonzero when a handler took the message.
BOOL wndProcedure(const WindowMessage &wm);
