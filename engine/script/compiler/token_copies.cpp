#include "engine/script/compiler/token_copies.h"

#include "core/memory/memory.h"
#include "engine/script/compiler/script_compiler.h"

#include <new>

CTokenCopies::~CTokenCopies(void) {
  for (INDEX iBlock = 0; iBlock < tc_apltBlocks.Count(); iBlock++) {
    CLexToken *altBlock = tc_apltBlocks[iBlock];
    for (INDEX i = 0; i < TC_TOKENS_PER_BLOCK; i++) altBlock[i].~CLexToken();
    memFreeRaw(altBlock);
  }
}

CLexToken *CTokenCopies::Copy(const CLexToken &tokSource) {
  if (tc_ptokNext == tc_ptokBlockEnd) NextBlock();
  CLexToken &tok = *tc_ptokNext++;
  sccCopyToken(tok, tokSource);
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
