/*
 * Classifies, folds and converts characters, checking the table size before each wide lookup.
 */
#include "core/text/char_class.h"

#include "core/text/wide_tables.h"

BOOL strIsWideGraphic(WCHAR wc) { return wc < STR_WIDE_TABLE_SIZE && (str_aubWideCharClass[wc] & CCB_GRAPHIC) != 0; }

WCHAR strWideToLower(WCHAR wc) { return wc < STR_WIDE_TABLE_SIZE ? str_awcWideLower[wc] : wc; }

WCHAR strWidenChar(CHAR ch) {
  if (ch == '\t') return u' ';
  if (UBYTE(ch) >= 0x7F || !strIsTextChar(ch)) return WCHAR(STR_REPLACEMENT_CHAR);
  return WCHAR(UBYTE(ch));
}

CHAR strNarrowChar(WCHAR wc) {
  if (wc == u'\t') return ' ';
  // The range test must precede the cast, or 0x0141 would narrow to 0x41, 'A'.
  if (wc >= 0x7F || !strIsTextChar(CHAR(wc))) return STR_REPLACEMENT_CHAR;
  return CHAR(wc);
}
