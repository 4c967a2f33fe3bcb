#include "core/containers/index_hash_table.h"

#include <utility>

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
  for (INDEX i = 0; i < iht_ctBuckets; i++) iht_aihnNodes.Push() = {IHT_EMPTY, -1, 0};
}

void CIndexHashTable::Clear(void) {
  iht_aihnNodes.Clear();
  iht_aiFreeNodes.Clear();
  iht_ctBuckets = 0;
  iht_ctValues = 0;
}

void CIndexHashTable::Empty(void) {
  iht_aihnNodes.ssa_ctUsed = 0;
  iht_aiFreeNodes.ssa_ctUsed = 0;
  iht_ctValues = 0;
  for (INDEX i = 0; i < iht_ctBuckets; i++) iht_aihnNodes.Push() = {IHT_EMPTY, -1, 0};
}

void CIndexHashTable::Insert(INDEX iValue, ULONG ulHash) {
  if (CODEGUARD_FAILS(iht_ctBuckets > 0)) return;
  const INDEX iHead = BucketOf(ulHash);
  iht_ctValues++;
  if (iht_aihnNodes[iHead].ihn_iNext == IHT_EMPTY) {
    iht_aihnNodes[iHead] = {IHT_END, iValue, ulHash};
    return;
  }
  INDEX iNode;
  if (iht_aiFreeNodes.Count() > 0) {
    iNode = iht_aiFreeNodes[iht_aiFreeNodes.Count() - 1];
    iht_aiFreeNodes.RemoveAt(iht_aiFreeNodes.Count() - 1);
  } else {
    iNode = iht_aihnNodes.Count();
    iht_aihnNodes.Push();
  }
  iht_aihnNodes[iNode] = iht_aihnNodes[iHead];
  iht_aihnNodes[iHead] = {iNode, iValue, ulHash};
}

void CIndexHashTable::MoveToHead(INDEX iHead, INDEX iPrev, INDEX iNode) {
  if (iNode == iHead) return;
  IndexHashNode &ihnHead = iht_aihnNodes[iHead];
  IndexHashNode &ihn = iht_aihnNodes[iNode];
  if (iPrev != iHead) {
    iht_aihnNodes[iPrev].ihn_iNext = ihn.ihn_iNext;
    ihn.ihn_iNext = ihnHead.ihn_iNext;
    ihnHead.ihn_iNext = iNode;
  }
  std::swap(ihn.ihn_iValue, ihnHead.ihn_iValue);
  std::swap(ihn.ihn_ulHash, ihnHead.ihn_ulHash);
}

BOOL CIndexHashTable::Remove(INDEX iValue, ULONG ulHash) {
  if (CODEGUARD_FAILS(iht_ctBuckets > 0)) return FALSE;
  const INDEX iHead = BucketOf(ulHash);
  if (iht_aihnNodes[iHead].ihn_iNext == IHT_EMPTY) return FALSE;
  INDEX iPrev = -1;
  INDEX iNode = iHead;
  while (iNode != IHT_END && iht_aihnNodes[iNode].ihn_iValue != iValue) {
    iPrev = iNode;
    iNode = iht_aihnNodes[iNode].ihn_iNext;
  }
  if (iNode == IHT_END) return FALSE;
  iht_ctValues--;
  IndexHashNode &ihn = iht_aihnNodes[iNode];
  if (iNode != iHead) {
    iht_aihnNodes[iPrev].ihn_iNext = ihn.ihn_iNext;
    ReleaseNode(iNode);
  } else if (ihn.ihn_iNext == IHT_END) {
    ihn = {IHT_EMPTY, -1, 0};
  } else {
    const INDEX iNext = ihn.ihn_iNext;
    ihn = iht_aihnNodes[iNext];
    ReleaseNode(iNext);
  }
  return TRUE;
}

void CIndexHashTable::ReleaseNode(INDEX iNode) {
  iht_aihnNodes[iNode] = {IHT_END, -1, 0};
  iht_aiFreeNodes.Push(iNode);
}
