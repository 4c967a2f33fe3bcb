#include "engine/script/compiler/token_copies.h"

#include "core/memory/memory.h"
#include "core/strings/string_assign.h"

#include <new>

CTokenCopies::~CTokenCopies(void) {
  for (INDEX iBlock = 0; iBlock < tc_apltBlocks.Count(); iBlock++) {
    CLexToken *altBlock = tc_apltBlocks[iBlock];
    for (INDEX i = 0; i < TC_TOKENS_PER_BLOCK; i++) altBlock[i].~CLexToken();
    memFreeRaw(altBlock);
  }
}

// Every field of a token is copied below, and a token gaining one must be
// copied in full there as well.
static_assert(sizeof(void *) != 8 || sizeof(CLexToken) == 64, "every field of a token is copied");

CLexToken *CTokenCopies::Copy(const CLexToken &tokSource) {
  if (tc_ptokNext == tc_ptokBlockEnd) NextBlock();
  CLexToken &tok = *tc_ptokNext++;
  // Field by field, all but the lexer's link: the text goes into the buffer
  // the slot kept from the copy made there before, which the whole string's
  // assignment would measure and compare first.
  tok.lt_slID = tokSource.lt_slID;
  tok.lt_slLine = tokSource.lt_slLine;
  tok.lt_slStart = tokSource.lt_slStart;
  tok.lt_slEnd = tokSource.lt_slEnd;
  tok.lt_fValue = tokSource.lt_fValue;
  tok.lt_ulValue = tokSource.lt_ulValue;
  tok.lt_pltNext = nullptr;
  tok.lt_pstrFileName = tokSource.lt_pstrFileName;
  const CHAR *strText = tokSource.lt_strText.Text();
  strAssignText(tok.lt_strText, strText, strLen(strText));
  tok.lt_plteOperator = tokSource.lt_plteOperator;
  tok.lt_plteKeyword = tokSource.lt_plteKeyword;
  return &tok;
}

void CTokenCopies::NextBlock(void) {
  if (tc_iNextBlock == tc_apltBlocks.Count()) {
    CLexToken *altBlock = static_cast<CLexToken *>(memAllocateRaw(sizeof(CLexToken) * TC_TOKENS_PER_BLOCK));
    for (INDEX i = 0; i < TC_TOKENS_PER_BLOCK; i++) ::new (&altBlock[i]) CLexToken();
    tc_apltBlocks.Push(altBlock);
  }
  tc_ptokNext = tc_apltBlocks[tc_iNextBlock++];
  tc_ptokBlockEnd = tc_ptokNext + TC_TOKENS_PER_BLOCK;
}

void CTokenCopies::Clear(void) {
  // The texts stay with their tokens, as the lexer's do: the copy the next
  // trees make in the same place writes over its text in place when it fits.
  tc_ptokNext = nullptr;
  tc_ptokBlockEnd = nullptr;
  tc_iNextBlock = 0;
}
