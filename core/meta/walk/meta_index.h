#pragma once
// The meta index: the numbering of the objects, data types and identifiers
// that one walk met. Objects are found by address through a hash table of
// 5000 buckets (grown as the walk grows) whose chains move what they find to
// the front; types keep their index in their file type identifier while they
// are indexed. Nested walks get indices of their own; only the newest one
// numbers types.

#include <cstdint>

#include "core/containers/index_hash_table.h"
#include "core/ident/ident.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/meta_pointer.h"
#include "core/meta/walk/walk_blocks.h"
#include "core/types.h"

// Buckets of the address table of a new index; it grows whenever it holds
// more than MI_ADDRESS_CHAIN_LIMIT objects per bucket, and keeps that size.
constexpr INDEX MI_ADDRESS_BUCKETS = 5000;
constexpr INDEX MI_ADDRESS_CHAIN_LIMIT = 1;
// Entries the index's arrays grow by at least.
constexpr INDEX MI_GROW_STEP = 16;

// Object flags.
enum : ULONG {
  MIOF_EXTERNAL = 0x1,
  MIOF_EDIT = 0x4,
  MIOF_REACHED20000 = 0x8,   // reached through a member flagged 0x20000
  MIOF_REACHED40000 = 0x10,  // reached through a member flagged 0x40000
  MIOF_EXPANDED = 0x20,
  MIOF_MOSTDERIVED = 0x40,  // indexed under the type its own dynamic type gave
};
// Type flags.
enum : ULONG {
  MITF_EXTERNAL = 0x1,  // no value of the type was walked
};
// What a type is to the walk's resource rules.
enum : ULONG {
  MIRK_RESOURCE = 0x1,  // derives from "CResource"
  MIRK_PROXY = 0x2,     // derives from "CResourceProxy"
};
// Types whose resource kinds an index remembers at a time.
constexpr INDEX MI_KIND_CACHE = 32;

// One indexed object with its flags and the next object of its address
// bucket: a lookup that follows a chain reads one record a step.
struct MetaIndexObject {
  CDataType *mio_pdtType;
  void *mio_pvObject;
  ULONG mio_ulFlags;
  INDEX mio_iNextInBucket;  // -1 ends the chain
};

class CMetaIndex {
public:
  CMetaIndex *mi_pmiPrevious = nullptr;
  // Object address -> object index: the first object of each bucket (-1
  // for none), chained through the objects' records.
  CStaticArray<INDEX> mi_aiAddressBuckets;
  CIndexHashTable mi_ihtIdents;  // identifier text -> identifier index
  CStaticStackArray<CDataType *> mi_apdtTypes;
  CStaticStackArray<ULONG> mi_aulTypeFlags;
  CWalkBlocks<MetaIndexObject> mi_amioObjects;
  // Reference counts, as far as the last object that got one; the others
  // have none. Most walks meet no smart pointer.
  CWalkBlocks<SLONG> mi_aslRefCounts;
  // The object that the last lookup found: containers and chains are looked
  // up in the order they were numbered, so the next lookup is often the next
  // object.
  INDEX mi_iLastFound = -1;
  CStaticStackArray<CMetaPointer> mi_ampClonePairs;
  CStaticStackArray<IDENT> mi_aidIdents;

  CMetaIndex(void);
  CMetaIndex(const CMetaIndex &) = delete;
  CMetaIndex &operator=(const CMetaIndex &) = delete;

  // Empties every array and marks every bucket empty; keeps the storage.
  void Empty(void);

  // Types: appended once (marked external), found through their file type
  // identifier.
  // Asked for every value walked: the lookup is inline.
  INDEX RegisterType(CDataType *pdt) {
    const INDEX iFound = GetTypeIndex(pdt);
    return iFound >= 0 || pdt == nullptr ? iFound : AppendType(pdt);
  }
  INDEX GetTypeIndex(CDataType *pdt) const {
    if (pdt == nullptr) return -1;
    const INDEX i = pdt->dt_slFileTypeID;
    return i >= 0 && i < mi_apdtTypes.Count() && mi_apdtTypes[i] == pdt ? i : -1;
  }
  void SetTypeWalked(INDEX iType) { mi_aulTypeFlags[iType] &= ~ULONG(MITF_EXTERNAL); }
  // Identifiers: appended once.
  INDEX RegisterIdent(IDENT id);
  // -1 when absent.
  INDEX GetIdentIndex(IDENT id);

