#pragma once
// Writes already formatted text of a type: cut into pieces at line feeds,
// each piece written to the history ring and the channels that accept it.
// Allocates nothing while the output is not held (a fatal error releases it
// first), so the fatal error of an exhausted heap can use it.

#include "core/types.h"

void conWriteText(ULONG ulType, const char *strText);
