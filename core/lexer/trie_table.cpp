#include "core/lexer/trie_table.h"

#include "core/text/char_class.h"

namespace {
// A table beyond this many cells is not made: its trie is walked instead.
constexpr SQUAD TT_MAX_CELLS = 1 << 22;
}  // namespace

void CTrieTable::Make(const CCharTrie &ct, const std::array<UBYTE, 256> &aubWalking) {
  tt_bMade = TRUE;
  tt_ulTrieChanges = ct.ct_ulChanges;
  tt_bCaseSensitive = ct.ct_bCaseSensitive;
  tt_ctStates = ct.ct_astStates.Count();
  tt_aiCells.Clear();
  tt_aubClass.fill(0);
  tt_iRootRow = 0;

  // Characters the case rule takes for one another follow the same edges,
  // so they share a class; one that matches no edge at all leaves the trie
  // from every state, and those share a class of their own.
  auto Key = [&ct](INDEX i) { return ct.ct_bCaseSensitive ? UBYTE(i) : UBYTE(strToLower(CHAR(i))); };
  std::array<BOOL, 256> abOnEdge{};
  for (INDEX iEdge = 0; iEdge < ct.ct_aedEdges.Count(); iEdge++)
    abOnEdge[Key(UBYTE(ct.ct_aedEdges[iEdge].ed_ch))] = TRUE;
  std::array<UBYTE, 256> aubClassOfKey{};
  std::array<CHAR, 256> achOfClass{};
  INDEX ctClasses = 1;
  INDEX iOutsideClass = -1;
  for (INDEX i = 1; i < 256; i++) {
    if (!aubWalking[i]) continue;
    const UBYTE ubKey = Key(i);
    if (!abOnEdge[ubKey]) {
      if (iOutsideClass == -1) iOutsideClass = ctClasses++;
      tt_aubClass[i] = UBYTE(iOutsideClass);
      continue;
    }
    if (aubClassOfKey[ubKey] == 0) {
      aubClassOfKey[ubKey] = UBYTE(ctClasses);
      achOfClass[ctClasses] = CHAR(i);
      ctClasses++;
    }
    tt_aubClass[i] = aubClassOfKey[ubKey];
  }

  const INDEX ctStates = ct.ct_astStates.Count();
  if (SQUAD(ctStates + 1) * ctClasses > TT_MAX_CELLS) {
    tt_aubClass.fill(0);
    return;
  }
  tt_aiCells.New((ctStates + 1) * ctClasses);
  tt_aiCells[0] = -1;
  for (INDEX iClass = 1; iClass < ctClasses; iClass++) tt_aiCells[iClass] = 0;
  for (INDEX iState = 0; iState < ctStates; iState++) {
    INDEX *piRow = &tt_aiCells[(iState + 1) * ctClasses];
    piRow[0] = ct.ct_astStates[iState].st_slValue != -1 ? iState : -1;
    for (INDEX iClass = 1; iClass < ctClasses; iClass++) {
      const INDEX iTarget = iClass == iOutsideClass ? -1 : ct.Target(iState, achOfClass[iClass]);
      piRow[iClass] = iTarget == -1 ? 0 : (iTarget + 1) * ctClasses;
    }
  }
  tt_iRootRow = ctClasses;
}
