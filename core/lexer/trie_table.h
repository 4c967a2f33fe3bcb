#pragma once
// A character trie laid out as one table of rows, for walking a text at one
// look-up per character: every name and operator of a text is walked, and
// following the trie's edge chains costs several times more. Made from a trie
// and its case rule, and made again when either changes.
//
// Each character has a class, 0 for one that ends the walk. A row is the
// state reached so far; its cell of class 0 holds the trie state when that
// state has a value (-1 otherwise), its other cells the row each class leads
// to. Row 0 stands for having left the trie: every class leads back to it.

#include "core/containers/static_array.h"
#include "core/lexer/char_trie.h"

#include <array>

class CTrieTable {
public:
  std::array<UBYTE, 256> tt_aubClass{};
  CStaticArray<INDEX> tt_aiCells;  // empty while no table is made
  INDEX tt_iRootRow = 0;

  // Made for the trie as it stands: the characters marked in the walking
  // set get a class, the rest end the walk. Left empty for a trie too large
  // for such a table, which is then walked itself.
  void Make(const CCharTrie &ct, const std::array<UBYTE, 256> &aubWalking);
  // Whether the table was made from the trie as it stands.
  BOOL IsMadeFrom(const CCharTrie &ct) const {
    return tt_bMade && tt_ulTrieChanges == ct.ct_ulChanges && tt_bCaseSensitive == ct.ct_bCaseSensitive &&
           tt_ctStates == ct.ct_astStates.Count();
  }
  BOOL IsEmpty(void) const { return tt_aiCells.Count() == 0; }

private:
  BOOL tt_bMade = FALSE;
  ULONG tt_ulTrieChanges = 0;
  BOOL tt_bCaseSensitive = TRUE;
  INDEX tt_ctStates = 0;
};
