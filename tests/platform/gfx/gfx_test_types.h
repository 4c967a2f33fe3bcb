#pragma once
// The built-in, core and engine types, registered once per test process.

#include "core/meta/types/builtin_types.h"
#include "core/meta/types/type_linking.h"
#include "engine/core/engine_metadata.h"

inline void RegisterGfxTestTypes(void) {
  static bool bDone = false;
  if (bDone) return;
  bDone = true;
  mdRegisterBuiltInTypes();
  mdRegisterCoreMetadata();
  mdRegisterEngineMetadata();
  mdUpdateDataTypes();
}
