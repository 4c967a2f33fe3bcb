/*
 * Tests how templates with numbered placeholders become text, and how single values obey their
 * format specification. Characters arrive one at a time through a callback that appends to a
 * string, so the text around a failed placeholder can be checked next to the returned result. Some
 * arguments are built from raw type words to test that they are refused.
 */
#include "core/format/formatter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void FormatterAppendChar(char ch, void *pv) { static_cast<std::string *>(pv)->push_back(ch); }

struct Formatted {
  std::string str;
  BOOL bOk;
};

// Packs any number of arguments, even none, and keeps both results of the call, since a failed
// format still leaves text behind.
template <typename... Args> Formatted Format(const char *strTemplate, const Args &...args) {
  Formatted f;
  const auto faa = fmtMakeArgs(args...);
  f.bOk = strFormatWithCallback(FormatterAppendChar, &f.str, strTemplate, faa.List());
  return f;
}

struct SpecCase {
  FormatArg fa;
  const char *strExpected;
  BOOL bOk;
};

}  // namespace

TEST(FormatTemplate, PlaceholdersAndFailures) {
  EXPECT_EQ(Format("%1 of %2", 3, "ten").str, "3 of ten");
  EXPECT_EQ(Format("%2-%1-%2", 1, 2).str, "2-1-2");
  Formatted f = Format("100%%");
  EXPECT_EQ(f.str, "100%");
  EXPECT_TRUE(f.bOk);
  // Format passes the values 1 and 2. Every template holds one bad placeholder that adds nothing,
  // while the rest is still written. In "%x%1" only the percent sign is lost, so x and the first
  // value remain, and the oversized number must be swallowed with all its digits to leave " end".
  struct {
    const char *strTemplate;
    const char *strExpected;
  } aCases[] = {
      {"100%", "100"}, {"a%0b", "ab"}, {"a%3b", "ab"}, {"%x%1", "x1"}, {"%99999999999999 end", " end"},
  };
  for (const auto &c : aCases) {
    f = Format(c.strTemplate, 1, 2);
    EXPECT_EQ(f.str, c.strExpected) << c.strTemplate;
    EXPECT_FALSE(f.bOk) << c.strTemplate;
  }
  f = Format("%12|%1", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
  EXPECT_EQ(f.str, "12|1");
  EXPECT_TRUE(f.bOk);
  // With no arguments at all, even the first placeholder is out of range.
  f = Format("%1");
  EXPECT_EQ(f.str, "");
  EXPECT_FALSE(f.bOk);
}

TEST(FormatTemplate, ArgumentsThatCannotBeFormatted) {
  SLONG sl = 5;
  const auto faa = fmtMakeOutArgs(&sl);
  std::string str;
  // The argument is a place to store a scanned number, so it cannot be printed; the brackets
  // around it still come out.
  EXPECT_FALSE(strFormatWithCallback(FormatterAppendChar, &str, "[%1]", faa.List()));
  EXPECT_EQ(str, "[]");
  // Reserved types, unknown types and a word without the tag's high half.
  const FormatArg afa[] = {
      {0xABCD0008u, 0, nullptr}, {0xABCD0063u, 0, nullptr}, {0x12340003u, 7, nullptr}, {0xABCD0003u, 9, nullptr}};
  const FormatArgList fal{afa, ARRAYCOUNT(afa)};
  for (const char *strTemplate : {"%1", "%2", "%3", "%4"}) {
    // The string is shared by all rounds and the callback only appends, so leftovers would spoil
    // the next check.
    str.clear();
    EXPECT_FALSE(strFormatWithCallback(FormatterAppendChar, &str, strTemplate, fal)) << strTemplate;
    EXPECT_EQ(str, "") << strTemplate;
  }
  // A specification flag without a specification, and an invalid one.
  const FormatArg afaSpec[] = {{0xABCD4003u, 7, nullptr}, {0xABCD4003u, 7, "#5"}, {0xABCD4003u, 7, "5z"}};
  for (const char *strTemplate : {"%1", "%2", "%3"}) {
    str.clear();
    // A bad specification cancels the whole argument: "5z" starts with a usable width, yet neither
    // padding nor the number appears.
    EXPECT_FALSE(strFormatWithCallback(FormatterAppendChar, &str, strTemplate, FormatArgList{afaSpec, 3}))
        << strTemplate;
    EXPECT_EQ(str, "") << strTemplate;
  }
}

TEST(FormatValues, Cases) {
  static const char16_t _awchText[] = {u'a', u'\t', 0xE9, u'z', 0};
  // The width counts prefix and quotes, so "#08X" turns 255 into two prefix characters and six
  // digits. For numbers a zero flag beats the minus flag, while text ignores the zero and stays
  // left-aligned. Precision cuts text before the quotes are added, so ".0q" leaves an empty pair,
  // and it does nothing to integers. For a character it also limits the padded field: "5.3" gives
  // three places, not five. In wide text a tab becomes a blank and 0xE9 becomes 0x1F.
  const SpecCase aCases[] = {
      {fmtArg(strFmt(42, "5")), "   42", TRUE},
      {fmtArg(strFmt(42, "-5")), "42   ", TRUE},
      {fmtArg(strFmt(42, "05")), "00042", TRUE},
      {fmtArg(strFmt(42, "+")), "+42", TRUE},
      {fmtArg(strFmt(42, " ")), " 42", TRUE},
      {fmtArg(strFmt(-42, "05")), "-0042", TRUE},
      {fmtArg(strFmt(42, "-05")), "00042", TRUE},
      {fmtArg(strFmt(-42, "+")), "-42", TRUE},
      {fmtArg(strFmt(0u, "")), "0", TRUE},
      {fmtArg(strFmt(42, ".5")), "42", TRUE},
      {fmtArg(strFmt(255, "x")), "ff", TRUE},
      {fmtArg(strFmt(255, "X")), "FF", TRUE},
      {fmtArg(strFmt(255, "#x")), "0xff", TRUE},
      {fmtArg(strFmt(255, "#08X")), "0x0000FF", TRUE},
      {fmtArg(strFmt(255, "#8x")), "    0xff", TRUE},
      {fmtArg(strFmt(255, "-+#8x")), "0xff    ", TRUE},
      {fmtArg(strFmt(-1, "x")), "ffffffff", TRUE},
      {fmtArg(strFmt(SQUAD(-1), "x")), "ffffffffffffffff", TRUE},
      {fmtArg(SQUAD(-9223372036854775807LL - 1)), "-9223372036854775808", TRUE},
      {fmtArg(UQUAD(18446744073709551615ULL)), "18446744073709551615", TRUE},
      {fmtArg(-2147483647 - 1), "-2147483648", TRUE},
      {fmtArg(4294967295u), "4294967295", TRUE},
      {fmtArg(strFmt(42, "#5")), "", FALSE},
      {fmtArg(strFmt(42, "5.2.1")), "", FALSE},
      {fmtArg(static_cast<const void *>(reinterpret_cast<char *>(0xBEEF))), "0xBEEF", TRUE},
      {fmtArg(strFmt(static_cast<const void *>(reinterpret_cast<char *>(0xBEEF)), "x")), "0xbeef", TRUE},
      {fmtArg(static_cast<const char *>(nullptr)), "(null)", TRUE},
      {fmtArg(strFmt("abc", ".2")), "ab", TRUE},
      {fmtArg(strFmt("abc", ".5")), "abc", TRUE},
      {fmtArg(strFmt("abc", "q")), "\"abc\"", TRUE},
      {fmtArg(strFmt("abc", "6")), "   abc", TRUE},
      {fmtArg(strFmt("abc", "-06")), "abc   ", TRUE},
      {fmtArg(strFmt("abc", "7q")), "  \"abc\"", TRUE},
      {fmtArg(strFmt("abc", ".0q")), "\"\"", TRUE},
      {fmtArg(_awchText), "a \x1Fz", TRUE},
      {fmtArg(static_cast<const char16_t *>(nullptr)), "(null)", TRUE},
      {fmtArg(strFmt('A', "3")), "  A", TRUE},
      {fmtArg(strFmt('A', "-3")), "A  ", TRUE},
      {fmtArg(strFmt('A', "03")), "  A", TRUE},
      {fmtArg(strFmt('A', ".0")), "", TRUE},
      {fmtArg(strFmt('A', "q")), "\"A\"", TRUE},
      {fmtArg(strFmt('A', ".0q")), "\"\"", TRUE},
      {fmtArg(strFmt('A', "5.3")), "  A", TRUE},
      {fmtArg(char16_t(0xE9)), "\x1F", TRUE},
      {fmtArg(char16_t(u'W')), "W", TRUE},
  };
  for (const SpecCase &sc : aCases) {
    std::string str;
    EXPECT_EQ(strFormatWithCallback(FormatterAppendChar, &str, "%1", FormatArgList{&sc.fa, 1}), sc.bOk)
        << sc.strExpected;
    // Checked for refused rows too, which must leave the string empty.
    EXPECT_EQ(str, sc.strExpected);
  }
}
