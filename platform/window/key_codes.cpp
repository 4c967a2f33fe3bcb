/*
 * Turns one constant list of key definitions into arrays for direct lookup. inpBuildKeyTables
 * spreads each definition over its key record and the scan code and character tables, and the scan
 * code, character and name lookups then read only those arrays. It must run before them: until
 * then the tables hold zeros rather than INP_NO_KEY, and the names are empty. The two definition
 * accessors read the constant list and do not depend on it.
 */
#include "platform/window/key_codes.h"

InpKeyRecord inp_akrKeys[INP_KEY_COUNT];

// Indexed by scan code, with the E0-prefixed keys in the upper half: 0x1C gives key 101, 0x11C
// gives key 165.
static SLONG inp_aslScanCodeToKey[INP_SCAN_CODE_COUNT];
// Indexed by the character as an unsigned byte, so 256 entries cover every value.
static SLONG inp_aslCharToKey[256];
static SLONG inp_aslShiftedCharToKey[256];

namespace {
constexpr UBYTE NC = INP_NO_CHAR;

// In ascending code order: the first key entered keeps a shared character.
// clang-format off
constexpr InpKeyDefinition inp_akdKeys[] = {
  {17, 0x02, "1", nullptr, '1', '!'},   {18, 0x03, "2", nullptr, '2', '@'},
  {19, 0x04, "3", nullptr, '3', '#'},   {20, 0x05, "4", nullptr, '4', '$'},
  {21, 0x06, "5", nullptr, '5', '%'},   {22, 0x07, "6", nullptr, '6', '^'},
  {23, 0x08, "7", nullptr, '7', '&'},   {24, 0x09, "8", nullptr, '8', '*'},
  {25, 0x0A, "9", nullptr, '9', '('},   {26, 0x0B, "0", nullptr, '0', ')'},
  {27, 0x0C, "-", nullptr, '-', '_'},   {28, 0x0D, "=", nullptr, '=', '+'},

  {32, 0x10, "Q", nullptr, 'q', 'Q'},   {33, 0x11, "W", nullptr, 'w', 'W'},
  {34, 0x12, "E", nullptr, 'e', 'E'},   {35, 0x13, "R", nullptr, 'r', 'R'},
  {36, 0x14, "T", nullptr, 't', 'T'},   {37, 0x15, "Y", nullptr, 'y', 'Y'},
  {38, 0x16, "U", nullptr, 'u', 'U'},   {39, 0x17, "I", nullptr, 'i', 'I'},
  {40, 0x18, "O", nullptr, 'o', 'O'},   {41, 0x19, "P", nullptr, 'p', 'P'},
  {42, 0x1A, "[", nullptr, '[', '{'},   {43, 0x1B, "]", nullptr, ']', '}'},
  {44, 0x2B, "\\", nullptr, '\\', '|'},

  {48, 0x1E, "A", nullptr, 'a', 'A'},   {49, 0x1F, "S", nullptr, 's', 'S'},
  {50, 0x20, "D", nullptr, 'd', 'D'},   {51, 0x21, "F", nullptr, 'f', 'F'},
  {52, 0x22, "G", nullptr, 'g', 'G'},   {53, 0x23, "H", nullptr, 'h', 'H'},
  {54, 0x24, "J", nullptr, 'j', 'J'},   {55, 0x25, "K", nullptr, 'k', 'K'},
  {56, 0x26, "L", nullptr, 'l', 'L'},   {57, 0x27, ";", nullptr, ';', ':'},
  {58, 0x28, "'", nullptr, '\'', '"'},

  {64, 0x2C, "Z", nullptr, 'z', 'Z'},   {65, 0x2D, "X", nullptr, 'x', 'X'},
  {66, 0x2E, "C", nullptr, 'c', 'C'},   {67, 0x2F, "V", nullptr, 'v', 'V'},
  {68, 0x30, "B", nullptr, 'b', 'B'},   {69, 0x31, "N", nullptr, 'n', 'N'},
  {70, 0x32, "M", nullptr, 'm', 'M'},   {71, 0x33, ",", nullptr, ',', '<'},
  {72, 0x34, ".", nullptr, '.', '>'},   {73, 0x35, "/", nullptr, '/', '?'},

  {81, 0x3B, "F1", nullptr, NC, NC},    {82, 0x3C, "F2", nullptr, NC, NC},
  {83, 0x3D, "F3", nullptr, NC, NC},    {84, 0x3E, "F4", nullptr, NC, NC},
  {85, 0x3F, "F5", nullptr, NC, NC},    {86, 0x40, "F6", nullptr, NC, NC},
  {87, 0x41, "F7", nullptr, NC, NC},    {88, 0x42, "F8", nullptr, NC, NC},
  {89, 0x43, "F9", nullptr, NC, NC},    {90, 0x44, "F10", nullptr, NC, NC},
  {91, 0x57, "F11", nullptr, NC, NC},   {92, 0x58, "F12", nullptr, NC, NC},

  {96, 0x01, "Escape", "Esc", 27, 27},
  {97, 0x29, "Tilde", "~", '`', '~'},
  {98, 0x0E, "Backspace", "Bcs", 8, 8},
  {99, 0x0F, "Tab", nullptr, 9, 9},
  {100, 0x3A, "Caps Lock", "CL", NC, NC},
  {101, 0x1C, "Enter", "Ent", 13, 13},
  {102, 0x39, "Space", "Spc", 32, 32},

  {112, 0x2A, "Left Shift", "LS", NC, NC},
  {113, 0x36, "Right Shift", "RS", NC, NC},
  {114, 0x1D, "Left Control", "LC", NC, NC},
  {115, 0x11D, "Right Control", "RC", NC, NC},
  {116, 0x38, "Left Alt", "LA", NC, NC},
  {117, 0x138, "Right Alt", "RA", NC, NC},
  {118, 0x15B, "Left Win", "LW", NC, NC},
  {119, 0x15C, "Right Win", "RW", NC, NC},
  {120, 0x15D, "Right App", "App", NC, NC},

  {128, 0x148, "Arrow Up", "AU", NC, NC},
  {129, 0x150, "Arrow Down", "AD", NC, NC},
  {130, 0x14B, "Arrow Left", "AL", NC, NC},
  {131, 0x14D, "Arrow Right", "AR", NC, NC},
  {132, 0x152, "Insert", "Ins", NC, NC},
  {133, 0x153, "Delete", "Del", NC, NC},
  {134, 0x147, "Home", "Hom", NC, NC},
  {135, 0x14F, "End", nullptr, NC, NC},
  {136, 0x149, "Page Up", "PU", NC, NC},
  {137, 0x151, "Page Down", "PD", NC, NC},
  {138, 0x137, "Print Screen", "PScr", NC, NC},
  {139, 0x46, "Scroll Lock", "Scrl", NC, NC},
  {140, 0x45, "Pause", "Brk", NC, NC},

  {144, 0x52, "Num 0", "N0", '0', '0'}, {145, 0x4F, "Num 1", "N1", '1', '1'},
  {146, 0x50, "Num 2", "N2", '2', '2'}, {147, 0x51, "Num 3", "N3", '3', '3'},
  {148, 0x4B, "Num 4", "N4", '4', '4'}, {149, 0x4C, "Num 5", "N5", '5', '5'},
  {150, 0x4D, "Num 6", "N6", '6', '6'}, {151, 0x47, "Num 7", "N7", '7', '7'},
  {152, 0x48, "Num 8", "N8", '8', '8'}, {153, 0x49, "Num 9", "N9", '9', '9'},
  {154, 0x53, "Num .", "N.", '.', '.'},

  {160, 0x145, "Num Lock", "NL", NC, NC},
  {161, 0x135, "Num /", "N/", '/', '/'},
  {162, 0x37, "Num *", "N*", '*', '*'},
  {163, 0x4A, "Num -", "N-", '-', '-'},
  {164, 0x4E, "Num +", "N+", '+', '+'},
  {165, 0x11C, "Num Enter", "NE", NC, NC},
};
// clang-format on

void EnterChar(SLONG *aslTable, UBYTE ub, SLONG slKey) {
  // An occupied slot is left alone, so list order decides which key owns a character: '1' is
  // entered by key 17 first, and key 145 (Num 1) then changes nothing. Skipping INP_NO_CHAR keeps
  // slot 0xFF at INP_NO_KEY.
  if (ub != INP_NO_CHAR && aslTable[ub] == INP_NO_KEY) aslTable[ub] = slKey;
}
}  // namespace

