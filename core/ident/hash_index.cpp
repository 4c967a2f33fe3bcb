#include "core/ident/hash_index.h"

#include "core/memory/memory.h"

CHashIndex::CHashIndex(INDEX ctBuckets, INDEX ctGrowBuckets, void *pvOwner, EqualsCallback pfEquals,
                       HashCallback pfHash, RebuildCallback pfRebuild)
    : hi_aslSlots(nullptr),
      hi_ctBuckets(0),
      hi_ctGrowBuckets(ctGrowBuckets),
      hi_ctStored(0),
      hi_pvOwner(pvOwner),
      hi_pfEquals(pfEquals),
      hi_pfHash(pfHash),
      hi_pfRebuild(pfRebuild) {
  Allocate(ctBuckets);
}

CHashIndex::~CHashIndex() { memFree(hi_aslSlots); }

void CHashIndex::Allocate(INDEX ctBuckets) {
  memFree(hi_aslSlots);
  const size_t ctSlots = size_t(ctBuckets) * HI_SLOTS_PER_BUCKET;
  hi_aslSlots = static_cast<SLONG *>(memAllocate(ctSlots * sizeof(SLONG), nullptr));
  for (size_t i = 0; i < ctSlots; i++) hi_aslSlots[i] = -1;
  hi_ctBuckets = ctBuckets;
  hi_ctStored = 0;
}

INDEX CHashIndex::Find(const void *pvKey) const {
  const ULONG ulFirst = hi_pfHash(hi_pvOwner, pvKey) % ULONG(hi_ctBuckets);
  for (INDEX i = 0; i < hi_ctBuckets; i++) {
    const SLONG *pslBucket = hi_aslSlots + size_t((ulFirst + ULONG(i)) % ULONG(hi_ctBuckets)) * HI_SLOTS_PER_BUCKET;
    for (INDEX iSlot = 0; iSlot < HI_SLOTS_PER_BUCKET; iSlot++) {
      const SLONG slEntry = pslBucket[iSlot];
      if (slEntry < 0) return -1;
      if (hi_pfEquals(hi_pvOwner, slEntry, pvKey)) return slEntry;
    }
  }
  return -1;
}

BOOL CHashIndex::TryInsert(INDEX iEntry, const void *pvKey) {
  const ULONG ulFirst = hi_pfHash(hi_pvOwner, pvKey) % ULONG(hi_ctBuckets);
  for (INDEX i = 0; i < hi_ctBuckets; i++) {
    SLONG *pslBucket = hi_aslSlots + size_t((ulFirst + ULONG(i)) % ULONG(hi_ctBuckets)) * HI_SLOTS_PER_BUCKET;
    for (INDEX iSlot = 0; iSlot < HI_SLOTS_PER_BUCKET; iSlot++) {
      if (pslBucket[iSlot] < 0) {
        pslBucket[iSlot] = iEntry;
        hi_ctStored++;
        return TRUE;
      }
    }
  }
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
  while (!TryInsert(iEntry, pvKey)) Grow();
}
