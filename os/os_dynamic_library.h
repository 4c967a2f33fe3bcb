#pragma once
// Shared libraries loaded at run time: code modules kept outside the
// executable.

#include "core/types.h"

#include <string>

// Loads the library at an absolute native path. Any other path is refused
// rather than searched along the system's library paths or taken from the
// working folder, so a module name can never pick up a library from
// elsewhere. The library stays mapped
// for the rest of the process even after osFreeLibrary: the process's
// registries (declarations, services, types) keep pointing into its static
// records. Null on failure, with the system's text in strError.
void *osLoadLibrary(const char *strPath, std::string &strError);
// The address the library exports under the name; null when it has none.
void *osGetLibrarySymbol(void *pvLibrary, const char *strName);
// Drops the reference that osLoadLibrary took; null is ignored.
void osFreeLibrary(void *pvLibrary);
