/*
 * Destroys, deletes and identifies objects through the virtual functions of CObject, so one set of
 * functions serves the classes derived from it. Nothing here needs the concrete class at compile
 * time: the object itself names its type.
 */
#include "core/meta/types/generic_operations.h"

#include "core/memory/memory.h"
#include "core/meta/types/data_type.h"

void mdDestructObjectInPlace(CDataType *, void *pvObject) {
  if (pvObject == nullptr) return;
  static_cast<CObject *>(pvObject)->~CObject();
}

CMetaPointer mdGetObjectDynamicPointer(CDataType *pdt, void *pvObject) {
  if (pvObject == nullptr) return CMetaPointer(pdt, nullptr);
  return CMetaPointer(static_cast<CObject *>(pvObject)->mdGetDataType(), pvObject);
}

void mdDeleteObjectGeneric(CDataType *pdt, void *pvObject, INDEX ct) {
  if (ct >= 0) {
    mdDeleteTypedObject(pvObject, pdt);
    return;
  }
  if (pvObject == nullptr) return;
  memDeleteObject(static_cast<CObject *>(pvObject));
}

void mdDeleteTypedObject(void *pvArray, CDataType *pdtArray) {
  if (pvArray == nullptr) return;
  UBYTE *pubElements = static_cast<UBYTE *>(pvArray);
  const INDEX ctElements = INDEX(memArrayWord(pubElements));
  CDataType *pdtElement = pdtArray;
  // The given type may be only a base, so the first element supplies the type for both accounting
  // and stride. It must be asked before any destructor runs.
  if (ctElements > 0) pdtElement = reinterpret_cast<CObject *>(pubElements)->mdGetDataType();
  memAccountFreeArray(pubElements, pdtElement);
  if (ctElements > 0) {
    const size_t sizeElement = size_t(pdtElement->dt_slSize);
    // Last to first, the reverse of construction, as delete[] does.
    for (INDEX i = ctElements - 1; i >= 0; i--) {
      reinterpret_cast<CObject *>(pubElements + sizeElement * size_t(i))->~CObject();
    }
  }
  memFreeArray(pubElements - MEM_ARRAY_HEADER);
}
