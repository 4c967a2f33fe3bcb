#pragma once
// The kinds of input events that travel through the GUI: mouse event types
// are the window layer's; keyboard event types are the GUI's own.

#include "platform/window/window.h"

enum KeyboardEventType : SLONG {
  KET_NONE = 0,
  KET_KEY_PRESS = 1,
  KET_KEY_RELEASE = 2,
};
