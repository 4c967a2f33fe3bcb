#include "core/ident/hash_index.h"

#include "core/memory/memory.h"

CHashIndex::CHashIndex(INDEX ctBuckets, INDEX ctGrowBuckets, void *pvOwner, EqualsCallback pfEquals,
                       HashCallback pfHash, RebuildCallback pfRebuild)
    : hi_asSlots(nullptr),
      hi_ctBuckets(0),
      hi_ctGrowBuckets(ctGrowBuckets),
      hi_ctStored(0),
      hi_pvOwner(pvOwner),
      hi_pfEquals(pfEquals),
      hi_pfHash(pfHash),
      hi_pfRebuild(pfRebuild) {
  Allocate(ctBuckets);
}

CHashIndex::~CHashIndex() { memFree(hi_asSlots); }

void CHashIndex::Allocate(INDEX ctBuckets) {
  memFree(hi_asSlots);
  const size_t ctSlots = size_t(ctBuckets) * HI_SLOTS_PER_BUCKET;
  hi_asSlots = static_cast<Slot *>(memAllocate(ctSlots * sizeof(Slot), nullptr));
  for (size_t i = 0; i < ctSlots; i++) hi_asSlots[i] = Slot{-1, 0, nullptr};
  hi_ctBuckets = ctBuckets;
  hi_ctStored = 0;
}

const CHashIndex::Slot *CHashIndex::FindSlot(const void *pvKey) const {
  const ULONG ulHash = hi_pfHash(hi_pvOwner, pvKey);
  const Slot *psFirst = hi_asSlots + size_t(ulHash % ULONG(hi_ctBuckets)) * HI_SLOTS_PER_BUCKET;
  const Slot *psEnd = hi_asSlots + size_t(hi_ctBuckets) * HI_SLOTS_PER_BUCKET;
  // Every bucket once, from the key's own, wrapping at the end.
  const Slot *ps = psFirst;
  do {
    if (ps->s_slEntry < 0) return nullptr;
    if (ps->s_ulHash == ulHash && hi_pfEquals(hi_pvOwner, ps->s_pvStoredKey, pvKey)) return ps;
    if (++ps == psEnd) ps = hi_asSlots;
  } while (ps != psFirst);
  return nullptr;
}

INDEX CHashIndex::Find(const void *pvKey) const {
  const Slot *ps = FindSlot(pvKey);
  return ps != nullptr ? ps->s_slEntry : -1;
}

const void *CHashIndex::FindStoredKey(const void *pvKey) const {
  const Slot *ps = FindSlot(pvKey);
  return ps != nullptr ? ps->s_pvStoredKey : nullptr;
}

BOOL CHashIndex::TryInsert(INDEX iEntry, ULONG ulHash, const void *pvKey) {
  Slot *psFirst = hi_asSlots + size_t(ulHash % ULONG(hi_ctBuckets)) * HI_SLOTS_PER_BUCKET;
  Slot *psEnd = hi_asSlots + size_t(hi_ctBuckets) * HI_SLOTS_PER_BUCKET;
  Slot *ps = psFirst;
  do {
    if (ps->s_slEntry < 0) {
      *ps = Slot{iEntry, ulHash, pvKey};
      hi_ctStored++;
      return TRUE;
    }
    if (++ps == psEnd) ps = hi_asSlots;
  } while (ps != psFirst);
  return FALSE;
}

void CHashIndex::Grow(void) {
  Allocate(hi_ctBuckets + hi_ctGrowBuckets);
  hi_pfRebuild(hi_pvOwner, *this);
}

void CHashIndex::Insert(INDEX iEntry, const void *pvKey) {
  // Above 85 % of the slots, probing would get long: grow first (exact integer
  // test, so that a load of exactly 85 % still inserts in place).
  const SQUAD ctSlots = SQUAD(hi_ctBuckets) * HI_SLOTS_PER_BUCKET;
  if (SQUAD(hi_ctStored) * 100 > ctSlots * 85) Grow();
  const ULONG ulHash = hi_pfHash(hi_pvOwner, pvKey);
  while (!TryInsert(iEntry, ulHash, pvKey)) Grow();
}
