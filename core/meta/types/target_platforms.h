#pragma once
// Target platforms of resource files; a platform mask has bit 0 for the PC and
// bit 1 for the Xbox. Masks are stored whole, -1 (every bit) meaning every
// platform, so the type holds any 32-bit value.

#include "core/types.h"

enum EPlatform : SLONG {
  PLA_PC = 1,
  PLA_XBOX = 2,
};
