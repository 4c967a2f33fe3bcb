/*
 * Checks the tables that translate scan codes and characters to key numbers and key numbers to
 * names. The fixture builds the tables before each test, and the tests then only read them. The
 * last one walks the system's own list of scan codes to show that none is left without a name.
 */
#include "platform/window/key_codes.h"
#include "os/os_keys.h"

#include <gtest/gtest.h>

#include <string>

class KeyCodes : public ::testing::Test {
protected:
  void SetUp(void) override { inpBuildKeyTables(); }
};

TEST_F(KeyCodes, ScanCodes) {
  // Adding 0x100 to a scan code selects another key: 0x1D gives 114 and 0x11D gives 115. An
  // unassigned code such as 0x1FF and the out-of-range 512 and -1 all give -1.
  struct {
    SLONG slScan, slKey;
  } aCases[] = {
      {0x11D, 115}, {0x1D, 114}, {0x02, 17}, {0x2B, 44},  {0x58, 92}, {0x01, 96}, {0x52, 144},
      {0x11C, 165}, {0x37, 162}, {0x00, -1}, {0x1FF, -1}, {512, -1},  {-1, -1},
  };
  for (const auto &c : aCases) EXPECT_EQ(inpScanCodeToKey(c.slScan), c.slKey) << std::hex << c.slScan;
}

TEST_F(KeyCodes, Characters) {
  // Letters match in either case, but '!' is not found although '1' is. The last two characters
  // are negative where CHAR is signed and must not be used as an index as they stand.
  struct {
    CHAR ch;
    SLONG slKey;
  } aCases[] = {
      {'a', 48}, {'A', 48},  {'!', -1}, {'1', 17},  {'*', 162},       {'+', 164},       {'-', 27},
      {'`', 97}, {' ', 102}, {13, 101}, {'\\', 44}, {CHAR(0xE9), -1}, {CHAR(0xFF), -1},
  };
  for (const auto &c : aCases) EXPECT_EQ(inpCharToKey(c.ch), c.slKey) << int(UBYTE(c.ch));
}

TEST_F(KeyCodes, Names) {
  // Numbers outside the table give "error", while key 0 is inside it and has an empty name.
  struct {
    SLONG slKey;
    BOOL bShort;
    const char *strName;
  } aCases[] = {
      {119, 1, "RW"}, {119, 0, "Right Win"}, {300, 0, "error"}, {-1, 1, "error"}, {0, 0, ""},
      {96, 1, "Esc"}, {99, 1, "Tab"},        {135, 1, "End"},   {44, 0, "\\"},    {154, 1, "N."},
  };
  for (const auto &c : aCases) EXPECT_STREQ(inpGetKeyName(c.slKey, c.bShort).Text(), c.strName) << c.slKey;
}

// Shared characters go to the key entered first: the keypad finds the main
// keys' unshifted characters taken and owns its shifted ones.
TEST_F(KeyCodes, KeypadCharactersInTheShiftedTable) {
  EXPECT_EQ(inp_akrKeys[144].kr_ubShiftedChar, '0');
  EXPECT_EQ(inp_akrKeys[81].kr_ubChar, INP_NO_CHAR);
  EXPECT_EQ(inpCharToKey('0'), 26);
}

TEST_F(KeyCodes, EverySystemScanCodeReachesAName) {
  // Without this an empty list would let the loop pass with nothing checked.
  ASSERT_GT(osMappedScanCodeCount(), 100);
  for (INDEX i = 0; i < osMappedScanCodeCount(); i++) {
    const SLONG slSystem = osMappedScanCodeAt(i);
    const SLONG slKey = inpScanCodeToKey(osScanCodeToSet1(slSystem));
    EXPECT_FALSE(inpGetKeyName(slKey, FALSE).IsEmpty()) << slSystem;
    EXPECT_EQ(osSet1ToScanCode(osScanCodeToSet1(slSystem)), slSystem);
  }
}
