#include "engine/world/entity_pair_table.h"

#include <cstdint>
#include <utility>

#include "core/meta/types/declare.h"

namespace {
// Empties the array, keeping its storage.
void Empty(CStaticStackArray<INDEX> &ai) { ai.ssa_ctUsed = 0; }

// Chains longer than this on average make the indexes grow.
constexpr INDEX EPT_MAX_LOAD = 2;

BOOL IsPrime(INDEX ct) {
  if (ct < 2) return FALSE;
  for (INDEX i = 2; i <= ct / i; i++) {
    if (ct % i == 0) return FALSE;
  }
  return TRUE;
}

// Records lie at steps that share factors with round numbers: a prime
// bucket count spreads them over every bucket.
INDEX PrimeAtLeast(INDEX ct) {
  while (!IsPrime(ct)) ct++;
  return ct;
}

// The index with its values in ctBuckets buckets. A chain holds its values
// newest first; each old chain goes in from its end, so that the values of
// one record stay in that order in their new chain.
void Rebucket(CIndexHashTable &iht, INDEX ctBuckets, CStaticStackArray<INDEX> &aiChain) {
  CIndexHashTable ihtNew;
  // Most values find an empty head in a table this large: room for as many
  // more nodes again, growing by as many.
  ihtNew.Init(ctBuckets, 2, 1);
  ihtNew.TrackValues();
  for (INDEX iHead = 0; iHead < iht.iht_ctBuckets; iHead++) {
    if (iht.iht_aihnNodes[iHead].ihn_iNext == IHT_EMPTY) continue;
    Empty(aiChain);
    for (INDEX iNode = iHead; iNode != IHT_END; iNode = iht.iht_aihnNodes[iNode].ihn_iNext) aiChain.Push(iNode);
    for (INDEX i = aiChain.Count() - 1; i >= 0; i--) {
      const IndexHashNode &ihn = iht.iht_aihnNodes[aiChain[i]];
      ihtNew.Insert(ihn.ihn_iValue, ihn.ihn_ulHash);
    }
  }
  iht = std::move(ihtNew);
}
}  // namespace

ULONG entHashPointer(const void *pv) {
  const UQUAD uq = UQUAD(reinterpret_cast<uintptr_t>(pv));
  const ULONG ul = ULONG(uq) ^ ULONG(uq >> 32);
  return (ul >> 3) | (ul << 29);
}

CEntityPairTable::CEntityPairTable(void) {
  ept_apsPairs.SetGrowStep(ept_ctGrowthStep);
  ept_aiFreeSlots.SetGrowStep(ept_ctGrowthStep);
  ept_ihtByFirst.Init(1000, 10, 10);
  ept_ihtBySecond.Init(1000, 10, 10);
  // A removal finds a pair's node at once instead of walking its chain.
  ept_ihtByFirst.TrackValues();
  ept_ihtBySecond.TrackValues();
  ept_aiCollected.SetGrowStep(64);
}

void CEntityPairTable::GrowIndexes(void) {
  // Four times the buckets: a table that fills up is rebuilt a few times,
  // each time in one pass over its values.
  const INDEX ctBuckets = PrimeAtLeast(ept_ihtByFirst.iht_ctBuckets * 4);
  Rebucket(ept_ihtByFirst, ctBuckets, ept_aiCollected);
  Rebucket(ept_ihtBySecond, ctBuckets, ept_aiCollected);
  Empty(ept_aiCollected);
}

