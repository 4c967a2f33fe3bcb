#pragma once
// The stock as the tools that watch it list it: its files in name order,
// whether a recorded list of names holds a file, and the line that tells one
// of its resources.

#include "core/containers/dynamic_container.h"
#include "core/containers/static_stack_array.h"
#include "core/strings/string.h"

class CResource;
class CResourceFile;

// The stock's files sorted by name, ASCII case ignored; files of one name
// keep their stock order. Called with the stock mutex held.
void resListSortedStockFiles(CDynamicContainer<CResourceFile> &cprf);
// Whether the list holds the file name, ASCII case ignored.
BOOL resIsFileNameListed(const CStaticStackArray<CString> &astrFiles, const CString &strFile);
// "Type = '<type>', RefCount = '<count>', Name = '<name>', ID = '<id>'": the
// resource's data type named (strNoType when it has none), its reference
// count now, its name and its ID within its file.
CString resDescribeStockResource(CResource *pres, const char *strNoType);
