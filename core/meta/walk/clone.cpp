/*
 * Duplicates an object graph in stages: mdCloneObject collects the graph into the current walk's
 * index, then MakeCopies pairs objects with their copies, fills in the values and runs the
 * after-copy hooks. Values are copied recursively, as mdCopyValueByType uses a type's assign
 * function or hands over to mdCopyValueByKind, whose helpers call back for bases, members and
 * elements. References are translated by mdMapClonedObject from the pairs, so the pairs must be
 * complete before any value is copied. Two shared flags, md_bClipboardCopy and
 * md_bCloneKeepsReferences, change which members are skipped and what becomes of unmapped
 * references.
 */
#include "core/meta/walk/clone.h"

#include <cstring>

#include "core/errors/exception.h"
#include "core/handles/handles.h"
#include "core/log/console.h"
#include "core/meta/types/container_by_type.h"
#include "core/meta/types/container_layout.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/element_copy.h"
#include "core/meta/types/type_operations.h"
#include "core/meta/walk/walker.h"
#include "core/meta/walk/walker_resources.h"

namespace {
constexpr ULONG NOT_COPIED = SMF_DONTCOPY | SMF_TEMPORARY;

BOOL IsLeftOut(ULONG ulFlags) { return (ulFlags & NOT_COPIED) || ((ulFlags & SMF_NOCLIPBOARD) && md_bClipboardCopy); }

void CopyElements(CDataType *pdtElement, UBYTE *pubDst, const UBYTE *pubSrc, INDEX ct, ULONG ulFlags) {
  const size_t size = size_t(pdtElement->dt_slSize);
  // Plain elements are copied as one block. The count test keeps an empty array, whose pointer may
  // be null, away from memcpy; other elements go one by one so that their references get mapped.
  if ((pdtElement->dt_ulFlags & DTF_PLAIN) && ct > 0) {
    std::memcpy(pubDst, pubSrc, size * size_t(ct));
    return;
  }
  for (INDEX i = 0; i < ct; i++) {
    mdCopyValueByType(pdtElement, pubDst + size * size_t(i), pdtElement, pubSrc + size * size_t(i), ulFlags);
  }
}

void CopyStruct(CDataType *pdt, UBYTE *pubDst, const UBYTE *pubSrc, ULONG ulFlags) {
  CDataType_Struct *pdts = static_cast<CDataType_Struct *>(pdt);
  if (!pdts->dts_dtrBase.IsEmpty()) {
    CDataType *pdtBase = pdts->dts_dtrBase.ResolveOrThrow();
    // The base is copied at the same address as the struct, so it must lie at offset 0. It
    // receives the flags given for the whole struct.
    mdCopyValueByType(pdtBase, pubDst, pdtBase, pubSrc, ulFlags);
  }
  for (INDEX i = 0; i < pdts->dts_asmMembers.Count(); i++) {
    const CDataType_StructMember &sm = pdts->dts_asmMembers[i];
    if (IsLeftOut(sm.sm_ulFlags)) continue;
    CDataType *pdtMember = sm.sm_dtrType.ResolveOrThrow();
    // The member's own flags are passed on, not those of the struct. This is how SMF_OWNED on a
    // pointer member reaches CopyPointer.
    mdCopyValueByType(pdtMember, pubDst + sm.sm_slOffset, pdtMember, pubSrc + sm.sm_slOffset, sm.sm_ulFlags);
  }
}

// Clears the destination array and gives it the source's count; a failure is
// a warning and leaves the array as it could be made.
void ResizeLogged(CDataType *pdt, void *pvDst, INDEX ct) {
  try {
    mdClearStaticArray(pdt, pvDst);
    mdResizeStaticArray(pdt, pvDst, ct);
  } catch (const QuorvelEngine::CException &ex) {
    conWarning("%1\n", ex.GetMessage());
  }
}

void CopyStaticArray(CDataType *pdt, void *pvDst, const void *pvSrc, ULONG ulFlags) {
  const CAnyStaticArray &saSrc = *static_cast<const CAnyStaticArray *>(pvSrc);
  CAnyStaticArray &saDst = *static_cast<CAnyStaticArray *>(pvDst);
  ResizeLogged(pdt, pvDst, saSrc.sa_ctCount);
  // A failed resize is only logged, so the destination may be shorter than the source. With 10
  // source elements and a destination left at 0, nothing is copied.
  const INDEX ct = saDst.sa_ctCount < saSrc.sa_ctCount ? saDst.sa_ctCount : saSrc.sa_ctCount;
  CopyElements(mdElementType(pdt), saDst.sa_pArray, saSrc.sa_pArray, ct, ulFlags & WLKF_ELEMENT);
}

void CopyStackArray(CDataType *pdt, void *pvDst, const void *pvSrc, ULONG ulFlags) {
  const CAnyStackArray &ssaSrc = *static_cast<const CAnyStackArray *>(pvSrc);
  CAnyStackArray &ssaDst = *static_cast<CAnyStackArray *>(pvDst);
  try {
    mdClearStackArray(pdt, pvDst);
    mdGrowStackArrayExact(pdt, pvDst, ssaSrc.ssa_ctUsed);
  } catch (const QuorvelEngine::CException &ex) {
    conWarning("%1\n", ex.GetMessage());
  }
  if (IsLeftOut(ulFlags)) return;
  const INDEX ct = ssaDst.ssa_ctUsed < ssaSrc.ssa_ctUsed ? ssaDst.ssa_ctUsed : ssaSrc.ssa_ctUsed;
  CopyElements(mdElementType(pdt), ssaDst.ssa_saStorage.sa_pArray, ssaSrc.ssa_saStorage.sa_pArray, ct,
               ulFlags | WLKF_ELEMENT);
}

void CopyContainer(CDataType *pdt, void *pvDst, const void *pvSrc, ULONG ulFlags) {
  const CAnyContainer &cSrc = *static_cast<const CAnyContainer *>(pvSrc);
  CAnyContainer &cDst = *static_cast<CAnyContainer *>(pvDst);
  // Owned objects must be deleted before the clear, which drops the pointers needed to reach them.
  if ((ulFlags & SMF_OWNED) && cDst.Count() > 0) mdDeleteContainerObjects(pdt, pvDst);
  mdClearContainer(pdt, pvDst);
  CDataType *pdtElement = mdElementType(pdt);
  for (INDEX i = 0; i < cSrc.Count(); i++) {
    void *pv = mdMapClonedObject(pdtElement, cSrc[i]);
    // Entries without a copy are dropped rather than stored as null, so the count can shrink and
    // positions can shift: A, B, C with B unmapped becomes the copies of A and C.
    if (pv != nullptr) cDst.Push(pv);
  }
}

void CopyPointer(CDataType *pdt, void *pvDst, const void *pvSrc, ULONG ulFlags) {
  CDataType *pdtTarget = mdElementType(pdt);
  void *&pvDstTarget = *static_cast<void **>(pvDst);
  void *pvMapped = mdMapClonedObject(pdtTarget, *static_cast<void *const *>(pvSrc));
  // The old target is deleted only when this pointer owns it and it is not the object about to be
  // stored; otherwise the new value would dangle.
  if ((ulFlags & SMF_OWNED) && pvDstTarget != nullptr && pvDstTarget != pvMapped) {
    mdDeleteObject(pdtTarget, pvDstTarget);
  }
  pvDstTarget = pvMapped;
}

void CopyHandle(CDataType *pdt, void *pvDst, const void *pvSrc, ULONG ulFlags) {
  CDataType *pdtTarget = mdElementType(pdt);
  ULONG &ulDst = *static_cast<ULONG *>(pvDst);
  const ULONG ulSrc = *static_cast<const ULONG *>(pvSrc);
  // Clone pairs are found by address, so the handle is turned into a pointer first and the mapped
  // object back into a handle at the end.
  void *pvMapped = mdMapClonedObject(pdtTarget, hdlHandleToPointer(ulSrc));
  if (ulFlags & SMF_OWNED) {
    void *pvOld = hdlHandleToPointer(ulDst);
    if (pvOld != nullptr && pvOld != pvMapped) mdDeleteObject(pdtTarget, pvOld);
  }
  // With references kept, mdMapClonedObject returns null only for a null address. This branch
  // therefore sees just handles that resolve to nothing, and keeps their number.
  if (pvMapped == nullptr && md_bCloneKeepsReferences) {
    ulDst = ulSrc;  // also a handle whose object is already gone
    return;
  }
  ulDst = pvMapped != nullptr ? hdlPointerToHandle(pvMapped) : 0;
}

// The copy of the graph under the current walk: pairs made, values filled,
// after-copy hooks run.
void MakeCopies(CMetaIndex &mi) {
  for (INDEX i = 0; i < mi.GetObjectCount(); i++) {
    // A pair set beforehand, such as the caller's target for the root, must not be replaced by a
    // new object.
    if (mi.GetClonePair(i).mp_pvObject != nullptr) continue;
    const CMetaPointer mp = mi.GetObject(i);
    // External objects fall into three cases: a held resource is paired with itself and so shared,
    // any other resource is created anew below, and a non-resource gets no pair. The dynamic type
    // decides, as the object may be indexed under a base type.
    if (mi.IsObjectExternal(i)) {
      const BOOL bResource = mdIsResourceType(mdGetDynamicPointer(mp.mp_pdtType, mp.mp_pvObject).mp_pdtType);
      if (bResource && mdIsHeldResource(mp.mp_pvObject)) {
        mi.SetClonePair(i, mp);
        continue;
      }
      if (!bResource) continue;
    }
    try {
      mi.SetClonePair(i, mdCreateObject(mp.mp_pdtType));
    } catch (const QuorvelEngine::CException &) {
      // The object has no copy; references to it become null.
    }
  }
  // A separate pass, because references may run in circles: if A and B point at each other,
  // filling A's copy already needs the pair of B.
  for (INDEX i = 0; i < mi.GetObjectCount(); i++) {
    const CMetaPointer mpCopy = mi.GetClonePair(i);
    const CMetaPointer mp = mi.GetObject(i);
    // Skips objects without a copy and shared ones, whose pair is the object itself.
    if (mpCopy.mp_pvObject == nullptr || mpCopy.mp_pvObject == mp.mp_pvObject) continue;
    mdCopyValueByType(mpCopy.mp_pdtType, mpCopy.mp_pvObject, mp.mp_pdtType, mp.mp_pvObject, WLKF_ELEMENT);
  }
  // Hooks wait until every value has been filled, so a hook that follows a reference to another
  // copy finds it filled in too.
  for (INDEX i = 0; i < mi.GetObjectCount(); i++) {
    const CMetaPointer mpCopy = mi.GetClonePair(i);
    if (mpCopy.mp_pvObject == nullptr || mpCopy.mp_pvObject == mi.GetObject(i).mp_pvObject) continue;
    mdAfterCopy(mpCopy.mp_pdtType, mpCopy.mp_pvObject);
  }
}

}  // namespace

