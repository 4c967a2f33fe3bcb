#pragma once
// Format specifications of typed arguments (".2f", "04", "#08X", "-q") and the
// descriptor the formatting and scanning engines keep for the placeholder in
// hand.

#include "core/types.h"

// Descriptor flags.
enum : ULONG {
  FDF_LEFT = 0x0002,       // "-" left-justify
  FDF_PLUS = 0x0004,       // "+" sign on non-negative numbers
  FDF_BLANK = 0x0008,      // " " blank on non-negative numbers
  FDF_ZERO = 0x0010,       // "0" pad with zeros
  FDF_HASH = 0x0020,       // "#" prefix "0x" to hexadecimal
  FDF_HEXLOWER = 0x0040,   // "x"
  FDF_HEXUPPER = 0x0080,   // "X"
  FDF_QUOTE = 0x0100,      // "q" quoted text
  FDF_PRECISION = 0x0200,  // a precision was given
  FDF_WIDTH = 0x0400,      // a non-zero width was given
  FDF_EXPLOWER = 0x0800,   // "e"
  FDF_EXPUPPER = 0x1000,   // "E"
  FDF_FIXED = 0x2000,      // "f"
};

struct FormatDescriptor {
  ULONG fd_ulTag;        // the argument's tag word
  ULONG fd_ulFlags;      // FDF_ flags
  SLONG fd_slWidth;      // -1 when none
  SLONG fd_slPrecision;  // -1 when none
  UQUAD fd_uqValue;      // the argument's value bits
  FLOAT fd_fValue;       // the value of a floating-point argument
};

// Resets the descriptor for an argument: no flags, no width, no precision.
void strResetDescriptor(FormatDescriptor &fd, ULONG ulTag, UQUAD uqValue);

// Parses a specification into the descriptor's flags, width and precision.
// False when characters are left over or "#" comes without "x" or "X".
BOOL strParseFormatSpec(const char *strSpec, FormatDescriptor &fd);
