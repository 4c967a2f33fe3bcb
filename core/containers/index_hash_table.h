#pragma once
// CIndexHashTable: a chained hash table of values (indexes into the user's own
// array) with their 32-bit hashes. The first bucket-count nodes are the bucket
// heads; a head whose next link is IHT_EMPTY holds nothing, IHT_END ends a
// chain. Further nodes come from a stack of released nodes, else are appended.
// The newest value of a bucket is always in its head, and a lookup moves what
// it finds to the head, so repeated lookups of one key cost one comparison.
// The table compares hashes only; the caller's predicate tells whether the
// value at a node is the key it looks for.

#include "core/containers/static_stack_array.h"
#include "core/errors/code_guard.h"

constexpr INDEX IHT_END = -1;
constexpr INDEX IHT_EMPTY = -2;

struct IndexHashNode {
  INDEX ihn_iNext;
  INDEX ihn_iValue;
  ULONG ihn_ulHash;
};

class CIndexHashTable {
public:
  INDEX iht_ctBuckets = 0;
  CStaticStackArray<IndexHashNode> iht_aihnNodes;
  CStaticStackArray<INDEX> iht_aiFreeNodes;
  INDEX iht_ctValues = 0;
  // Kept only for a table that tracks its values (TrackValues): the node of
  // each value (-1: none) and the node before each node in its chain (-1: a
  // head), so that Remove unlinks a value without walking its chain.
  BOOL iht_bTrackValues = FALSE;
  CStaticStackArray<INDEX> iht_aiNodeOfValue;
  CStaticStackArray<INDEX> iht_aiPrevNode;

  // Room for ctFirstRoom x buckets nodes at first, then growth by ctGrowth x
  // buckets nodes at a time; numbers below 1 count as 1. Empties the table.
  void Init(INDEX ctBuckets, INDEX ctFirstRoom, INDEX ctGrowth);
  // Frees everything; Init must run again before the next use.
  void Clear(void);
  // Empties the table as Init with its numbers would, keeping the storage.
  void Empty(void);

  // For a table that removes values from long chains: from now on Remove
  // finds a value's node at once. Values must be non-negative and each
  // stored once; the bookkeeping grows with the largest value. Empties the
  // table.
  void TrackValues(void);

  void Insert(INDEX iValue, ULONG ulHash);
  // The value whose hash equals and that the predicate accepts, moved to its
  // bucket's head; -1 when there is none.
  template <class Matches> INDEX Find(ULONG ulHash, Matches bMatches);
  // Removes the node holding the value; false when the value is not stored.
  BOOL Remove(INDEX iValue, ULONG ulHash);
  INDEX Count(void) const { return iht_ctValues; }
  // How many values whose hash equals the predicate accepts; unlike Find,
  // it moves nothing.
  template <class Matches> INDEX CountMatches(ULONG ulHash, Matches bMatches) const;

private:
  INDEX BucketOf(ULONG ulHash) const { return INDEX(ulHash % ULONG(iht_ctBuckets)); }
  void MoveToHead(INDEX iHead, INDEX iPrev, INDEX iNode);
  void ReleaseNode(INDEX iNode);
  // The tracked bookkeeping.
  void SetNodeOf(INDEX iValue, INDEX iNode);
  void SetPrev(INDEX iNode, INDEX iPrev);
  // The node of the value in the chain of the head and the node before it
  // (-1 for the head); IHT_END when the chain does not hold the value.
  INDEX FindNode(INDEX iHead, INDEX iValue, INDEX &iPrev) const;
};

template <class Matches> INDEX CIndexHashTable::Find(ULONG ulHash, Matches bMatches) {
  if (CODEGUARD_FAILS(iht_ctBuckets > 0)) return -1;
  const INDEX iHead = BucketOf(ulHash);
  if (iht_aihnNodes[iHead].ihn_iNext == IHT_EMPTY) return -1;
  INDEX iPrev = -1;
  for (INDEX iNode = iHead; iNode != IHT_END; iPrev = iNode, iNode = iht_aihnNodes[iNode].ihn_iNext) {
    const IndexHashNode &ihn = iht_aihnNodes[iNode];
    if (ihn.ihn_ulHash != ulHash || !bMatches(ihn.ihn_iValue)) continue;
    MoveToHead(iHead, iPrev, iNode);
    return iht_aihnNodes[iHead].ihn_iValue;
  }
  return -1;
}

template <class Matches> INDEX CIndexHashTable::CountMatches(ULONG ulHash, Matches bMatches) const {
  if (iht_ctBuckets <= 0) return 0;
  INDEX iNode = BucketOf(ulHash);
  if (iht_aihnNodes[iNode].ihn_iNext == IHT_EMPTY) return 0;
  INDEX ct = 0;
  for (; iNode != IHT_END; iNode = iht_aihnNodes[iNode].ihn_iNext) {
    const IndexHashNode &ihn = iht_aihnNodes[iNode];
    if (ihn.ihn_ulHash == ulHash && bMatches(ihn.ihn_iValue)) ct++;
  }
  return ct;
}