// Everything is reset before the list is read, so a repeated call gives the same result. The reset
// matters on the first call too: EnterChar takes a slot as free only when it holds INP_NO_KEY, and
// the zeros of static storage would look occupied.
void inpBuildKeyTables(void) {
  for (SLONG &sl : inp_aslScanCodeToKey) sl = INP_NO_KEY;
  for (SLONG &sl : inp_aslCharToKey) sl = INP_NO_KEY;
  for (SLONG &sl : inp_aslShiftedCharToKey) sl = INP_NO_KEY;
  for (InpKeyRecord &kr : inp_akrKeys) {
    kr.kr_ubChar = INP_NO_CHAR;
    kr.kr_ubShiftedChar = INP_NO_CHAR;
    kr.kr_strLongName.Clear();
    kr.kr_strShortName.Clear();
  }
  for (const InpKeyDefinition &kd : inp_akdKeys) {
    // Records are indexed by key code, so the gaps between codes keep the cleared values.
    InpKeyRecord &kr = inp_akrKeys[kd.kd_slKey];
    kr.kr_ubChar = kd.kd_ubChar;
    kr.kr_ubShiftedChar = kd.kd_ubShiftedChar;
    kr.kr_strLongName = kd.kd_strLongName;
    // Tab has no short name of its own, so both of its names read "Tab"; Escape gets "Esc".
    kr.kr_strShortName = kd.kd_strShortName != nullptr ? kd.kd_strShortName : kd.kd_strLongName;
    // Plain assignment, unlike the characters: each scan code occurs once in the list, and a
    // duplicate added later would take the slot from the earlier key.
    inp_aslScanCodeToKey[kd.kd_slScanCode] = kd.kd_slKey;
    EnterChar(inp_aslCharToKey, kd.kd_ubChar, kd.kd_slKey);
    EnterChar(inp_aslShiftedCharToKey, kd.kd_ubShiftedChar, kd.kd_slKey);
  }
}

