// The lexer's scanning rules: one token from the current position.

#include "core/lexer/lexer_imp.h"

#include "core/format/print.h"
#include "core/text/char_class.h"
#include "core/text/compare.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Letters, digits and the underscore, by one look-up: every character of
// every name is tested.
constexpr std::array<UBYTE, 256> _aubNameChar = QuorvelEngine::MakeByteTable(
    [](int i) { return i < 0x80 && ((QuorvelEngine::ByteClass(i) & (CCB_ALPHA | CCB_DIGIT)) != 0 || i == '_'); });

BOOL IsNameChar(CHAR ch) { return _aubNameChar[UBYTE(ch)] != 0; }

// Every character but the zero byte may continue an operator.
constexpr std::array<UBYTE, 256> _aubOperatorChar = QuorvelEngine::MakeByteTable([](int i) { return i != 0; });

// What a token's first character makes of it, by one look-up.
enum LexCharKind : UBYTE {
  LCK_OPERATOR,
  LCK_NAME,
  LCK_DIGIT,
  LCK_BLANK,  // a space or tab
  LCK_LINE_BREAK,
  LCK_ZERO,   // the end of the text, or a zero byte inside it
  LCK_DOT,    // a number or an operator
  LCK_SLASH,  // a comment or an operator
  LCK_QUOTE,
  LCK_APOSTROPHE,
  LCK_HASH,
};

constexpr std::array<UBYTE, 256> _aubCharKind = QuorvelEngine::MakeByteTable([](int i) {
  if (i == 0) return LCK_ZERO;
  if (i == ' ' || i == '\t') return LCK_BLANK;
  if (i == '\n') return LCK_LINE_BREAK;
  if (i == '.') return LCK_DOT;
  if (i == '/') return LCK_SLASH;
  if (i == '"') return LCK_QUOTE;
  if (i == '\'') return LCK_APOSTROPHE;
  if (i == '#') return LCK_HASH;
  if (i < 0x80 && (QuorvelEngine::ByteClass(i) & CCB_DIGIT) != 0) return LCK_DIGIT;
  if (i == '_' || (i < 0x80 && (QuorvelEngine::ByteClass(i) & CCB_ALPHA) != 0)) return LCK_NAME;
  return LCK_OPERATOR;
});

BOOL IsBlank(CHAR ch) { return ch == ' ' || ch == '\t' || ch == '\n'; }

// The value of a digit in a base, -1 when it is none.
SLONG DigitValue(CHAR ch, ULONG ulBase) {
  SLONG slValue = -1;
  if (ch >= '0' && ch <= '9')
    slValue = ch - '0';
  else if (ch >= 'a' && ch <= 'f')
    slValue = ch - 'a' + 10;
  else if (ch >= 'A' && ch <= 'F')
    slValue = ch - 'A' + 10;
  return slValue >= 0 && ULONG(slValue) < ulBase ? slValue : -1;
}

// Beyond 32 bits the value stays just above the largest one, which the
// token then holds, as the runtime's unsigned conversion saturates.
UQUAD AddDigit(UQUAD uqValue, ULONG ulBase, SLONG slDigit) {
  const UQUAD uqNext = uqValue * ulBase + UQUAD(slDigit);
  return uqNext > 0xFFFFFFFFull ? 0xFFFFFFFFull + 1 : uqNext;
}

