#pragma once
// Finding data types and functions for script code: the metadata registry
// first, then the current module's own declarations.

#include "core/ident/ident.h"

class CDataType;
class CMetaGlobal;

CDataType *scrFindDataType(IDENT idName);
// Null for a null or empty name.
CDataType *scrFindDataTypeByName(const char *strName);
