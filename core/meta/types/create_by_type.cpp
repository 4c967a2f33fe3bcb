/*
 * Creates and deletes single objects and arrays from a data type, choosing the allocation by the
 * type's kind. Small enumerations, pointers, Ptrs and container headers are built here directly,
 * while other kinds go through the new and delete functions of their type. Deletion mirrors
 * creation kind by kind, so an object must be deleted with the type it was created with. The
 * creating functions throw when they cannot deliver, except mdNewObject, which returns an empty
 * result. In calls to the type's functions, a count of -1 stands for a single object and 0 or more
 * for an array.
 */
#include "core/meta/types/create_by_type.h"

#include <cstring>

#include "core/errors/exception.h"
#include "core/memory/memory.h"
#include "core/meta/types/container_layout.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/type_operations.h"
#include "core/objects/ptr.h"
#include "core/objects/smart_object.h"

namespace {
// Null covers both a type without a function table and a table whose new slot is empty.
MetaNewFunction NewOf(CDataType *pdt) {
  return pdt->dt_pdtfFunctions != nullptr ? pdt->dt_pdtfFunctions->Get<MDS_NEW>() : nullptr;
}

// Enumeration values of these sizes are charged to the unsigned number of the
// same size; other sizes are made by the type's own operations.
CDataType *EnumerationAccountType(const CDataType *pdt) {
  switch (pdt->dt_slSize) {
    case 1: return mdGetType<UBYTE>();
    case 2: return mdGetType<UWORD>();
    case 4: return mdGetType<ULONG>();
    default: return nullptr;
  }
}
// Accepts just the sizes for which EnumerationAccountType gives a type, so the account is not null
// once this is true. Both must change together, and creation and deletion must agree on the
// answer.
BOOL IsSmallEnumeration(const CDataType *pdt) {
  return pdt->dt_slKind == DTT_VALUEFIELD && (pdt->dt_slSize == 1 || pdt->dt_slSize == 2 || pdt->dt_slSize == 4);
}

// The zero fill makes the pointer stored in the cell start as null. Null is returned when memory
// runs out, and mdCreateObject turns that into an exception.
void *NewCell(size_t size) {
  void *pv = memAllocateUntracked(size);
  if (pv == nullptr) return nullptr;
  std::memset(pv, 0, size);
  return pv;
}

// The header is constructed in place in raw memory, so it has to be released by FreeHeader, which
// runs the destructor before freeing the block.
template <class T> T *NewHeader(void) {
  void *pv = memAllocateUntracked(sizeof(T));
  return pv != nullptr ? ::new (pv) T : nullptr;
}

template <class T> void FreeHeader(T *pt) {
  pt->~T();
  memFree(pt);
}

[[noreturn]] void ThrowNoMemory(const CDataType *pdt) {
  excThrowF("Not enough memory to create object of type %1.", pdt->dt_idName.GetText());
}

void *CreateByNew(CDataType *pdt) {
  MetaNewFunction pfNew = NewOf(pdt);
  if (pfNew == nullptr) excThrowF("Cannot create objects of type %1.", pdt->dt_idName.GetText());
  return pfNew(pdt, -1).mp_pvObject;
}
}  // namespace

// For callers that already have the new function. The result carries the type asked for, whatever
// type the function itself reports.
CMetaPointer mdCreateObjectByNew(CDataType *pdt, MetaNewFunction pfNew) {
  const CMetaPointer mp = pfNew(pdt, -1);
  if (mp.mp_pvObject == nullptr) ThrowNoMemory(pdt);
  return CMetaPointer(pdt, mp.mp_pvObject);
}

// The variant that does not throw: an unresolved type, a missing new function and an exception
// during construction all give an empty result. It relies on the new function alone, so kinds that
// mdCreateObject builds itself give nothing here unless they have one.
CMetaPointer mdNewObject(const CDataTypeRef &dtrType) {
  CDataType *pdt = dtrType.Resolve();
  if (pdt == nullptr) return CMetaPointer();
  MetaNewFunction pfNew = NewOf(pdt);
  if (pfNew == nullptr) return CMetaPointer();
  try {
    return pfNew(pdt, -1);
  } catch (...) {
    return CMetaPointer();
  }
}

