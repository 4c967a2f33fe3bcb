#include "core/lexer/lexer.h"

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/format/translate.h"
#include "core/lexer/lexer_imp.h"
#include "core/log/console.h"
#include "core/memory/memory.h"

#include <climits>
#include <cstdint>
#include <emmintrin.h>
#include <new>
#include <cstring>

namespace {

void InsertTable(CCharTrie &ct, const LexTableEntry *alte) {
  if (alte == nullptr) return;
  for (const LexTableEntry *plte = alte; plte->lte_strText != nullptr && plte->lte_strText[0] != 0; plte++) {
    ct.Insert(plte->lte_strText, plte->lte_slID);
  }
}

// Fills the table with the offset of every line's start, in one pass over
// the text sixteen bytes at a time: a text has a line break every few dozen
// bytes, and a search per line costs a call each. The padding after the
// text holds no line break, so the last block may reach into it.
void FindLineStarts(const CHAR *pchText, SLONG ctText, CStaticStackArray<SLONG> &aslStarts) {
  static_assert(STR_TEXT_PADDING >= 16, "the last block of the text is read whole");
  aslStarts.ssa_ctUsed = 0;
  aslStarts.Push(0);
  const __m128i vBreak = _mm_set1_epi8('\n');
  for (SLONG iBlock = 0; iBlock < ctText; iBlock += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pchText + iBlock));
    for (unsigned uMask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, vBreak))); uMask != 0; uMask &= uMask - 1) {
      aslStarts.PushGrowing(iBlock + SLONG(__builtin_ctz(uMask)) + 1);
    }
  }
}

}  // namespace

void *CLexToken::operator new(size_t size) { return memAllocate(size, nullptr); }

void CLexToken::operator delete(void *pv) { memFree(pv); }

void *CLexerImp::operator new(size_t size) { return memAllocate(size, nullptr); }

void CLexerImp::operator delete(void *pv) { memFree(pv); }

CLexerImp::CLexerImp(void) {
  li_apltBlocks.SetGrowStep(64);
  li_apvBlockAllocations.SetGrowStep(64);
  li_aslLineStarts.SetGrowStep(256);
  MakeTables();
}

CLexerImp::~CLexerImp(void) {
  FreeStoredTokens(TRUE);
  delete li_pltScratch;
  if (li_pchText != nullptr) memFreeRaw(li_pchText);
}

CLexToken *CLexerImp::NextBlock(void) {
  if (li_ctBlocksInUse == li_apltBlocks.Count()) {
    // A token fills a cache line's worth of bytes: the block starts on a
    // line, so that no token straddles two for the passes that read it.
    const INDEX ctTokens = lexTokensInBlock(li_apltBlocks.Count());
    void *pvAllocation = memAllocateRaw(sizeof(CLexToken) * size_t(ctTokens) + LEX_CACHE_LINE - 1);
    li_apvBlockAllocations.PushGrowing(pvAllocation);
    li_apltBlocks.PushGrowing(reinterpret_cast<CLexToken *>(
        (reinterpret_cast<uintptr_t>(pvAllocation) + LEX_CACHE_LINE - 1) & ~uintptr_t(LEX_CACHE_LINE - 1)));
  }
  CLexToken *pltBlock = li_apltBlocks[li_ctBlocksInUse];
  INDEX ctConstructedBefore = 0;
  for (INDEX iBlock = 0; iBlock < li_ctBlocksInUse; iBlock++) ctConstructedBefore += lexTokensInBlock(iBlock);
  const INDEX ctTokens = lexTokensInBlock(li_ctBlocksInUse);
  li_ctBlocksInUse++;
  INDEX ctConstructed = li_ctConstructed - ctConstructedBefore;
  if (ctConstructed < 0) ctConstructed = 0;
  if (ctConstructed > ctTokens) ctConstructed = ctTokens;
  li_pltBlockEnd = pltBlock + ctTokens;
  li_pltConstructedEnd = pltBlock + ctConstructed;
  li_pltReuseEnd = ctConstructed > LEX_PREFETCH_AHEAD ? li_pltConstructedEnd - LEX_PREFETCH_AHEAD : pltBlock;
  return pltBlock;
}