  // Objects: appended external, with reference count 0; the address must not
  // be indexed yet.
  INDEX AddObject(CDataType *pdt, void *pvObject);
  // -1 when absent.
  INDEX GetObjectIndex(const void *pvObject) {
    // Containers and chains are looked up in the order they were numbered:
    // the object after the last one found comes first.
    const INDEX iNext = mi_iLastFound + 1;
    if (iNext < mi_amioObjects.Count() && mi_amioObjects[iNext].mio_pvObject == pvObject && pvObject != nullptr) {
      mi_iLastFound = iNext;
      return iNext;
    }
    return FindObject(pvObject);
  }

  INDEX GetObjectCount(void) const { return mi_amioObjects.Count(); }
  INDEX GetTypeCount(void) const { return mi_apdtTypes.Count(); }
  INDEX GetIdentCount(void) const { return mi_aidIdents.Count(); }
  CMetaPointer GetObject(INDEX i) const {
    const MetaIndexObject &mio = mi_amioObjects[i];
    return CMetaPointer(mio.mio_pdtType, mio.mio_pvObject);
  }
  // An object's record, for a walk that asks several things of it; records
  // never move while the index grows.
  MetaIndexObject &GetRecord(INDEX i) { return mi_amioObjects[i]; }
  CDataType *GetType(INDEX i) const { return mi_apdtTypes[i]; }
  IDENT GetIdent(INDEX i) const { return mi_aidIdents[i]; }
  ULONG GetObjectFlags(INDEX i) const { return mi_amioObjects[i].mio_ulFlags; }
  BOOL IsObjectExternal(INDEX i) const { return (GetObjectFlags(i) & MIOF_EXTERNAL) != 0; }
  BOOL IsObjectEdit(INDEX i) const { return (GetObjectFlags(i) & MIOF_EDIT) != 0; }
  BOOL IsObjectExpanded(INDEX i) const { return (GetObjectFlags(i) & MIOF_EXPANDED) != 0; }
  void SetObjectFlags(INDEX i, ULONG ulFlags) { mi_amioObjects[i].mio_ulFlags |= ulFlags; }
  void ClearObjectFlags(INDEX i, ULONG ulFlags) { mi_amioObjects[i].mio_ulFlags &= ~ulFlags; }
  BOOL IsTypeExternal(INDEX i) const { return (mi_aulTypeFlags[i] & MITF_EXTERNAL) != 0; }
  SLONG GetRefCount(INDEX i) const { return i < mi_aslRefCounts.Count() ? mi_aslRefCounts[i] : 0; }
  void AddRef(INDEX i) {
    while (mi_aslRefCounts.Count() <= i) mi_aslRefCounts.Push(0);
    mi_aslRefCounts[i]++;
  }

  // The MIRK_ kinds of a type: asked for nearly every object a walk meets,
  // remembered for the walk's types while the type registry stays as it is.
  ULONG GetResourceKinds(CDataType *pdt);

  // Clone pairs: sized to the objects, all empty.
  void ResetClonePairs(void);
  const CMetaPointer &GetClonePair(INDEX i) const { return mi_ampClonePairs[i]; }
  void SetClonePair(INDEX i, const CMetaPointer &mp) { mi_ampClonePairs[i] = mp; }
  // The copy of an address: the pair of its index, or {type given, address}
  // when the address is not indexed.
  CMetaPointer GetClone(CDataType *pdt, void *pvObject);

  // Sets the file type identifier of every indexed type: its index, or -1.
  void NumberTypes(void);
  void UnnumberTypes(void);

private:
  // The bucket count's reciprocal: a bucket is the hash modulo the count,
  // taken with two multiplications instead of a division.
  uint64_t mi_uqBucketReciprocal = 0;
  struct TypeKinds {
    CDataType *tk_pdt;
    ULONG tk_ulKinds;
  };
  TypeKinds mi_atkKinds[MI_KIND_CACHE];
  ULONG mi_ulKindsGeneration = 0;

  INDEX AppendType(CDataType *pdt);
  INDEX AddressBucket(const void *pvObject) const;
  INDEX FindObject(const void *pvObject);
  void SizeAddressTable(INDEX ctBuckets);
  void ForgetResourceKinds(void);
  // Sizes the address table and chains every indexed object into it.
  void RebuildAddressTable(INDEX ctBuckets);
};

// Appends to an index array. The step is 16 entries while the array is small
// and half its size beyond that, so that walks of large graphs stay linear.
template <class T> T &miPush(CStaticStackArray<T> &ssa, const T &t) {
  const INDEX ctStep = ssa.Count() / 2;
  ssa.SetGrowStep(ctStep > MI_GROW_STEP ? ctStep : MI_GROW_STEP);
  return ssa.Push(t);
}