// Whether a decimal text that the conversion finds out of range lies above
// the range (rather than below it): the power of ten of its first significant
// digit, exponent included, is positive.
BOOL DecimalIsHuge(const CHAR *str) {
  SLONG slIntDigits = 0, slFractionZeros = 0;
  BOOL bSignificant = FALSE;
  const CHAR *pch = str;
  for (; strIsDigit(*pch); pch++) {
    if (bSignificant || *pch != '0') {
      bSignificant = TRUE;
      slIntDigits++;
    }
  }
  if (*pch == '.') {
    for (pch++; strIsDigit(*pch); pch++) {
      if (bSignificant) continue;
      if (*pch == '0')
        slFractionZeros++;
      else
        bSignificant = TRUE;
    }
  }
  SLONG slExponent = 0;
  if (*pch == 'e' || *pch == 'E') {
    pch++;
    const BOOL bNegative = *pch == '-';
    if (*pch == '-' || *pch == '+') pch++;
    for (; strIsDigit(*pch); pch++) {
      if (slExponent < 100000) slExponent = slExponent * 10 + (*pch - '0');
    }
    if (bNegative) slExponent = -slExponent;
  }
  const SLONG slPower = slIntDigits > 0 ? slIntDigits - 1 + slExponent : slExponent - slFractionZeros - 1;
  return slPower > 0;
}

// The decimal text as the C runtime's conversion reads it, at single
// precision; independent of the process locale.
FLOAT DecimalToFloat(const CHAR *str) {
  DOUBLE d = 0.0;
  const std::from_chars_result res = std::from_chars(str, str + strlen(str), d);
  if (res.ec == std::errc::result_out_of_range) d = DecimalIsHuge(str) ? HUGE_VAL : 0.0;
  return FLOAT(d);
}

}  // namespace

const LexTableEntry *lexFindEntry(const LexTableEntry *alte, const CHAR *strText, BOOL bCaseSensitive) {
  if (alte == nullptr) return nullptr;
  for (const LexTableEntry *plte = alte; plte->lte_strText != nullptr && plte->lte_strText[0] != 0; plte++) {
    const INDEX iDiff =
        bCaseSensitive ? strCompare(plte->lte_strText, strText) : strCompareNoCase(plte->lte_strText, strText);
    if (iDiff == 0) return plte;
  }
  return nullptr;
}

const LexTableEntry CLexerImp::li_lteUnknown = {nullptr, TID_INVALID};

const LexTableEntry *CLexerImp::FindEntryOfState(CStaticStackArray<const LexTableEntry *> &aplteOfState, INDEX iState,
                                                 const LexTableEntry *alte, const CHAR *strText, BOOL bCaseSensitive) {
  // Every text that takes the trie to one state is the same text by the case
  // rule, so the state stands for it.
  while (aplteOfState.Count() <= iState) aplteOfState.PushGrowing(&li_lteUnknown);
  if (aplteOfState[iState] == &li_lteUnknown) aplteOfState[iState] = lexFindEntry(alte, strText, bCaseSensitive);
  return aplteOfState[iState];
}

