/*
 * Registers types for the renderer tests and gathers recent console lines into one string for them
 * to search.
 */
#include "tests/engine/render/render_test_support.h"

#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/type_linking.h"

void RegisterRenderTestTypes(void) {
  static bool bDone = false;
  if (bDone) return;
  bDone = true;
  mdRegisterBuiltInTypes();
  mdProcessModuleDeclarations("Core");
  mdProcessModuleDeclarations("Engine");
  mdUpdateDataTypes();
}

#include "core/log/console.h"
#include "core/strings/string.h"

std::string RecentRenderLog(INDEX ctLines) {
  std::string strLog;
  // Index 0 is the newest line, so counting down to it puts the oldest first.
  for (INDEX i = ctLines - 1; i >= 0; i--) {
    ULONG ulType = 0;
    CString strText;
    conGetHistoryLine(i, ulType, strText);
    strLog += strText.Text();
  }
  return strLog;
}
