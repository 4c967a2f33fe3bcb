/*
 * Checks the text searches and the bounds-checked character access against literal strings. A
 * search gives the zero-based index of its hit or -1; the plain and reverse forms ignore letter
 * case, the exact forms respect it. The last test passes null instead of text and expects an
 * empty-like result plus a printed guard message.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/text/text.h"

TEST(TextPrimitivesSearch, Characters) {
  EXPECT_EQ(strFindChar("abcABC", 'B'), 1);
  EXPECT_EQ(strFindCharExact("abcABC", 'B'), 4);
  EXPECT_EQ(strFindCharReverse("abcABC", 'b'), 4);
  EXPECT_EQ(strFindChar("abc", 'x'), -1);
  // The terminator is not searched, so this gives -1 and not 3.
  EXPECT_EQ(strFindChar("abc", 0), -1);
}

TEST(TextPrimitivesSearch, Substrings) {
  struct Case {
    const char *str, *strPattern;
    INDEX iFirst, iExact, iLast;
  };
  // An empty pattern is found nowhere. Matches may overlap: "aa" in "aaa" is first at 0 and last
  // at 1.
  const Case aCases[] = {
      {"abcABC", "bc", 1, 1, 4}, {"abcABC", "BC", 1, 4, 4}, {"abc", "", -1, -1, -1},
      {"ab", "abc", -1, -1, -1}, {"aaa", "aa", 0, 0, 1},    {"abc", "abc", 0, 0, 0},
  };
  for (const Case &c : aCases) {
    EXPECT_EQ(strFindSubstring(c.str, c.strPattern), c.iFirst) << c.str << " " << c.strPattern;
    EXPECT_EQ(strFindSubstringExact(c.str, c.strPattern), c.iExact) << c.str << " " << c.strPattern;
    EXPECT_EQ(strFindSubstringReverse(c.str, c.strPattern), c.iLast) << c.str << " " << c.strPattern;
  }
}

TEST(TextPrimitivesSearch, Sets) {
  EXPECT_EQ(strFindFirstOf("hello, World", ",w"), 5);
  EXPECT_EQ(strFindFirstOf("hello", "W"), -1);
  EXPECT_EQ(strFindFirstOf("hello", ""), -1);
  EXPECT_EQ(strFindFirstNotOf("  x", " "), 2);
  EXPECT_EQ(strFindFirstNotOf("   ", " "), -1);
  // No character belongs to an empty set, so the very first one qualifies.
  EXPECT_EQ(strFindFirstNotOf("ab", ""), 0);
  EXPECT_EQ(strFindLastNotOf("xAaA", "a"), 0);
  EXPECT_EQ(strFindLastNotOf("x  ", " "), 0);
}

TEST(TextPrimitivesSearch, CharacterAccess) {
  const char *str = "abc";
  EXPECT_EQ(strCharAt(str, 1), 'b');
  EXPECT_EQ(strCharAt(str, 3), 0);
  EXPECT_EQ(strCharAt(str, -1), 0);
  EXPECT_EQ(strCharAt(str, 10), 0);
  EXPECT_EQ(strPointerAt(str, 3), str + 3);
  // The terminator at index 3 is still addressable; one past it is not.
  EXPECT_EQ(strPointerAt(str, 4), nullptr);
  EXPECT_EQ(strPointerAt(str, -1), nullptr);
  EXPECT_EQ(strLen(str), 3);
  EXPECT_EQ(strWideLen(u"ab"), 2);
  EXPECT_TRUE(strIsEmpty(""));
  EXPECT_FALSE(strIsWideEmpty(u"x"));
}

TEST(TextPrimitivesSearch, NullTextIsGuardedAsEmpty) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(strLen(nullptr), 0);
  EXPECT_EQ(strHash(nullptr), 0u);
  EXPECT_EQ(strFindSubstring(nullptr, "a"), -1);
  // Null differs from "" here: empty text does match "*".
  EXPECT_FALSE(strMatchWildcards(nullptr, "*"));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Code guard"), std::string::npos);
}
