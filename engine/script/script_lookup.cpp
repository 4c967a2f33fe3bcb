#include "engine/script/script_lookup.h"

#include "core/meta/script_stack.h"
#include "core/meta/type_registry.h"
#include "engine/script/script_module.h"

CDataType *scrFindDataType(IDENT idName) {
  CDataType *pdt = mdFindDataType(idName);
  if (pdt != nullptr || _vm_pscmCurrent == nullptr) return pdt;
  return _vm_pscmCurrent->FindDataType(idName);
}

CDataType *scrFindDataTypeByName(const char *strName) {
  if (strName == nullptr || strName[0] == 0) return nullptr;
  return scrFindDataType(IDENT::FromText(strName));
}
