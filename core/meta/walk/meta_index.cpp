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
}  // namespace

CMetaIndex::CMetaIndex(void) { Empty(); }

void CMetaIndex::Empty(void) {
  // A table grown by an earlier walk keeps its size, as the arrays keep theirs.
  const INDEX ctBuckets =
      mi_ihtAddresses.iht_ctBuckets > MI_ADDRESS_BUCKETS ? mi_ihtAddresses.iht_ctBuckets : MI_ADDRESS_BUCKETS;
  EmptyTable(mi_ihtAddresses, ctBuckets, mi_ampObjects.Count(),
             [&](INDEX i) { return HashAddress(mi_ampObjects[i].mp_pvObject); });
  EmptyTable(mi_ihtIdents, IDENT_BUCKETS, mi_aidIdents.Count(),
             [&](INDEX i) { return HashAddress(mi_aidIdents[i].GetText()); });
  mi_apdtTypes.ssa_ctUsed = 0;
  mi_aulTypeFlags.ssa_ctUsed = 0;
  mi_ampObjects.ssa_ctUsed = 0;
  mi_aulObjectFlags.ssa_ctUsed = 0;
  mi_aslRefCounts.ssa_ctUsed = 0;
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

INDEX CMetaIndex::AddObject(CDataType *pdt, void *pvObject) {
  const INDEX i = mi_ampObjects.Count();
  miPush(mi_ampObjects, CMetaPointer(pdt, pvObject));
  miPush(mi_aulObjectFlags, ULONG(MIOF_EXTERNAL));
  miPush(mi_aslRefCounts, SLONG(0));
  // Walks must stay linear in the size of the graph: past a few objects per
  // bucket the table doubles.
  if (mi_ampObjects.Count() > MI_ADDRESS_CHAIN_LIMIT * mi_ihtAddresses.iht_ctBuckets) {
    mi_ihtAddresses.Init(mi_ihtAddresses.iht_ctBuckets * 2, MI_ADDRESS_CHAIN_LIMIT, MI_ADDRESS_CHAIN_LIMIT);
    for (INDEX iOld = 0; iOld < i; iOld++) mi_ihtAddresses.Insert(iOld, HashAddress(mi_ampObjects[iOld].mp_pvObject));
  }
  InsertGrowing(mi_ihtAddresses, i, HashAddress(pvObject));
  return i;
}

INDEX CMetaIndex::GetObjectIndex(const void *pvObject) {
  if (pvObject == nullptr) return -1;
  return mi_ihtAddresses.Find(HashAddress(pvObject), [&](INDEX i) { return mi_ampObjects[i].mp_pvObject == pvObject; });
}

void CMetaIndex::ResetClonePairs(void) {
  mi_ampClonePairs.ssa_ctUsed = 0;
  mi_ampClonePairs.Reserve(mi_ampObjects.Count());
  mi_ampClonePairs.ssa_ctUsed = mi_ampObjects.Count();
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