namespace {

void ScanName(CLexerImp &li, CLexToken &lt) {
  // A name holds no line break nor zero byte: it is taken from the text as
  // it stands, keeping its first LEX_MAX_LEXEME characters. The keyword
  // table is walked along with the name's characters.
  const CHAR *pchStart = li.li_pchText + li.li_iPos;
  const CHAR *pchEnd = pchStart;
  INDEX iState = -1;
  if (!li.li_ttKeywords.IsEmpty()) {
    const UBYTE *aubClass = li.li_ttKeywords.tt_aubClass.data();
    const INDEX *aiCells = &li.li_ttKeywords.tt_aiCells[0];
    size_t iRow = size_t(li.li_ttKeywords.tt_iRootRow);
    for (UBYTE ubClass = aubClass[UBYTE(*pchEnd)]; ubClass != 0; ubClass = aubClass[UBYTE(*++pchEnd)]) {
      iRow = aiCells[iRow + ubClass];
    }
    iState = aiCells[iRow];
  } else {
    while (IsNameChar(*pchEnd)) pchEnd++;
  }
  li.li_iPos = SLONG(pchEnd - li.li_pchText);
  INDEX ctChars = INDEX(pchEnd - pchStart);
  if (ctChars > LEX_MAX_LEXEME || li.li_ttKeywords.IsEmpty()) {
    if (ctChars > LEX_MAX_LEXEME) ctChars = LEX_MAX_LEXEME;
    iState = li.li_ctKeywords.Lookup(pchStart, ctChars) != -1 ? li.li_ctKeywords.ct_iCurrent : -1;
  }
  li.SetTextFromText(lt, pchStart, ctChars);
  if (iState == -1) {
    lt.lt_slID = TID_IDENTIFIER;
    return;
  }
  lt.lt_slID = li.li_ctKeywords.ct_astStates[iState].st_slValue;
  lt.lt_plteKeyword = li.EntryOfState(li.li_aplteKeywordOfState, iState, li.li_alteKeywords, lt.lt_strText,
                                      li.li_ctKeywords.ct_bCaseSensitive);
}

// A decimal integer that no suffix, point, exponent or name character
// follows, and that is no octal one: most numbers of a script, read here
// without the calls of the general rules. False, nothing read, otherwise.
BOOL ScanPlainDecimal(CLexerImp &li, CLexToken &lt) {
  const CHAR *pchStart = li.li_pchText + li.li_iPos;
  const CHAR *pch = pchStart;
  UQUAD uqValue = 0;
  for (; strIsDigit(*pch); pch++) uqValue = AddDigit(uqValue, 10, *pch - '0');
  if (IsNameChar(*pch) || *pch == '.' || (*pchStart == '0' && pch - pchStart > 1)) return FALSE;
  li.li_iPos = SLONG(pch - li.li_pchText);
  lt.lt_slID = TID_CONST_INT;
  lt.lt_ulValue = uqValue > 0xFFFFFFFFull ? 0xFFFFFFFFu : ULONG(uqValue);
  li.ClearText(lt);
  return TRUE;
}

void ScanOperator(CLexerImp &li, CLexToken &lt) {
  // Longest match: walk the table as far as it goes, remembering the last
  // state that ends an operator.
  const CHAR *pchText = li.li_pchText;
  const SLONG iStart = li.li_iPos;
  const LexOperatorState *plosSingle = li.li_aplosSingle[UBYTE(pchText[iStart])];
  if (plosSingle != nullptr) {
    li.li_iPos = iStart + 1;
    lt.lt_slID = plosSingle->los_slID;
    strAssignShortWord(lt.lt_strText, plosSingle->los_ulText, 1);
    lt.lt_plteOperator = plosSingle->los_plteEntry;
    return;
  }
  SLONG iBestEnd = -1;
  INDEX iBestState = -1;
  if (!li.li_ttOperators.IsEmpty()) {
    const UBYTE *aubClass = li.li_ttOperators.tt_aubClass.data();
    const INDEX *aiCells = &li.li_ttOperators.tt_aiCells[0];
    size_t iRow = size_t(li.li_ttOperators.tt_iRootRow);
    for (SLONG i = iStart;; i++) {
      const UBYTE ubClass = aubClass[UBYTE(pchText[i])];
      if (ubClass == 0) break;
      iRow = aiCells[iRow + ubClass];
      if (iRow == 0) break;
      if (aiCells[iRow] != -1) {
        iBestEnd = i + 1;
        iBestState = aiCells[iRow];
      }
    }
  } else {
    li.li_ctOperators.Reset();
    for (SLONG i = iStart; pchText[i] != 0 && li.li_ctOperators.Step(pchText[i]); i++) {
      if (li.li_ctOperators.GetValue() != -1) {
        iBestEnd = i + 1;
        iBestState = li.li_ctOperators.ct_iCurrent;
      }
    }
  }
  if (iBestEnd != -1) {
    const LexOperatorState &los = li.li_alosOperators[iBestState];
    if (los.los_ulText != 0) {
      li.li_iPos = iBestEnd;
      lt.lt_slID = los.los_slID;
      strAssignShortWord(lt.lt_strText, los.los_ulText, iBestEnd - iStart);
      lt.lt_plteOperator = los.los_plteEntry;
      return;
    }
  }
  if (iBestEnd == -1) {
    // The one character is skipped.
    li.li_iPos = iStart + 1;
    lt.lt_slID = TID_INVALID;
    li.ClearText(lt);
    return;
  }
  // The first character is no line break; the rest hold no zero byte, but a
  // table may hold line breaks.
  for (SLONG i = iStart + 1; i < iBestEnd; i++) {
    if (pchText[i] == '\n') li.li_slLine++;
  }
  li.li_iPos = iBestEnd;
  const INDEX ctChars = iBestEnd - iStart < LEX_MAX_LEXEME ? iBestEnd - iStart : LEX_MAX_LEXEME;
  lt.lt_slID = li.li_ctOperators.ct_astStates[iBestState].st_slValue;
  // Into the buffer the token may have already.
  li.SetTextFromText(lt, pchText + iStart, ctChars);
  lt.lt_plteOperator =
      li.EntryOfState(li.li_aplteOperatorOfState, iBestState, li.li_alteOperators, lt.lt_strText, FALSE);
}

}  // namespace

