#pragma once
// The loader's tables as the loader's own files see them: their entries, and
// the accessors that a read calls for every object, in line, so that a file
// of many small objects does not pay a call and a second index check per
// step. Everything outside the loader goes through meta_loader.h.

#include <vector>

#include "core/meta/files/meta_loader.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/meta_pointer.h"
#include "core/strings/string.h"
#include "core/types.h"

// What the loader asks of an object's registered type, answered once per
// type of a read rather than by a walk up its bases for every object.
enum : ULONG {
  TC_KNOWN = 1UL << 0,
  TC_RESOURCE = 1UL << 1,
  TC_RESOURCE_FILE = 1UL << 2,
  TC_SMART = 1UL << 3,
};

struct LoaderTypeEntry {
  CDataType *te_pdt = nullptr;
  BOOL te_bCurrent = TRUE;
  SLONG te_slLink = -1;
  ULONG te_ulClass = 0;
};

// The table is as long as the file has objects, and a read walks it several
// times: its flags and class take a byte each.
struct LoaderObjectEntry {
  CMetaPointer oe_mp;
  INDEX oe_iOwner = -1;
  UBYTE oe_bExternal = TRUE;
  UBYTE oe_bUsed = FALSE;
  UBYTE oe_bReferenceTaken = FALSE;
  UBYTE oe_ubClass = 0;  // TC_*
};
static_assert(sizeof(LoaderObjectEntry) == 24, "a table entry stays small");

// The classes of the internal objects set so far, or-ed together.
extern ULONG md_ulLoaderInternalClasses;
// The internal objects other than the root, and how many of them an owner
// took: when every one has an owner, none needs looking for.
extern INDEX md_ctLoaderInternalNonRoot;
extern INDEX md_ctLoaderOwned;
// Whether an object was made internal other than by the read's own creation
// (whose objects are all of the table's stored types).
extern BOOL md_bLoaderMarkedInternal;

// The tables live in the standard library's memory so that a table that a
// file sizes cannot exhaust the engine heap, whose failure ends the process;
// their sizes are checked against the file before they grow.
extern std::vector<LoaderTypeEntry> md_ateLoaderTypes;
extern std::vector<LoaderObjectEntry> md_aoeLoaderObjects;
// Their lengths, kept beside them for the checks of every object: a vector
// works its length out from its ends, with a division by the entry's size.
extern size_t md_ctLoaderTypes;
extern size_t md_ctLoaderObjects;

constexpr const char *MD_TYPE_INDEX_ERROR = "ZODUMetaRead.TypeIndexError=Type index out of bounds. (%1/%2)";
constexpr const char *MD_OBJECT_INDEX_ERROR = "ZODUMetaRead.ObjectIndexError=Object index out of bounds. (%1/%2)";

// An error of the current reader (a CSimpleException outside a read).
[[noreturn]] void mdLoaderError(const CString &strMessage);
// The message (translated, with the index and the table's size) as such an
// error.
[[noreturn]] __attribute__((cold)) void mdLoaderIndexError(INDEX i, size_t ctSize, const char *strMessage);

inline void mdCheckLoaderIndex(INDEX i, size_t ctSize, const char *strMessage) {
  if (__builtin_expect(i < 0 || size_t(i) >= ctSize, 0)) mdLoaderIndexError(i, ctSize, strMessage);
}

// mdGetLoaderObject and mdMarkLoaderObjectUsed at once.
inline CMetaPointer mdUseLoaderObject(INDEX i) {
  if (i == -1) return CMetaPointer();
  mdCheckLoaderIndex(i, md_ctLoaderObjects, MD_OBJECT_INDEX_ERROR);
  LoaderObjectEntry &oe = md_aoeLoaderObjects[size_t(i)];
  oe.oe_bUsed = TRUE;
  return oe.oe_mp;
}

[[noreturn]] __attribute__((cold)) void mdLoaderOwnerError(INDEX iOwned, INDEX iOwner);

// Records that object iOwner owns object iOwned through an owning pointer or
// container. Errors when iOwned is not an object of this file, is the root, is
// owned already, or owns iOwner: a file may not make two owners delete one
// object, nor an object delete itself through a ring of owners. In line: the
// owning pointers and containers of every object come here.
inline void mdOwnLoaderObject(INDEX iOwned, INDEX iOwner) {
  mdCheckLoaderIndex(iOwned, md_ctLoaderObjects, MD_OBJECT_INDEX_ERROR);
  LoaderObjectEntry &oe = md_aoeLoaderObjects[size_t(iOwned)];
  if (oe.oe_bExternal || iOwned == 0 || oe.oe_iOwner >= 0) mdLoaderOwnerError(iOwned, iOwner);
  // The owners above the owner, up to one that nothing owns; the chain is
  // free of rings because every link was checked when it was made.
  for (INDEX i = iOwner; i >= 0; i = md_aoeLoaderObjects[size_t(i)].oe_iOwner) {
    if (i == iOwned) mdLoaderOwnerError(iOwned, iOwner);
  }
  oe.oe_iOwner = iOwner;
  md_ctLoaderOwned++;
}

