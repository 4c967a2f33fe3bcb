#pragma once
// Target platforms of resource files; a platform mask has bit 0 for the PC and
// bit 1 for the Xbox.

enum EPlatform {
  PLA_PC = 1,
  PLA_XBOX = 2,
};
