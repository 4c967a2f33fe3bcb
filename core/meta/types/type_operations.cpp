/*
 * Runs the operations that types supply in function tables, on a single object or on an object and
 * the parts stored inside it. Construction, destruction and deletion use the type's own table,
 * while hooks, notifications and descriptions may come from a base class through
 * mdFindInheritedFunction. For hooks, mdApplyToSubobjects starts a recursion in which VisitPart
 * calls the hook and WalkParts goes on to the members or elements. mdSubobjectsMayHaveHooks asks
 * the same of the types alone, so a change to the kinds WalkParts enters has to be made in
 * PartsMayHaveHooks too.
 */
#include "core/meta/types/type_operations.h"

#include "core/memory/memory.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_pointer.h"
#include "core/meta/types/type_derivation.h"

// The nearest class wins, starting with the type itself. The result has lost its signature and
// must be cast back to the one belonging to that slot before it is called.
MetaCode mdFindInheritedFunction(CDataType *pdt, INDEX iSlot) {
  if (iSlot < 0 || iSlot >= MDS_COUNT) return nullptr;
  while (pdt != nullptr) {
    if (pdt->dt_pdtfFunctions != nullptr && pdt->dt_pdtfFunctions->dtfs_apfSlots[iSlot] != nullptr) {
      return pdt->dt_pdtfFunctions->dtfs_apfSlots[iSlot];
    }
    pdt = mdGetBaseClass(pdt);
  }
  return nullptr;
}

