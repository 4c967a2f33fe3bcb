#include "core/ident/hash_index.h"

#include <cstdint>
#include <new>

#include "core/memory/memory.h"

CHashSlots::CHashSlots(INDEX ctBuckets, INDEX ctGrowBuckets)
    : hs_psaSlots(nullptr), hs_ctGrowBuckets(ctGrowBuckets), hs_ctStored(0) {
  Allocate(ctBuckets);
}

CHashSlots::~CHashSlots() {
  SlotArray *psa = hs_psaSlots.load(std::memory_order_relaxed);
  while (psa != nullptr) {
    SlotArray *psaNext = psa->sa_psaRetired;
    memFree(psa);
    psa = psaNext;
  }
}

// The new slots are current at once, still empty: searches beside the
// rebuild miss and are asked again under the owner's lock. The old slots
// stay, since a search may still be probing them.
void CHashSlots::Allocate(INDEX ctBuckets) {
  static_assert(sizeof(void *) != 8 || sizeof(Bucket) == 64, "a bucket fills one cache line");
  const size_t slBuckets = size_t(ctBuckets) * sizeof(Bucket);
  void *pv = memAllocate(sizeof(SlotArray) + alignof(Bucket) + slBuckets, nullptr);
  const uintptr_t ulFirst =
      (reinterpret_cast<uintptr_t>(pv) + sizeof(SlotArray) + alignof(Bucket) - 1) & ~uintptr_t(alignof(Bucket) - 1);
  Bucket *ab = reinterpret_cast<Bucket *>(ulFirst);
  // Value-initialised: the whole line zeroed at once (empty slots, their
  // hashes), then the hint that names no bucket.
  for (INDEX i = 0; i < ctBuckets; i++) {
    Bucket *pb = new (&ab[i]) Bucket();
    pb->b_ulNextBucket.store(ULONG(ctBuckets), std::memory_order_relaxed);
  }
  SlotArray *psa = new (pv) SlotArray{ctBuckets, hs_psaSlots.load(std::memory_order_relaxed), ab};
  hs_ctStored = 0;
  hs_psaSlots.store(psa, std::memory_order_release);
}

BOOL CHashSlots::TryInsert(ULONG ulHash, const void *pvKey) {
  SlotArray *psa = hs_psaSlots.load(std::memory_order_relaxed);
  const INDEX ctBuckets = psa->sa_ctBuckets;
  const INDEX iFirst = BucketOf(ulHash, ctBuckets);
  INDEX iBucket = iFirst;
  do {
    Bucket &b = psa->sa_abBuckets[iBucket];
    for (INDEX iSlot = 0; iSlot < HI_SLOTS_PER_BUCKET; iSlot++) {
      if (b.b_apvKey[iSlot].load(std::memory_order_relaxed) != nullptr) continue;
      b.b_aulHash[iSlot] = ulHash;
      b.b_apvKey[iSlot].store(pvKey, std::memory_order_release);
      hs_ctStored++;
      return TRUE;
    }
    if (++iBucket == ctBuckets) iBucket = 0;
  } while (iBucket != iFirst);
  return FALSE;
}

// Above 85 % of the slots, probing would get long (exact integer test, so that
// a load of exactly 85 % still inserts in place).
BOOL CHashSlots::TooFull(void) const {
  const SQUAD ctSlots = SQUAD(BucketCount()) * HI_SLOTS_PER_BUCKET;
  return SQUAD(hs_ctStored) * 100 > ctSlots * 85;
}
