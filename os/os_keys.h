#pragma once
// The system's key scan codes as set-1 make codes (0x100 added for keys sent
// with the E0 prefix).

#include "core/types.h"

// -1 for keys without a set-1 code.
SLONG osScanCodeToSet1(SLONG slSystemScanCode);
// The system scan code of a set-1 code, -1 when none maps to it.
SLONG osSet1ToScanCode(SLONG slSet1);
// The mapped system scan codes, for walking the table.
INDEX osMappedScanCodeCount(void);
SLONG osMappedScanCodeAt(INDEX i);
