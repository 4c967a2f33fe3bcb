/*
 * Edits arrays, containers and pointer values whose element type is known only at run time, by
 * viewing them through byte-typed headers and taking size and operations from the element's data
 * type. The exported functions check the index or count, resolve the element type and pass the
 * work to the helpers. Changes of allocation go through mdResizeStorage or the allocate and clear
 * functions, and array elements are moved with mdCopyValue. Pointer containers are simpler: their
 * slots are swapped directly, without the element type. Resolving that type can throw, which
 * happens before the value is changed.
 */
#include "core/meta/types/container_by_type.h"

#include "core/handles/handles.h"
#include "core/meta/types/container_layout.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/element_copy.h"
#include "core/meta/types/type_operations.h"
#include "core/objects/smart_object.h"

// The cast is unchecked, so the type passed must be one of the kinds described by
// CDataType_Indirect. An element type that cannot be resolved throws instead of giving null.
CDataType *mdElementType(CDataType *pdt) {
  return static_cast<CDataType_Indirect *>(pdt)->dti_dtrElement.ResolveOrThrow();
}

namespace {
// The header is typed as UBYTE, so indexing it directly would step by single bytes; the offset has
// to be scaled by the element size. With 12-byte elements, element 3 starts at byte 36.
UBYTE *ElementAt(CDataType *pdtElement, UBYTE *pubElements, INDEX i) {
  return pubElements + size_t(pdtElement->dt_slSize) * size_t(i);
}

// The elements are deleted by their own type's functions, since the header knows them only as
// bytes. Resetting both fields leaves a valid empty array, so a second call finds null and deletes
// nothing.
void FreeStorage(CDataType *pdtElement, CAnyStaticArray &sa) {
  if (sa.sa_pArray != nullptr) mdDeleteArrayByFunctions(pdtElement, sa.sa_pArray);
  sa.sa_ctCount = 0;
  sa.sa_pArray = nullptr;
}

// Swaps two elements through a temporary slot at the index given.
void SwapThrough(CDataType *pdtElement, UBYTE *pubElements, INDEX iA, INDEX iB, INDEX iTemp) {
  // The index iTemp must name an existing element other than iA and iB, because its value is
  // overwritten.
  UBYTE *pubA = ElementAt(pdtElement, pubElements, iA);
  UBYTE *pubB = ElementAt(pdtElement, pubElements, iB);
  UBYTE *pubTemp = ElementAt(pdtElement, pubElements, iTemp);
  mdCopyValue(pdtElement, pubTemp, pubA);
  mdCopyValue(pdtElement, pubA, pubB);
  mdCopyValue(pdtElement, pubB, pubTemp);
}

// A static array has no spare room, so it is enlarged by one element for the swap and then cut
// back to its old count. Both resizes replace the storage, so pointers to elements held from
// before the call are no longer valid.
void SwapStaticArrayElements(CDataType *pdt, void *pvArray, INDEX iA, INDEX iB) {
  CDataType *pdtElement = mdElementType(pdt);
  CAnyStaticArray &sa = *static_cast<CAnyStaticArray *>(pvArray);
  const INDEX ct = sa.sa_ctCount;
  CKeepReferences kr;
  mdResizeStorage(pdtElement, sa, ct + 1);
  // Slot ct is the extra last element: with 5 elements the array grows to 6 and index 5 holds the
  // temporary value. The array pointer is read after the resize because the resize replaced it.
  SwapThrough(pdtElement, sa.sa_pArray, iA, iB, ct);
  mdResizeStorage(pdtElement, sa, ct);
}

// Uses the first unused slot as the temporary element and enlarges the storage only when every
// slot is taken. With 8 of 8 used and a grow step of 4, the allocation becomes 12 and slot 8
// serves the swap; the larger allocation is kept afterwards.
void SwapStackArrayElements(CDataType *pdt, void *pvArray, INDEX iA, INDEX iB) {
  CDataType *pdtElement = mdElementType(pdt);
  CAnyStackArray &ssa = *static_cast<CAnyStackArray *>(pvArray);
  CKeepReferences kr;
  if (ssa.ssa_ctUsed >= ssa.ssa_saStorage.sa_ctCount) {
    mdResizeStorage(pdtElement, ssa.ssa_saStorage, ssa.ssa_saStorage.sa_ctCount + ssa.ssa_ctGrowStep);
  }
  ssa.ssa_ctUsed++;
  SwapThrough(pdtElement, ssa.ssa_saStorage.sa_pArray, iA, iB, ssa.ssa_ctUsed - 1);
  ssa.ssa_ctUsed--;
}

// Only the pointers change places, so the objects stay where they are and neither the element type
// nor a temporary slot is needed.
void SwapContainerPointers(void *pvContainer, INDEX iA, INDEX iB) {
  CAnyContainer &c = *static_cast<CAnyContainer *>(pvContainer);
  void *pv = c[iA];
  c[iA] = c[iB];
  c[iB] = pv;
}

// Shifts the elements after i down by one, over element i.
void CloseGap(CDataType *pdtElement, UBYTE *pubElements, INDEX i, INDEX ct) {
  CKeepReferences kr;
  // Going upwards, each source is read before it is overwritten. With ct 4 and i 1, element 2 goes
  // to slot 1 and element 3 to slot 2; slot 3 still holds its old value, and the caller takes it
  // out of the count.
  for (INDEX k = i; k < ct - 1; k++) {
    mdCopyValue(pdtElement, ElementAt(pdtElement, pubElements, k), ElementAt(pdtElement, pubElements, k + 1));
  }
}

// Never shrinks: a count of zero or less is ignored. When the new elements fit into the
// allocation, only the used count rises and the element type is not needed.
void GrowStack(CDataType *pdt, void *pvArray, INDEX ct, BOOL bExact) {
  if (ct <= 0) return;
  CAnyStackArray &ssa = *static_cast<CAnyStackArray *>(pvArray);
  const INDEX ctAllocated = ssa.ssa_saStorage.sa_ctCount;
  const INDEX ctNeeded = ssa.ssa_ctUsed + ct;
  if (ctNeeded > ctAllocated) {
    const INDEX ctStep = ssa.ssa_ctGrowStep < 1 ? 1 : ssa.ssa_ctGrowStep;
    // The steps are counted for the ct added elements, not for the shortfall. With 8 allocated, 6
    // used, ct 5 and step 4, 11 are needed: the exact form allocates 11, the other 8 + 4 * 2 = 16.
    // A step below 1 counts as 1, which also avoids dividing by zero.
    const INDEX ctNew = bExact ? ctNeeded : ctAllocated + ctStep * ((ct + ctStep - 1) / ctStep);
    mdResizeStorage(mdElementType(pdt), ssa.ssa_saStorage, ctNew);
  }
  ssa.ssa_ctUsed = ctNeeded;
}
}  // namespace

