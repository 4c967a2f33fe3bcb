#pragma once
// The monitors of the desktop and the usable desktop rectangle they leave.

#include "core/containers/static_stack_array.h"
#include "core/math/box.h"
#include "core/types.h"

struct WndMonitor {
  BOOL mon_bPrimary;
  Box2l mon_boxMonitor;  // left, top, right, bottom
  Box2l mon_boxWork;     // less the task bars
};

void wndEnumMonitors(CStaticStackArray<WndMonitor> &amon);
// The union of the monitors less the task bars on the sides facing away from
// the primary monitor's centre; (0, 0, 640, 480) without a primary monitor.
Box2l wndGetUsableDesktopRect(const CStaticStackArray<WndMonitor> &amon);