void CLexerImp::MakeTables(void) {
  if (!li_ttKeywords.IsMadeFrom(li_ctKeywords)) li_ttKeywords.Make(li_ctKeywords, _aubNameChar);
  if (!li_ttOperators.IsMadeFrom(li_ctOperators)) li_ttOperators.Make(li_ctOperators, _aubOperatorChar);
}

void CLexerImp::MakeOperatorStates(void) {
  li_alosOperators.Clear();
  li_aplosSingle.fill(nullptr);
  li_alosOperators.New(li_ctOperators.ct_astStates.Count());
  if (li_alteOperators == nullptr) return;
  // Operators match with case, so the one text that reaches a state is the
  // text of the entries that made it.
  for (const LexTableEntry *plte = li_alteOperators; plte->lte_strText != nullptr && plte->lte_strText[0] != 0;
       plte++) {
    const CHAR *strText = plte->lte_strText;
    const INDEX ctChars = INDEX(std::strlen(strText));
    if (ctChars > 3 || std::memchr(strText, '\n', size_t(ctChars)) != nullptr) continue;
    if (li_ctOperators.Lookup(strText, ctChars) == -1) continue;
    LexOperatorState &los = li_alosOperators[li_ctOperators.ct_iCurrent];
    if (los.los_ulText != 0) continue;
    los.los_plteEntry = lexFindEntry(li_alteOperators, strText, FALSE);
    los.los_slID = li_ctOperators.ct_astStates[li_ctOperators.ct_iCurrent].st_slValue;
    for (INDEX i = 0; i < ctChars; i++) los.los_ulText |= ULONG(UBYTE(strText[i])) << (8 * i);
    if (ctChars == 1 && li_ctOperators.ct_astStates[li_ctOperators.ct_iCurrent].st_iFirstEdge == -1) {
      li_aplosSingle[UBYTE(strText[0])] = &los;
    }
  }
}

