#pragma once
// The file-type filters that file dialogs offer for a resource type, and
// saving a resource file with a file-name prompt for files that exist only
// in memory.

#include "gui/core/settings/resource_filter.h"

class CResourceFile;

// The type's own file type first, then those of its derived classes; with
// two or more, "All known types" in front.
ResourceFilter guiGetFileTypeFilters(const char *strTypeName);
// TRUE when saved. Every failure is logged and answers FALSE; no exception
// leaves it. A file changed on disk since it was loaded or saved is not
// overwritten.
BOOL guiSaveResourceWithPrompt(CResourceFile *prf);
