#pragma once
// The crash handler: when the program faults, a plain-text crash report (the
// exception, the faulting module, the registers and a walk of the stack) is
// appended to a report file beside the executable, one line is logged and the
// user is told; then the process ends. The same stack walk writes the code
// guard's stack dumps.

#include "core/hooks.h"
#include "core/types.h"

// The report writer (C-style format: flags "0" "-", width, "l", and d i u x
// X c s) and the script stack hook are declared with the core's hooks.

// Length of the report file name and of module names, terminator included.
constexpr size_t CRH_NAME_SIZE = 260;

// When set, no crash report and no code-guard dump is written.
extern BOOL dbg_bStealthMode;

// Installs the handler for faults, keeping what was in force before, and forms
// the report file name from the executable's path. First thing of the core main.
void crhInstallCrashHandler(void);
// Puts back what was in force before crhInstallCrashHandler.
void crhRestoreExceptionFilter(void);
void crhSetScriptStackHook(CrhScriptStackHook pfHook);
// The core's version text, written into reports and dumps; kept in a fixed
// buffer because the handler may not format or allocate.
void crhSetVersionText(const char *strVersion);
const char *crhGetVersionText(void);

// The file that crash reports are appended to: "Crash.rpt" until the handler is
// installed, then formed from the executable's path. Tests may point it
// elsewhere (cut to CRH_NAME_SIZE-1 characters).
const char *crhGetReportFileName(void);
void crhSetReportFileName(const char *strFileName);
// The report name for an executable path: its extension replaced by "rpt", or
// ".rpt" appended when the file name has none; never the executable itself.
// "Crash.rpt" when the result would not fit.
void crhMakeReportFileName(const char *strExecutable, char (&strReport)[CRH_NAME_SIZE]);

// The module file holding an address, the 1-based number of its loadable
// segment that holds the address, and the offset inside that segment. Memory
// that belongs to no mapping is answered with the executable, section 0 and
// offset 0; memory that no module file backs gives FALSE.
BOOL crhGetModuleOfAddress(const void *pvAddress, char (&strName)[CRH_NAME_SIZE], ULONG &ulSection, UQUAD &uqOffset);

// Appends the code guard's stack dump of the calling thread to a file.
void crhDumpStack(const char *strFileName);

// Console functions that provoke what the handler exists for. With a non-zero
// argument each only warns that 0 will crash the application.
void dbgMakeAccessViolation(INDEX iDoIt);
void dbgMakeStackOverflow(INDEX iDoIt);
void dbgMakeFatalError(INDEX iDoIt);
