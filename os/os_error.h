#pragma once
// The system's text for an error code (errno).

#include "core/types.h"

#include <cstddef>

// Writes the text, zero-terminated and cut to the buffer, into strBuffer.
void osGetErrorText(SLONG slCode, char *strBuffer, size_t ctSize);
