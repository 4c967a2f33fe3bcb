#include "core/containers/index_hash_table.h"

#include <utility>

namespace {
// Appends to a full array by whole growth steps, about half its size at a
// time once that is more than one step: a table of a hundred thousand
// values grown one step at a time would copy its nodes and free nodes over
// and over, each copy into fresh pages.
// The empty bucket heads, written in place: thousands of them, where a push
// each would check the room and maybe grow every time.
void AppendEmptyHeads(CStaticStackArray<IndexHashNode> &aihn, INDEX ctBuckets) {
  const INDEX ctFirst = aihn.Count();
  aihn.Reserve(ctFirst + ctBuckets);
  IndexHashNode *pihn = aihn.ssa_saStorage.sa_pArray + ctFirst;
  for (INDEX i = 0; i < ctBuckets; i++) pihn[i] = IndexHashNode{IHT_EMPTY, -1, 0};
  aihn.ssa_ctUsed = ctFirst + ctBuckets;
}

template <class T> T &PushInSteps(CStaticStackArray<T> &a) {
  const INDEX ctAllocated = a.ssa_saStorage.Count();
  const INDEX ctStep = a.ssa_ctGrowStep;
  if (a.Count() == ctAllocated && ctAllocated / 2 > ctStep) {
    a.Reserve(ctAllocated + (ctAllocated / 2 + ctStep - 1) / ctStep * ctStep);
  }
  return a.Push();
}
}  // namespace

void CIndexHashTable::Init(INDEX ctBuckets, INDEX ctFirstRoom, INDEX ctGrowth) {
  Clear();
  iht_ctBuckets = ctBuckets < 1 ? 1 : ctBuckets;
  ctFirstRoom = ctFirstRoom < 1 ? 1 : ctFirstRoom;
  ctGrowth = ctGrowth < 1 ? 1 : ctGrowth;
  iht_aihnNodes.SetGrowStep(ctGrowth * iht_ctBuckets);
  // Released nodes pile up as fast as nodes are taken: a stack growing one
  // slot at a time would copy itself on every removal.
  iht_aiFreeNodes.SetGrowStep(ctGrowth * iht_ctBuckets);
  iht_aihnNodes.Reserve(ctFirstRoom * iht_ctBuckets);
  AppendEmptyHeads(iht_aihnNodes, iht_ctBuckets);
}

void CIndexHashTable::Clear(void) {
  iht_aihnNodes.Clear();
  iht_aiFreeNodes.Clear();
  iht_aiNodeOfValue.Clear();
  iht_aiPrevNode.Clear();
  iht_ctBuckets = 0;
  iht_ctValues = 0;
}

void CIndexHashTable::Empty(void) {
  iht_aihnNodes.ssa_ctUsed = 0;
  iht_aiFreeNodes.ssa_ctUsed = 0;
  iht_aiNodeOfValue.ssa_ctUsed = 0;
  iht_aiPrevNode.ssa_ctUsed = 0;
  iht_ctValues = 0;
  AppendEmptyHeads(iht_aihnNodes, iht_ctBuckets);
}

void CIndexHashTable::TrackValues(void) {
  Empty();
  iht_bTrackValues = TRUE;
}

void CIndexHashTable::SetNodeOf(INDEX iValue, INDEX iNode) {
  CStaticStackArray<INDEX> &ai = iht_aiNodeOfValue;
  if (iValue >= ai.Count()) {
    // Doubling: values come one after another, often thousands of them.
    const INDEX ctRoom = ai.ssa_saStorage.Count();
    if (iValue >= ctRoom) ai.Reserve(iValue + 1 > 2 * ctRoom ? iValue + 1 : 2 * ctRoom);
    while (ai.Count() <= iValue) ai.Push() = -1;
  }
  ai[iValue] = iNode;
}

void CIndexHashTable::SetPrev(INDEX iNode, INDEX iPrev) {
  CStaticStackArray<INDEX> &ai = iht_aiPrevNode;
  if (iNode >= ai.Count()) {
    const INDEX ctRoom = ai.ssa_saStorage.Count();
    if (iNode >= ctRoom) ai.Reserve(iNode + 1 > 2 * ctRoom ? iNode + 1 : 2 * ctRoom);
    while (ai.Count() <= iNode) ai.Push() = -1;
  }
  ai[iNode] = iPrev;
}

INDEX CIndexHashTable::FindNode(INDEX iHead, INDEX iValue, INDEX &iPrev) const {
  iPrev = -1;
  if (iht_bTrackValues) {
    if (iValue < 0 || iValue >= iht_aiNodeOfValue.Count()) return IHT_END;
    const INDEX iNode = iht_aiNodeOfValue[iValue];
    // In this chain: the chain of the bucket of its hash.
    if (iNode < 0 || iht_aihnNodes[iNode].ihn_iValue != iValue) return IHT_END;
    if (BucketOf(iht_aihnNodes[iNode].ihn_ulHash) != iHead) return IHT_END;
    iPrev = iht_aiPrevNode[iNode];
    return iNode;
  }
  INDEX iNode = iHead;
  while (iNode != IHT_END && iht_aihnNodes[iNode].ihn_iValue != iValue) {
    iPrev = iNode;
    iNode = iht_aihnNodes[iNode].ihn_iNext;
  }
  return iNode;
}

