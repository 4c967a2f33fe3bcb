/*
 * Checks UTF-8 coding of single 16-bit characters in both directions. The encoder and decoder each
 * move an index by the bytes they handled, which lets calls be chained through a string.
 */
#include "core/text/utf8.h"

#include <gtest/gtest.h>

TEST(TextPrimitivesUtf8, SequenceLength) {
  EXPECT_EQ(strUTF8SequenceLength('a'), 1);
  // Continuation bytes, 0x80 to 0xBF, cannot start a sequence, hence length 0.
  EXPECT_EQ(strUTF8SequenceLength(CHAR(0x80)), 0);
  EXPECT_EQ(strUTF8SequenceLength(CHAR(0xBF)), 0);
  EXPECT_EQ(strUTF8SequenceLength(CHAR(0xC3)), 2);
  EXPECT_EQ(strUTF8SequenceLength(CHAR(0xE2)), 3);
  EXPECT_EQ(strUTF8SequenceLength(CHAR(0xF0)), 3);
}

TEST(TextPrimitivesUtf8, EncodeAndDecodeRoundTrip) {
  struct Case {
    WCHAR wc;
    const char *strBytes;
  };
  const Case aCases[] = {{u'A', "A"},          {0x00E9, "\xC3\xA9"},     {0x20AC, "\xE2\x82\xAC"},
                         {0x07FF, "\xDF\xBF"}, {0xFFFF, "\xEF\xBF\xBF"}, {0xD800, "\xED\xA0\x80"}};
  for (const Case &c : aCases) {
    // Room for the longest form here, three bytes, with a zero left over to end the string for the
    // comparison.
    CHAR ach[4] = {};
    INDEX iWrite = 0;
    strEncodeUTF8Char(c.wc, ach, iWrite);
    EXPECT_STREQ(ach, c.strBytes);
    INDEX iRead = 0;
    EXPECT_EQ(strDecodeUTF8Char(ach, iRead), c.wc);
    EXPECT_EQ(iRead, iWrite);
  }
}

TEST(TextPrimitivesUtf8, MalformedInputGivesReplacementAndStopsAtTerminator) {
  struct Case {
    const char *str;
    WCHAR wcFirst;
    INDEX iAfter;
    WCHAR wcNext;
  };
  // Malformed input decodes to 0x1F. The index passes the bytes used but not the one that broke
  // the sequence: "\xE2\x82/" stops at 2, so the next call reads '/'.
  const Case aCases[] = {
      {"\xC0\x80", 0x1F, 2, 0},      // overlong NUL
      {"\xE0\x81\xBF", 0x1F, 3, 0},  // overlong three-byte form
      {"\x80x", 0x1F, 1, u'x'},      // stray continuation byte
      {"\xC3", 0x1F, 1, 0},          // truncated by the terminator
      {"\xE2\x82", 0x1F, 2, 0},      // truncated after one continuation
      {"\xC3\"x", 0x1F, 1, u'"'},    // a broken lead does not swallow the quote
      {"\xE2\x82/", 0x1F, 2, u'/'},
  };
  for (const Case &c : aCases) {
    INDEX iRead = 0;
    EXPECT_EQ(strDecodeUTF8Char(c.str, iRead), c.wcFirst) << c.str;
    EXPECT_EQ(iRead, c.iAfter) << c.str;
    EXPECT_EQ(strDecodeUTF8Char(c.str, iRead), c.wcNext) << c.str;
  }
}
