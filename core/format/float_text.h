#pragma once
// The engine's own writer of floating-point values: the value is taken at
// single precision and converted with an eight-digit decimal conversion, in
// fixed or exponent notation, padded by the descriptor's flags and width.

#include "core/format/format_sink.h"
#include "core/format/placeholder_format.h"

// Writes fd.fd_fValue with the descriptor's flags, width and precision.
void strFormatFloat(const FormatOutput &fo, const FormatDescriptor &fd);