void CEntityPairTable::AddPair(CEntityProperties *pepReferrer, CEntityProperties *pepReferenced) {
  if (pepReferrer == pepReferenced) return;
  if (ept_aiFreeSlots.Count() == 0) {
    const INDEX iFirstNew = ept_apsPairs.Count();
    // The table grows by its step, but its storage doubles, so that adding
    // many pairs does not copy the array at every step.
    const INDEX ctNeeded = iFirstNew + ept_ctGrowthStep;
    if (ept_apsPairs.ssa_saStorage.Count() < ctNeeded) {
      const INDEX ctRoom = ept_apsPairs.ssa_saStorage.Count() * 2;
      ept_apsPairs.Reserve(ctRoom > ctNeeded ? ctRoom : ctNeeded);
      ept_aiFreeSlots.Reserve(ctRoom > ctNeeded ? ctRoom : ctNeeded);
    }
    for (INDEX i = 0; i < ept_ctGrowthStep; i++) ept_apsPairs.Push() = {nullptr, nullptr};
    // The lowest new slot is popped first.
    for (INDEX i = iFirstNew + ept_ctGrowthStep - 1; i >= iFirstNew; i--) ept_aiFreeSlots.Push(i);
  }
  const INDEX iSlot = ept_aiFreeSlots[ept_aiFreeSlots.Count() - 1];
  ept_aiFreeSlots.RemoveAt(ept_aiFreeSlots.Count() - 1);
  ept_apsPairs[iSlot] = {pepReferrer, pepReferenced};
  ept_ihtByFirst.Insert(iSlot, entHashPointer(pepReferrer));
  ept_ihtBySecond.Insert(iSlot, entHashPointer(pepReferenced));
  if (ept_ihtByFirst.Count() > EPT_MAX_LOAD * ept_ihtByFirst.iht_ctBuckets) GrowIndexes();
}

void CEntityPairTable::CollectSlots(const CIndexHashTable &iht, BOOL bFirst, CEntityProperties *pep) {
  Empty(ept_aiCollected);
  const ULONG ulHash = entHashPointer(pep);
  const INDEX iHead = INDEX(ulHash % ULONG(iht.iht_ctBuckets));
  if (iht.iht_aihnNodes[iHead].ihn_iNext == IHT_EMPTY) return;
  for (INDEX iNode = iHead; iNode != IHT_END; iNode = iht.iht_aihnNodes[iNode].ihn_iNext) {
    const IndexHashNode &ihn = iht.iht_aihnNodes[iNode];
    if (ihn.ihn_ulHash != ulHash) continue;
    const EntityPairSlot &eps = ept_apsPairs[ihn.ihn_iValue];
    if ((bFirst ? eps.eps_pepFirst : eps.eps_pepSecond) == pep) ept_aiCollected.Push(ihn.ihn_iValue);
  }
}

void CEntityPairTable::RemoveCollected(void) {
  for (INDEX i = 0; i < ept_aiCollected.Count(); i++) {
    const INDEX iSlot = ept_aiCollected[i];
    EntityPairSlot &eps = ept_apsPairs[iSlot];
    ept_ihtByFirst.Remove(iSlot, entHashPointer(eps.eps_pepFirst));
    ept_ihtBySecond.Remove(iSlot, entHashPointer(eps.eps_pepSecond));
    eps = {nullptr, nullptr};
    ept_aiFreeSlots.Push(iSlot);
  }
  Empty(ept_aiCollected);
}

void CEntityPairTable::RemoveReferrer(CEntityProperties *pep) {
  CollectSlots(ept_ihtByFirst, TRUE, pep);
  RemoveCollected();
}

void CEntityPairTable::RemoveReferenced(CEntityProperties *pep) {
  CollectSlots(ept_ihtBySecond, FALSE, pep);
  RemoveCollected();
}

void CEntityPairTable::GetReferrers(CEntityProperties *pep, CDynamicContainer<CEntityProperties> &cepReferrers) {
  CollectSlots(ept_ihtBySecond, FALSE, pep);
  for (INDEX i = 0; i < ept_aiCollected.Count(); i++) cepReferrers.Add(ept_apsPairs[ept_aiCollected[i]].eps_pepFirst);
  Empty(ept_aiCollected);
}

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CEntityPairTable, 1)
  MD_END_CLASS()
}
