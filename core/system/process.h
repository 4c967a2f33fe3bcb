#pragma once
// Running programs, the environment and the process exit.

#include "core/containers/static_stack_array.h"
#include "core/strings/string.h"

// Starts the program (found along PATH when the path has no "/") with the
// arguments, without waiting. The process handle, or -1 after logging the
// error line.
SQUAD sysStartProcess(const CHAR *strProgram, const CStaticStackArray<CString> &astrArgs);

// Waits for a started process to end: its exit code, or -1 when waiting fails
// (an invalid handle returns at once).
SLONG sysWaitForProcess(SQUAD hProcess);

// Gives up a started process that nobody will wait for: it runs on, and is
// reaped when it ends instead of lingering as a zombie. An invalid handle
// changes nothing.
void sysReleaseProcess(SQUAD hProcess);

// Runs a command and waits for it: the command's exit code, or -1 when it
// cannot be started. The command is an argument vector, never a text for a
// command interpreter, so that no file name can change what runs. Its
// standard input is empty, so it never waits for a user nobody asked. With
// strOutputFile the command's standard output and standard error replace that
// file.
SLONG sysRunShellCommand(const CStaticStackArray<CString> &astrCommand, const CHAR *strOutputFile = nullptr);

// The variable's value; empty when it is not set.
CString sysGetEnv(const CHAR *strName);

// Ends the process through the C runtime's exit.
[[noreturn]] void sysExit(SLONG slExitCode);
