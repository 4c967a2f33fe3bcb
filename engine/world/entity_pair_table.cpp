#include "engine/world/entity_pair_table.h"

#include <cstdint>

#include "core/meta/types/declare.h"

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
  // A thousand buckets hold chains of a hundred pairs in a world of a
  // hundred thousand; removing a pair should not walk them.
  ept_ihtByFirst.TrackValues();
  ept_ihtBySecond.TrackValues();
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
}

void CEntityPairTable::CollectSlots(const CIndexHashTable &iht, BOOL bFirst, CEntityProperties *pep,
                                    CStaticStackArray<INDEX> &aiSlots) const {
  const ULONG ulHash = entHashPointer(pep);
  const INDEX iHead = INDEX(ulHash % ULONG(iht.iht_ctBuckets));
  if (iht.iht_aihnNodes[iHead].ihn_iNext == IHT_EMPTY) return;
  for (INDEX iNode = iHead; iNode != IHT_END; iNode = iht.iht_aihnNodes[iNode].ihn_iNext) {
    const IndexHashNode &ihn = iht.iht_aihnNodes[iNode];
    if (ihn.ihn_ulHash != ulHash) continue;
    const EntityPairSlot &eps = ept_apsPairs[ihn.ihn_iValue];
    if ((bFirst ? eps.eps_pepFirst : eps.eps_pepSecond) == pep) aiSlots.Push(ihn.ihn_iValue);
  }
}

void CEntityPairTable::RemoveSlots(const CStaticStackArray<INDEX> &aiSlots) {
  for (INDEX i = 0; i < aiSlots.Count(); i++) {
    const INDEX iSlot = aiSlots[i];
    EntityPairSlot &eps = ept_apsPairs[iSlot];
    ept_ihtByFirst.Remove(iSlot, entHashPointer(eps.eps_pepFirst));
    ept_ihtBySecond.Remove(iSlot, entHashPointer(eps.eps_pepSecond));
    eps = {nullptr, nullptr};
    ept_aiFreeSlots.Push(iSlot);
  }
}

void CEntityPairTable::RemoveReferrer(CEntityProperties *pep) {
  CStaticStackArray<INDEX> aiSlots;
  CollectSlots(ept_ihtByFirst, TRUE, pep, aiSlots);
  RemoveSlots(aiSlots);
}

void CEntityPairTable::RemoveReferenced(CEntityProperties *pep) {
  CStaticStackArray<INDEX> aiSlots;
  CollectSlots(ept_ihtBySecond, FALSE, pep, aiSlots);
  RemoveSlots(aiSlots);
}

void CEntityPairTable::GetReferrers(CEntityProperties *pep, CDynamicContainer<CEntityProperties> &cepReferrers) {
  CStaticStackArray<INDEX> aiSlots;
  CollectSlots(ept_ihtBySecond, FALSE, pep, aiSlots);
  for (INDEX i = 0; i < aiSlots.Count(); i++) cepReferrers.Add(ept_apsPairs[aiSlots[i]].eps_pepFirst);
}

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CEntityPairTable, 1)
  MD_END_CLASS()
}
