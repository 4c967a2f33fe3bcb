#pragma once
// The running process's ID.

#include "core/types.h"

ULONG osGetProcessID(void);