void *mdMapClonedObject(CDataType *pdt, void *pvObject) {
  if (pvObject == nullptr) return nullptr;
  CMetaIndex *pmi = mdGetMetaIndex();
  // Outside a walk an address maps to itself, so a copy made then keeps its references. Inside
  // one, null here means the object is indexed but has no pair.
  void *pvMapped = pmi != nullptr ? pmi->GetClone(pdt, pvObject).mp_pvObject : pvObject;
  if (pvMapped == nullptr && md_bCloneKeepsReferences) return pvObject;
  return pvMapped;
}

void mdCopyValueByType(CDataType *pdtDst, void *pvDst, CDataType *pdtSrc, const void *pvSrc, ULONG ulMemberFlags) {
  if (pdtDst == nullptr || pvDst == nullptr || pvSrc == nullptr) return;
  if (pdtDst->dt_pdtfFunctions != nullptr) {
    MetaAssignFunction pfAssign = pdtDst->dt_pdtfFunctions->Get<MDS_ASSIGN>();
    if (pfAssign != nullptr) {
      // The assign function takes over the whole copy, including any handling of the member flags;
      // the generic copy does not run afterwards.
      pfAssign(pdtDst, pvDst, pdtSrc, pvSrc, ulMemberFlags);
      return;
    }
  }
  mdCopyValueByKind(pdtDst, pvDst, pdtSrc, pvSrc, ulMemberFlags);
}

