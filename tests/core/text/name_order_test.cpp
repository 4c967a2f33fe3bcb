// Names in any language are sorted and searched by the byte comparisons:
// those must be a strict weak order, or a sort runs off its array and a
// binary search misses names that are there.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/text/text.h"

namespace {

// Pieces of names: ASCII letters of both cases, separators, and UTF-8
// sequences whose bytes lie above 0x7F.
const char *const _astrPieces[] = {
    "a",        "B",   "z", "/", ".", "_", "0", "\xC3\xA4", "\xC3\x84", "\xC3\xBC", "\xE2\x82\xAC", "\xE6\x97\xA5",
    "\xD0\x96", "\x7F"};

std::vector<std::string> RandomNames(size_t ct, uint32_t ulSeed) {
  std::mt19937 rng(ulSeed);
  std::uniform_int_distribution<size_t> dLength(0, 5);
  std::uniform_int_distribution<size_t> dPiece(0, std::size(_astrPieces) - 1);
  std::vector<std::string> astr;
  for (size_t i = 0; i < ct; i++) {
    std::string str;
    for (size_t j = dLength(rng); j > 0; j--) str += _astrPieces[dPiece(rng)];
    astr.push_back(str);
  }
  // Prefixes of each other are the pairs that went wrong.
  astr.push_back("Docs/");
  astr.push_back("Docs/\xC3\x84nderungen.txt");
  astr.push_back("docs/\xC3\xA4");
  return astr;
}

std::string Folded(const std::string &str) {
  std::string strFolded = str;
  for (char &ch : strFolded) ch = strToLower(ch);
  return strFolded;
}

struct Comparison {
  const char *c_strName;
  INDEX (*c_pfCompare)(const CHAR *, const CHAR *);
  bool c_bNoCase;
};

}  // namespace

TEST(NameOrder, EveryComparisonIsAStrictWeakOrder) {
  const std::vector<std::string> astr = RandomNames(60, 57);
  for (const Comparison &c :
       {Comparison{"exact", &strCompare, false}, Comparison{"no case", &strCompareNoCase, true}}) {
    auto Cmp = [&](size_t i, size_t j) { return c.c_pfCompare(astr[i].c_str(), astr[j].c_str()); };
    for (size_t i = 0; i < astr.size(); i++) {
      for (size_t j = 0; j < astr.size(); j++) {
        const INDEX iOrder = Cmp(i, j);
        ASSERT_EQ(iOrder, -Cmp(j, i)) << c.c_strName << ": " << astr[i] << " | " << astr[j];
        const bool bEqual = c.c_bNoCase ? Folded(astr[i]) == Folded(astr[j]) : astr[i] == astr[j];
        ASSERT_EQ(iOrder == 0, bEqual) << c.c_strName << ": " << astr[i] << " | " << astr[j];
        // Bytes count unsigned, after ASCII folding in the no-case form.
        const std::string strA = c.c_bNoCase ? Folded(astr[i]) : astr[i];
        const std::string strB = c.c_bNoCase ? Folded(astr[j]) : astr[j];
        ASSERT_EQ(iOrder, strA < strB ? -1 : (strA == strB ? 0 : 1)) << astr[i] << " | " << astr[j];
        if (iOrder >= 0) continue;
        for (size_t k = 0; k < astr.size(); k++) {
          if (Cmp(j, k) < 0) {
            ASSERT_LT(Cmp(i, k), 0) << astr[i] << " < " << astr[j] << " < " << astr[k];
          }
        }
      }
    }
  }
}

TEST(NameOrder, PrefixAndSuffixTellBytesAboveAsciiApart) {
  // A name that goes on with such a byte is longer, never smaller.
  EXPECT_EQ(strCompareNoCase("Docs/", "Docs/\xC3\x84nderungen.txt"), -1);
  EXPECT_EQ(strCompareNoCase("Docs/\xC3\x84nderungen.txt", "Docs/"), 1);
  EXPECT_EQ(strComparePrefixNoCase("DOCS/\xC3\x84", "docs/\xC3\x84"), 0);
  EXPECT_EQ(strComparePrefixNoCase("docs/\xC3\x84", "docs/a"), 1);
  EXPECT_EQ(strCompareSuffixNoCase("x\xC3\xA4.TXT", "\xC3\xA4.txt"), 0);
  EXPECT_EQ(strCompareSuffixNoCase("x\xC3\xA4.txt", "a.txt"), 1);
}
