/*
 * Checks how a DirectX version is packed into one number, written as text and inferred from the
 * file versions of system libraries. The inference asks for versions through a lookup callback, so
 * a map of made-up libraries can take the place of installed ones. The last test runs the real
 * probes, which find no DirectX here and report 0.0.
 */
#include "installer/directx_version.h"

#include "core/memory/memory.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

TEST(DirectXProbe, PackedAndText) {
  // Major is shifted by 16 bits and minor by 8, and the letter counts from a = 1, with a space as
  // 0: 9.0c is 9 * 65536 + 0 * 256 + 3 = 589827. Both cases of a letter pack alike, and the text
  // has it in lower case.
  struct Case {
    SLONG slMajor, slMinor;
    CHAR chLetter;
    SLONG slPacked;
    const char *strText;
  } const acases[] = {
      {9, 0, 'c', 589827, "9.0c"}, {9, 0, 'C', 589827, "9.0c"}, {8, 1, 'b', 524546, "8.1b"}, {9, 0, ' ', 589824, "9.0"},
      {7, 0, ' ', 458752, "7.0"},  {0, 0, ' ', 0, "0.0"},       {3, 0, 'z', 196634, "3.0z"},
  };
  for (const Case &c : acases) {
    EXPECT_EQ(insPackDXVersion(c.slMajor, c.slMinor, c.chLetter), c.slPacked) << c.strText;
    CHAR ach[255];
    insFormatDXVersion(c.slMajor, c.slMinor, c.chLetter, ach, sizeof(ach));
    EXPECT_STREQ(ach, c.strText);
  }
  // Cut to fit the buffer.
  CHAR ach[4] = {'x', 'x', 'x', 'x'};
  // A size of 3 leaves room for two characters and the terminator.
  insFormatDXVersion(9, 0, 'c', ach, 3);
  EXPECT_STREQ(ach, "9.");
}

TEST(DirectXProbe, CompareVersions) {
  EXPECT_EQ(insCompareVersions(insMakeFileVersion(4, 7, 0, 700), insMakeFileVersion(4, 7, 0, 700)), 0);
  // The numbers weigh from first to last: 8 against 7 in the second place decides, whatever
  // follows.
  EXPECT_EQ(insCompareVersions(insMakeFileVersion(4, 8, 0, 0), insMakeFileVersion(4, 7, 9, 9999)), 1);
  EXPECT_EQ(insCompareVersions(insMakeFileVersion(4, 7, 0, 699), insMakeFileVersion(4, 7, 0, 700)), -1);
  // Unsigned: a first number of 0x8000 is newer than 1.
  EXPECT_EQ(insCompareVersions(insMakeFileVersion(0x8000, 0, 0, 0), insMakeFileVersion(1, 0, 0, 0)), 1);
}

namespace {
typedef std::map<std::string, InsFileVersion> Libraries;
// A library absent from the map counts as unreadable and leaves fv as it was.
BOOL FakeLookup(const CHAR *strLibrary, InsFileVersion &fv, void *pvData) {
  const Libraries &libs = *static_cast<const Libraries *>(pvData);
  const auto it = libs.find(strLibrary);
  if (it == libs.end()) return FALSE;
  fv = it->second;
  return TRUE;
}
}  // namespace

TEST(DirectXProbe, FileVersionRules) {
  struct Case {
    Libraries libs;
    SLONG slPacked;
    const char *strWhat;
  } const acases[] = {
      {{}, 0, "nothing readable"},
      {{{"ddraw.dll", insMakeFileVersion(4, 7, 0, 700)}}, 458752, "ddraw 4.07.0000.0700: 7.0"},
      {{{"ddraw.dll", insMakeFileVersion(4, 7, 0, 699)}}, insPackDXVersion(6, 1, ' '), "just below 7.0"},
      {{{"ddraw.dll", insMakeFileVersion(6, 0, 0, 0)}}, 458752, "major 6 passes rule 9, not rule 11"},
      {{{"ddraw.dll", insMakeFileVersion(5, 1, 2258, 400)}}, insPackDXVersion(8, 0, ' '), "second alternative"},
      {{{"ddraw.dll", insMakeFileVersion(5, 1, 2258, 399)}}, 458752, "below the second alternative"},
      {{{"d3drg8x.dll", insMakeFileVersion(4, 4, 0, 70)}}, insPackDXVersion(3, 0, 'a'), "3.0a"},
      {{{"mpg2splt.ax", insMakeFileVersion(6, 3, 1, 885)}}, 524546, "8.1b"},
      {{{"d3d9.dll", insMakeFileVersion(0, 0, 0, 0)}}, 589824, "any d3d9 version: 9.0"},
      // The last rule that holds wins, even when an earlier one gave more.
      {{{"mpg2splt.ax", insMakeFileVersion(6, 3, 1, 885)}, {"dpnet.dll", insMakeFileVersion(4, 9, 0, 133)}},
       524546,
       "dpnet too old"},
      {{{"d3d9.dll", insMakeFileVersion(1, 0, 0, 0)}, {"ddraw.dll", insMakeFileVersion(4, 2, 0, 95)}},
       589824,
       "9.0 with an old ddraw"},
  };
  for (const Case &c : acases) {
    // No case expects these values, so an output left unset would show, also when no library is
    // readable and 0 is expected.
    SLONG slMajor = -1, slMinor = -1;
    CHAR chLetter = '?';
    insInferDXVersion(FakeLookup, const_cast<Libraries *>(&c.libs), slMajor, slMinor, chLetter);
    EXPECT_EQ(insPackDXVersion(slMajor, slMinor, chLetter), c.slPacked) << c.strWhat;
  }
}

TEST(DirectXProbe, ThisSystemFallsBack) {
  SLONG slMajor = -1, slMinor = -1;
  CHAR chLetter = '?';
  EXPECT_NE(insGetDXVersionViaDxDiag(slMajor, slMinor, chLetter), INS_OK);
  EXPECT_EQ(insGetDXVersionViaFileVersions(slMajor, slMinor, chLetter), INS_OK);
  EXPECT_EQ(insPackDXVersion(slMajor, slMinor, chLetter), 0);
  ULONG ulHigh = 1, ulLow = 1;
  // An empty name is refused as an argument, while a file that is there but carries no version
  // fails with another code.
  EXPECT_EQ(insGetFileVersion("", ulHigh, ulLow), INS_E_INVALIDARG);
  EXPECT_EQ(insGetFileVersion("/bin/sh", ulHigh, ulLow), INS_E_FAIL);

  // The call must leave the thread's heap switch as it found it, so both values are tried.
  for (BOOL bSwitch : {FALSE, TRUE}) {
    *memGetThreadHeapSwitch() = bSwitch;
    SLONG slPacked = -1;
    CHAR ach[255];
    EXPECT_EQ(insGetDirectXVersion(&slPacked, ach, sizeof(ach)), INS_OK);
    EXPECT_EQ(slPacked, 0);
    EXPECT_STREQ(ach, "0.0");
    EXPECT_EQ(*memGetThreadHeapSwitch(), bSwitch);
  }
  *memGetThreadHeapSwitch() = FALSE;
  // Both outputs are optional.
  EXPECT_EQ(insGetDirectXVersion(nullptr, nullptr, 0), INS_OK);
}
