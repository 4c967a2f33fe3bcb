#pragma once
// What the crash handler does on the faulting thread. Signal-safe throughout.

#include "core/crash/crash_handler.h"
#include "os/os_crash.h"

// Frames listed in a crash report at most.
constexpr INDEX CRH_MAX_REPORT_FRAMES = 100;

// Appends the crash report to the report file (unless in stealth mode), logs
// the crash and tells the user.
void crhHandleCrash(const OsCrashContext &ctx);