// The new array is made before the old one is touched, so an error while creating it leaves the
// value as it was. A negative count is treated as 0, and an equal count keeps the present storage.
void mdResizeStorage(CDataType *pdtElement, CAnyStaticArray &sa, INDEX ct) {
  if (ct < 0) ct = 0;
  if (ct == sa.sa_ctCount) return;
  if (ct == 0) return FreeStorage(pdtElement, sa);
  UBYTE *pubNew = static_cast<UBYTE *>(mdCreateArray(pdtElement, ct).mp_pvObject);
  if (sa.sa_ctCount > 0) {
    CKeepReferences kr;
    const INDEX ctKeep = ct < sa.sa_ctCount ? ct : sa.sa_ctCount;
    // If copying an element throws, the new array is deleted and the error passed on; the header
    // still refers to the old array and its count.
    try {
      for (INDEX i = 0; i < ctKeep; i++) {
        mdCopyValue(pdtElement, ElementAt(pdtElement, pubNew, i), ElementAt(pdtElement, sa.sa_pArray, i));
      }
    } catch (...) {
      mdDeleteArrayByFunctions(pdtElement, pubNew);
      throw;
    }
    FreeStorage(pdtElement, sa);
  }
  sa.sa_ctCount = ct;
  sa.sa_pArray = pubNew;
}