void CIndexHashTable::Insert(INDEX iValue, ULONG ulHash) {
  if (CODEGUARD_FAILS(iht_ctBuckets > 0)) return;
  const INDEX iHead = BucketOf(ulHash);
  iht_ctValues++;
  if (iht_aihnNodes[iHead].ihn_iNext == IHT_EMPTY) {
    iht_aihnNodes[iHead] = {IHT_END, iValue, ulHash};
    if (iht_bTrackValues) {
      SetNodeOf(iValue, iHead);
      SetPrev(iHead, -1);
    }
    return;
  }
  INDEX iNode;
  if (iht_aiFreeNodes.Count() > 0) {
    iNode = iht_aiFreeNodes[iht_aiFreeNodes.Count() - 1];
    iht_aiFreeNodes.RemoveAt(iht_aiFreeNodes.Count() - 1);
  } else {
    iNode = iht_aihnNodes.Count();
    PushInSteps(iht_aihnNodes);
  }
  iht_aihnNodes[iNode] = iht_aihnNodes[iHead];
  iht_aihnNodes[iHead] = {iNode, iValue, ulHash};
  if (iht_bTrackValues) {
    // The head's former value moved to the new node, second in the chain.
    const IndexHashNode &ihn = iht_aihnNodes[iNode];
    SetNodeOf(ihn.ihn_iValue, iNode);
    SetPrev(iNode, iHead);
    if (ihn.ihn_iNext != IHT_END) SetPrev(ihn.ihn_iNext, iNode);
    SetNodeOf(iValue, iHead);
    SetPrev(iHead, -1);
  }
}

void CIndexHashTable::MoveToHead(INDEX iHead, INDEX iPrev, INDEX iNode) {
  if (iNode == iHead) return;
  IndexHashNode &ihnHead = iht_aihnNodes[iHead];
  IndexHashNode &ihn = iht_aihnNodes[iNode];
  if (iPrev != iHead) {
    if (iht_bTrackValues) {
      if (ihn.ihn_iNext != IHT_END) SetPrev(ihn.ihn_iNext, iPrev);
      if (ihnHead.ihn_iNext != IHT_END) SetPrev(ihnHead.ihn_iNext, iNode);
      SetPrev(iNode, iHead);
    }
    iht_aihnNodes[iPrev].ihn_iNext = ihn.ihn_iNext;
    ihn.ihn_iNext = ihnHead.ihn_iNext;
    ihnHead.ihn_iNext = iNode;
  }
  std::swap(ihn.ihn_iValue, ihnHead.ihn_iValue);
  std::swap(ihn.ihn_ulHash, ihnHead.ihn_ulHash);
  if (iht_bTrackValues) {
    SetNodeOf(ihn.ihn_iValue, iNode);
    SetNodeOf(ihnHead.ihn_iValue, iHead);
  }
}

BOOL CIndexHashTable::Remove(INDEX iValue, ULONG ulHash) {
  if (CODEGUARD_FAILS(iht_ctBuckets > 0)) return FALSE;
  const INDEX iHead = BucketOf(ulHash);
  if (iht_aihnNodes[iHead].ihn_iNext == IHT_EMPTY) return FALSE;
  INDEX iPrev;
  const INDEX iNode = FindNode(iHead, iValue, iPrev);
  if (iNode == IHT_END) return FALSE;
  iht_ctValues--;
  IndexHashNode &ihn = iht_aihnNodes[iNode];
  if (iht_bTrackValues) iht_aiNodeOfValue[iValue] = -1;
  if (iNode != iHead) {
    iht_aihnNodes[iPrev].ihn_iNext = ihn.ihn_iNext;
    if (iht_bTrackValues && ihn.ihn_iNext != IHT_END) iht_aiPrevNode[ihn.ihn_iNext] = iPrev;
    ReleaseNode(iNode);
  } else if (ihn.ihn_iNext == IHT_END) {
    ihn = {IHT_EMPTY, -1, 0};
  } else {
    const INDEX iNext = ihn.ihn_iNext;
    ihn = iht_aihnNodes[iNext];
    if (iht_bTrackValues) {
      iht_aiNodeOfValue[ihn.ihn_iValue] = iHead;
      if (ihn.ihn_iNext != IHT_END) iht_aiPrevNode[ihn.ihn_iNext] = iHead;
    }
    ReleaseNode(iNext);
  }
  return TRUE;
}

void CIndexHashTable::ReleaseNode(INDEX iNode) {
  iht_aihnNodes[iNode] = {IHT_END, -1, 0};
  PushInSteps(iht_aiFreeNodes) = iNode;
}
