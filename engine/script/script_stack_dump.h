#pragma once
// The script call stack as text: one line per frame, from the current
// position outward, for error reports and crash reports.

#include "core/strings/string.h"

// Empty when the machine does not exist or no frame is open. A frame whose
// position lies in a function of the current module gives
// "file(line) : function\n" when the line table knows the position, else
// "start(+offset) function\n" (both in the form "#08X").
CString scrGetScriptStackDump(void);
// Logs "\nScript stack dump:\n" and the dump at debug level, keeping the
// clients' channel (2) out of it.
void scrDumpScriptStack(void);