// Expects an empty array: the old pointer is overwritten without being freed. The fields are set
// only after creation succeeds, so an error leaves the array empty.
void mdAllocateStaticArray(CDataType *pdt, void *pvArray, INDEX ct) {
  if (ct <= 0) return;
  CAnyStaticArray &sa = *static_cast<CAnyStaticArray *>(pvArray);
  sa.sa_pArray = static_cast<UBYTE *>(mdCreateArray(mdElementType(pdt), ct).mp_pvObject);
  sa.sa_ctCount = ct;
}

void mdClearStaticArray(CDataType *pdt, void *pvArray) {
  FreeStorage(mdElementType(pdt), *static_cast<CAnyStaticArray *>(pvArray));
}

void mdResizeStaticArray(CDataType *pdt, void *pvArray, INDEX ct) {
  CAnyStaticArray &sa = *static_cast<CAnyStaticArray *>(pvArray);
  if (ct == sa.sa_ctCount) return;
  // Tested before the clear below, so an empty array given a negative count ends in
  // mdAllocateStaticArray, which ignores it.
  if (sa.sa_ctCount == 0) return mdAllocateStaticArray(pdt, pvArray, ct);
  if (ct <= 0) return mdClearStaticArray(pdt, pvArray);
  mdResizeStorage(mdElementType(pdt), sa, ct);
}

// An index outside the array is ignored. Removing the only element resizes to 0, which frees the
// storage.
void mdRemoveStaticArrayElement(CDataType *pdt, void *pvArray, INDEX i) {
  CAnyStaticArray &sa = *static_cast<CAnyStaticArray *>(pvArray);
  if (i < 0 || i >= sa.sa_ctCount) return;
  CloseGap(mdElementType(pdt), sa.sa_pArray, i, sa.sa_ctCount);
  mdResizeStaticArray(pdt, pvArray, sa.sa_ctCount - 1);
}

void mdMoveStaticArrayElementEarlier(CDataType *pdt, void *pvArray, INDEX i) {
  if (i <= 0 || i >= static_cast<CAnyStaticArray *>(pvArray)->sa_ctCount) return;
  SwapStaticArrayElements(pdt, pvArray, i - 1, i);
}

void mdMoveStaticArrayElementLater(CDataType *pdt, void *pvArray, INDEX i) {
  if (i < 0 || i >= static_cast<CAnyStaticArray *>(pvArray)->sa_ctCount - 1) return;
  SwapStaticArrayElements(pdt, pvArray, i, i + 1);
}

// Frees the allocation as well as the elements, so the next growth starts from an allocated count
// of 0.
void mdClearStackArray(CDataType *pdt, void *pvArray) {
  CAnyStackArray &ssa = *static_cast<CAnyStackArray *>(pvArray);
  FreeStorage(mdElementType(pdt), ssa.ssa_saStorage);
  ssa.ssa_ctUsed = 0;
}

void mdGrowStackArray(CDataType *pdt, void *pvArray, INDEX ct) { GrowStack(pdt, pvArray, ct, FALSE); }
void mdGrowStackArrayExact(CDataType *pdt, void *pvArray, INDEX ct) { GrowStack(pdt, pvArray, ct, TRUE); }

void mdRemoveStackArrayElement(CDataType *pdt, void *pvArray, INDEX i) {
  CAnyStackArray &ssa = *static_cast<CAnyStackArray *>(pvArray);
  if (i < 0 || i >= ssa.ssa_ctUsed) return;
  CloseGap(mdElementType(pdt), ssa.ssa_saStorage.sa_pArray, i, ssa.ssa_ctUsed);
  // Only the used count drops; the allocation keeps its size for later growth.
  ssa.ssa_ctUsed--;
}

void mdMoveStackArrayElementEarlier(CDataType *pdt, void *pvArray, INDEX i) {
  if (i <= 0 || i >= static_cast<CAnyStackArray *>(pvArray)->ssa_ctUsed) return;
  SwapStackArrayElements(pdt, pvArray, i - 1, i);
}