CLexToken *CLexerImp::NewStoredTokenAtEnd(void) {
  CLexToken *plt = li_pltFreeSlot;
  if (plt == li_pltBlockEnd) {
    plt = NextBlock();
    li_pltFreeSlot = plt;
    if (plt < li_pltReuseEnd) return NewStoredToken();
  }
  li_pltFreeSlot = plt + 1;
  if (plt == li_pltConstructedEnd) {
    // The file name lives as long as the lexer, so a slot's token points to
    // it from its first text on.
    ::new (static_cast<void *>(plt)) CLexToken();
    plt->lt_pstrFileName = &li_strFileName;
    li_pltConstructedEnd = plt + 1;
    li_ctConstructed++;
    return plt;
  }
  // The last constructed slots of the block have none to fetch ahead for.
  __builtin_prefetch(plt + LEX_SLOT_PREFETCH_AHEAD, 1);
  ClearValues(*plt);
  return plt;
}

void CLexerImp::FreeStoredTokens(BOOL bFreeBlocks) {
  li_ctBlocksInUse = 0;
  li_pltFreeSlot = nullptr;
  li_pltBlockEnd = nullptr;
  li_pltConstructedEnd = nullptr;
  li_pltReuseEnd = nullptr;
  if (!bFreeBlocks) {
    // A long comment or string is not kept for the next text.
    for (INDEX i = 0; i < li_apltLongTexts.Count(); i++) li_apltLongTexts[i]->lt_strText.Clear();
    li_apltLongTexts.Clear();
    return;
  }
  li_apltLongTexts.Clear();
  INDEX ctLeft = li_ctConstructed;
  for (INDEX iBlock = 0; ctLeft > 0; iBlock++) {
    const INDEX ctInBlock = ctLeft < lexTokensInBlock(iBlock) ? ctLeft : lexTokensInBlock(iBlock);
    for (INDEX i = 0; i < ctInBlock; i++) li_apltBlocks[iBlock][i].~CLexToken();
    ctLeft -= ctInBlock;
  }
  li_ctConstructed = 0;
  for (INDEX iBlock = 0; iBlock < li_apvBlockAllocations.Count(); iBlock++) {
    memFreeRaw(li_apvBlockAllocations[iBlock]);
  }
  li_apvBlockAllocations.Clear();
  li_apltBlocks.Clear();
}

void CLexerImp::RememberLongText(CLexToken &lt) {
  if (&lt != li_pltScratch) li_apltLongTexts.PushGrowing(&lt);
}

CHAR CLexerImp::ReadZero(void) {
  // A zero byte inside the text is no end of it: what follows would be
  // lost without a word.
  if (li_iPos < li_ctText) {
    excThrowF("%1(%2) : error : NUL character in the text.", li_strFileName, li_slLine);
  }
  return 0;
}

void CLexerImp::UnreadChar(CHAR ch) {
  if (ch == 0) return;
  li_iPos--;
  if (ch == '\n') li_slLine--;
}

void CLexerImp::LogError(const CHAR *strMessage) {
  conPrint(CMT_ERROR, strTranslate("ZODULexer.Error=%1(%2) : error : %3\n"), li_strFileName, li_slLine, strMessage);
}

CLexer::CLexer(void) : lx_pimp(new CLexerImp()) {}

CLexer::~CLexer(void) { delete lx_pimp; }

