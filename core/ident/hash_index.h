#pragma once
// An open-addressed index over the entries of an array owned by someone else:
// buckets of five slots that hold entry indexes (-1 when empty), probed
// linearly from the key's bucket and kept at most 85 % full. The owner answers
// three callbacks: whether an entry equals a key, the hash of a key, and the
// re-insertion of every entry after the bucket array grew.

#include "core/types.h"

class CHashIndex {
 public:
  enum { HI_SLOTS_PER_BUCKET = 5 };
  typedef BOOL (*EqualsCallback)(void *pvOwner, INDEX iEntry, const void *pvKey);
  typedef ULONG (*HashCallback)(void *pvOwner, const void *pvKey);
  typedef void (*RebuildCallback)(void *pvOwner, CHashIndex &hi);

  CHashIndex(INDEX ctBuckets, INDEX ctGrowBuckets, void *pvOwner, EqualsCallback pfEquals,
             HashCallback pfHash, RebuildCallback pfRebuild);
  ~CHashIndex();
  CHashIndex(const CHashIndex &) = delete;
  CHashIndex &operator=(const CHashIndex &) = delete;

  // The entry that equals the key, or -1.
  INDEX Find(const void *pvKey) const;
  // Stores an entry whose key is given; grows first when the index is too full.
  void Insert(INDEX iEntry, const void *pvKey);

  INDEX BucketCount(void) const { return hi_ctBuckets; }
  INDEX Count(void) const { return hi_ctStored; }

 private:
  void Allocate(INDEX ctBuckets);
  BOOL TryInsert(INDEX iEntry, const void *pvKey);
  void Grow(void);

  SLONG *hi_aslSlots;      // hi_ctBuckets * HI_SLOTS_PER_BUCKET entry indexes
  INDEX hi_ctBuckets;
  INDEX hi_ctGrowBuckets;
  INDEX hi_ctStored;
  void *hi_pvOwner;
  EqualsCallback hi_pfEquals;
  HashCallback hi_pfHash;
  RebuildCallback hi_pfRebuild;
};
