#pragma once
// Tokens of the lexer and the tables through which callers give it their
// operators and keywords.

#include "core/strings/string.h"

#include <cstddef>

// Token identifiers of the lexer itself. Callers number their operators and
// keywords as they like (character codes, or values of their own).
enum : SLONG {
  TID_INVALID = -1,  // a character no rule accepts, a lone "#", an unknown operator
  TID_CONST_INT = 1025,
  TID_CONST_FLOAT = 1026,
  TID_CONST_CHAR = 1027,
  TID_CONST_STRING = 1028,
  TID_IDENTIFIER = 1029,
  TID_NEWLINE = 1030,  // only in newline mode
  TID_COMMENT = 1031,  // only in newline mode
  TID_EOF = 1032,
};

// One operator or keyword; a table ends with an entry of empty text. The
// caller owns its tables, which must outlive the lexer.
struct LexTableEntry {
  const CHAR *lte_strText;
  SLONG lte_slID;
};

// The numbers come first and the pointers after them, so that a token fills
// one cache line's worth of bytes with no padding: a long text has hundreds
// of thousands of them.
class CLexToken {
public:
  SLONG lt_slID = TID_INVALID;
  SLONG lt_slLine = 0;
  SLONG lt_slStart = 0;  // offset of the first character in the text
  SLONG lt_slEnd = 0;    // offset of the last character
  FLOAT lt_fValue = 0.0f;
  ULONG lt_ulValue = 0;
  CLexToken *lt_pltNext = nullptr;  // link in the lexer's step-back lists
  const CString *lt_pstrFileName = nullptr;
  CString lt_strText;
  const LexTableEntry *lt_plteOperator = nullptr;
  const LexTableEntry *lt_plteKeyword = nullptr;

  BOOL IsConstant(void) const { return lt_slID >= TID_CONST_INT && lt_slID <= TID_CONST_STRING; }

  // Tokens live in the engine heap.
  static void *operator new(size_t size);
  static void operator delete(void *pv);
};
static_assert(sizeof(void *) != 8 || sizeof(CLexToken) == 64, "a token fills 64 bytes");