INDEX inpGetKeyDefinitionCount(void) { return INDEX(sizeof(inp_akdKeys) / sizeof(inp_akdKeys[0])); }

// i is a position in the list, not a key code, and must lie in 0 to inpGetKeyDefinitionCount() -
// 1: position 0 is key 17.
const InpKeyDefinition &inpGetKeyDefinition(INDEX i) { return inp_akdKeys[i]; }

SLONG inpScanCodeToKey(SLONG slScanCode) {
  if (slScanCode < 0 || slScanCode >= INP_SCAN_CODE_COUNT) return INP_NO_KEY;
  return inp_aslScanCodeToKey[slScanCode];
}

// Only 'A' to 'Z' reach the shifted table. 'a' and 'A' both give key 49, '*' gives 162 (Num *)
// rather than 24, and '!' gives INP_NO_KEY because no key has it unshifted.
SLONG inpCharToKey(CHAR ch) {
  // CHAR may be signed; the cast keeps bytes from 0x80 up from becoming negative indexes.
  const UBYTE ub = UBYTE(ch);
  if (ub >= 'A' && ub <= 'Z') return inp_aslShiftedCharToKey[ub];
  return inp_aslCharToKey[ub];
}

CString inpGetKeyName(SLONG slKey, BOOL bShort) {
  if (slKey < 0 || slKey >= INP_KEY_COUNT) return CString("error");
  const InpKeyRecord &kr = inp_akrKeys[slKey];
  return bShort ? kr.kr_strShortName : kr.kr_strLongName;
}
