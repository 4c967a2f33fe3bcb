// Mounting the archives of the running executable the way the core main
// does: by the core options "attachedzip" and "nozips".

#include "core/files/virtual_paths.h"
#include "core/files/zip_archives.h"
#include "core/modules/core_options.h"

void filMountArchivesByCoreOptions(const CHAR *strExecutable) {
  filMountArchivesFor(strExecutable, corIsOptionSet("attachedzip"), !corIsOptionSet("nozips"));
}

void filMountArchives(void) {
  filInitPaths();
  filMountArchivesByCoreOptions(filGetBinaryHardPath() + filGetBinaryName());
}
