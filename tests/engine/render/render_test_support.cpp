#include "tests/engine/render/render_test_support.h"

#include "core/meta/builtin_types.h"
#include "core/meta/declaration_blocks.h"
#include "core/meta/type_linking.h"

void RegisterRenderTestTypes(void) {
  static bool bDone = false;
  if (bDone) return;
  bDone = true;
  mdRegisterBuiltInTypes();
  mdProcessModuleDeclarations("Core");
  mdProcessModuleDeclarations("Engine");
  mdUpdateDataTypes();
}
