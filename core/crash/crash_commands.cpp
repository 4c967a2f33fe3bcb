// Console functions that provoke a crash, a stack overflow or a fatal error,
// so that the crash handler and the fatal-error path can be exercised.

#include "core/crash/crash_handler.h"
#include "core/log/console.h"

namespace {
// Read through a volatile pointer, so no compiler proves it null and the
// sanitizer's null check does not stop the fault from happening.
volatile int *volatile crh_piNowhere = nullptr;

__attribute__((no_sanitize("undefined"))) void TouchNowhere(void) { *crh_piNowhere = 0; }

// Each level keeps a buffer alive across the call, so the recursion can
// neither become a loop nor keep its frames small.
__attribute__((noinline)) INDEX RecurseForever(INDEX iDepth) {
  volatile char achFrame[256];
  if (iDepth < 0) return 0;  // never: the stack runs out first
  achFrame[iDepth & 255] = char(iDepth);
  INDEX iResult = RecurseForever(iDepth + 1);
  return iResult + achFrame[(iDepth + 1) & 255];
}
}  // namespace

void dbgMakeAccessViolation(INDEX iDoIt) {
  if (iDoIt != 0) {
    conWarning("dbgMakeAccessViolation(0) will crash the application!\n");
    return;
  }
  TouchNowhere();
}

void dbgMakeStackOverflow(INDEX iDoIt) {
  if (iDoIt != 0) {
    conWarning("dbgMakeStackOverflow(0) will crash the application!\n");
    return;
  }
  RecurseForever(0);
}

void dbgMakeFatalError(INDEX iDoIt) {
  if (iDoIt != 0) {
    conWarning("dbgMakeFatalError(0) will crash the application!\n");
    return;
  }
  conFatalError("dbgMakeFatalError()\n");
}
