#pragma once
// The lexer's implementation, shared by its control (lexer.cpp) and its
// scanning rules (lexer_scan.cpp).

#include "core/lexer/char_trie.h"
#include "core/lexer/lexer.h"
#include "core/lexer/trie_table.h"
#include "core/strings/string_assign.h"

#include <array>
#include <cstddef>
#include <new>

enum LexHistoryMode { LHM_OFF, LHM_ON };

// Tokens in the token store's first block; each later block holds twice as
// many as the one before, up to LEX_TOKENS_PER_LARGE_BLOCK.
constexpr INDEX LEX_TOKENS_PER_BLOCK = 512;
// The most tokens in a block: together with the heap's word and the room for
// aligning the block, they fill a mapping of 2 MB, which the system can back
// with one large page. A long text then walks its tokens through a handful
// of page-table entries instead of thousands.
constexpr INDEX LEX_TOKENS_PER_LARGE_BLOCK = 32764;

// The tokens that the store's block of that index holds.
inline INDEX lexTokensInBlock(INDEX iBlock) {
  INDEX ct = LEX_TOKENS_PER_BLOCK;
  for (INDEX i = 0; i < iBlock && ct < LEX_TOKENS_PER_LARGE_BLOCK; i++) ct *= 2;
  return ct < LEX_TOKENS_PER_LARGE_BLOCK ? ct : LEX_TOKENS_PER_LARGE_BLOCK;
}

// How many slots ahead of the one being filled the store fetches a text
// buffer into the cache: enough to cover a miss to memory at the pace tokens
// are made.
constexpr INDEX LEX_PREFETCH_AHEAD = 16;
// How many slots ahead the store fetches a slot itself, early enough for
// that slot to be in the cache when its buffer is asked for.
constexpr INDEX LEX_SLOT_PREFETCH_AHEAD = 4 * LEX_PREFETCH_AHEAD;

// The alignment of the store's blocks.
constexpr size_t LEX_CACHE_LINE = 64;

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

// What a token of one operator gets, worked out with the table: its
// identifier, its table entry and, when it is one to three characters with
// no line break, its text and terminator as one word.
struct LexOperatorState {
  const LexTableEntry *los_plteEntry = nullptr;
  SLONG los_slID = TID_INVALID;
  ULONG los_ulText = 0;  // 0 when the text is none of those
};

class CLexerImp {
public:
  // The text: the stream's contents, one blank and a zero byte, then zero
  // bytes for reading names and operators in blocks (STR_TEXT_PADDING).
  CHAR *li_pchText = nullptr;
  SLONG li_ctText = 0;      // without the zero byte
  SLONG li_slTextRoom = 0;  // bytes the buffer holds
  SLONG li_iPos = 0;        // offset of the next character
  SLONG li_slLine = 1;
  CString li_strFileName;

  // Every token made with history on, in blocks of lexTokensInBlock tokens:
  // a long text has hundreds of thousands of tokens, which would otherwise
  // each be an allocation of their own. Blocks stay with the lexer for the next
  // text: giving them back to the heap after every text had it hand its
  // pages back to the system and fault them in again. The first blocks in
  // use hold tokens, only the last of them can be partly filled.
  // Tokens of an earlier text stay constructed in their slots, so that a
  // slot's next token writes its text into the buffer the slot already has
  // rather than allocating one per token. The constructed slots are the first
  // ones of the store, in block order.
  CStaticStackArray<CLexToken *> li_apltBlocks;
  CStaticStackArray<void *> li_apvBlockAllocations;  // what the heap gave for each block
  INDEX li_ctBlocksInUse = 0;
  INDEX li_ctConstructed = 0;
  // In the last block in use: the next free slot, the end of the block, and
  // the end of its constructed slots.
  CLexToken *li_pltFreeSlot = nullptr;
  CLexToken *li_pltBlockEnd = nullptr;
  CLexToken *li_pltConstructedEnd = nullptr;
  // In the last block in use: the end of the slots that are constructed and
  // have a constructed slot LEX_PREFETCH_AHEAD slots on in the block, which
  // is most of them. One test sends a slot before it down the short way.
  CLexToken *li_pltReuseEnd = nullptr;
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
  // The tries laid out for walking, made again whenever a table or the case
  // rule changes.
  CTrieTable li_ttOperators;
  CTrieTable li_ttKeywords;
  const LexTableEntry *li_alteOperators = nullptr;
  const LexTableEntry *li_alteKeywords = nullptr;
  const ErrorCodeTable *li_pectOperatorNames = nullptr;
  const ErrorCodeTable *li_pectKeywordNames = nullptr;
  // The table entry of each trie state's text, found on the state's first
  // token rather than on every token; cleared when a table or the case rule
  // changes.
  CStaticStackArray<const LexTableEntry *> li_aplteOperatorOfState;
  CStaticStackArray<const LexTableEntry *> li_aplteKeywordOfState;
  // One for each state of the operator trie, made with the operator table.
  CStaticArray<LexOperatorState> li_alosOperators;
  // For each character: the state of the operator that is that one
  // character when no longer operator starts with it, as most punctuation
  // is; none otherwise. Such an operator is taken without walking the table.
  std::array<const LexOperatorState *, 256> li_aplosSingle{};