void mdMoveStackArrayElementLater(CDataType *pdt, void *pvArray, INDEX i) {
  if (i < 0 || i >= static_cast<CAnyStackArray *>(pvArray)->ssa_ctUsed - 1) return;
  SwapStackArrayElements(pdt, pvArray, i, i + 1);
}

void mdMoveContainerElementEarlier(CDataType *, void *pvContainer, INDEX i) {
  if (i <= 0 || i >= static_cast<CAnyContainer *>(pvContainer)->Count()) return;
  SwapContainerPointers(pvContainer, i - 1, i);
}

void mdMoveContainerElementLater(CDataType *, void *pvContainer, INDEX i) {
  if (i < 0 || i >= static_cast<CAnyContainer *>(pvContainer)->Count() - 1) return;
  SwapContainerPointers(pvContainer, i, i + 1);
}

void mdRemoveContainerElement(CDataType *, void *pvContainer, INDEX i) {
  CAnyContainer &c = *static_cast<CAnyContainer *>(pvContainer);
  if (i < 0 || i >= c.Count()) return;
  c.RemoveAt(i);
}

void mdClearContainer(CDataType *, void *pvContainer) { static_cast<CAnyContainer *>(pvContainer)->Clear(); }

// The element type is resolved before the loop, so an unresolvable type throws while all the
// objects still exist. Null entries are skipped by mdDeleteObject.
void mdDeleteContainerObjects(CDataType *pdt, void *pvContainer) {
  CAnyContainer &c = *static_cast<CAnyContainer *>(pvContainer);
  CDataType *pdtElement = mdElementType(pdt);
  for (INDEX i = 0; i < c.Count(); i++) mdDeleteObject(pdtElement, c[i]);
  c.Clear();
}

// A Ptr is read as a plain pointer without taking a reference, so the result does not keep the
// object alive. A handle holds a number and must be looked up to reach its object.
CMetaPointer mdGetPointerTarget(CDataType *pdt, void *pvValue) {
  if (pdt == nullptr || pvValue == nullptr) return CMetaPointer();
  switch (pdt->dt_slKind) {
    case DTT_POINTER:
    case DTT_SMARTPOINTER: return CMetaPointer(mdElementType(pdt), *static_cast<void **>(pvValue));
    case DTT_HANDLE: return CMetaPointer(mdElementType(pdt), hdlHandleToPointer(*static_cast<ULONG *>(pvValue)));
    case DTT_NONE:
    case DTT_SIMPLE:
    case DTT_VALUEFIELD:
    case DTT_REFERENCE:
    case DTT_ARRAY:
    case DTT_STRUCT:
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY:
    case DTT_DYNAMICCONTAINER:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_TYPEDEF:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: return CMetaPointer();
  }
  return CMetaPointer();
}

// Writes the target in the form that the kind stores; a null object becomes handle 0. Kinds that
// are not pointers are left unchanged.
void mdSetPointerTarget(CDataType *pdt, void *pvValue, CDataType *, void *pvObject) {
  if (pdt == nullptr || pvValue == nullptr) return;
  switch (pdt->dt_slKind) {
    case DTT_POINTER: *static_cast<void **>(pvValue) = pvObject; return;
    case DTT_HANDLE: *static_cast<ULONG *>(pvValue) = pvObject != nullptr ? hdlPointerToHandle(pvObject) : 0; return;
    case DTT_SMARTPOINTER: {
      CSmartObject **ppso = static_cast<CSmartObject **>(pvValue);
      CSmartObject *psoNew = static_cast<CSmartObject *>(pvObject);
      // Adding first matters when the new object is the one already held: with a single reference
      // the count goes 1, 2, 1, while releasing first would take it to 0.
      CSmartObject::AddRef(psoNew);
      CSmartObject::Release(*ppso);
      *ppso = psoNew;
      return;
    }
    case DTT_NONE:
    case DTT_SIMPLE:
    case DTT_VALUEFIELD:
    case DTT_REFERENCE:
    case DTT_ARRAY:
    case DTT_STRUCT:
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY:
    case DTT_DYNAMICCONTAINER:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_TYPEDEF:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: return;
  }
}
