#include "core/meta/walk/meta_index.h"

#include <bit>
#include <cstdint>

#include "core/meta/types/data_type.h"

namespace {
// The address rotated right by 3 bits: heap blocks are aligned, so their low
// bits say nothing.
ULONG HashAddress(const void *pv) { return ULONG(std::rotr(uint64_t(uintptr_t(pv)), 3)); }

// Forgets every entry, keeping the node storage for the next walk. Only the
// buckets of the given hashes can hold entries, so a small walk does not pay
// for the whole table.
template <class HashOf> void EmptyTable(CIndexHashTable &iht, INDEX ctBuckets, INDEX ctEntries, HashOf ulHashOf) {
  if (iht.iht_ctBuckets != ctBuckets) {
    iht.Init(ctBuckets, 1, 1);
    return;
  }
  if (ctEntries < ctBuckets) {
    for (INDEX i = 0; i < ctEntries; i++) iht.iht_aihnNodes[INDEX(ulHashOf(i) % ULONG(ctBuckets))] = {IHT_EMPTY, -1, 0};
  } else {
    for (INDEX i = 0; i < ctBuckets; i++) iht.iht_aihnNodes[i] = {IHT_EMPTY, -1, 0};
  }
  iht.iht_aihnNodes.ssa_ctUsed = ctBuckets;
  iht.iht_aiFreeNodes.ssa_ctUsed = 0;
  iht.iht_ctValues = 0;
}

// Chained nodes grow with the table, as the index arrays do.
void InsertGrowing(CIndexHashTable &iht, INDEX iValue, ULONG ulHash) {
  const INDEX ctStep = iht.iht_aihnNodes.Count() / 2;
  iht.iht_aihnNodes.SetGrowStep(ctStep > iht.iht_ctBuckets ? ctStep : iht.iht_ctBuckets);
  iht.Insert(iValue, ulHash);
}

constexpr INDEX IDENT_BUCKETS = 256;

BOOL IsOddPrime(INDEX ct) {
  for (INDEX iDivisor = 3; iDivisor * iDivisor <= ct; iDivisor += 2) {
    if (ct % iDivisor == 0) return FALSE;
  }
  return TRUE;
}

// A grown address table takes a prime number of buckets, over twice the old
// one: addresses step by their objects' allocation size, and a count sharing
// a factor with that step leaves buckets unused (records 48 bytes apart would
// use only every second bucket of an even count, and chains twice as long).
INDEX GrownBucketCount(INDEX ctBuckets) {
  INDEX ct = 2 * ctBuckets + 1;
  while (!IsOddPrime(ct)) ct += 2;
  return ct;
}

void FillEmpty(CStaticArray<INDEX> &ai) {
  for (INDEX i = 0; i < ai.Count(); i++) ai[i] = -1;
}
}  // namespace

CMetaIndex::CMetaIndex(void) { Empty(); }

void CMetaIndex::Empty(void) {
  // A table grown by an earlier walk keeps its size, as the arrays keep theirs.
  // Only the buckets of the indexed objects can hold any, so a small walk does
  // not pay for the whole table.
  CStaticArray<INDEX> &aiBuckets = mi_aiAddressBuckets;
  if (aiBuckets.Count() < MI_ADDRESS_BUCKETS) {
    aiBuckets.Clear();
    aiBuckets.New(MI_ADDRESS_BUCKETS);
    FillEmpty(aiBuckets);
  } else if (mi_amioObjects.Count() < aiBuckets.Count()) {
    for (INDEX i = 0; i < mi_amioObjects.Count(); i++) aiBuckets[AddressBucket(mi_amioObjects[i].mio_pvObject)] = -1;
  } else {
    FillEmpty(aiBuckets);
  }
  EmptyTable(mi_ihtIdents, IDENT_BUCKETS, mi_aidIdents.Count(),
             [&](INDEX i) { return HashAddress(mi_aidIdents[i].GetText()); });
  mi_apdtTypes.ssa_ctUsed = 0;
  mi_aulTypeFlags.ssa_ctUsed = 0;
  mi_amioObjects.Empty();
  mi_aslRefCounts.Empty();
  mi_iLastFound = -1;
  mi_ampClonePairs.ssa_ctUsed = 0;
  mi_aidIdents.ssa_ctUsed = 0;
}

INDEX CMetaIndex::AppendType(CDataType *pdt) {
  const INDEX i = mi_apdtTypes.Count();
  miPush(mi_apdtTypes, pdt);
  miPush(mi_aulTypeFlags, ULONG(MITF_EXTERNAL));
  pdt->dt_slFileTypeID = i;
  return i;
}

