#pragma once
// Sorting helpers.

#include "core/types.h"

// Sorts ct elements of sizeElement bytes in place with the C runtime's quick
// sort; the comparison returns a negative, zero or positive number.
void sysSortArray(void *pvElements, INDEX ct, size_t sizeElement, int (*pfCompare)(const void *pvA, const void *pvB));

// True when the first 64-bit value, read as signed, is greater (times, file times).
inline BOOL cmpIsGreaterSQUAD(SQUAD slA, SQUAD slB) { return slA > slB; }