CMetaPointer mdCreateObject(CDataType *pdt) {
  if (pdt == nullptr) excThrowF("Cannot create objects of type %1.", "");
  void *pv = nullptr;
  if (IsSmallEnumeration(pdt)) {
    // The block is charged to the number type of the same size, so a 2-byte enumeration counts as
    // UWORD. mdDeleteObject takes it off the same account.
    pv = memAllocate(size_t(pdt->dt_slSize), EnumerationAccountType(pdt));
    if (pv != nullptr) std::memset(pv, 0, size_t(pdt->dt_slSize));
  } else {
    switch (pdt->dt_slKind) {
      case DTT_POINTER: pv = NewCell(sizeof(void *)); break;
      case DTT_SMARTPOINTER: pv = NewCell(sizeof(Ptr<CSmartObject>)); break;
      case DTT_STATICARRAY: pv = NewHeader<CAnyStaticArray>(); break;
      case DTT_STATICSTACKARRAY:
      // Both kinds share one header layout, so the byte-typed header serves for a container of
      // pointers too. It starts without elements.
      case DTT_DYNAMICCONTAINER: pv = NewHeader<CAnyStackArray>(); break;
      case DTT_TYPEDEF: {
        // The object is made as the aliased type but reported under the alias. Aliases of aliases
        // are followed by the recursion.
        const CMetaPointer mp = mdCreateObject(mdElementType(pdt));
        return CMetaPointer(pdt, mp.mp_pvObject);
      }
      case DTT_NONE:
      case DTT_SIMPLE:
      case DTT_VALUEFIELD:
      case DTT_REFERENCE:
      case DTT_ARRAY:
      case DTT_STRUCT:
      case DTT_FUNCTION:
      case DTT_VOID:
      case DTT_HANDLE:
      case DTT_SCRIPTSTATE:
      case DTT_SCRIPTLATENT:
      case DTT_UNKNOWN: pv = CreateByNew(pdt); break;
    }
  }
  if (pv == nullptr) ThrowNoMemory(pdt);
  return CMetaPointer(pdt, pv);
}

CMetaPointer mdCreateArray(CDataType *pdt, INDEX ctObjects) {
  if (pdt == nullptr) excThrowF("Cannot create objects of type %1.", "");
  // Elements are made by the aliased type, and the result keeps the alias as its type.
  if (pdt->dt_slKind == DTT_TYPEDEF) {
    const CMetaPointer mp = mdCreateArray(mdElementType(pdt), ctObjects);
    return CMetaPointer(pdt, mp.mp_pvObject);
  }
  MetaNewFunction pfNew = NewOf(pdt);
  // A new function takes precedence; this branch serves plain elements that have none. Three
  // elements of 8 bytes take a zeroed block of 24 bytes.
  if (pfNew == nullptr && mdIsPlainArrayElement(pdt)) {
    // Stored the way an array of such elements stores them: a plain array
    // block, untyped, without a count of its own; zeroed, so that pointers
    // start null and enumerations at their zero value.
    const size_t slBytes = size_t(pdt->dt_slSize) * size_t(ctObjects < 0 ? 0 : ctObjects);
    void *pv = memAllocateArray(slBytes, ctObjects < 0 ? 0 : ctObjects, nullptr);
    std::memset(pv, 0, slBytes);
    return CMetaPointer(pdt, pv);
  }
  if (pfNew == nullptr) excThrowF("Cannot create objects of type %1.", pdt->dt_idName.GetText());
  // A negative count must become 0 here, because -1 would ask the new function for a single object
  // instead of an array.
  void *pv = pfNew(pdt, ctObjects < 0 ? 0 : ctObjects).mp_pvObject;
  if (pv == nullptr) {
    excThrowF("Not enough memory to create array of %1 objects of type %2.", ctObjects, pdt->dt_idName.GetText());
  }
  return CMetaPointer(pdt, pv);
}

