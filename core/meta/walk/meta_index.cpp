#include "core/meta/walk/meta_index.h"

#include <bit>
#include <cstdint>

#include "core/meta/types/data_type.h"
#include "core/meta/types/type_registry.h"
#include "core/meta/walk/walker_resources.h"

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
  // A small walk clears only the buckets of its objects; past one object per
  // sixteen buckets, clearing them all is cheaper than hashing each object.
  CStaticArray<INDEX> &aiBuckets = mi_aiAddressBuckets;
  if (aiBuckets.Count() < MI_ADDRESS_BUCKETS) {
    SizeAddressTable(MI_ADDRESS_BUCKETS);
  } else if (mi_amioObjects.Count() < aiBuckets.Count() / 16) {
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
  ForgetResourceKinds();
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
  // The remainder from the fraction part of hash / count (exact for every
  // 32-bit hash and count).
  const uint64_t uqFraction = mi_uqBucketReciprocal * HashAddress(pvObject);
  return INDEX((static_cast<unsigned __int128>(uqFraction) * ULONG(mi_aiAddressBuckets.Count())) >> 64);
}

void CMetaIndex::SizeAddressTable(INDEX ctBuckets) {
  mi_aiAddressBuckets.Clear();
  mi_aiAddressBuckets.New(ctBuckets);
  mi_uqBucketReciprocal = UINT64_MAX / ULONG(ctBuckets) + 1;
  FillEmpty(mi_aiAddressBuckets);
}

void CMetaIndex::RebuildAddressTable(INDEX ctBuckets) {
  SizeAddressTable(ctBuckets);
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

INDEX CMetaIndex::FindObject(const void *pvObject) {
  if (pvObject == nullptr) return -1;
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

void CMetaIndex::ForgetResourceKinds(void) {
  for (TypeKinds &tk : mi_atkKinds) tk = {nullptr, 0};
  mi_ulKindsGeneration = mdGetTypeRegistryGeneration();
}

ULONG CMetaIndex::GetResourceKinds(CDataType *pdt) {
  if (pdt == nullptr) return 0;
  const auto Kinds = [](CDataType *pdtAsked) {
    return (mdIsResourceType(pdtAsked) ? ULONG(MIRK_RESOURCE) : 0) |
           (mdIsResourceProxyType(pdtAsked) ? ULONG(MIRK_PROXY) : 0);
  };
  // A type read from a file takes its ancestry from its twin, which a read
  // may change: it is asked each time.
  if ((pdt->dt_ulFlags & DTF_STORED) || pdt->dt_pdtTwin != pdt) return Kinds(pdt);
  // Registering a type can make any type a resource (a base resolved late),
  // and a type's address may be reused after it is unregistered.
  if (mi_ulKindsGeneration != mdGetTypeRegistryGeneration()) ForgetResourceKinds();
  const uintptr_t uiAddress = uintptr_t(pdt);
  TypeKinds &tk = mi_atkKinds[((uiAddress >> 6) ^ (uiAddress >> 12)) % MI_KIND_CACHE];
  if (tk.tk_pdt != pdt) tk = {pdt, Kinds(pdt)};
  return tk.tk_ulKinds;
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
