/*
 * Checks wildcard lists that include or, with a leading "-", exclude names, and the token cutter
 * for separated lists.
 */
#include "core/paths/pattern_list.h"

#include <gtest/gtest.h>

TEST(PathsPatternList, IncludesAndExcludes) {
  // An exclusion wins wherever it stands, and a lone exclusion admits other names. An empty token
  // ends the list: in "*.tga;;*.tex" the last pattern is never reached.
  const struct {
    const char *strPatterns;
    const char *strName;
    BOOL bIncluded;
  } acases[] = {
      {"*.tga;*.tex", "A.TGA", TRUE},
      {"*.tga;*.tex", "a.wav", FALSE},
      {"-*.bak", "a.tex", TRUE},
      {"-*.bak", "a.bak", FALSE},
      {"*.tex;-a*", "a.tex", FALSE},
      {"*.tex;-a*", "b.tex", TRUE},
      {"-a*;*.tex", "a.tex", FALSE},
      {";*.tex", "a.tex", FALSE},
      {"*.tga;;*.tex", "a.tex", FALSE},
      {" *.tex \n", "a.tex", TRUE},
      {"", "a.tex", FALSE},
  };
  for (const auto &c : acases) {
    EXPECT_EQ(strMatchesPatternList(c.strName, c.strPatterns, ';'), c.bIncluded) << c.strPatterns << " / " << c.strName;
  }
}

TEST(PathsPatternList, CutToken) {
  CString strList = "a;b";
  EXPECT_STREQ(strCutToken(strList, ';'), "a");
  EXPECT_STREQ(strList, "b");
  EXPECT_STREQ(strCutToken(strList, ';'), "b");
  EXPECT_STREQ(strList, "");
  strList = ";x";
  EXPECT_STREQ(strCutToken(strList, ';'), "");
  EXPECT_STREQ(strList, "x");
}
