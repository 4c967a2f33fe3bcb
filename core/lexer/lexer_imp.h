#pragma once
// The lexer's implementation, shared by its control (lexer.cpp) and its
// scanning rules (lexer_scan.cpp).

#include "core/lexer/char_trie.h"
#include "core/lexer/lexer.h"

#include <cstddef>

enum LexHistoryMode { LHM_UNSET, LHM_OFF, LHM_ON };

// Tokens per block of the token store.
constexpr INDEX LEX_TOKENS_PER_BLOCK = 512;

// How many slots ahead of the one being filled the store fetches a text
// buffer into the cache: enough to cover a miss to memory at the pace tokens
// are made.
constexpr INDEX LEX_PREFETCH_AHEAD = 16;

// The longest token text whose buffer a freed token keeps for the next one.
constexpr INDEX LEX_KEPT_TEXT = 32;

// The longest lexeme kept; longer ones are cut.
constexpr INDEX LEX_MAX_LEXEME = 1023;

// Collects a lexeme's characters, keeping the first LEX_MAX_LEXEME.
class CLexeme {
public:
  CHAR lx_achBuffer[LEX_MAX_LEXEME + 1];
  INDEX lx_ctChars = 0;

  void Clear(void) { lx_ctChars = 0; }
  void Put(CHAR ch) {
    if (lx_ctChars < LEX_MAX_LEXEME) lx_achBuffer[lx_ctChars++] = ch;
  }
  const CHAR *Text(void) {
    lx_achBuffer[lx_ctChars] = 0;
    return lx_achBuffer;
  }
};

class CLexerImp {
public:
  // The text: the stream's contents, one blank and a zero byte.
  CHAR *li_pchText = nullptr;
  SLONG li_ctText = 0;      // without the zero byte
  SLONG li_slTextRoom = 0;  // bytes the buffer holds
  SLONG li_iPos = 0;        // offset of the next character
  SLONG li_slLine = 1;
  CString li_strFileName;

  CLexToken *li_pltCurrent = nullptr;
  // Every token made with history on, LEX_TOKENS_PER_BLOCK to a block: a
  // long text has hundreds of thousands of tokens, which would otherwise each
  // be an allocation of their own. Blocks stay with the lexer for the next
  // text: giving them back to the heap after every text had it hand its
  // pages back to the system and fault them in again. The first blocks in
  // use hold tokens, only the last of them can be partly filled.
  // Tokens of an earlier text stay constructed in their slots, so that a
  // slot's next token writes its text into the buffer the slot already has
  // rather than allocating one per token. The constructed slots are the first
  // ones of the store, in block order.
  CStaticStackArray<CLexToken *> li_apltBlocks;
  INDEX li_ctBlocksInUse = 0;
  INDEX li_ctInLastBlock = 0;
  INDEX li_ctConstructed = 0;
  // Stored tokens given a text longer than LEX_KEPT_TEXT since the store was
  // last freed: only theirs are cleared then, not every slot's.
  CStaticStackArray<CLexToken *> li_apltLongTexts;
  CLexToken *li_pltConsumed = nullptr;  // most recent first
  CLexToken *li_pltWaiting = nullptr;   // to be returned again, in order
  CLexToken *li_pltScratch = nullptr;   // the one token of history off
  CStaticStackArray<SLONG> li_aslLineStarts;
  CLexeme li_lxLexeme;

  CCharTrie li_ctOperators;
  CCharTrie li_ctKeywords;
  const LexTableEntry *li_alteOperators = nullptr;
  const LexTableEntry *li_alteKeywords = nullptr;
  const ErrorCodeTable *li_pectOperatorNames = nullptr;
  const ErrorCodeTable *li_pectKeywordNames = nullptr;
  // The table entry of each trie state's text, found on the state's first
  // token rather than on every token; cleared when a table or the case rule
  // changes.
  CStaticStackArray<const LexTableEntry *> li_aplteOperatorOfState;
  CStaticStackArray<const LexTableEntry *> li_aplteKeywordOfState;

  LexHistoryMode li_lhmHistory = LHM_UNSET;
  BOOL li_bNewlines = FALSE;

  CLexerImp(void);
  ~CLexerImp(void);
  // A new token in the store; the store's tokens go together. Unless asked
  // to free the blocks, the freed tokens stay constructed for reuse.
  CLexToken *NewStoredToken(void);
  void FreeStoredTokens(BOOL bFreeBlocks);
  static void *operator new(size_t size);
  static void operator delete(void *pv);

  // Characters. At the end of the text ReadChar gives 0 and stays there; at
  // a zero byte inside the text it throws, naming the line. UnreadChar takes
  // back what ReadChar gave.
  CHAR ReadChar(void) {
    const CHAR ch = li_pchText[li_iPos];
    if (ch == 0) return ReadZero();
    li_iPos++;
    if (ch == '\n') li_slLine++;
    return ch;
  }
  CHAR PeekChar(void) const { return li_pchText[li_iPos]; }
  void UnreadChar(CHAR ch);
  // Gives the token its text of ctChars characters, remembering a long one.
  void SetText(CLexToken &lt, const CHAR *pchText, INDEX ctChars) {
    lt.lt_strText.AssignText(pchText, ctChars);
    if (ctChars > LEX_KEPT_TEXT && &lt != li_pltScratch) li_apltLongTexts.PushGrowing(&lt);
  }
  void LogError(const CHAR *strMessage);

  // The entry of the table whose text is the token text, which took the
  // trie to the state; by the case rule.
  const LexTableEntry *EntryOfState(CStaticStackArray<const LexTableEntry *> &aplteOfState, INDEX iState,
                                    const LexTableEntry *alte, const CHAR *strText, BOOL bCaseSensitive) {
    if (iState < aplteOfState.Count() && aplteOfState[iState] != &li_lteUnknown) return aplteOfState[iState];
    return FindEntryOfState(aplteOfState, iState, alte, strText, bCaseSensitive);
  }

  // Fills the token from the current position (lexer_scan.cpp).
  void ScanToken(CLexToken &lt);

private:
  // Marks a state whose entry is not looked up yet.
  static const LexTableEntry li_lteUnknown;

  const LexTableEntry *FindEntryOfState(CStaticStackArray<const LexTableEntry *> &aplteOfState, INDEX iState,
                                        const LexTableEntry *alte, const CHAR *strText, BOOL bCaseSensitive);
  CHAR ReadZero(void);
  void ScanNumber(CLexToken &lt, CHAR chFirst);
  void ScanDecimalOrFloat(CLexToken &lt);
  void ScanFloat(CLexToken &lt);
  void ScanInteger(CLexToken &lt, ULONG ulBase, const CHAR *strError);
  void FinishInteger(CLexToken &lt, UQUAD uqValue, const CHAR *strError);
  void CheckNumberEnd(const CHAR *strError);
  void ScanCharConstant(CLexToken &lt);
  void ScanStringConstant(CLexToken &lt);
  BOOL ScanStringBody(void);
  CHAR ScanEscape(void);
  void ScanComment(CLexToken &lt, CHAR chSecond);
  void ScanIdentifier(CLexToken &lt);
  void ScanOperator(CLexToken &lt);
};

// The first entry of a table whose text equals the given one, by the case rule.
const LexTableEntry *lexFindEntry(const LexTableEntry *alte, const CHAR *strText, BOOL bCaseSensitive);
