#pragma once
// The places in the core's start and end that belong to the layers built on
// top of it. Each layer fills its hook from a static initialiser when it is
// linked in; the core main calls the hooks at their fixed points and skips
// one that is still empty.

#include "core/types.h"

// After the file system's paths are set up, given the executable's native
// path: mounts the archives appended to the executable (core option
// "attachedzip") and the root folder's group files (unless "nozips").
extern void (*cor_pfMountArchives)(const CHAR *strExecutable);
// Creates the file type of metadata files.
extern void (*cor_pfCreateMetadataFileType)(void);
// Creates the data type of dynamic module files and their file type.
extern void (*cor_pfCreateModuleFileType)(void);