void mdCopyValueByKind(CDataType *pdtDst, void *pvDst, CDataType *pdtSrc, const void *pvSrc, ULONG ulMemberFlags) {
  // Copying a value onto itself must stop here, since the array and container helpers clear the
  // destination before reading the source.
  if (pdtDst == nullptr || pvDst == nullptr || pvSrc == nullptr || pvDst == pvSrc) return;
  (void)pdtSrc;
  UBYTE *pubDst = static_cast<UBYTE *>(pvDst);
  const UBYTE *pubSrc = static_cast<const UBYTE *>(pvSrc);
  switch (pdtDst->dt_slKind) {
    case DTT_SIMPLE:
    case DTT_VALUEFIELD: std::memcpy(pvDst, pvSrc, size_t(pdtDst->dt_slSize)); return;
    case DTT_POINTER: CopyPointer(pdtDst, pvDst, pvSrc, ulMemberFlags); return;
    case DTT_ARRAY: {
      if ((ulMemberFlags & SMF_NOCLIPBOARD) && md_bClipboardCopy) return;
      CDataType *pdtElement = mdElementType(pdtDst);
      if (pdtElement->dt_slSize <= 0) return;
      // The count follows from the sizes: an array of 48 bytes with elements of 12 bytes has 4.
      // The test above prevents a division by zero.
      const INDEX ct = pdtDst->dt_slSize / pdtElement->dt_slSize;
      const size_t size = size_t(pdtElement->dt_slSize);
      for (INDEX i = 0; i < ct; i++) {
        mdCopyValueByType(pdtElement, pubDst + size * size_t(i), pdtElement, pubSrc + size * size_t(i),
                          ulMemberFlags & WLKF_ELEMENT);
      }
      return;
    }
    case DTT_STRUCT: CopyStruct(pdtDst, pubDst, pubSrc, ulMemberFlags); return;
    case DTT_STATICARRAY: CopyStaticArray(pdtDst, pvDst, pvSrc, ulMemberFlags); return;
    case DTT_STATICSTACKARRAY: CopyStackArray(pdtDst, pvDst, pvSrc, ulMemberFlags); return;
    case DTT_DYNAMICCONTAINER: CopyContainer(pdtDst, pvDst, pvSrc, ulMemberFlags); return;
    case DTT_SMARTPOINTER:
      // The source is read as a single raw address, so the smart pointer must be laid out that
      // way. The destination is changed through mdSetPointerTarget instead of a bare store.
      mdSetPointerTarget(pdtDst, pvDst, nullptr,
                         mdMapClonedObject(mdElementType(pdtDst), *static_cast<void *const *>(pvSrc)));
      return;
    case DTT_HANDLE: CopyHandle(pdtDst, pvDst, pvSrc, ulMemberFlags); return;
    case DTT_TYPEDEF: {
      if (IsLeftOut(ulMemberFlags)) return;
      CDataType *pdtAliased = mdElementType(pdtDst);
      // The flags pass through unchanged, so an owned pointer behind an alias still deletes its
      // old target.
      mdCopyValueByType(pdtAliased, pvDst, pdtAliased, pvSrc, ulMemberFlags);
      return;
    }
    case DTT_NONE:
    case DTT_REFERENCE:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: return;
  }
}

void mdCloneObject(CMetaPointer &mpResult, const CMetaPointer &mpRoot) {
  if (!mpRoot.IsValid()) {
    mpResult = CMetaPointer();
    return;
  }
  const CMetaPointer mpTarget = mpResult;
  // The scope must stay open until the end, because both the pairs and the reference mapping are
  // reached through the current walk's index.
  CWalkScope ws(WLKM_CLONE);
  try {
    mdCollectObject(mpRoot.mp_pdtType, mpRoot.mp_pvObject, SMF_OWNED, FALSE, FALSE);
    mdExpandWalk();
  } catch (const QuorvelEngine::CException &ex) {
    conError("%1\n", ex.GetMessage());
  }
  CMetaIndex &mi = *mdGetMetaIndex();
  mi.ResetClonePairs();
  // The root is collected first and so has index 0. This must follow ResetClonePairs, which sizes
  // the pair array and empties every entry.
  if (mpTarget.IsValid() && mi.GetObjectCount() > 0) mi.SetClonePair(0, mpTarget);
  MakeCopies(mi);
  // The result is empty when the walk failed before indexing the root, or when the root's copy
  // could not be created.
  mpResult = mi.GetObjectCount() > 0 ? mi.GetClonePair(0) : CMetaPointer();
}
