#include "core/ident/hash_index.h"

#include <cstdint>
#include <new>

#include "core/memory/memory.h"

namespace {
// The bucket of a hash: the hash scaled to the bucket count, which spreads a
// well-mixed hash as evenly as a remainder would, without a division.
inline INDEX BucketOf(ULONG ulHash, INDEX ctBuckets) { return INDEX((UQUAD(ulHash) * UQUAD(ctBuckets)) >> 32); }
}  // namespace

CHashIndex::CHashIndex(INDEX ctBuckets, INDEX ctGrowBuckets, void *pvOwner, EqualsCallback pfEquals,
                       HashCallback pfHash, RebuildCallback pfRebuild)
    : hi_psaSlots(nullptr),
      hi_ctGrowBuckets(ctGrowBuckets),
      hi_ctStored(0),
      hi_pvOwner(pvOwner),
      hi_pfEquals(pfEquals),
      hi_pfHash(pfHash),
      hi_pfRebuild(pfRebuild) {
  Allocate(ctBuckets);
}

CHashIndex::~CHashIndex() {
  SlotArray *psa = hi_psaSlots.load(std::memory_order_relaxed);
  while (psa != nullptr) {
    SlotArray *psaNext = psa->sa_psaRetired;
    memFree(psa);
    psa = psaNext;
  }
}

// The new slots are current at once, still empty: searches beside the
// rebuild miss and are asked again under the owner's lock. The old slots
// stay, since a search may still be probing them.
void CHashIndex::Allocate(INDEX ctBuckets) {
  static_assert(sizeof(void *) != 8 || sizeof(Bucket) == 64, "a bucket fills one cache line");
  const size_t slBuckets = size_t(ctBuckets) * sizeof(Bucket);
  void *pv = memAllocate(sizeof(SlotArray) + alignof(Bucket) + slBuckets, nullptr);
  const uintptr_t ulFirst =
      (reinterpret_cast<uintptr_t>(pv) + sizeof(SlotArray) + alignof(Bucket) - 1) & ~uintptr_t(alignof(Bucket) - 1);
  Bucket *ab = reinterpret_cast<Bucket *>(ulFirst);
  for (INDEX i = 0; i < ctBuckets; i++) {
    Bucket *pb = new (&ab[i]) Bucket;
    for (INDEX iSlot = 0; iSlot < HI_SLOTS_PER_BUCKET; iSlot++) {
      pb->b_aulHash[iSlot] = 0;
      pb->b_apvKey[iSlot].store(nullptr, std::memory_order_relaxed);
    }
  }
  SlotArray *psa = new (pv) SlotArray{ctBuckets, hi_psaSlots.load(std::memory_order_relaxed), ab};
  hi_ctStored = 0;
  hi_psaSlots.store(psa, std::memory_order_release);
}

const void *CHashIndex::FindStoredKey(const void *pvKey) const {
  return FindStoredKey(pvKey, hi_pfHash(hi_pvOwner, pvKey));
}

const void *CHashIndex::FindStoredKey(const void *pvKey, ULONG ulHash) const {
  const SlotArray *psa = hi_psaSlots.load(std::memory_order_acquire);
  const INDEX ctBuckets = psa->sa_ctBuckets;
  const INDEX iFirst = BucketOf(ulHash, ctBuckets);
  // Every bucket once, from the key's own, wrapping at the end; an empty
  // slot ends the search.
  INDEX iBucket = iFirst;
  do {
    const Bucket &b = psa->sa_abBuckets[iBucket];
    for (INDEX iSlot = 0; iSlot < HI_SLOTS_PER_BUCKET; iSlot++) {
      const void *pvStored = b.b_apvKey[iSlot].load(std::memory_order_acquire);
      if (pvStored == nullptr) return nullptr;
      if (b.b_aulHash[iSlot] == ulHash && hi_pfEquals(hi_pvOwner, pvStored, pvKey)) return pvStored;
    }
    if (++iBucket == ctBuckets) iBucket = 0;
  } while (iBucket != iFirst);
  return nullptr;
}

BOOL CHashIndex::TryInsert(ULONG ulHash, const void *pvKey) {
  SlotArray *psa = hi_psaSlots.load(std::memory_order_relaxed);
  const INDEX ctBuckets = psa->sa_ctBuckets;
  const INDEX iFirst = BucketOf(ulHash, ctBuckets);
  INDEX iBucket = iFirst;
  do {
    Bucket &b = psa->sa_abBuckets[iBucket];
    for (INDEX iSlot = 0; iSlot < HI_SLOTS_PER_BUCKET; iSlot++) {
      if (b.b_apvKey[iSlot].load(std::memory_order_relaxed) != nullptr) continue;
      b.b_aulHash[iSlot] = ulHash;
      b.b_apvKey[iSlot].store(pvKey, std::memory_order_release);
      hi_ctStored++;
      return TRUE;
    }
    if (++iBucket == ctBuckets) iBucket = 0;
  } while (iBucket != iFirst);
  return FALSE;
}

void CHashIndex::Grow(void) {
  Allocate(BucketCount() + hi_ctGrowBuckets);
  hi_pfRebuild(hi_pvOwner, *this);
}

void CHashIndex::Insert(const void *pvKey) { Insert(pvKey, hi_pfHash(hi_pvOwner, pvKey)); }

void CHashIndex::Insert(const void *pvKey, ULONG ulHash) {
  // Above 85 % of the slots, probing would get long: grow first (exact integer
  // test, so that a load of exactly 85 % still inserts in place).
  const SQUAD ctSlots = SQUAD(BucketCount()) * HI_SLOTS_PER_BUCKET;
  if (SQUAD(hi_ctStored) * 100 > ctSlots * 85) Grow();
  while (!TryInsert(ulHash, pvKey)) Grow();
}
