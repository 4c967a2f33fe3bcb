#include "engine/script/compiler/type_resolution.h"

#include "core/meta/types/data_type.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/types/type_registry.h"
#include "engine/script/compiler/compile_error.h"
#include "engine/script/script_module.h"

// Neutral until type resolution exists.
void sccFinishModuleTypes(void) {
  if (_vm_pscmCurrent == nullptr || _vm_pscmCurrent->scm_apdtUsedTypes.Count() == 0) return;
  sccError("the module's types cannot be finished yet.");
}

// Neutral until type resolution exists: only registered pointer types are
// found.
CDataType *sccMakePointerType(CDataType *pdtTarget) {
  if (pdtTarget == nullptr) return nullptr;
  const CString strName = CString(pdtTarget->GetName().GetText()) + "*";
  CDataType *pdt = mdFindDataTypeByName(strName.Text());
  if (pdt == nullptr) sccError("the pointer type %1 cannot be made yet.", strName);
  return pdt;
}
