#pragma once
// An open-addressed index over the entries of an array owned by someone else:
// buckets of five slots, probed linearly from the key's bucket and kept at
// most 85 % full. The owner answers three callbacks: whether a stored key
// equals a key, the hash of a key, and the re-insertion of every entry after
// the bucket array grew. A slot holds its entry's hash and the key it was
// stored with (which must stay valid), so that a probe compares only entries
// whose hash is the key's, and does so without going through the owner's
// array. A bucket is one cache line: its five hashes, then its five keys.
//
// Insertions are serialised by the owner; finding may run at the same time
// as an insertion. A slot is published by its key, written last, and a grown
// index leaves the old slots in place until the index goes, so a search that
// runs beside an insertion either finds a complete entry or misses; the owner
// then asks again under its lock.

#include <atomic>

#include "core/types.h"

class CHashIndex {
public:
  enum { HI_SLOTS_PER_BUCKET = 5 };
  // Whether the key an entry was stored with equals the key looked for.
  typedef BOOL (*EqualsCallback)(void *pvOwner, const void *pvStoredKey, const void *pvKey);
  typedef ULONG (*HashCallback)(void *pvOwner, const void *pvKey);
  typedef void (*RebuildCallback)(void *pvOwner, CHashIndex &hi);

  CHashIndex(INDEX ctBuckets, INDEX ctGrowBuckets, void *pvOwner, EqualsCallback pfEquals, HashCallback pfHash,
             RebuildCallback pfRebuild);
  ~CHashIndex();
  CHashIndex(const CHashIndex &) = delete;
  CHashIndex &operator=(const CHashIndex &) = delete;

  // The key stored with the entry that equals the key, or null.
  const void *FindStoredKey(const void *pvKey) const;
  // The same for a key whose hash the caller has already computed.
  const void *FindStoredKey(const void *pvKey, ULONG ulHash) const;
  // Stores an entry by its key (not null); grows first when the index is too
  // full.
  void Insert(const void *pvKey);
  void Insert(const void *pvKey, ULONG ulHash);

  INDEX BucketCount(void) const { return hi_psaSlots.load(std::memory_order_relaxed)->sa_ctBuckets; }
  INDEX Count(void) const { return hi_ctStored; }

private:
  struct alignas(64) Bucket {
    ULONG b_aulHash[HI_SLOTS_PER_BUCKET];
    std::atomic<const void *> b_apvKey[HI_SLOTS_PER_BUCKET];  // null when empty; written last
  };
  // The buckets of one size, in the same block after this header; retired
  // arrays chain to the next.
  struct SlotArray {
    INDEX sa_ctBuckets;
    SlotArray *sa_psaRetired;
    Bucket *sa_abBuckets;
  };

  void Allocate(INDEX ctBuckets);
  BOOL TryInsert(ULONG ulHash, const void *pvKey);
  void Grow(void);

  std::atomic<SlotArray *> hi_psaSlots;  // the current slots; older ones chained behind
  INDEX hi_ctGrowBuckets;
  INDEX hi_ctStored;
  void *hi_pvOwner;
  EqualsCallback hi_pfEquals;
  HashCallback hi_pfHash;
  RebuildCallback hi_pfRebuild;
};
