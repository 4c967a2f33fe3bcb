// The data types of module files and beacons exist before any module
// registers its metadata: the engine's own beacons are made before the
// "Core" and "Engine" declarations are read.

#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/generic_operations.h"
#include "core/meta/types/type_glue.h"
#include "core/meta/types/type_registry.h"
#include "core/modules/dynamic_module.h"
#include "core/modules/module_loader.h"
#include "core/resources/module_file_type.h"
#include "core/resources/resource.h"

namespace {
// Module files are made only by their loader; beacons get the operations the
// declarations give every class (type_glue.h), new, construct and destruct
// among them, so that they can be created by type.
template <class T, bool CREATABLE> void RegisterClass(const char *strName, CDataType *pdtBase) {
  if (md_pdtTypeOf<T> != nullptr) return;
  MetaFunctionEntry amfe[6] = {};
  if constexpr (CREATABLE) {
    QuorvelEngine::ClassGlue<T>(amfe);
  } else {
    amfe[0] = mdOperation<MDF_DELETE>(&mdDeleteObjectGeneric);
    amfe[1] = mdOperation<MDF_DYNAMICPOINTER>(&mdGetObjectDynamicPointer);
  }
  ULONG ulFlags = 0;
  for (const MetaFunctionEntry *pmfe = amfe; pmfe->mfe_ulFlag != 0; pmfe++) ulFlags |= pmfe->mfe_ulFlag;
  CDataType_Struct *pdts = new (mdGetType<CDataType_Struct>()) CDataType_Struct(
      strName, 1, mdMakeFunctions(amfe), ULONG(DTF_CORECLASS), SLONG(sizeof(T)), CDataTypeRef(pdtBase));
  pdts->dts_ulFunctionFlags = ulFlags;
  md_pdtTypeOf<T> = pdts;
  mdRegisterDataType(pdts);
}
}  // namespace

void modCreateModuleFileType(void) {
  // The file type takes the module files' data type when it exists already.
  RegisterClass<CDynamicModuleFile, false>("CDynamicModuleFile", mdGetType<CResourceFile>());
  RegisterClass<CModuleBeacon, true>("CModuleBeacon", mdGetType<CResource>());
  resCreateModuleFileType();
}
