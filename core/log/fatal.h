#pragma once
// Fatal errors end the process: an FTL log line, a message box, exit code 1.
// The formatted form, conFatalError, is declared with the console.

#include "core/types.h"

// Raises a fatal error with an already formatted message. Allocates nothing
// before the message is out, so running out of memory can still report.
[[noreturn]] void conFatalErrorText(const char *strMessage);

// Ends the process through the C runtime's exit (global destructors run).
[[noreturn]] void conExitProcess(SLONG slExitCode);
