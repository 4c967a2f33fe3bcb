#include "core/files/virtual_paths.h"
#include "core/files/zip_archives.h"
#include "core/modules/core_options.h"
#include "core/modules/core_start_hooks.h"

namespace {

void MountForCoreMain(const CHAR *strExecutable) {
  filMountArchivesFor(strExecutable, corIsOptionSet("attachedzip"), !corIsOptionSet("nozips"));
}

// The core main mounts the archives through its hook once the paths are set.
const bool zip_bHookFilled = (cor_pfMountArchives = &MountForCoreMain, true);

}  // namespace

void filMountArchives(void) {
  filInitPaths();
  MountForCoreMain(filGetBinaryHardPath() + filGetBinaryName());
}