INDEX CMetaIndex::GetIdentIndex(IDENT id) {
  const char *str = id.GetText();
  return mi_ihtIdents.Find(HashAddress(str), [&](INDEX i) { return mi_aidIdents[i].GetText() == str; });
}

INDEX CMetaIndex::RegisterIdent(IDENT id) {
  const INDEX iFound = GetIdentIndex(id);
  if (iFound >= 0) return iFound;
  const INDEX i = mi_aidIdents.Count();
  miPush(mi_aidIdents, id);
  InsertGrowing(mi_ihtIdents, i, HashAddress(id.GetText()));
  return i;
}

INDEX CMetaIndex::AddressBucket(const void *pvObject) const {
  return INDEX(HashAddress(pvObject) % ULONG(mi_aiAddressBuckets.Count()));
}

void CMetaIndex::RebuildAddressTable(INDEX ctBuckets) {
  mi_aiAddressBuckets.Clear();
  mi_aiAddressBuckets.New(ctBuckets);
  FillEmpty(mi_aiAddressBuckets);
  // In index order, so each chain starts with its newest object, as when the
  // objects were added one by one.
  for (INDEX i = 0; i < mi_amioObjects.Count(); i++) {
    MetaIndexObject &mio = mi_amioObjects[i];
    INDEX &iHead = mi_aiAddressBuckets[AddressBucket(mio.mio_pvObject)];
    mio.mio_iNextInBucket = iHead;
    iHead = i;
  }
}

INDEX CMetaIndex::AddObject(CDataType *pdt, void *pvObject) {
  const INDEX i = mi_amioObjects.Count();
  MetaIndexObject &mio = mi_amioObjects.Push({pdt, pvObject, ULONG(MIOF_EXTERNAL), -1});
  // Walks must stay linear in the size of the graph: past a few objects per
  // bucket the table grows.
  if (mi_amioObjects.Count() > MI_ADDRESS_CHAIN_LIMIT * mi_aiAddressBuckets.Count()) {
    RebuildAddressTable(GrownBucketCount(mi_aiAddressBuckets.Count()));
    return i;
  }
  INDEX &iHead = mi_aiAddressBuckets[AddressBucket(pvObject)];
  mio.mio_iNextInBucket = iHead;
  iHead = i;
  return i;
}

INDEX CMetaIndex::GetObjectIndex(const void *pvObject) {
  if (pvObject == nullptr) return -1;
  const INDEX iNext = mi_iLastFound + 1;
  if (iNext < mi_amioObjects.Count() && mi_amioObjects[iNext].mio_pvObject == pvObject) {
    mi_iLastFound = iNext;
    return iNext;
  }
  INDEX &iHead = mi_aiAddressBuckets[AddressBucket(pvObject)];
  INDEX iPrevious = -1;
  for (INDEX i = iHead; i >= 0;) {
    MetaIndexObject &mio = mi_amioObjects[i];
    if (mio.mio_pvObject != pvObject) {
      iPrevious = i;
      i = mio.mio_iNextInBucket;
      continue;
    }
    // To the front: an object is usually looked up again soon.
    if (iPrevious >= 0) {
      mi_amioObjects[iPrevious].mio_iNextInBucket = mio.mio_iNextInBucket;
      mio.mio_iNextInBucket = iHead;
      iHead = i;
    }
    mi_iLastFound = i;
    return i;
  }
  return -1;
}

void CMetaIndex::ResetClonePairs(void) {
  mi_ampClonePairs.ssa_ctUsed = 0;
  mi_ampClonePairs.Reserve(GetObjectCount());
  mi_ampClonePairs.ssa_ctUsed = GetObjectCount();
  for (INDEX i = 0; i < mi_ampClonePairs.Count(); i++) mi_ampClonePairs[i] = CMetaPointer();
}

CMetaPointer CMetaIndex::GetClone(CDataType *pdt, void *pvObject) {
  const INDEX i = GetObjectIndex(pvObject);
  if (i < 0) return CMetaPointer(pdt, pvObject);
  if (i >= mi_ampClonePairs.Count()) return CMetaPointer();
  return mi_ampClonePairs[i];
}

void CMetaIndex::NumberTypes(void) {
  for (INDEX i = 0; i < mi_apdtTypes.Count(); i++) mi_apdtTypes[i]->dt_slFileTypeID = i;
}

void CMetaIndex::UnnumberTypes(void) {
  for (INDEX i = 0; i < mi_apdtTypes.Count(); i++) mi_apdtTypes[i]->dt_slFileTypeID = -1;
}
