#pragma once
// Listing folders over the disk and the mounted archives. Results are
// virtual paths; folders end with "/". A file on disk hides the archive
// entry of the same path (ASCII case ignored).

#include "core/containers/static_stack_array.h"
#include "core/strings/string.h"

// One folder: its disk entries, then (for "Bin/") the module names, then the
// archive's sub-folders and files that are not on disk.
CStaticStackArray<CString> filFindFiles(const CHAR *strFolder, const CHAR *strPattern);
// Every matching file below the folder, from the disk first, then from the
// archives; appended to the array.
void filListTree(const CHAR *strFolder, const CHAR *strPattern, CStaticStackArray<CString> &astrOut);
