// The skin tool: writes the GUI's default skin into the folder named on the
// command line, at build time.

#include <cstdio>
#include <string>

#include "core/files/virtual_paths.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/type_linking.h"
#include "core/modules/dynamic_module.h"
#include "engine/core/engine_metadata.h"
#include "tools/skin/skin_writer.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: skin_tool <output folder>\n");
    return 2;
  }
  mdRegisterBuiltInTypes();
  modCreateModuleFileType();
  mdRegisterCoreMetadata();
  mdRegisterEngineMetadata();
  mdUpdateDataTypes();
  filInitPaths();
  std::string strError;
  if (!skinWriteAll(argv[1], strError)) {
    std::fprintf(stderr, "skin_tool: %s\n", strError.c_str());
    return 1;
  }
  return 0;
}
