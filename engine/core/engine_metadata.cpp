/*
 * Runs one shared registration sequence for both modules and forwards the text file type's
 * registration.
 */
#include "engine/core/engine_metadata.h"

#include "core/meta/types/declaration_blocks.h"
#include "core/modules/config.h"
#include "core/modules/module.h"
#include "core/resources/text_file_type.h"

namespace {
void RegisterModuleMetadata(const char *strModule) {
  modCreateModule(strModule);
  mdProcessModuleDeclarations(strModule);
  modEndRegistration();
  // Comes last, since waiting assignments may name variables that the declarations have just
  // added.
  cfgApplyPendingAssignments();
}
}  // namespace

void mdRegisterCoreMetadata(void) { RegisterModuleMetadata("Core"); }

void mdRegisterEngineMetadata(void) { RegisterModuleMetadata("Engine"); }

void engRegisterTextFileType(void) { txtCreateTextFileType(); }
