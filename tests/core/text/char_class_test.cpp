/*
 * Checks the character tables for single bytes and for UTF-16 units: class bits, case folding and
 * the conversions between both widths. In the byte tables only ASCII has classes and case; bytes
 * from 0x80 up pass through unchanged. Characters that cannot be represented become 0x1F, which
 * itself counts as a text character.
 */
#include "core/text/char_class.h"

#include <gtest/gtest.h>

#include "core/text/wide_tables.h"

TEST(TextPrimitivesClasses, ByteClassRule) {
  struct Case {
    int ch;
    UBYTE ubClass;
  };
  const Case aCases[] = {
      {0x00, 0x01}, {0x0A, 0x21}, {0x1F, 0x01}, {0x09, 0x00}, {0x0D, 0x00}, {0x01, 0x00}, {0x20, 0xA1},
      {'5', 0x91},  {'Q', 0x87},  {'q', 0x8B},  {'~', 0xC1},  {'!', 0xC1},  {0x7F, 0x00}, {0xE9, 0x00},
  };
  for (const Case &c : aCases) {
    EXPECT_EQ(str_aubCharClass[c.ch], c.ubClass) << c.ch;
    // The mask 0xFF returns all class bits at once, so the function must agree with the table.
    EXPECT_EQ(strHasCharClass(CHAR(c.ch), 0xFF), c.ch >= 0x80 ? 0u : c.ubClass) << c.ch;
  }
}

TEST(TextPrimitivesClasses, OnlySpaceAndLineFeedAreSpaces) {
  EXPECT_TRUE(strIsSpace(' '));
  EXPECT_TRUE(strIsSpace('\n'));
  EXPECT_FALSE(strIsSpace('\t'));
  EXPECT_FALSE(strIsSpace('\r'));
  EXPECT_FALSE(strIsAlpha(CHAR(0xC9)));
  EXPECT_TRUE(strIsDigit('7'));
  EXPECT_TRUE(strIsTextChar(0x1F));
  EXPECT_FALSE(strIsGraphic(' ' - 1));
}

TEST(TextPrimitivesClasses, CaseTablesFoldAsciiOnly) {
  EXPECT_EQ(strToLower('Z'), 'z');
  EXPECT_EQ(strToLower(CHAR(0xC9)), CHAR(0xC9));
  EXPECT_EQ(strToUpper('~'), '~');
  EXPECT_EQ(strToUpper(CHAR(0xFF)), CHAR(0xFF));
  EXPECT_EQ(strToUpper('a'), 'A');
  // A tab has no class bits at all and is replaced by 0x1F, while a text character stays as it is.
  EXPECT_EQ(strMakeTextChar('\t'), 0x1F);
  EXPECT_EQ(strMakeTextChar('x'), 'x');
}

TEST(TextPrimitivesClasses, WidenAndNarrow) {
  struct Case {
    int ch;
    WCHAR wc;
  };
  // Widening turns a tab into a space and keeps the line feed; a carriage return and bytes above
  // ASCII become 0x1F.
  const Case aWiden[] = {{0xE9, 0x1F}, {0x7F, 0x1F}, {'\t', ' '}, {0x1F, 0x1F},
                         {'\n', '\n'}, {'\r', 0x1F}, {'A', 'A'},  {0, 0}};
  for (const Case &c : aWiden) EXPECT_EQ(strWidenChar(CHAR(c.ch)), c.wc) << c.ch;
  // The fields swap roles here: wc is the input and ch the expected byte. The euro sign, 0x20AC,
  // has no byte of its own and gives 0x1F.
  const Case aNarrow[] = {{0x1F, 0xE9},   {'A', 'A'},   {' ', '\t'}, {0x1F, 0x7F},
                          {0x1F, 0x20AC}, {0x1F, 0x0D}, {'\n', '\n'}};
  for (const Case &c : aNarrow) EXPECT_EQ(strNarrowChar(c.wc), CHAR(c.ch)) << int(c.wc);
}

TEST(TextPrimitivesClasses, WideTablesFollowUnicode32) {
  struct Case {
    WCHAR wc;
    UBYTE ubClass;
    WCHAR wcLower;
  };
  // The title-case letter 0x01C5 carries both case bits, 0x04 as in 'Q' and 0x08 as in 'q', and
  // still folds to 0x01C6.
  const Case aCases[] = {
      {0x0041, 0x87, 0x0061}, {0x00E9, 0x8B, 0x00E9}, {0x00C9, 0x87, 0x00E9},
      {0x0130, 0x87, 0x0069},  // dotted capital I folds to a plain "i"
      {0x04C0, 0x87, 0x04C0},  // palochka had no lower case yet
      {0x01C5, 0x8F, 0x01C6}, {0x0220, 0x07, 0x019E}, {0x00A0, 0xA1, 0x00A0},
      {0x0660, 0x00, 0x0660}, {0x0009, 0x00, 0x0009}, {0x000A, 0x21, 0x000A},
      {0x001F, 0x01, 0x001F}, {0x0300, 0x00, 0x0300}, {0x0410, 0x87, 0x0430},
      {0x0500, 0x07, 0x0501}, {0x02C2, 0x41, 0x02C2}, {0x00BD, 0x91, 0x00BD},
  };
  for (const Case &c : aCases) {
    // The class table ends at this size; folding has to work for units beyond it too.
    if (c.wc < STR_WIDE_TABLE_SIZE) {
      EXPECT_EQ(str_aubWideCharClass[c.wc], c.ubClass) << int(c.wc);
    }
    EXPECT_EQ(strWideToLower(c.wc), c.wcLower) << int(c.wc);
  }
  EXPECT_TRUE(strIsWideGraphic(u'A'));
  EXPECT_FALSE(strIsWideGraphic(0x0220));
  EXPECT_FALSE(strIsWideGraphic(0x0510));
  // Full-width A is left alone although Unicode gives it a lower case.
  EXPECT_EQ(strWideToLower(0xFF21), 0xFF21);
}
