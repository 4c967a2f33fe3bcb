// The data types of module files and beacons exist before any module
// registers its metadata: the engine's own beacons are made before the
// "Core" and "Engine" declarations are read.

#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/generic_operations.h"
#include "core/meta/types/type_registry.h"
#include "core/modules/dynamic_module.h"
#include "core/modules/module_loader.h"
#include "core/resources/module_file_type.h"
#include "core/resources/resource.h"

namespace {
template <class T>
void RegisterClass(const char *strName, CDataType *pdtBase) {
  if (md_pdtTypeOf<T> != nullptr) return;
  static const MetaFunctionEntry amfe[] = {
      mdOperation<MDF_DELETE>(&mdDeleteObjectGeneric),
      mdOperation<MDF_DYNAMICPOINTER>(&mdGetObjectDynamicPointer),
      {0, nullptr},
  };
  CDataType_Struct *pdts = new (mdGetType<CDataType_Struct>())
      CDataType_Struct(strName, 1, mdMakeFunctions(amfe), ULONG(DTF_CORECLASS), SLONG(sizeof(T)), CDataTypeRef(pdtBase));
  pdts->dts_ulFunctionFlags = MDF_DELETE | MDF_DYNAMICPOINTER;
  md_pdtTypeOf<T> = pdts;
  mdRegisterDataType(pdts);
}
}  // namespace

void modCreateModuleFileType(void) {
  // The file type takes the module files' data type when it exists already.
  RegisterClass<CDynamicModuleFile>("CDynamicModuleFile", mdGetType<CResourceFile>());
  RegisterClass<CModuleBeacon>("CModuleBeacon", mdGetType<CResource>());
  resCreateModuleFileType();
}
