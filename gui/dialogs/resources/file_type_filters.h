#pragma once
// What a file-type filter hides. A filter is the GUI core's ResourceMask: its
// masks (wildcards joined with ";") decide over file names, its types (class
// names joined with ";", "*" for all) over resource data types.

#include "core/containers/static_stack_array.h"
#include "core/strings/string.h"

// The parts between the ";"s, in order, an empty one included; with
// bTrimSpaces each without its surrounding spaces.
CStaticStackArray<CString> guiSplitAtSemicolons(const char *strText, BOOL bTrimSpaces);
// The parts between the ";"s, each without its surrounding spaces.
CStaticStackArray<CString> guiSplitMaskList(const char *strMasks);
// TRUE when no mask matches the name, ASCII case ignored; a name without
// extension is matched with a "." appended. No masks hide nothing.
BOOL guiIsFileMaskedOut(const char *strFileName, const CStaticStackArray<CString> &astrMasks);
// TRUE unless an entry is "*" or names a class the type derives from. No
// entries hide everything.
BOOL guiIsResourceTypeMaskedOut(const char *strTypeName, const CStaticStackArray<CString> &astrTypes);