void mdDeleteObject(CDataType *pdt, void *pvObject) {
  if (pdt == nullptr || pvObject == nullptr) return;
  if (IsSmallEnumeration(pdt)) {
    // The account is settled while the block still exists, then the memory is released.
    memAccountFree(pvObject, EnumerationAccountType(pdt));
    memFree(pvObject);
    return;
  }
  switch (pdt->dt_slKind) {
    // Deleting a pointer value also deletes the object it points to, and through the recursion
    // whatever a pointer to a pointer leads to. If the target type cannot be resolved, the target
    // is left alone and only the cell is freed.
    case DTT_POINTER: {
      void *pvTarget = *static_cast<void **>(pvObject);
      if (pvTarget != nullptr)
        mdDeleteObject(static_cast<CDataType_Indirect *>(pdt)->dti_dtrElement.Resolve(), pvTarget);
      memFree(pvObject);
      return;
    }
    case DTT_STATICARRAY: {
      CAnyStaticArray *psa = static_cast<CAnyStaticArray *>(pvObject);
      if (psa->sa_pArray != nullptr) {
        mdDeleteArrayByFunctions(static_cast<CDataType_Indirect *>(pdt)->dti_dtrElement.Resolve(), psa->sa_pArray);
      }
      // The elements are already gone, so the fields are emptied before the header's destructor
      // runs; it knows the elements only as bytes and must find nothing left to free.
      psa->sa_ctCount = 0;
      psa->sa_pArray = nullptr;
      FreeHeader(psa);
      return;
    }
    case DTT_STATICSTACKARRAY: {
      CAnyStackArray *pssa = static_cast<CAnyStackArray *>(pvObject);
      if (pssa->ssa_saStorage.sa_pArray != nullptr) {
        mdDeleteArrayByFunctions(static_cast<CDataType_Indirect *>(pdt)->dti_dtrElement.Resolve(),
                                 pssa->ssa_saStorage.sa_pArray);
      }
      // Emptied for the same reason as the static array above, with the used count reset as well.
      pssa->ssa_saStorage.sa_ctCount = 0;
      pssa->ssa_saStorage.sa_pArray = nullptr;
      pssa->ssa_ctUsed = 0;
      FreeHeader(pssa);
      return;
    }
    case DTT_DYNAMICCONTAINER: {
      // The container does not own the objects: only its pointer array goes.
      FreeHeader(static_cast<CAnyContainer *>(pvObject));
      return;
    }
    case DTT_SMARTPOINTER: {
      // Assigning null gives up the reference held by the Ptr, and the object lives on if others
      // still refer to it. This has to come before the cell is freed.
      Ptr<CSmartObject> *pp = static_cast<Ptr<CSmartObject> *>(pvObject);
      *pp = nullptr;
      memFree(pvObject);
      return;
    }
    case DTT_TYPEDEF:
      // The object was made by the aliased type, so that type also has to delete it.
      mdDeleteObject(static_cast<CDataType_Indirect *>(pdt)->dti_dtrElement.Resolve(), pvObject);
      return;
    case DTT_NONE:
    case DTT_SIMPLE:
    case DTT_VALUEFIELD:
    case DTT_REFERENCE:
    case DTT_ARRAY:
    case DTT_STRUCT:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_HANDLE:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: {
      MetaDeleteFunction pfDelete =
          pdt->dt_pdtfFunctions != nullptr ? pdt->dt_pdtfFunctions->Get<MDS_DELETE>() : nullptr;
      // The count -1 matches the one used at creation and marks a single object. Without a delete
      // function the call does nothing.
      if (pfDelete != nullptr) pfDelete(pdt, pvObject, -1);
      return;
    }
  }
}
