#pragma once
// The metadata a benchmark of the GUI registers before it starts the GUI:
// the core's and the engine's, the GUI module's own (found by its start-up
// symbol), and optionally a module of the benchmark's own declarations.

#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/type_linking.h"
#include "core/modules/dynamic_module.h"
#include "core/modules/dynamic_module_symbols.h"
#include "core/modules/module.h"
#include "engine/core/engine_metadata.h"

namespace bench {
inline void RegisterGuiMetadata(const char *strOwnModule = nullptr) {
  mdRegisterBuiltInTypes();
  modCreateModuleFileType();
  mdRegisterCoreMetadata();
  mdRegisterEngineMetadata();
  const ModuleEntryFunction pfStartup =
      reinterpret_cast<ModuleEntryFunction>(CStaticSymbol::Find("DovuvaDuz_Startup_t"));
  if (pfStartup != nullptr) pfStartup(new (mdGetType<CDynamicModuleFile>()) CDynamicModuleFile);
  if (strOwnModule != nullptr) {
    modCreateModule(strOwnModule);
    mdProcessModuleDeclarations(strOwnModule);
  }
  modEndRegistration();
  mdUpdateDataTypes();
}
}  // namespace bench