void CLexer::OpenStream(CStream &strm) {
  CLexerImp &li = *lx_pimp;
  // The stream's bytes go straight into the text, which keeps its buffer
  // from one text to the next: a text of some size is a mapping of its own
  // in the heap, given back and faulted in again on every text otherwise.
  const SLONG slSize = strm.GetSize();
  const SLONG ctBytes = slSize > 0 ? slSize : 0;
  // Names and operators are copied out of the text in blocks that may reach
  // past its end, hence the padding.
  const SLONG slRoom = ctBytes + 2 + STR_TEXT_PADDING;
  if (li.li_pchText == nullptr || li.li_slTextRoom < slRoom) {
    CHAR *pchNew = static_cast<CHAR *>(memAllocateRaw(size_t(slRoom)));
    if (li.li_pchText != nullptr) memFreeRaw(li.li_pchText);
    li.li_pchText = pchNew;
    li.li_slTextRoom = slRoom;
  }
  CHAR *pchText = li.li_pchText;
  // Should the stream fail, the lexer is left at the end of an empty text.
  li.li_ctText = 0;
  li.li_iPos = 0;
  pchText[0] = 0;
  strm.SetPos(0);
  const SLONG ctRead = ctBytes > 0 ? strm.Read(pchText, ctBytes) : 0;
  const SLONG ctSource = ctRead < 0 ? 0 : (ctRead < ctBytes ? ctRead : ctBytes);
  // Carriage returns are dropped in place.
  const CHAR *pchSourceEnd = pchText + ctSource;
  const CHAR *pchSource = static_cast<const CHAR *>(std::memchr(pchText, '\r', size_t(ctSource)));
  SLONG ctText = pchSource != nullptr ? SLONG(pchSource - pchText) : ctSource;
  while (pchSource != nullptr && pchSource < pchSourceEnd) {
    pchSource++;
    const CHAR *pchReturn = static_cast<const CHAR *>(std::memchr(pchSource, '\r', size_t(pchSourceEnd - pchSource)));
    const CHAR *pchStop = pchReturn != nullptr ? pchReturn : pchSourceEnd;
    std::memmove(pchText + ctText, pchSource, size_t(pchStop - pchSource));
    ctText += SLONG(pchStop - pchSource);
    pchSource = pchStop;
  }
  pchText[ctText++] = ' ';
  std::memset(pchText + ctText, 0, size_t(1 + STR_TEXT_PADDING));

  li.li_ctText = ctText;
  li.li_iPos = 0;
  li.li_slLine = 1;
  li.li_strFileName = strm.GetDescription();
  // Tokens of the previous text are not returned into this one.
  lx_pltCurrent = nullptr;
  while (lexPopToken(li.li_pltWaiting) != nullptr) {}
  while (lexPopToken(li.li_pltConsumed) != nullptr) {}

  // Emptied, not freed: the table of a long text is a mapping of its own too.
  FindLineStarts(pchText, ctText, li.li_aslLineStarts);
}

void CLexer::SetOption(SLONG slOption) {
  CLexerImp &li = *lx_pimp;
  switch (slOption) {
    case LXO_HISTORY_OFF: li.li_lhmHistory = LHM_OFF; break;
    case LXO_HISTORY_ON: li.li_lhmHistory = LHM_ON; break;
    case LXO_KEYWORDS_CASE_SENSITIVE:
      li.li_ctKeywords.ct_bCaseSensitive = TRUE;
      li.li_aplteKeywordOfState.Clear();
      li.MakeTables();
      break;
    case LXO_KEYWORDS_CASE_INSENSITIVE:
      li.li_ctKeywords.ct_bCaseSensitive = FALSE;
      li.li_aplteKeywordOfState.Clear();
      li.MakeTables();
      break;
    case LXO_NEWLINES_OFF: li.li_bNewlines = FALSE; break;
    case LXO_NEWLINES_ON: li.li_bNewlines = TRUE; break;
    default: break;
  }
}

void CLexer::SetOperatorTable(const LexTableEntry *alteOperators, const ErrorCodeTable *pectNames) {
  lx_pimp->li_alteOperators = alteOperators;
  lx_pimp->li_pectOperatorNames = pectNames;
  lx_pimp->li_aplteOperatorOfState.Clear();
  InsertTable(lx_pimp->li_ctOperators, alteOperators);
  lx_pimp->MakeTables();
  lx_pimp->MakeOperatorStates();
}

