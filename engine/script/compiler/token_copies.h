#pragma once
// The tokens the parser makes for nodes of its own: copies of the lexer's
// tokens that live, like the lexer's, until the parser is cleaned up.

#include "core/containers/static_stack_array.h"
#include "core/lexer/lex_token.h"

class CTokenCopies {
public:
  CTokenCopies(void) = default;
  ~CTokenCopies(void);
  CTokenCopies(const CTokenCopies &) = delete;
  CTokenCopies &operator=(const CTokenCopies &) = delete;

  // A new token with the source's content, without the lexer's link.
  CLexToken *Copy(const CLexToken &tokSource);
  // Every copy goes; the room stays for the next trees.
  void Clear(void);

private:
  // Every module declares thousands of initialised variables: their copies
  // come from blocks, kept from one compilation to the next, instead of an
  // allocation each; and a block stays below the size the heap would map
  // and unmap on its own.
  static constexpr INDEX TC_TOKENS_PER_BLOCK = 3072 / sizeof(CLexToken);

  CStaticStackArray<CLexToken *> tc_apltBlocks;
  // The next free slot and the end of its block; the block after it.
  CLexToken *tc_ptokNext = nullptr;
  CLexToken *tc_ptokBlockEnd = nullptr;
  INDEX tc_iNextBlock = 0;

  // Moves on to the next block, made when there is none.
  void NextBlock(void);
};