  // On until an option says otherwise.
  LexHistoryMode li_lhmHistory = LHM_ON;
  BOOL li_bNewlines = FALSE;

  CLexerImp(void);
  ~CLexerImp(void);
  // A new token in the store; the store's tokens go together. Unless asked
  // to free the blocks, the freed tokens stay constructed for reuse. The
  // token's identifier, offsets, line and text are left for the scan to set.
  // Its link is left as it is: it is set when the token joins a step-back
  // list, and read only in one.
  // Whether NewStoredToken goes the short way.
  BOOL HasReusableSlot(void) const { return li_pltFreeSlot < li_pltReuseEnd; }
  CLexToken *NewStoredToken(void) {
    CLexToken *plt = li_pltFreeSlot;
    if (plt >= li_pltReuseEnd) [[unlikely]]
      return NewStoredTokenAtEnd();
    li_pltFreeSlot = plt + 1;
    // The text buffers of the slots were last touched by the previous text,
    // and are long out of the cache: the buffer of a slot some tokens ahead
    // is asked for now, so that it has arrived by the time that slot's token
    // is given its text (which reads the heap's size word in front of it).
    // The slot itself is fetched further ahead still, for writing: read in
    // order to find its buffer while out of the cache, it held up every
    // instruction after it until it arrived. Past the store's end the fetch
    // is wasted, never wrong.
    __builtin_prefetch(plt + LEX_SLOT_PREFETCH_AHEAD, 1);
    const CHAR *pchAhead = plt[LEX_PREFETCH_AHEAD].lt_strText.str_pchBuffer;
    __builtin_prefetch(pchAhead - sizeof(size_t), 1);
    __builtin_prefetch(pchAhead, 1);
    ClearValues(*plt);
    return plt;
  }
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
    strAssignText(lt.lt_strText, pchText, ctChars);
    if (ctChars > LEX_KEPT_TEXT) RememberLongText(lt);
  }
  // The same for a name or operator, taken from the text; inline in their
  // scanning whatever its size, since a call per token costs more than the
  // copy.
  [[gnu::always_inline]] void SetTextFromText(CLexToken &lt, const CHAR *pchText, INDEX ctChars) {
    strAssignPaddedText(lt.lt_strText, pchText, ctChars);
    if (ctChars > LEX_KEPT_TEXT) RememberLongText(lt);
  }
  void RememberLongText(CLexToken &lt);
  // Empties a token's text, which is most often empty already.
  static void ClearText(CLexToken &lt) {
    if (lt.lt_strText.str_pchBuffer != strSharedEmpty()) lt.lt_strText.Clear();
  }
  void LogError(const CHAR *strMessage);

  // The entry of the table whose text is the token text, which took the
  // trie to the state; by the case rule.
  const LexTableEntry *EntryOfState(CStaticStackArray<const LexTableEntry *> &aplteOfState, INDEX iState,
                                    const LexTableEntry *alte, const CHAR *strText, BOOL bCaseSensitive) {
    if (iState < aplteOfState.Count() && aplteOfState[iState] != &li_lteUnknown) return aplteOfState[iState];
    return FindEntryOfState(aplteOfState, iState, alte, strText, bCaseSensitive);
  }

  // Lays out the tries that changed (lexer_scan.cpp).
  void MakeTables(void);
  // Fills li_alosOperators for the operator trie and table (lexer_scan.cpp).
  void MakeOperatorStates(void);
  // Fills the token from the current position (lexer_scan.cpp).
  inline void ScanToken(CLexToken &lt);

private:
  // Marks a state whose entry is not looked up yet.
  static const LexTableEntry li_lteUnknown;

  const LexTableEntry *FindEntryOfState(CStaticStackArray<const LexTableEntry *> &aplteOfState, INDEX iState,
                                        const LexTableEntry *alte, const CHAR *strText, BOOL bCaseSensitive);
  CLexToken *NextBlock(void);
  // NewStoredToken for the slots from li_pltReuseEnd on.
  CLexToken *NewStoredTokenAtEnd(void);
  // As new, but with the text buffer of the slot's earlier token.
  static void ClearValues(CLexToken &lt) {
    lt.lt_fValue = 0.0f;
    lt.lt_ulValue = 0;
    lt.lt_plteOperator = nullptr;
    lt.lt_plteKeyword = nullptr;
  }
  CHAR ReadZero(void);
  void ScanNumber(CLexToken &lt, CHAR chFirst);
  BOOL ScanPlainInteger(CLexToken &lt, CHAR chFirst);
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
};

// The step-back lists, linked through the tokens.
inline void lexPushToken(CLexToken *&pltList, CLexToken *plt) {
  plt->lt_pltNext = pltList;
  pltList = plt;
}

inline CLexToken *lexPopToken(CLexToken *&pltList) {
  CLexToken *plt = pltList;
  if (plt != nullptr) {
    pltList = plt->lt_pltNext;
    plt->lt_pltNext = nullptr;
  }
  return plt;
}

// The first entry of a table whose text equals the given one, by the case rule.
const LexTableEntry *lexFindEntry(const LexTableEntry *alte, const CHAR *strText, BOOL bCaseSensitive);
