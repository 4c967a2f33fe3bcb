#pragma once
// The operations through which the metadata creates, constructs, destroys and
// deletes objects of a class it knows only by data type, made by templates from
// the class itself:
// - new charges one object, or an array, to the type asked for; an array of a
//   class with a destructor keeps its own element count in front of the
//   elements, an array of a class without one does not;
// - delete releases the memory against the same type, destroying first;
// - construct and destruct work in place, without allocating or freeing;
// - dynamic pointer gives the class's own type.
// Classes derived from CObject share the generic destruct, dynamic pointer and
// delete (core/meta/types/generic_operations.h), which go by the object's
// most-derived type.

#include <new>
#include <type_traits>

#include "core/memory/memory.h"
#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/generic_operations.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"

namespace QuorvelEngine {

// CHARGED false: the memory is charged to no type at all.
template <class T, bool CHARGED = true> struct MetaGlue {
  static constexpr bool KeepsCount = !std::is_trivially_destructible_v<T>;
  static constexpr size_t Header = KeepsCount ? MEM_ARRAY_HEADER : 0;

  static void Account(void *pv, CDataType *pdt) {
    if constexpr (CHARGED) memAccountFree(pv, pdt);
  }
  static void AccountArray(void *pvElements, CDataType *pdt) {
    if constexpr (CHARGED) memAccountFreeArray(pvElements, pdt);
  }
  // The address that frees an array's block.
  static void FreeArrayBlock(UBYTE *pubElements) {
    if constexpr (CHARGED) {
      memFreeArray(pubElements - Header);
    } else {
      memFree(pubElements - Header);
    }
  }
  static void DestroyElements(T *pt, INDEX ct) {
    for (INDEX i = ct - 1; i >= 0; i--) pt[i].~T();
  }

  static T *NewArray(CDataType *pdt, INDEX ct) {
    const size_t size = sizeof(T) * size_t(ct) + Header;
    UBYTE *pubElements;
    if constexpr (CHARGED) {
      pubElements = static_cast<UBYTE *>(memAllocateArray(size, ct, pdt));
    } else {
      pubElements = static_cast<UBYTE *>(memAllocateUntracked(size));
    }
    if (pubElements == nullptr) return nullptr;
    pubElements += Header;
    T *pt = reinterpret_cast<T *>(pubElements);
    if constexpr (KeepsCount) memArrayWord(pubElements) = ULONG(ct);
    INDEX iBuilt = 0;
    try {
      for (; iBuilt < ct; iBuilt++) ::new (pt + iBuilt) T;
    } catch (...) {
      DestroyElements(pt, iBuilt);
      AccountArray(pubElements, pdt);
      FreeArrayBlock(pubElements);
      throw;
    }
    return pt;
  }

  static CMetaPointer New(CDataType *pdt, INDEX ct) {
    if (ct >= 0) return CMetaPointer(pdt, NewArray(pdt, ct));
    void *pv = CHARGED ? memAllocate(sizeof(T), pdt) : memAllocateUntracked(sizeof(T));
    if (pv == nullptr) return CMetaPointer(pdt, nullptr);
    try {
      ::new (pv) T;
    } catch (...) {
      Account(pv, pdt);
      memFree(pv);
      throw;
    }
    return CMetaPointer(pdt, pv);
  }

  static void Delete(CDataType *pdt, void *pv, INDEX ct) {
    if (pv == nullptr) return;
    if (ct < 0) {
      Account(pv, pdt);
      static_cast<T *>(pv)->~T();
      memFree(pv);
      return;
    }
    UBYTE *pubElements = static_cast<UBYTE *>(pv);
    AccountArray(pubElements, pdt);
    if constexpr (KeepsCount) DestroyElements(static_cast<T *>(pv), INDEX(memArrayWord(pubElements)));
    FreeArrayBlock(pubElements);
  }

  static void Construct(CDataType *, void *pv) {
    if (pv != nullptr) ::new (pv) T;
  }
  static void Destruct(CDataType *, void *pv) {
    if (pv != nullptr) static_cast<T *>(pv)->~T();
  }
  static CMetaPointer DynamicPointer(CDataType *, void *pv) { return CMetaPointer(mdGetType<T>(), pv); }
  static void Assign(CDataType *, void *pvDst, CDataType *, const void *pvSrc, ULONG) {
    *static_cast<T *>(pvDst) = *static_cast<const T *>(pvSrc);
  }
};

// The operations of a declared class, in the order declarations list them:
// construct, destruct, new, dynamic pointer, delete for a class that can be
// created; only dynamic pointer and delete for an abstract one (or one without
// default constructor). Returns the number of entries written (at most 5).
template <class T> INDEX ClassGlue(MetaFunctionEntry *amfe) {
  constexpr bool bObject = std::is_base_of_v<CObject, T>;
  constexpr bool bCreatable = !std::is_abstract_v<T> && std::is_default_constructible_v<T>;
  INDEX ct = 0;
  if constexpr (bCreatable) {
    amfe[ct++] = mdOperation<MDF_CONSTRUCT>(&MetaGlue<T>::Construct);
    if constexpr (bObject) {
      amfe[ct++] = mdOperation<MDF_DESTRUCT>(&mdDestructObjectInPlace);
    } else {
      amfe[ct++] = mdOperation<MDF_DESTRUCT>(&MetaGlue<T>::Destruct);
    }
    amfe[ct++] = mdOperation<MDF_NEW>(&MetaGlue<T>::New);
  }
  if constexpr (bObject) {
    amfe[ct++] = mdOperation<MDF_DYNAMICPOINTER>(&mdGetObjectDynamicPointer);
    amfe[ct++] = mdOperation<MDF_DELETE>(&mdDeleteObjectGeneric);
  } else {
    amfe[ct++] = mdOperation<MDF_DYNAMICPOINTER>(&MetaGlue<T>::DynamicPointer);
    amfe[ct++] = mdOperation<MDF_DELETE>(&MetaGlue<T>::Delete);
  }
  return ct;
}

}  // namespace QuorvelEngine
