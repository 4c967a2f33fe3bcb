#pragma once
// The two text hashes: h = rotate-left(h, 4) + c over the bytes, each byte
// taken as a signed 8-bit value, wrapping at 32 bits. These values key stored
// and shared tables, so they must never change.

#include "core/types.h"

ULONG strHash(const CHAR *str);
// The same over the upper-case folding of each byte.
ULONG strHashNoCase(const CHAR *str);
