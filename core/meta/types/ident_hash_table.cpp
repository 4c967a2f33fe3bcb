/*
 * Keeps records in a slot table and indexes their slot numbers by a hash of the identifier read
 * from each record. Init must come before Add, which calls the key function unchecked, while the
 * lookups simply find nothing without one. A record's identifier must stay unchanged while it is
 * held, because Remove computes the hash from it again.
 */
#include "core/meta/types/ident_hash_table.h"

#include <cstdint>

void CIdentHashTable::Init(INDEX ctBuckets, INDEX ctFirstRoom, INDEX ctGrowth, KeyFunction pfKey) {
  iht_ihtIndex.Init(ctBuckets, ctFirstRoom, ctGrowth);
  iht_stRecords.Clear();
  // The records grow by the nodes' step: by the default 16, a table of
  // thousands of records would copy itself every sixteen additions.
  iht_stRecords.st_aSlots.SetGrowStep(iht_ihtIndex.iht_aihnNodes.ssa_ctGrowStep);
  iht_stRecords.st_aiFreeSlots.SetGrowStep(iht_ihtIndex.iht_aihnNodes.ssa_ctGrowStep);
  iht_pfKey = pfKey;
}

void CIdentHashTable::Empty(void) {
  iht_ihtIndex.Empty();
  // Both counts are reset together: a free slot left over would name a slot beyond the used ones.
  iht_stRecords.st_aSlots.ssa_ctUsed = 0;
  iht_stRecords.st_aiFreeSlots.ssa_ctUsed = 0;
}

ULONG CIdentHashTable::Hash(IDENT idKey) {
  const UQUAD uqAddress = UQUAD(uintptr_t(idKey.GetText()));
  const ULONG ul = ULONG(uqAddress) ^ ULONG(uqAddress >> 32);
  // The low three bits, which aligned addresses leave zero, move to the top: 0x1008 gives 0x201.
  return (ul >> 3) | (ul << 29);
}

void CIdentHashTable::Add(void *pvRecord) {
  iht_ihtIndex.Insert(iht_stRecords.Add(pvRecord), Hash(iht_pfKey(pvRecord)));
}

void *CIdentHashTable::Find(IDENT idKey) {
  if (iht_pfKey == nullptr) return nullptr;
  const INDEX iSlot = iht_ihtIndex.Find(Hash(idKey), [&](INDEX i) { return iht_pfKey(iht_stRecords[i]) == idKey; });
  return iSlot < 0 ? nullptr : iht_stRecords[iSlot];
}

BOOL CIdentHashTable::Remove(void *pvRecord) {
  if (pvRecord == nullptr || iht_pfKey == nullptr) return FALSE;
  const ULONG ulHash = Hash(iht_pfKey(pvRecord));
  // Compares the record's address, not its key, so another record of equal name stays.
  const INDEX iSlot = iht_ihtIndex.Find(ulHash, [&](INDEX i) { return iht_stRecords[i] == pvRecord; });
  if (iSlot < 0) return FALSE;
  iht_ihtIndex.Remove(iSlot, ulHash);
  iht_stRecords.Remove(iSlot, nullptr);
  return TRUE;
}

INDEX CIdentHashTable::CountRecord(const void *pvRecord) const {
  if (pvRecord == nullptr || iht_pfKey == nullptr) return 0;
  return iht_ihtIndex.CountMatches(Hash(iht_pfKey(pvRecord)),
                                   [&](INDEX iSlot) { return iht_stRecords[iSlot] == pvRecord; });
}
