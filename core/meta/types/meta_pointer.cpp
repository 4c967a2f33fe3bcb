#include "core/meta/types/meta_pointer.h"

#include "core/handles/handles.h"
#include "core/memory/memory.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/type_registry.h"

CMetaPointer CMetaPointer::FromTypeName(const char *strTypeName, void *pv) {
  return CMetaPointer(mdFindDataTypeByName(strTypeName), pv);
}

// A pointer may name a member or an array element, which no handle can name:
// those get the null handle without a code-guard report.
CMetaHandle::CMetaHandle(void *pvObject, CDataType *pdt)
    : mh_ulHandle(memIsHeapBlock(pvObject) ? hdlPointerToHandle(pvObject) : 0), mh_pdtType(pdt) {}

CMetaPointer mdGetDynamicPointer(CDataType *pdt, void *pvObject) {
  if (pvObject != nullptr && pdt != nullptr && pdt->dt_pdtfFunctions != nullptr) {
    MetaDynamicPointerFunction pf = pdt->dt_pdtfFunctions->Get<MDS_DYNAMICPOINTER>();
    if (pf != nullptr) return pf(pdt, pvObject);
  }
  return CMetaPointer(pdt, pvObject);
}
