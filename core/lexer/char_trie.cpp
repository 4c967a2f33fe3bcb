/*
 * Inserting a text follows the edges that already match, then adds a state and an edge for each
 * remaining character, so texts share their common beginnings.
 */
#include "core/lexer/char_trie.h"

#include "core/text/char_class.h"

CCharTrie::CCharTrie(void) {
  ct_astStates.SetGrowStep(16);
  ct_aedEdges.SetGrowStep(16);
  ct_astStates.Push(State{-1, -1});
  for (INDEX i = 0; i < 256; i++) {
    ct_aiRootEdge[i] = -1;
    ct_aiRootEdgeNoCase[i] = -1;
  }
}

void CCharTrie::Insert(const CHAR *strText, SLONG slValue) {
  INDEX iState = 0;
  for (const CHAR *pch = strText; *pch != 0; pch++) {
    const INDEX iEdge = FindEdge(iState, *pch);
    if (iEdge != -1) {
      iState = ct_aedEdges[iEdge].ed_iTarget;
      continue;
    }
    const INDEX iNewState = ct_astStates.Count();
    ct_astStates.Push(State{-1, -1});
    // Both pushes come before piLink is taken, since growing an array may move what it points
    // into.
    const INDEX iNewEdge = ct_aedEdges.Count();
    ct_aedEdges.Push(Edge{*pch, iNewState, -1});
    // Appended at the end of the state's chain.
    INDEX *piLink = &ct_astStates[iState].st_iFirstEdge;
    while (*piLink != -1) piLink = &ct_aedEdges[*piLink].ed_iNext;
    *piLink = iNewEdge;
    // The chain's first edge of a character is the one the indexes keep.
    if (iState == 0) {
      // Both indexes are filled in either case mode: after "If" and "in" inserted
      // case-sensitively, the no-case slot of 'i' keeps the edge of 'I'.
      INDEX &iExact = ct_aiRootEdge[UBYTE(*pch)];
      INDEX &iNoCase = ct_aiRootEdgeNoCase[UBYTE(strToLower(*pch))];
      if (iExact == -1) iExact = iNewEdge;
      if (iNoCase == -1) iNoCase = iNewEdge;
    }
    iState = iNewState;
    ct_ulChanges++;
  }
  // An empty text skips the loop and sets the root's value.
  if (ct_astStates[iState].st_slValue != slValue) ct_ulChanges++;
  ct_astStates[iState].st_slValue = slValue;
}
