#pragma once
// The operating system's number for the calling thread.

#include "core/types.h"

// Positive and unique among the live threads of the process; never 0 or -1.
SLONG osGetThreadID(void);
