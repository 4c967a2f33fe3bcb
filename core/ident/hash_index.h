#pragma once
// An open-addressed index over the entries of an array owned by someone else:
// buckets of five slots that hold entry indexes (-1 when empty), probed
// linearly from the key's bucket and kept at most 85 % full. The owner answers
// three callbacks: whether an entry equals a key, the hash of a key, and the
// re-insertion of every entry after the bucket array grew. Each slot also
// keeps its entry's hash and the key it was stored with (which must stay
// valid), so that a probe compares only entries whose hash is the key's, and
// does so without going through the owner's array.

#include "core/types.h"

class CHashIndex {
 public:
  enum { HI_SLOTS_PER_BUCKET = 5 };
  // Whether the key an entry was stored with equals the key looked for.
  typedef BOOL (*EqualsCallback)(void *pvOwner, const void *pvStoredKey, const void *pvKey);
  typedef ULONG (*HashCallback)(void *pvOwner, const void *pvKey);
  typedef void (*RebuildCallback)(void *pvOwner, CHashIndex &hi);

  CHashIndex(INDEX ctBuckets, INDEX ctGrowBuckets, void *pvOwner, EqualsCallback pfEquals,
             HashCallback pfHash, RebuildCallback pfRebuild);
  ~CHashIndex();
  CHashIndex(const CHashIndex &) = delete;
  CHashIndex &operator=(const CHashIndex &) = delete;

  // The entry that equals the key, or -1.
  INDEX Find(const void *pvKey) const;
  // The key stored with the entry that equals the key, or null.
  const void *FindStoredKey(const void *pvKey) const;
  // Stores an entry whose key is given; grows first when the index is too full.
  void Insert(INDEX iEntry, const void *pvKey);

  INDEX BucketCount(void) const { return hi_ctBuckets; }
  INDEX Count(void) const { return hi_ctStored; }

 private:
  struct Slot {
    SLONG s_slEntry;           // -1 when empty
    ULONG s_ulHash;            // the entry's hash
    const void *s_pvStoredKey;
  };

  void Allocate(INDEX ctBuckets);
  const Slot *FindSlot(const void *pvKey) const;
  BOOL TryInsert(INDEX iEntry, ULONG ulHash, const void *pvKey);
  void Grow(void);

  Slot *hi_asSlots;        // hi_ctBuckets * HI_SLOTS_PER_BUCKET slots
  INDEX hi_ctBuckets;
  INDEX hi_ctGrowBuckets;
  INDEX hi_ctStored;
  void *hi_pvOwner;
  EqualsCallback hi_pfEquals;
  HashCallback hi_pfHash;
  RebuildCallback hi_pfRebuild;
};