// Inline in GetNextToken, which is all that calls it.
[[gnu::always_inline]] inline void CLexerImp::ScanToken(CLexToken &lt) {
  for (;;) {
    // Blanks that make no token are passed over here, most of them being
    // indentation.
    const CHAR *pchText = li_pchText;
    const CHAR *pch = pchText + li_iPos;
    LexCharKind lck;
    for (;; pch++) {
      lck = LexCharKind(_aubCharKind[UBYTE(*pch)]);
      if (lck == LCK_BLANK) continue;
      if (lck != LCK_LINE_BREAK || li_bNewlines) break;
      li_slLine++;
    }
    const SLONG iPos = SLONG(pch - pchText);
    li_iPos = iPos;
    lt.lt_slStart = iPos;
    // The operators, most of the tokens with the names, are scanned in one
    // place below, which keeps that path free of calls.
    BOOL bOperator = FALSE;
    switch (lck) {
      case LCK_NAME: ScanName(*this, lt); break;
      case LCK_OPERATOR: bOperator = TRUE; break;
      case LCK_DIGIT:
        if (!ScanPlainDecimal(*this, lt)) ScanNumber(lt, ReadChar());
        break;
      case LCK_DOT:
        if (strIsDigit(pchText[iPos + 1])) {
          ScanNumber(lt, ReadChar());
        } else {
          bOperator = TRUE;
        }
        break;
      case LCK_SLASH:
        if (pchText[iPos + 1] != '/' && pchText[iPos + 1] != '*') {
          bOperator = TRUE;
          break;
        }
        ReadChar();
        ScanComment(lt, ReadChar());
        if (!li_bNewlines) continue;
        break;
      case LCK_QUOTE:
        ReadChar();
        ScanStringConstant(lt);
        break;
      case LCK_APOSTROPHE:
        ReadChar();
        ScanCharConstant(lt);
        break;
      case LCK_HASH:
        ReadChar();
        lt.lt_slID = TID_INVALID;
        ClearText(lt);
        break;
      case LCK_ZERO:
        // Throws at a zero byte inside the text.
        ReadChar();
        lt.lt_slID = TID_EOF;
        ClearText(lt);
        lt.lt_slEnd = li_iPos;
        return;
      case LCK_BLANK:
      case LCK_LINE_BREAK:
        // Only a line break in newline mode stops the blanks.
        ReadChar();
        lt.lt_slID = TID_NEWLINE;
        lt.lt_strText = "\n";
        break;
    }
    if (bOperator) ScanOperator(*this, lt);
    break;
  }
  lt.lt_slEnd = li_iPos - 1;
}

CLexToken *CLexer::GetNextToken(void) {
  CLexerImp &li = *lx_pimp;
  CLexToken *plt;
  // Most often history is on and no token waits: that path comes first.
  if (li.li_lhmHistory == LHM_ON) [[likely]] {
    CLexToken *pltCurrent = lx_pltCurrent;
    if (pltCurrent != nullptr && pltCurrent != li.li_pltScratch) lexPushToken(li.li_pltConsumed, pltCurrent);
    // None is current should the text end in an error.
    lx_pltCurrent = nullptr;
    if (li.li_pltWaiting != nullptr) [[unlikely]] {
      lx_pltCurrent = lexPopToken(li.li_pltWaiting);
      return lx_pltCurrent;
    }
    // A slot to reuse means a text was open when its block was taken, and
    // a text once open stays so: only without one is there none to test.
    if (!li.HasReusableSlot() && li.li_pchText == nullptr) [[unlikely]]
      ThrowNoText();
    plt = li.NewStoredToken();
  } else {
    if (li.li_pchText == nullptr) ThrowNoText();
    if (li.li_pltScratch == nullptr) {
      li.li_pltScratch = new CLexToken();
      li.li_pltScratch->lt_pstrFileName = &li.li_strFileName;
    }
    plt = li.li_pltScratch;
    plt->lt_slID = TID_INVALID;
    plt->lt_plteOperator = nullptr;
    plt->lt_plteKeyword = nullptr;
    plt->lt_strText.Clear();
  }
  li.ScanToken(*plt);
  plt->lt_slLine = li.li_slLine;
  lx_pltCurrent = plt;
  return plt;
}

void CLexerImp::CheckNumberEnd(const CHAR *strError) {
  if (IsNameChar(PeekChar())) LogError(strError);
}

