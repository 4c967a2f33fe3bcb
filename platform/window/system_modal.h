#pragma once
// The count of open system message boxes. While it is above 0 the window
// procedure and the message pump skip their idle processing and cursor
// handling.

#include "core/types.h"

void wndEnterSystemMessageBox(void);
void wndLeaveSystemMessageBox(void);
SLONG wndGetSystemMessageBoxCount(void);
