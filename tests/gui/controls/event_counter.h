#pragma once
// An event receiver for the control suites that counts the events reaching
// it in the INDEX it was subscribed with. Kept out of the fixture header,
// which other suites include beside a counter of their own.

#include "gui/core/input/gui_events.h"

inline ULONG CountEvent(void *pvCount, CGuiObject *) {
  (*static_cast<INDEX *>(pvCount))++;
  return 1;
}
