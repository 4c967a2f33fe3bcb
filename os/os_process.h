#pragma once
// Processes: started from an argument vector (never through a shell), waited
// for, and the exit of our own.

#include "core/types.h"

#include <string>

// Starts the program with the null-terminated argument vector (argv[0] first);
// a program name without "/" is searched along PATH. With strOutputFile, the
// program's standard output replaces that file. With bNoTerminal, standard
// input reads /dev/null and standard error joins the output file (when one
// is given), so the program never waits on a terminal nobody watches. The
// process id, or -1 with the system's text for the error in strError.
SQUAD osStartProcess(const char *strProgram, const char *const *apstrArgs, std::string &strError,
                     const char *strOutputFile = nullptr, BOOL bNoTerminal = FALSE);

// Waits for a process started above: its exit code (128 + the signal number
// when a signal ended it), or -1 when it cannot be waited for.
SLONG osWaitForProcess(SQUAD slProcess);

// Leaves a process started above to run on its own: nobody waits for it, and
// it is reaped in the background when it ends, so it never lingers as a
// zombie. Nothing happens for an id of 0 or less.
void osReleaseProcess(SQUAD slProcess);

// Starts a program that nobody waits for: it is reaped in the background.
BOOL osStartDetachedProcess(const char *strProgram, const char *const *apstrArgs);

// Ends the process through the C runtime's exit.
[[noreturn]] void osExitProcess(SLONG slExitCode);
