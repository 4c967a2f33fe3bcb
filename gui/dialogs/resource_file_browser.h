#pragma once
// The resource file browser: a dialog choosing resource files to open or a
// file name to save under.

#include "core/containers/static_stack_array.h"
#include "core/strings/string.h"
#include "core/types.h"

class ResourceFilter;

// The browser's modes; saving asks for one new or existing name.
constexpr INDEX GUI_BROWSE_SAVE = 3;

// TRUE when the user confirmed; the chosen paths are appended to the list.
BOOL guiBrowseForResourceFile(const char *strTitle, const char *strIdentifier, INDEX iMode, const char *strInitialName,
                              const ResourceFilter &rfFilters, CStaticStackArray<CString> &astrChosen, SLONG slWidth,
                              SLONG slHeight);
