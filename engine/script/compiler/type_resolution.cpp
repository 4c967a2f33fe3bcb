#include "engine/script/compiler/type_resolution.h"

#include "core/meta/script/script_stack.h"
#include "engine/script/compiler/compile_error.h"
#include "engine/script/script_module.h"

// Neutral until type resolution exists.
void sccFinishModuleTypes(void) {
  if (_vm_pscmCurrent == nullptr || _vm_pscmCurrent->scm_apdtUsedTypes.Count() == 0) return;
  sccError("the module's types cannot be finished yet.");
}
