#pragma once
// The application run: the one road from the executable's entry into the
// system and back out. It splits the command line, brings the core up in a
// fixed order, calls the caller's main function, takes the core down again
// and gives the process exit code.

#include "core/types.h"

typedef void CoreMainFunction(void);

// The longest native path of the executable kept, terminator included.
constexpr INDEX COR_EXECUTABLE_PATH_SIZE = 4096;

// Keeps the command line (not a copy) and the show flag, splits the line,
// takes the executable's path and runs the core main. The options text must
// stay valid for the whole run.
SLONG corStartCore(CoreMainFunction *pfMain, const CHAR *strCommandLine, SLONG slShowFlag, const CHAR *strOptions);
// Brings the core up, calls the main function and takes the core down;
// returns 0. A CException that escapes is a fatal error (exit code 1).
SLONG corMain(CoreMainFunction *pfMain, const CHAR *strOptions);

// The core start record.
const CHAR *corGetCommandLine(void);
// Kept for the window layer; the core does not interpret it.
SLONG corGetShowFlag(void);
// The executable's full native path (UTF-8); empty before the run takes it.
const CHAR *corGetExecutableFullPath(void);
