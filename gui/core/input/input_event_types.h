#pragma once
// The kinds of input events that travel through the GUI. Mouse event types
// are the window layer's; the GUI adds its own kinds to them (no event, a
// data drag passing over, an info-tip request).

#include "platform/window/window.h"

constexpr MouseEventType MET_NONE = MouseEventType(0);
constexpr MouseEventType MET_DATA_DRAG_OVER = MouseEventType(14);
constexpr MouseEventType MET_REQUEST_INFOTIP = MouseEventType(15);

enum KeyboardEventType : SLONG {
  KET_NONE = 0,
  KET_KEY_PRESS = 1,
  KET_KEY_RELEASE = 2,
};