namespace {
template <INDEX SLOT> typename MetaSlotSignature<SLOT>::Type OwnFunction(CDataType *pdt) {
  if (pdt == nullptr || pdt->dt_pdtfFunctions == nullptr) return nullptr;
  return pdt->dt_pdtfFunctions->Get<SLOT>();
}

template <INDEX SLOT> typename MetaSlotSignature<SLOT>::Type InheritedFunction(CDataType *pdt) {
  return reinterpret_cast<typename MetaSlotSignature<SLOT>::Type>(mdFindInheritedFunction(pdt, SLOT));
}

// A hook is looked for only on types with a table of their own.
void CallHook(CDataType *pdt, void *pvObject, INDEX iSlot) {
  // A type without a table gets no call even if its base has a hook, while a table with an empty
  // slot lets the base's hook run. mdSubobjectsMayHaveHooks makes the same test.
  if (pdt == nullptr || pdt->dt_pdtfFunctions == nullptr) return;
  MetaObjectFunction pf = reinterpret_cast<MetaObjectFunction>(mdFindInheritedFunction(pdt, iSlot));
  // The hook receives the object's own type, even when it was found on a base.
  if (pf != nullptr) pf(pdt, pvObject);
}

void WalkParts(CDataType *pdt, void *pvObject, INDEX iSlot);

void VisitPart(CDataType *pdt, void *pvObject, INDEX iSlot) {
  // The hook runs before the parts are read, so the walk sees whatever members and array contents
  // the hook left behind.
  CallHook(pdt, pvObject, iSlot);
  WalkParts(pdt, pvObject, iSlot);
}

void VisitElements(CDataType *pdtElement, UBYTE *pubElements, INDEX ctElements, INDEX iSlot) {
  if (pdtElement == nullptr || pubElements == nullptr) return;
  for (INDEX i = 0; i < ctElements; i++) {
    // The stride is the declared element size, so element 2 of a 12-byte type lies at byte 24. The
    // dynamic lookup may then change both the type and the address that are visited.
    const CMetaPointer mp = mdGetDynamicPointer(pdtElement, pubElements + size_t(pdtElement->dt_slSize) * size_t(i));
    VisitPart(mp.mp_pdtType, mp.mp_pvObject, iSlot);
  }
}

void WalkParts(CDataType *pdt, void *pvObject, INDEX iSlot) {
  if (pdt == nullptr || pvObject == nullptr) return;
  UBYTE *pub = static_cast<UBYTE *>(pvObject);
  switch (pdt->dt_slKind) {
    case DTT_STRUCT:
      // Base classes are walked for their members only, not through VisitPart, so the hook is not
      // called again for the base part. Their offsets are applied to the same object address.
      for (CDataType *pdtClass = pdt; pdtClass != nullptr; pdtClass = mdGetBaseClass(pdtClass)) {
        const CDataType_Struct *pdts = static_cast<const CDataType_Struct *>(pdtClass);
        for (INDEX i = 0; i < pdts->dts_asmMembers.Count(); i++) {
          const CDataType_StructMember &sm = pdts->dts_asmMembers[i];
          // A type that does not resolve arrives as null, and both calls in VisitPart pass it
          // over.
          VisitPart(sm.sm_dtrType.Resolve(), pub + sm.sm_slOffset, iSlot);
        }
      }
      return;
    case DTT_ARRAY: {
      const CDataType_Array *pdta = static_cast<const CDataType_Array *>(pdt);
      if (pdta->dta_ctDimensions < 1) return;
      VisitElements(pdta->dti_dtrElement.Resolve(), pub, pdta->dta_aslDimensions[0], iSlot);
      return;
    }
    case DTT_STATICARRAY: {
      // Viewed as an array of UBYTE whatever the element is, which relies on the array object
      // having the same layout for every element type. The count is in elements, not bytes.
      const CStaticArray<UBYTE> &sa = *static_cast<const CStaticArray<UBYTE> *>(pvObject);
      VisitElements(static_cast<CDataType_Indirect *>(pdt)->dti_dtrElement.Resolve(), sa.sa_pArray, sa.sa_ctCount,
                    iSlot);
      return;
    }
    case DTT_STATICSTACKARRAY: {
      const CStaticStackArray<UBYTE> &ssa = *static_cast<const CStaticStackArray<UBYTE> *>(pvObject);
      // Only the elements in use are visited, not the whole storage.
      VisitElements(static_cast<CDataType_Indirect *>(pdt)->dti_dtrElement.Resolve(), ssa.ssa_saStorage.sa_pArray,
                    ssa.ssa_ctUsed, iSlot);
      return;
    }
    case DTT_TYPEDEF:
      WalkParts(static_cast<CDataType_Indirect *>(pdt)->dti_dtrElement.Resolve(), pvObject, iSlot);
      return;
    case DTT_NONE:
    case DTT_SIMPLE:
    case DTT_VALUEFIELD:
    // What pointers, containers and handles refer to is not stored in this object. Following them
    // could also run in circles.
    case DTT_POINTER:
    case DTT_REFERENCE:
    case DTT_DYNAMICCONTAINER:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_SMARTPOINTER:
    case DTT_HANDLE:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: return;
  }
}
// Elements are visited as their most-derived type, which only the object
// knows: an element type that can tell one may lead anywhere.
BOOL ElementsMayHaveHooks(CDataType *pdtElement, INDEX iSlot, INDEX iDepth) {
  if (pdtElement == nullptr) return FALSE;
  if (pdtElement->dt_pdtfFunctions != nullptr && pdtElement->dt_pdtfFunctions->Get<MDS_DYNAMICPOINTER>() != nullptr) {
    return TRUE;
  }
  return mdSubobjectsMayHaveHooks(pdtElement, iSlot, iDepth + 1);
}

// What WalkParts would reach, asked of the types alone.
BOOL PartsMayHaveHooks(CDataType *pdt, INDEX iSlot, INDEX iDepth) {
  switch (pdt->dt_slKind) {
    case DTT_STRUCT:
      for (CDataType *pdtClass = pdt; pdtClass != nullptr; pdtClass = mdGetBaseClass(pdtClass)) {
        const CDataType_Struct *pdts = static_cast<const CDataType_Struct *>(pdtClass);
        for (INDEX i = 0; i < pdts->dts_asmMembers.Count(); i++) {
          if (mdSubobjectsMayHaveHooks(pdts->dts_asmMembers[i].sm_dtrType.Resolve(), iSlot, iDepth + 1)) return TRUE;
        }
      }
      return FALSE;
    case DTT_ARRAY:
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY:
      return ElementsMayHaveHooks(static_cast<CDataType_Indirect *>(pdt)->dti_dtrElement.Resolve(), iSlot, iDepth);
    case DTT_TYPEDEF:
      return mdSubobjectsMayHaveHooks(static_cast<CDataType_Indirect *>(pdt)->dti_dtrElement.Resolve(), iSlot,
                                      iDepth + 1);
    case DTT_NONE:
    case DTT_SIMPLE:
    case DTT_VALUEFIELD:
    case DTT_POINTER:
    case DTT_REFERENCE:
    case DTT_DYNAMICCONTAINER:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_SMARTPOINTER:
    case DTT_HANDLE:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: return FALSE;
  }
  // A kind value the switch does not handle gets the cautious answer.
  return TRUE;
}
}  // namespace

// Only FALSE is conclusive; TRUE means that a hook might be met. The depth limit also ends types
// that contain themselves through an array: a class with a CStaticArray of its own type comes back
// two levels deeper each time round until the limit answers TRUE.
BOOL mdSubobjectsMayHaveHooks(CDataType *pdt, INDEX iSlot, INDEX iDepth) {
  if (pdt == nullptr) return FALSE;
  // Deeper than any type is built: say yes rather than guess.
  if (iDepth > 64) return TRUE;
  if (pdt->dt_pdtfFunctions != nullptr && mdFindInheritedFunction(pdt, iSlot) != nullptr) return TRUE;
  return PartsMayHaveHooks(pdt, iSlot, iDepth);
}

