/*
 * Checks scanning, the reverse of printing: a template with numbered placeholders is matched
 * against input and the values are stored through pointers. The result counts the input characters
 * consumed, skipped blanks included, or is -1 on failure. Variables are reused from one scan to
 * the next, so several checks depend on what an earlier scan stored.
 */
#include "core/format/print.h"

#include <gtest/gtest.h>

TEST(FormatScan, Integers) {
  SLONG slA = 0, slB = 0;
  EXPECT_EQ(strScanF("12 34", "%1 %2", &slA, &slB), 5);
  EXPECT_EQ(slA, 12);
  EXPECT_EQ(slB, 34);
  EXPECT_EQ(strScanF(" -7x", "%1", &slA), 3);
  EXPECT_EQ(slA, -7);
  EXPECT_EQ(strScanF("abc", "%1", &slA), -1);
  EXPECT_EQ(strScanF("+", "%1", &slA), 1);
  EXPECT_EQ(slA, 0);
  // The number is 2^32 + 1. All ten digits are consumed and the value wraps round to 1 instead of
  // failing.
  EXPECT_EQ(strScanF("4294967297", "%1", &slA), 10);
  EXPECT_EQ(slA, 1);

  ULONG ul = 0;
  EXPECT_EQ(strScanF("ff", "%1", strFmt(&ul, "x")), 2);
  EXPECT_EQ(ul, 255u);
  ul = 7;
  EXPECT_EQ(strScanF("ff", "%1", strFmt(&ul, "#x")), -1);
  EXPECT_EQ(strScanF("0xff", "%1", strFmt(&ul, "#x")), 4);
  EXPECT_EQ(ul, 255u);
  EXPECT_EQ(strScanF("-5", "%1", &ul), -1);
  // The tag the system uses for a hexadecimal unsigned output, built by hand.
  const FormatArg fa{0xABCDC004u, UQUAD(uintptr_t(&ul)), "X"};
  EXPECT_EQ(strScanF("1A", "%1", fa), 2);
  EXPECT_EQ(ul, 26u);

  SQUAD sq = 0;
  UQUAD uq = 0;
  // 20 characters, one blank and 16 digits make 37.
  EXPECT_EQ(strScanF("-9223372036854775808 ffffffffffffffff", "%1 %2", &sq, strFmt(&uq, "x")), 37);
  EXPECT_EQ(sq, INT64_MIN);
  EXPECT_EQ(uq, UINT64_MAX);
}

TEST(FormatScan, Floats) {
  // A comma ends a number that has a decimal point, so "5.0," consumes three characters, but
  // directly after whole digits, as in "5,", it fails the scan.
  struct {
    const char *strInput;
    INDEX iResult;
    FLOAT fExpected;
  } aCases[] = {
      {"1.5", 3, 1.5f}, {"2e3", 3, 2000.0f}, {"-.5", 3, -0.5f},    {"5,", -1, 0.0f}, {"5.0,", 3, 5.0f},
      {"+7 ", 2, 7.0f}, {"25e-1", 5, 2.5f},  {"1.e+2", 5, 100.0f}, {"x", -1, 0.0f},  {"3", 1, 3.0f},
  };
  for (const auto &c : aCases) {
    FLOAT f = 0.0f;
    EXPECT_EQ(strScanF(c.strInput, "%1", &f), c.iResult) << c.strInput;
    if (c.iResult >= 0) {
      EXPECT_EQ(f, c.fExpected) << c.strInput;
    }
  }
}

TEST(FormatScan, CharactersAndTexts) {
  CString strKey, strValue;
  EXPECT_EQ(strScanF("key = \"a b\";", "%1 = %2;", &strKey, strFmt(&strValue, "q")), 12);
  EXPECT_EQ(strKey, "key");
  EXPECT_STREQ(strValue.Text(), "a b");

  EXPECT_EQ(strScanF("\"\"", "%1", strFmt(&strValue, "q")), 2);
  EXPECT_STREQ(strValue.Text(), "");
  strValue = "old";
  // Once the opening quote has matched, the target is cleared even though the scan fails; without
  // that quote, as in the next case, it keeps its old text.
  EXPECT_EQ(strScanF("\"open", "%1", strFmt(&strValue, "q")), -1);
  EXPECT_STREQ(strValue.Text(), "");
  strValue = "old";
  EXPECT_EQ(strScanF("bare", "%1", strFmt(&strValue, "q")), -1);
  EXPECT_STREQ(strValue.Text(), "old");

  CWString wstr;
  EXPECT_EQ(strScanF(" w\xC3\xA9 rest", "%1", &wstr), 4);
  const WCHAR awc[] = {u'w', 0x1F, 0x1F, 0};
  EXPECT_EQ(strCompareWideNoCase(wstr.Text(), awc), 0);

  char ch = 0;
  WCHAR wc = 0;
  // Unlike numbers and words, a character placeholder takes a blank as its value.
  EXPECT_EQ(strScanF(" \xE9", "%1%2", &ch, &wc), 2);
  EXPECT_EQ(ch, ' ');
  EXPECT_EQ(wc, 0x1F);

  // A long word grows the scan's buffer.
  CString strLong, strOut;
  strLong.Fill(600, 'w');
  EXPECT_EQ(strScanF(strLong.Text(), "%1", &strOut), 600);
  EXPECT_EQ(strOut.Length(), 600);
}

TEST(FormatScan, TemplateLiteralsAndEnds) {
  SLONG slA = 1, slB = 2;
  // Input that ends at the template's literal text counts as a match so far and leaves later
  // outputs alone; input that ends right at a placeholder, as in "a=" below, gives -1.
  EXPECT_EQ(strScanF("12", "%1 %2", &slA, &slB), 2);
  EXPECT_EQ(slA, 12);
  EXPECT_EQ(slB, 2);
  EXPECT_EQ(strScanF("a", "a=%1", &slA), 1);
  EXPECT_EQ(slA, 12);
  EXPECT_EQ(strScanF("a=", "a=%1", &slA), -1);
  EXPECT_EQ(strScanF("A=3", "a=%1", &slA), -1);
  EXPECT_EQ(strScanF("50%", "%1%%", &slA), 3);
  EXPECT_EQ(slA, 50);
  EXPECT_EQ(strScanF("50x", "%1%%", &slA), -1);
  EXPECT_EQ(strScanF("1\n \n2", "%1\n%2", &slA, &slB), 5);
  EXPECT_EQ(slB, 2);
  // Placeholders that cannot be scanned.
  const FormatArg afa[] = {{0xABCD0003u, UQUAD(uintptr_t(&slA)), nullptr}, {0xABCD8008u, 0, nullptr}};
  for (const char *strTemplate : {"%1", "%2", "%3", "%0", "%x"}) {
    EXPECT_EQ(strScanFV("5", strTemplate, FormatArgList{afa, 2}), -1) << strTemplate;
  }
}
