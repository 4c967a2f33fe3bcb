#pragma once
// Names of processor exceptions in crash reports.

#include "core/types.h"

// The name of a known exception code, or null for any other code.
const char *crhGetExceptionName(ULONG ulCode);
