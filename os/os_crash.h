#pragma once
// Operating-system side of the crash handler: fault signals on an alternate
// stack, the faulting thread's registers, stack bounds, memory probes, module
// lookup and the plain file, clock and memory reads a report needs.
//
// Everything marked "signal-safe" uses only async-signal-safe system calls and
// no allocation, so the crash handler may call it while the process is broken.

#include "core/types.h"

#include <cstdio>

// The faulting thread's state, copied out of the signal's context.
struct OsCrashContext {
  ULONG oc_ulExceptionCode;      // the fault as a processor-exception code
  SLONG oc_slSignal;             // the signal that carried it
  const char *oc_strSystemText;  // the system's own description of the signal
  UQUAD oc_uqDataAddress;        // the address whose access faulted, if any
  UQUAD oc_uqRAX, oc_uqRBX, oc_uqRCX, oc_uqRDX, oc_uqRSI, oc_uqRDI;
  UQUAD oc_uqR8, oc_uqR9, oc_uqR10, oc_uqR11, oc_uqR12, oc_uqR13, oc_uqR14, oc_uqR15;
  UQUAD oc_uqRIP, oc_uqRSP, oc_uqRBP, oc_uqFlags;
  UWORD oc_uwCS, oc_uwSS, oc_uwDS, oc_uwES, oc_uwFS, oc_uwGS;
};

// Processor-exception codes the fault signals are reported as.
enum : ULONG {
  OSX_GUARD_PAGE = 0x80000001,
  OSX_DATATYPE_MISALIGNMENT = 0x80000002,
  OSX_BREAKPOINT = 0x80000003,
  OSX_SINGLE_STEP = 0x80000004,
  OSX_ACCESS_VIOLATION = 0xC0000005,
  OSX_IN_PAGE_ERROR = 0xC0000006,
  OSX_INVALID_HANDLE = 0xC0000008,
  OSX_ILLEGAL_INSTRUCTION = 0xC000001D,
  OSX_NONCONTINUABLE_EXCEPTION = 0xC0000025,
  OSX_INVALID_DISPOSITION = 0xC0000026,
  OSX_ARRAY_BOUNDS_EXCEEDED = 0xC000008C,
  OSX_FLT_DENORMAL_OPERAND = 0xC000008D,
  OSX_FLT_DIVIDE_BY_ZERO = 0xC000008E,
  OSX_FLT_INEXACT_RESULT = 0xC000008F,
  OSX_FLT_INVALID_OPERATION = 0xC0000090,
  OSX_FLT_OVERFLOW = 0xC0000091,
  OSX_FLT_STACK_CHECK = 0xC0000092,
  OSX_FLT_UNDERFLOW = 0xC0000093,
  OSX_INT_DIVIDE_BY_ZERO = 0xC0000094,
  OSX_INT_OVERFLOW = 0xC0000095,
  OSX_PRIV_INSTRUCTION = 0xC0000096,
  OSX_STACK_OVERFLOW = 0xC00000FD,
  OSX_FATAL_APP_EXIT = 0x40000015,  // the process aborted itself
};

// Called on the faulting thread, on the alternate stack. Must be signal-safe.
typedef void (*OsCrashCallback)(const OsCrashContext &ctx);

// Installs the callback for the fault signals (segmentation, bus, floating-point,
// illegal-instruction, trap and abort), keeping the actions that were in force,
// and gives the calling thread an alternate signal stack. After the callback the
// previous action runs if there was a handler; otherwise the process ends with
// the signal's default action.
void osInstallCrashSignals(OsCrashCallback pfCallback);
// Puts back the previous actions and the calling thread's previous signal stack.
void osRestoreCrashSignals(void);
BOOL osCrashSignalsInstalled(void);

// Per-thread alternate signal stack, so that a stack overflow can still be
// reported. Install returns an opaque token that Remove takes back.
void *osInstallAltStack(void);
void osRemoveAltStack(void *pvToken);

// Remembers the calling thread's stack bounds (not signal-safe; call at thread
// start). Threads whose bounds are unknown are bounded by memory probes alone.
void osRememberStackBounds(void);
void osForgetStackBounds(void);
// The calling thread's remembered bounds, low and high; zeros when unknown.
void osGetStackBounds(UQUAD &uqLow, UQUAD &uqHigh);
// Signal-safe: a frame of two words at the address lies on the calling thread's
// stack (when its bounds are known) and can be read.
BOOL osIsStackFrameReadable(UQUAD uqFrame);
// Signal-safe: reads the saved frame pointer and return address of a frame
// that osIsStackFrameReadable accepts; FALSE (nothing read) otherwise.
BOOL osReadStackFrame(UQUAD uqFrame, UQUAD &uqNextFrame, UQUAD &uqReturn);

// Signal-safe: the module mapped at the address. Fills the file name (cut to
// the buffer, always terminated), the 1-based number of the module's loadable
// segment that holds the address and the offset inside it. An address outside
// every mapping names the executable with segment and offset 0. FALSE when the
// address lies in memory that no module file backs.
BOOL osFindModuleOfAddress(UQUAD uqAddress, char *strName, size_t ctNameSize, ULONG &ulSection, UQUAD &uqOffset);

// Signal-safe: the executable's full path (cut to the buffer, terminated).
// FALSE when it cannot be read.
BOOL osGetExecutablePathSafe(char *strPath, size_t ctSize);

// Local calendar time, signal-safe: the time-zone offset is taken when the
// signals are installed (or by osCaptureTimeZone, which is not signal-safe).
struct OsLocalTime {
  SLONG olt_slYear, olt_slMonth, olt_slDay, olt_slHour, olt_slMinute, olt_slSecond;
};
void osCaptureTimeZone(void);
void osGetLocalTimeSafe(OsLocalTime &olt);

// Signal-safe: available physical memory in bytes (0 when it cannot be read).
UQUAD osGetAvailableMemorySafe(void);

// Signal-safe raw output. The report file is opened for appending, created when
// missing, written through to the disk and locked against every other writer:
// -1 when it cannot be opened or is in use.
SLONG osOpenReportFile(const char *strFileName);
void osWriteFile(SLONG iFile, const char *pch, size_t ct);
void osCloseFile(SLONG iFile);
void osWriteStdErr(const char *pch, size_t ct);
// The descriptor under a C stream, for signal-safe writes to it; -1 for null.
SLONG osGetStreamDescriptor(FILE *pfile);
