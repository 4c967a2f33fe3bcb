#pragma once
// A character trie mapping texts to values, walked one character at a time.
// States and edges live in two growable arrays; each state keeps the first of
// its outgoing edges, and the edges of one state form a chain in insertion
// order. State 0 is the root, whose edges are also indexed by character.

#include "core/containers/static_stack_array.h"
#include "core/text/char_class.h"

class CCharTrie {
public:
  struct State {
    INDEX st_iFirstEdge;  // -1 for none
    SLONG st_slValue;     // -1 for none
  };
  struct Edge {
    CHAR ed_ch;
    INDEX ed_iTarget;
    INDEX ed_iNext;  // next edge of the same state, -1 at the end
  };

  CStaticStackArray<State> ct_astStates;
  CStaticStackArray<Edge> ct_aedEdges;
  BOOL ct_bCaseSensitive = TRUE;
  INDEX ct_iCurrent = 0;
  // Counts the insertions that added a state or changed a value, so that a
  // table made from the trie can tell whether it still stands for it.
  ULONG ct_ulChanges = 0;
  // The root's first edge for each character, exactly and by its lower case:
  // the root has an edge for nearly every first character of the tables,
  // and every token starts there.
  INDEX ct_aiRootEdge[256];
  INDEX ct_aiRootEdgeNoCase[256];

  CCharTrie(void);

  // Adds the text with its value; a text inserted again gets the new value.
  void Insert(const CHAR *strText, SLONG slValue);
  // Back to the root.
  void Reset(void) { ct_iCurrent = 0; }
  // Follows the edge of the character from the current state; false (the
  // state unchanged) when there is none.
  BOOL Step(CHAR ch) {
    const INDEX iEdge = FindEdge(ct_iCurrent, ch);
    if (iEdge == -1) return FALSE;
    ct_iCurrent = ct_aedEdges[iEdge].ed_iTarget;
    return TRUE;
  }
  // The state the character leads to from a state, -1 for none.
  INDEX Target(INDEX iState, CHAR ch) const {
    const INDEX iEdge = FindEdge(iState, ch);
    return iEdge == -1 ? -1 : ct_aedEdges[iEdge].ed_iTarget;
  }
  // The current state's value, -1 for none.
  SLONG GetValue(void) const { return ct_astStates[ct_iCurrent].st_slValue; }
  // The value of the whole text, -1 unless every character was followed and
  // the final state has a value.
  SLONG Lookup(const CHAR *strText) {
    Reset();
    for (const CHAR *pch = strText; *pch != 0; pch++) {
      if (!Step(*pch)) return -1;
    }
    return GetValue();
  }
  // The same for the first ctChars characters of a text.
  SLONG Lookup(const CHAR *pchText, INDEX ctChars) {
    Reset();
    for (INDEX i = 0; i < ctChars; i++) {
      if (!Step(pchText[i])) return -1;
    }
    return GetValue();
  }

private:
  // Every character of every token passes here.
  INDEX FindEdge(INDEX iState, CHAR ch) const {
    if (iState == 0) return ct_bCaseSensitive ? ct_aiRootEdge[UBYTE(ch)] : ct_aiRootEdgeNoCase[UBYTE(strToLower(ch))];
    for (INDEX iEdge = ct_astStates[iState].st_iFirstEdge; iEdge != -1; iEdge = ct_aedEdges[iEdge].ed_iNext) {
      if (SameChar(ct_aedEdges[iEdge].ed_ch, ch)) return iEdge;
    }
    return -1;
  }
  BOOL SameChar(CHAR chEdge, CHAR ch) const {
    return ct_bCaseSensitive ? chEdge == ch : strToLower(chEdge) == strToLower(ch);
  }
};
