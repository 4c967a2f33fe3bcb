/*
 * Checks printing into a returned CString: mixed arguments, wide text, failed placeholders, plain
 * floats and a result of over a thousand characters.
 */
#include "core/format/print.h"

#include <gtest/gtest.h>

TEST(FormatPrint, IntoAString) {
  const CString strTen("ten");
  EXPECT_STREQ(strPrintF("%1 of %2", 3, strTen).Text(), "3 of ten");
  EXPECT_STREQ(strPrintF("%1|%2", strFmt(strTen, "q"), strFmt(255, "#08X")).Text(), "\"ten\"|0x0000FF");
  const WCHAR awc[] = {u'w', u'i', 0};
  EXPECT_STREQ(strPrintF("%1", CWString(awc)).Text(), "wi");
  // Failed placeholders leave no trace.
  EXPECT_STREQ(strPrintF("a%3b%", 1).Text(), "ab");
  const CString strEmpty = strPrintF("%1", "");
  EXPECT_TRUE(strEmpty.IsEmpty());
  EXPECT_STREQ(strFromFloat(123456.0f).Text(), "1.23456E+005");
  EXPECT_STREQ(strFromFloat(0.25f).Text(), "0.25");
}

TEST(FormatPrint, LongResults) {
  CString strLong;
  strLong.Fill(1000, 'y');
  const CString str = strPrintF("<%1|%2>", strLong, strFmt(7, "300"));
  // One bracket, 1000 letters, the bar, a field of 300 and the closing bracket make 1303. The
  // field fills 1002 to 1301, so the right-aligned 7 is its last character.
  ASSERT_EQ(str.Length(), 1303);
  EXPECT_EQ(str.CharAt(0), '<');
  EXPECT_EQ(str.CharAt(1000), 'y');
  EXPECT_EQ(str.CharAt(1001), '|');
  EXPECT_EQ(str.CharAt(1301), '7');
  EXPECT_EQ(str.CharAt(1302), '>');
}
