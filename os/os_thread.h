#pragma once
// Operating-system threads: start, identity and scheduling priority. Every
// started thread gets an alternate signal stack and its stack bounds
// remembered, so that a fault on it can be reported.

#include "core/types.h"

typedef void (*OsThreadStart)(void *pvArgument);

// Starts a detached thread running the function with the argument. The ID and
// handle are stored before the function starts running, so it may rely on
// them; FALSE (and nothing started) when the system refuses.
BOOL osStartThread(OsThreadStart pfStart, void *pvArgument, SLONG &slThreadID, UQUAD &uqHandle);
// The calling thread's handle.
UQUAD osGetCurrentThreadHandle(void);

// Scheduling priorities, from the lowest.
enum OsThreadPriority {
  OTP_IDLE = 0,
  OTP_BELOW_NORMAL,
  OTP_NORMAL,
  OTP_ABOVE_NORMAL,
  OTP_TIME_CRITICAL,
};
// Sets a thread's priority relative to the process; a raise that the system
// does not allow is left undone.
void osSetThreadPriority(SLONG slThreadID, OsThreadPriority otp);
// The priority a thread has, as the nearest of the above.
OsThreadPriority osGetThreadPriority(SLONG slThreadID);