void CLexer::SetKeywordTable(const LexTableEntry *alteKeywords, const ErrorCodeTable *pectNames) {
  lx_pimp->li_alteKeywords = alteKeywords;
  lx_pimp->li_pectKeywordNames = pectNames;
  lx_pimp->li_aplteKeywordOfState.Clear();
  InsertTable(lx_pimp->li_ctKeywords, alteKeywords);
  lx_pimp->MakeTables();
}

void CLexer::ThrowNoText(void) const {
  excThrowF(strTranslate("ZODULexer.ErrorGetNextToken=Cannot read tokens past the end of file. File: %1\n"),
            strFmt(lx_pimp->li_strFileName, "q"));
}

void CLexer::ThrowNoCurrentToken(void) const {
  excThrowF(strTranslate("ZODULexer.ErrorGetCurrentChar=Cannot read tokens past the end of file. File: %1\n"),
            strFmt(lx_pimp->li_strFileName, "q"));
}

void CLexer::UngetTokens(INDEX ctTokens) {
  CLexerImp &li = *lx_pimp;
  if (li.li_lhmHistory != LHM_ON || (ctTokens < 1 && ctTokens != -1)) return;
  INDEX ctLeft = ctTokens == -1 ? INT_MAX : ctTokens;
  // Taken from the back of what was read, so the waiting list keeps the
  // reading order.
  if (lx_pltCurrent != nullptr && lx_pltCurrent != li.li_pltScratch) {
    lexPushToken(li.li_pltWaiting, lx_pltCurrent);
    ctLeft--;
  }
  lx_pltCurrent = nullptr;
  for (; ctLeft > 0 && li.li_pltConsumed != nullptr; ctLeft--) {
    lexPushToken(li.li_pltWaiting, lexPopToken(li.li_pltConsumed));
  }
  lx_pltCurrent = lexPopToken(li.li_pltConsumed);
}

void CLexer::ForgetHistory(void) {
  // The links the forgotten tokens keep are never followed again.
  lx_pimp->li_pltConsumed = nullptr;
}

void CLexer::FreeTokens(void) {
  CLexerImp &li = *lx_pimp;
  lx_pltCurrent = nullptr;
  li.li_pltConsumed = nullptr;
  li.li_pltWaiting = nullptr;
  li.FreeStoredTokens(FALSE);
  delete li.li_pltScratch;
  li.li_pltScratch = nullptr;
}

SLONG CLexer::GetLine(void) const { return lx_pimp->li_slLine; }

SLONG CLexer::GetCurrentOffset(void) const { return lx_pimp->li_iPos; }

CString CLexer::GetSubstring(SLONG slFrom, SLONG slTo) const {
  const CLexerImp &li = *lx_pimp;
  if (li.li_pchText == nullptr) return CString();
  const SLONG slStart = slFrom < 0 ? 0 : (slFrom > li.li_ctText ? li.li_ctText : slFrom);
  const SLONG slEnd = slTo < slStart ? slStart : (slTo > li.li_ctText ? li.li_ctText : slTo);
  return CString(li.li_pchText + slStart, slEnd - slStart);
}

CString CLexer::GetFileName(void) const { return lx_pimp->li_strFileName; }

void CLexer::GetLineAndColumn(SLONG slOffset, SLONG &slLine, SLONG &slColumn) const {
  const CStaticStackArray<SLONG> &aslStarts = lx_pimp->li_aslLineStarts;
  INDEX iLine = 0;
  while (iLine + 1 < aslStarts.Count() && aslStarts[iLine + 1] <= slOffset) iLine++;
  slLine = iLine;
  slColumn = slOffset - (aslStarts.Count() > 0 ? aslStarts[0 + iLine] : 0);
}