// Without a construct function in the type's own table the memory is left as it was; neither bases
// nor members are tried instead.
void mdConstructInPlace(CDataType *pdt, void *pvObject) {
  MetaObjectFunction pf = OwnFunction<MDS_CONSTRUCT>(pdt);
  if (pf != nullptr) pf(pdt, pvObject);
}

void mdDestructInPlace(CDataType *pdt, void *pvObject) {
  MetaObjectFunction pf = OwnFunction<MDS_DESTRUCT>(pdt);
  if (pf != nullptr) pf(pdt, pvObject);
}

BOOL mdIsPlainArrayElement(CDataType *pdt) {
  if (pdt == nullptr || (pdt->dt_slKind != DTT_POINTER && pdt->dt_slKind != DTT_VALUEFIELD)) return FALSE;
  // Having either one of the two functions is enough to make the type not plain.
  return OwnFunction<MDS_NEW>(pdt) == nullptr && OwnFunction<MDS_DELETE>(pdt) == nullptr;
}

void mdDeleteArrayByFunctions(CDataType *pdt, void *pvArray) {
  // An alias's arrays are made by the type it names, and go by it: the alias
  // has no operations of its own.
  for (INDEX i = 0; i < 32 && pdt != nullptr && pdt->dt_slKind == DTT_TYPEDEF; i++) {
    // The limit of 32 steps ends a chain of aliases that leads back to itself.
    pdt = static_cast<CDataType_Indirect *>(pdt)->dti_dtrElement.Resolve();
  }
  if (mdIsPlainArrayElement(pdt)) {
    // Accounted for before the release, while the pointer still refers to a live block.
    memAccountFreeArray(pvArray, nullptr);
    memFreeArray(pvArray);
    return;
  }
  MetaDeleteFunction pf = OwnFunction<MDS_DELETE>(pdt);
  if (pf != nullptr) pf(pdt, pvArray, 1);
}

// The outermost object is taken at the type given. Unlike array elements it is not looked up with
// mdGetDynamicPointer, so a caller holding a base type has to resolve it first if the derived
// members are to be visited.
void mdApplyToSubobjects(CDataType *pdt, void *pvObject, INDEX iSlot) {
  if (pdt == nullptr || pvObject == nullptr) return;
  VisitPart(pdt, pvObject, iSlot);
}

void mdBeforeWrite(CDataType *pdt, void *pvObject) { mdApplyToSubobjects(pdt, pvObject, MDS_BEFOREWRITE); }
void mdAfterWrite(CDataType *pdt, void *pvObject) { mdApplyToSubobjects(pdt, pvObject, MDS_AFTERWRITE); }
void mdAfterRead(CDataType *pdt, void *pvObject) { mdApplyToSubobjects(pdt, pvObject, MDS_AFTERREAD); }
void mdAfterCopy(CDataType *pdt, void *pvObject) { mdApplyToSubobjects(pdt, pvObject, MDS_AFTERCOPY); }

ULONG mdNotifyChange(CDataType *pdt, void *pvObject, CDataType *pdtChanged, void *pvChanged) {
  // Unlike a hook, this is looked for on the bases even when the type has no table of its own.
  // With no function found the answer is 0.
  MetaNotifyFunction pf = InheritedFunction<MDS_CHANGENOTIFY>(pdt);
  return pf != nullptr ? pf(pdt, pvObject, pdtChanged, pvChanged) : 0;
}

ULONG mdNotifyWrittenThrough(CDataType *pdt, void *pvObject, CDataType *pdtWritten, void *pvWritten) {
  MetaNotifyFunction pf = InheritedFunction<MDS_WRITTENTHROUGH>(pdt);
  return pf != nullptr ? pf(pdt, pvObject, pdtWritten, pvWritten) : 0;
}

CString mdDescribeObject(CDataType *pdt, void *pvObject) {
  // Only an object can reveal its most-derived type; without one the given type is used, and the
  // describe function is then called with a null object.
  if (pvObject != nullptr) pdt = mdGetDynamicPointer(pdt, pvObject).mp_pdtType;
  if (pdt == nullptr) return CString();
  MetaDescribeFunction pf = InheritedFunction<MDS_DESCRIBE>(pdt);
  if (pf != nullptr) {
    CString str = pf(pdt, pvObject);
    // An empty text counts as no description and falls through to the caption.
    if (str.Length() > 0) return str;
  }
  if (pdt->dt_slKind == DTT_STRUCT) {
    // Only the caption of this class is considered, not that of a base.
    const IDENT idCaption = static_cast<CDataType_Struct *>(pdt)->dts_idCaption;
    const char *strCaption = idCaption.GetText();
    if (strCaption != nullptr && strCaption[0] != 0) return CString(strCaption);
  }
  return CString();
}
