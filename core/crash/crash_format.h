#pragma once
// A C-style formatter for crash reports that allocates nothing and takes no
// lock, so a signal handler may use it. It knows the flags "0" and "-", a
// decimal width, the length modifiers "l", "ll" and "z", and the conversions
// d, i, u, x, X, c, s and "%%"; anything else is copied as written.

#include <cstdarg>

#include "core/types.h"

// Writes at most ctSize-1 characters and a terminating zero; returns the
// number of characters written.
size_t crhFormatV(char *strBuffer, size_t ctSize, const char *strFormat, va_list args);
size_t crhFormat(char *strBuffer, size_t ctSize, const char *strFormat, ...) __attribute__((format(printf, 3, 4)));
