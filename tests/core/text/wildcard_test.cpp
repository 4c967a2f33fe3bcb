/*
 * Checks wildcard matching with and without regard to letter case, then the limit on the matcher's
 * work. The pattern must cover the whole text: '*' takes any run, even an empty one, and '?'
 * exactly one character.
 */
#include "core/text/wildcard.h"

#include <gtest/gtest.h>

#include <string>

TEST(TextPrimitivesWildcards, Table) {
  struct Case {
    const char *str, *strPattern;
    BOOL bNoCase, bExact;
  };
  // A backslash makes a following '*' or '?' literal; before 'b' it stands for itself. In "abxbc"
  // against "*b?", stopping at the first 'b' leaves "bc" over, so the star has to retry and take
  // "abx".
  const Case aCases[] = {
      {"readme.txt", "*.TXT", TRUE, FALSE},
      {"readme.txt", "*.txt", TRUE, TRUE},
      {"abc", "a?c", TRUE, TRUE},
      {"ac", "a?c", FALSE, FALSE},
      {"aaa", "*aa", TRUE, TRUE},
      {"a*", "a\\*", TRUE, TRUE},
      {"ab", "a\\*", FALSE, FALSE},
      {"a?", "a\\?", TRUE, TRUE},
      {"ab", "a\\?", FALSE, FALSE},
      {"a\\b", "a\\b", TRUE, TRUE},
      {"", "*", TRUE, TRUE},
      {"anything", "*", TRUE, TRUE},
      {"abcd", "a*??", TRUE, TRUE},
      {"ab", "a*??", FALSE, FALSE},
      {"", "", TRUE, TRUE},
      {"x", "", FALSE, FALSE},
      {"", "?", FALSE, FALSE},
      {"abc", "a*c*", TRUE, TRUE},
      {"abxbc", "*b?", TRUE, TRUE},
      {"Data_DEU", "*_???", TRUE, TRUE},
      {"a*x", "a\\*", FALSE, FALSE},
      {"abc", "ab", FALSE, FALSE},
  };
  for (const Case &c : aCases) {
    EXPECT_EQ(strMatchWildcards(c.str, c.strPattern), c.bNoCase) << c.str << " ~ " << c.strPattern;
    EXPECT_EQ(strMatchWildcardsExact(c.str, c.strPattern), c.bExact) << c.str << " ~ " << c.strPattern;
  }
}

TEST(TextPrimitivesWildcards, StepLimit) {
  EXPECT_TRUE(strMatchWildcards(std::string(300, 'x').c_str(), "*"));
  // "*.txt" spends one step per character of the name, plus one.
  EXPECT_TRUE(strMatchWildcards((std::string(195, 'x') + ".txt").c_str(), "*.txt"));
  // 195 + 4 characters plus one make 200 steps, which still pass; one more character makes 201 and
  // the match is refused.
  EXPECT_FALSE(strMatchWildcards((std::string(196, 'x') + ".txt").c_str(), "*.txt"));
}
