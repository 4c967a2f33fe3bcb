/*
 * Checks the string hashes and the comparisons of whole strings, prefixes and suffixes, with and
 * without regard to case. Comparisons give exactly -1, 0 or 1, while the strHas functions answer
 * yes or no.
 */
#include <gtest/gtest.h>

#include "core/text/text.h"

TEST(TextPrimitivesHash, KnownValues) {
  struct Case {
    const char *str;
    ULONG ulHash;
    ULONG ulHashNoCase;
  };
  // "abc" is 0x6100 + 0x620 + 0x63 = 0x6783: four bits of shift per character. Bytes above 0x7F
  // add as negative numbers, which fills the high bits in the last case.
  const Case aCases[] = {
      {"abc", 0x6783, 0x4563}, {"ABC", 0x4563, 0x4563}, {"", 0, 0}, {"\xC3\xA9", 0xFFFFFBE8, 0xFFFFFBE8}};
  for (const Case &c : aCases) {
    EXPECT_EQ(strHash(c.str), c.ulHash) << c.str;
    EXPECT_EQ(strHashNoCase(c.str), c.ulHashNoCase) << c.str;
  }
}

TEST(TextPrimitivesCompare, ThreeWay) {
  struct Case {
    const char *strA, *strB;
    INDEX iExact, iNoCase;
  };
  // Here bytes count as unsigned, so 0xC3 sorts after "a".
  const Case aCases[] = {
      {"a", "ab", -1, -1},  {"ab", "a", 1, 1}, {"\xC3", "a", 1, 1},  {"ABC", "abc", -1, 0},
      {"abc", "abc", 0, 0}, {"", "", 0, 0},    {"", "\xC3", -1, -1}, {"b", "A", 1, 1},
  };
  for (const Case &c : aCases) {
    EXPECT_EQ(strCompare(c.strA, c.strB), c.iExact) << c.strA << " " << c.strB;
    EXPECT_EQ(strCompareNoCase(c.strA, c.strB), c.iNoCase) << c.strA << " " << c.strB;
  }
  EXPECT_EQ(strCompareWideNoCase(u"\u00C9T\u00C9", u"\u00E9t\u00E9"), 0);
  EXPECT_EQ(strCompareWideNoCase(u"\u0130", u"i"), 0);
  EXPECT_EQ(strCompareWideNoCase(u"a", u"\u00E9"), -1);
  EXPECT_EQ(strCompareWideNoCase(u"ab", u"a"), 1);
  EXPECT_EQ(strCompareWideNoCase(u"\uFF21", u"\uFF41"), -1);
}

TEST(TextPrimitivesCompare, PrefixAndSuffix) {
  // Only as many characters as the prefix has are compared; a text that ends sooner gives -1.
  EXPECT_EQ(strComparePrefix("abcdef", "abc"), 0);
  EXPECT_EQ(strComparePrefix("abcdef", "ABC"), 1);
  EXPECT_EQ(strComparePrefixNoCase("abcdef", "ABC"), 0);
  EXPECT_EQ(strComparePrefix("ab", "abc"), -1);
  EXPECT_EQ(strComparePrefix("abd", "abc"), 1);
  EXPECT_EQ(strCompareSuffixNoCase("file.TXT", ".txt"), 0);
  EXPECT_EQ(strCompareSuffixNoCase("xt", ".txt"), -1);
  // The last four characters decide: ".tyt" is greater than ".txt" because y follows x.
  EXPECT_EQ(strCompareSuffixNoCase("file.tyt", ".txt"), 1);
  EXPECT_TRUE(strHasPrefix("Hello", "hE"));
  EXPECT_FALSE(strHasPrefixExact("Hello", "hE"));
  EXPECT_TRUE(strHasPrefixExact("Hello", ""));
  EXPECT_TRUE(strHasSuffix("Hello", ""));
  EXPECT_TRUE(strHasSuffix("Hello", "LLO"));
}
