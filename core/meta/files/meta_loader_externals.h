#pragma once
// The files a metadata file depends on and the external objects it takes
// from them.

#include <vector>

#include "core/meta/files/meta_loader_resources.h"
#include "core/strings/string.h"
#include "core/types.h"

class CResourceFile;

// One entry of a file's resource-file list.
class CMetaDependency {
public:
  SLONG md_slFlags = 0;  // 0x20000: bound through proxies, not loaded
  CString md_strFileName;
  CResourceFile *md_prf = nullptr;  // the loaded (or replacement) file
};

// Binds the object index to the resource of the ID in the dependency, under
// the type of the table index; substitutes a new object for one that is
// missing, with the logged error "Resource %1:%2 (%3) not found.\n".
void mdBindExternalObject(std::vector<CMetaDependency> &admDependencies, SLONG slObject, SLONG slFile, SLONG slResID,
                          SLONG slType);
