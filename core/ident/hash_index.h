#pragma once
// An open-addressed index over the entries of an array owned by someone else:
// buckets of five slots, probed linearly from the key's bucket and kept at
// most 85 % full. A slot holds its entry's hash and the key it was stored with
// (which must stay valid), so that a probe compares only entries whose hash is
// the key's, and does so without going through the owner's array. A bucket is
// one cache line: its five hashes, then its five keys.
//
// The owner answers three calls, bound when the index is compiled so that a
// lookup makes no call it cannot inline:
//   static ULONG Owner::Hash(const Owner::Key &key);
//   static BOOL Owner::Equals(const void *pvStoredKey, const Owner::Key &key);
//     (asked only of a stored key whose hash is the key's)
//   static void Owner::Rebuild(void *pvOwner, CHashIndex<Owner> &hi);
//     (inserts every entry again after the bucket array grew)
//
// Insertions are serialised by the owner; finding may run at the same time
// as an insertion. A slot is published by its key, written last, and a grown
// index leaves the old slots in place until the index goes, so a search that
// runs beside an insertion either finds a complete entry or misses; the owner
// then asks again under its lock.

#include <atomic>
#include <cstdint>

#include "core/types.h"

// The buckets, which do not depend on the owner.
class CHashSlots {
public:
  enum { HI_SLOTS_PER_BUCKET = 5 };

  INDEX BucketCount(void) const { return hs_psaSlots.load(std::memory_order_relaxed)->sa_ctBuckets; }
  INDEX Count(void) const { return hs_ctStored; }

protected:
  struct alignas(64) Bucket {
    ULONG b_aulHash[HI_SLOTS_PER_BUCKET];
    // The bucket of the hit that followed the last hit here, in the room
    // that would otherwise pad the keys' alignment; a hint only.
    std::atomic<ULONG> b_ulNextBucket;
    std::atomic<const void *> b_apvKey[HI_SLOTS_PER_BUCKET];  // null when empty; written last
  };
  // The buckets of one size, in the same block after this header; retired
  // arrays chain to the next.
  struct SlotArray {
    INDEX sa_ctBuckets;
    SlotArray *sa_psaRetired;
    Bucket *sa_abBuckets;
  };

  CHashSlots(INDEX ctBuckets, INDEX ctGrowBuckets);
  ~CHashSlots();
  CHashSlots(const CHashSlots &) = delete;
  CHashSlots &operator=(const CHashSlots &) = delete;

  // The bucket of a hash: the hash scaled to the bucket count, which spreads
  // a well-mixed hash as evenly as a remainder would, without a division.
  static INDEX BucketOf(ULONG ulHash, INDEX ctBuckets) { return INDEX((UQUAD(ulHash) * UQUAD(ctBuckets)) >> 32); }

  // Replaces the slots by an empty array of that many buckets.
  void Allocate(INDEX ctBuckets);
  // Stores a key in the first free slot from its bucket; false when full.
  BOOL TryInsert(ULONG ulHash, const void *pvKey);
  // Whether an insertion must grow first.
  BOOL TooFull(void) const;

  std::atomic<SlotArray *> hs_psaSlots;  // the current slots; older ones chained behind
  INDEX hs_ctGrowBuckets;
  INDEX hs_ctStored;
};

template <class Owner> class CHashIndex : public CHashSlots {
public:
  typedef typename Owner::Key Key;

  CHashIndex(INDEX ctBuckets, INDEX ctGrowBuckets, void *pvOwner)
      : CHashSlots(ctBuckets, ctGrowBuckets), hi_pvOwner(pvOwner) {}

  // The key stored with the entry that equals the key, or null.
  const void *FindStoredKey(const Key &key) const { return FindStoredKey(key, Owner::Hash(key)); }
  // The same for a key whose hash the caller has already computed; inline,
  // since a search that hits is a few instructions beside a call.
  [[gnu::always_inline]] const void *FindStoredKey(const Key &key, ULONG ulHash) const {
    const Bucket *pbFound = nullptr;
    return FindIn(hs_psaSlots.load(std::memory_order_acquire), key, ulHash, pbFound);
  }

  // The same, for a caller whose searches come in an order that repeats
  // (a compile looks its names up in the order the source names them): a hit
  // notes its bucket in the bucket of the caller's hit before (pvLastHit,
  // the caller's, null at first) and asks for the bucket that followed it
  // last time, so that the next search is likely to find its bucket loaded.
  [[gnu::always_inline]] const void *FindStoredKeyInOrder(const Key &key, ULONG ulHash, const void *&pvLastHit) const {
    const SlotArray *psa = hs_psaSlots.load(std::memory_order_acquire);
    const Bucket *pbFound = nullptr;
    const void *pvFound = FindIn(psa, key, ulHash, pbFound);
    const Bucket *pbLast = static_cast<const Bucket *>(pvLastHit);
    if (pvFound == nullptr || pbFound == pbLast) return pvFound;
    const Bucket *abBuckets = psa->sa_abBuckets;
    const ULONG ctBuckets = ULONG(psa->sa_ctBuckets);
    const ULONG iFound = ULONG(pbFound - abBuckets);
    // A bucket of slots since replaced by a larger array learns nothing.
    const uintptr_t ulLastOffset = reinterpret_cast<uintptr_t>(pbLast) - reinterpret_cast<uintptr_t>(abBuckets);
    if (ulLastOffset < uintptr_t(ctBuckets) * sizeof(Bucket) &&
        pbLast->b_ulNextBucket.load(std::memory_order_relaxed) != iFound) {
      const_cast<Bucket *>(pbLast)->b_ulNextBucket.store(iFound, std::memory_order_relaxed);
    }
    pvLastHit = pbFound;
    const ULONG iNext = pbFound->b_ulNextBucket.load(std::memory_order_relaxed);
    if (iNext < ctBuckets) __builtin_prefetch(&abBuckets[iNext]);
    return pvFound;
  }

  // Asks for the bucket where a search for the hash starts, without
  // reading it.
  void PrefetchBucket(ULONG ulHash) const {
    const SlotArray *psa = hs_psaSlots.load(std::memory_order_acquire);
    __builtin_prefetch(&psa->sa_abBuckets[BucketOf(ulHash, psa->sa_ctBuckets)]);
  }

  // Stores an entry by its key (not null) and hash; grows first when the
  // index is too full, or when no slot is free.
  void Insert(const void *pvStoredKey, ULONG ulHash) {
    if (TooFull()) Grow();
    while (!TryInsert(ulHash, pvStoredKey)) Grow();
  }

private:
  // The stored key equal to the key, and the bucket it was found in.
  [[gnu::always_inline]] static const void *FindIn(const SlotArray *psa, const Key &key, ULONG ulHash,
                                                   const Bucket *&pbFound) {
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
        if (b.b_aulHash[iSlot] == ulHash && Owner::Equals(pvStored, key)) {
          pbFound = &b;
          return pvStored;
        }
      }
      if (++iBucket == ctBuckets) iBucket = 0;
    } while (iBucket != iFirst);
    return nullptr;
  }

  void Grow(void) {
    Allocate(BucketCount() + hs_ctGrowBuckets);
    Owner::Rebuild(hi_pvOwner, *this);
  }

  void *hi_pvOwner;
};