BOOL CLexerImp::ScanPlainInteger(CLexToken &lt, CHAR chFirst) {
  // Read straight from the text; anything but a decimal integer (a lone 0
  // counting as one) is left to the general rules, nothing read.
  const CHAR *pch = li_pchText + li_iPos;
  UQUAD uqValue = UQUAD(chFirst - '0');
  if (chFirst == '0') {
    const CHAR chNext = *pch;
    if (strIsDigit(chNext) || chNext == 'x' || chNext == 'X' || chNext == 'b' || chNext == 'B' || chNext == '.') {
      return FALSE;
    }
  } else {
    for (; strIsDigit(*pch); pch++) uqValue = AddDigit(uqValue, 10, *pch - '0');
    if (*pch == '.' || *pch == 'e' || *pch == 'E') return FALSE;
  }
  li_iPos = SLONG(pch - li_pchText);
  FinishInteger(lt, uqValue, "a non-decimal digit in a decimal number.");
  return TRUE;
}

void CLexerImp::ScanNumber(CLexToken &lt, CHAR chFirst) {
  if (chFirst != '.' && ScanPlainInteger(lt, chFirst)) return;
  li_lxLexeme.Clear();
  li_lxLexeme.Put(chFirst);
  if (chFirst == '.') {
    ScanFloat(lt);
    return;
  }
  if (chFirst != '0') {
    ScanDecimalOrFloat(lt);
    return;
  }
  const CHAR chNext = PeekChar();
  if (chNext == 'x' || chNext == 'X') {
    ReadChar();
    ScanInteger(lt, 16, "a non-hexadecimal digit in a hexadecimal number.");
  } else if (chNext == 'b' || chNext == 'B') {
    ReadChar();
    ScanInteger(lt, 2, "a non-binary digit in a binary number.");
  } else if (chNext >= '0' && chNext <= '7') {
    ScanInteger(lt, 8, "a non Oct digit in an Oct number.");
  } else if (chNext == '8' || chNext == '9') {
    ScanDecimalOrFloat(lt);
  } else if (chNext == '.') {
    ScanFloat(lt);
  } else {
    ScanInteger(lt, 10, "a non-decimal digit in a decimal number.");
  }
}

void CLexerImp::ScanInteger(CLexToken &lt, ULONG ulBase, const CHAR *strError) {
  UQUAD uqValue = 0;
  for (SLONG slDigit = DigitValue(PeekChar(), ulBase); slDigit >= 0; slDigit = DigitValue(PeekChar(), ulBase)) {
    ReadChar();
    uqValue = AddDigit(uqValue, ulBase, slDigit);
  }
  FinishInteger(lt, uqValue, strError);
}

void CLexerImp::FinishInteger(CLexToken &lt, UQUAD uqValue, const CHAR *strError) {
  if (PeekChar() == 'u' || PeekChar() == 'U') ReadChar();
  if (PeekChar() == 'l' || PeekChar() == 'L') ReadChar();
  lt.lt_slID = TID_CONST_INT;
  lt.lt_ulValue = uqValue > 0xFFFFFFFFull ? 0xFFFFFFFFu : ULONG(uqValue);
  ClearText(lt);
  CheckNumberEnd(strError);
}

void CLexerImp::ScanDecimalOrFloat(CLexToken &lt) {
  // The lexeme holds the first digit.
  while (strIsDigit(PeekChar())) li_lxLexeme.Put(ReadChar());
  const CHAR chNext = PeekChar();
  if (chNext == '.' || chNext == 'e' || chNext == 'E') {
    ScanFloat(lt);
    return;
  }
  UQUAD uqValue = 0;
  for (const CHAR *pch = li_lxLexeme.Text(); *pch != 0; pch++) uqValue = AddDigit(uqValue, 10, *pch - '0');
  FinishInteger(lt, uqValue, "a non-decimal digit in a decimal number.");
}