// The object at the index whose value an entry of the type index reads:
// index errors as mdGetLoaderObject, and "Invalid type index" unless the
// object exists, is internal and was made from that type entry.
inline CMetaPointer mdGetLoaderObjectToRead(INDEX iObject, INDEX iType) {
  if (iObject != -1) mdCheckLoaderIndex(iObject, md_ctLoaderObjects, MD_OBJECT_INDEX_ERROR);
  if (iObject == -1 || iType < 0 || size_t(iType) >= md_ctLoaderTypes) mdLoaderError("Invalid type index");
  const LoaderObjectEntry &oe = md_aoeLoaderObjects[size_t(iObject)];
  if (oe.oe_mp.mp_pvObject == nullptr || oe.oe_bExternal ||
      md_ateLoaderTypes[size_t(iType)].te_pdt != oe.oe_mp.mp_pdtType) {
    mdLoaderError("Invalid type index");
  }
  return oe.oe_mp;
}

// The stored type that an internal object is made from: index errors as
// mdGetLoaderObject and mdGetLoaderType, "Object %1 is defined twice" when the
// entry holds an object already, "Object %1 has no described type" unless
// the type entry holds a stored type.
inline CDataType *mdGetLoaderTypeToCreate(INDEX iObject, INDEX iType) {
  mdCheckLoaderIndex(iObject, md_ctLoaderObjects, MD_OBJECT_INDEX_ERROR);
  if (md_aoeLoaderObjects[size_t(iObject)].oe_mp.mp_pvObject != nullptr) {
    mdLoaderError(strPrintF("Object %1 is defined twice", iObject));
  }
  mdCheckLoaderIndex(iType, md_ctLoaderTypes, MD_TYPE_INDEX_ERROR);
  const LoaderTypeEntry &te = md_ateLoaderTypes[size_t(iType)];
  if (te.te_pdt == nullptr || te.te_bCurrent) mdLoaderError(strPrintF("Object %1 has no described type", iObject));
  return te.te_pdt;
}

// An internal object of the table and whether its registered type (the
// current type of its stored one) is a resource; {null, null} for an
// external one. Index errors as mdIsLoaderObjectExternal.
inline CMetaPointer mdGetInternalLoaderObject(INDEX i, BOOL &bResource) {
  mdCheckLoaderIndex(i, md_ctLoaderObjects, MD_OBJECT_INDEX_ERROR);
  const LoaderObjectEntry &oe = md_aoeLoaderObjects[size_t(i)];
  if (oe.oe_bExternal) return CMetaPointer();
  bResource = (oe.oe_ubClass & TC_RESOURCE) != 0;
  return oe.oe_mp;
}

// mdSetLoaderObject and mdMarkLoaderObjectInternal at once. The common case,
// an object of a type whose class the table knows and that is no resource,
// is set here; any other goes through mdSetLoaderObject.
inline void mdSetInternalLoaderObject(INDEX i, CDataType *pdt, void *pvObject) {
  mdCheckLoaderIndex(i, md_ctLoaderObjects, MD_OBJECT_INDEX_ERROR);
  LoaderObjectEntry &oe = md_aoeLoaderObjects[size_t(i)];
  const INDEX iType = pdt != nullptr ? pdt->dt_slFileReadIndex : -1;
  if (oe.oe_mp.mp_pvObject == nullptr && iType >= 0 && size_t(iType) < md_ctLoaderTypes) {
    const LoaderTypeEntry &te = md_ateLoaderTypes[size_t(iType)];
    if (te.te_pdt == pdt && (te.te_ulClass & (TC_KNOWN | TC_RESOURCE)) == TC_KNOWN) {
      oe.oe_mp = CMetaPointer(pdt, pvObject);
      oe.oe_bExternal = FALSE;
      oe.oe_bUsed = FALSE;
      oe.oe_bReferenceTaken = FALSE;
      oe.oe_ubClass = UBYTE(te.te_ulClass);
      md_ulLoaderInternalClasses |= te.te_ulClass;
      if (i != 0) md_ctLoaderInternalNonRoot++;
      return;
    }
  }
  mdSetLoaderObject(i, pdt, pvObject);
  md_aoeLoaderObjects[size_t(i)].oe_bExternal = FALSE;
  md_ulLoaderInternalClasses |= md_aoeLoaderObjects[size_t(i)].oe_ubClass;
  if (i != 0) md_ctLoaderInternalNonRoot++;
}
