#pragma once
// The engine's own key codes (17 to 165 with gaps, -1 for no key), their long
// and short names and their US-English characters, with the lookup tables
// built from them: scan code to key, character to key, shifted character to
// key. Scan codes are set-1 make codes, plus 0x100 for keys sent with the E0
// prefix.

#include "core/strings/string.h"
#include "core/types.h"

constexpr SLONG INP_NO_KEY = -1;
constexpr INDEX INP_KEY_COUNT = 256;
constexpr INDEX INP_SCAN_CODE_COUNT = 512;
constexpr UBYTE INP_NO_CHAR = 0xFF;

struct InpKeyRecord {
  UBYTE kr_ubChar;         // unshifted character, INP_NO_CHAR for none
  UBYTE kr_ubShiftedChar;  // shifted character, INP_NO_CHAR for none
  CString kr_strLongName;  // empty for codes without a key
  CString kr_strShortName;
};

// One defined key: its code, its scan code, its long name (the short name
// null when it is the long one) and its characters.
struct InpKeyDefinition {
  SLONG kd_slKey;
  SLONG kd_slScanCode;
  const CHAR *kd_strLongName;
  const CHAR *kd_strShortName;
  UBYTE kd_ubChar;
  UBYTE kd_ubShiftedChar;
};

// The defined keys in ascending code order; usable before the tables are built.
INDEX inpGetKeyDefinitionCount(void);
const InpKeyDefinition &inpGetKeyDefinition(INDEX i);

// Filled by inpBuildKeyTables.
extern InpKeyRecord inp_akrKeys[INP_KEY_COUNT];

// Fills the key records and the lookup tables.
void inpBuildKeyTables(void);
// -1 for scan codes outside 0 to 511 or without a key.
SLONG inpScanCodeToKey(SLONG slScanCode);
// Upper-case letters are looked up among the shifted characters, everything
// else among the unshifted ones; -1 when none.
SLONG inpCharToKey(CHAR ch);
// "error" for codes outside 0 to 255; empty for codes without a key.
CString inpGetKeyName(SLONG slKey, BOOL bShort);