void CLexerImp::ScanFloat(CLexToken &lt) {
  // The lexeme holds the integer digits, or the point of a number that
  // starts with one.
  if (li_lxLexeme.lx_ctChars > 0 && li_lxLexeme.lx_achBuffer[0] != '.' && PeekChar() == '.') {
    li_lxLexeme.Put(ReadChar());
  }
  while (strIsDigit(PeekChar())) li_lxLexeme.Put(ReadChar());
  BOOL bExponent = FALSE;
  if (PeekChar() == 'e' || PeekChar() == 'E') {
    bExponent = TRUE;
    li_lxLexeme.Put(ReadChar());
    if (PeekChar() == '+' || PeekChar() == '-') li_lxLexeme.Put(ReadChar());
    while (strIsDigit(PeekChar())) li_lxLexeme.Put(ReadChar());
  }
  const CHAR chSuffix = PeekChar();
  if (chSuffix == 'f' || chSuffix == 'F' || chSuffix == 'l' || chSuffix == 'L') ReadChar();
  lt.lt_slID = TID_CONST_FLOAT;
  lt.lt_fValue = DecimalToFloat(li_lxLexeme.Text());
  ClearText(lt);
  if (bExponent && PeekChar() == '.') {
    LogError("floating point exponent must be integral");
  } else {
    CheckNumberEnd("illegal character in a floating point number.");
  }
}

CHAR CLexerImp::ScanEscape(void) {
  // The backslash is read; the end of the text is left to the caller.
  const CHAR ch = ReadChar();
  switch (ch) {
    case '"': return '"';
    case '\'': return '\'';
    case '0': return 0;
    case '?': return '?';
    case '\\': return '\\';
    case 'a': return 7;
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    case 0: return 0;
    default: break;
  }
  LogError(strPrintF("Unknown escape sequence \\%1.", ch));
  return ch;
}

void CLexerImp::ScanCharConstant(CLexToken &lt) {
  CHAR ch = ReadChar();
  if (ch == '\\') ch = ScanEscape();
  lt.lt_slID = TID_CONST_CHAR;
  lt.lt_strText = CString(&ch, 1);
  if (ReadChar() != '\'') LogError("unterminated character constant.");
}

BOOL CLexerImp::ScanStringBody(void) {
  for (;;) {
    CHAR ch = ReadChar();
    if (ch == '"') return TRUE;
    if (ch == '\n') {
      UnreadChar(ch);
      return FALSE;
    }
    if (ch == '\\') {
      // An escaped zero character is text; the end of the text is not.
      if (PeekChar() == 0) {
        ch = ReadChar();
      } else {
        li_lxLexeme.Put(ScanEscape());
        continue;
      }
    }
    if (ch == 0) {
      LogError("EOF encountered while parsing a string constant.");
      return FALSE;
    }
    li_lxLexeme.Put(ch);
  }
}

void CLexerImp::ScanStringConstant(CLexToken &lt) {
  li_lxLexeme.Clear();
  // Adjacent constants join, also across lines.
  while (ScanStringBody()) {
    const SLONG iAfter = li_iPos;
    const SLONG slLineAfter = li_slLine;
    CHAR ch = ReadChar();
    while (IsBlank(ch)) ch = ReadChar();
    if (ch == '"') continue;
    li_iPos = iAfter;
    li_slLine = slLineAfter;
    break;
  }
  lt.lt_slID = TID_CONST_STRING;
  // An escaped zero character ends the token's text.
  const CHAR *strText = li_lxLexeme.Text();
  SetText(lt, strText, INDEX(std::strlen(strText)));
}

void CLexerImp::ScanComment(CLexToken &lt, CHAR chSecond) {
  li_lxLexeme.Clear();
  li_lxLexeme.Put('/');
  li_lxLexeme.Put(chSecond);
  for (CHAR ch = ReadChar(); ch != 0; ch = ReadChar()) {
    li_lxLexeme.Put(ch);
    if (chSecond == '/' && ch == '\n') break;
    if (chSecond == '*' && ch == '*' && PeekChar() == '/') {
      li_lxLexeme.Put(ReadChar());
      break;
    }
  }
  lt.lt_slID = TID_COMMENT;
  SetText(lt, li_lxLexeme.Text(), li_lxLexeme.lx_ctChars);
}
