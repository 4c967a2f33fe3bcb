#pragma once
// Shared by the walker and cloning tests.

#include "core/meta/types/type_registry.h"
#include "core/resources/resource.h"
#include "tests/core/meta/meta_test_support.h"

// Resources are declared by the resources code; a stand-in record serves when
// it has not registered its own.
inline void RegisterResourceStandIn(void) {
  if (mdFindDataTypeByName("CResource") != nullptr) return;
  mdRegisterDataType(NewKeptTypeRecord<CDataType_Struct>("CResource", 1, nullptr, ULONG(DTF_ABSTRACT),
                                                         SLONG(sizeof(CResource)), CDataTypeRef("CSmartObject")));
}
