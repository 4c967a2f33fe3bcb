#include "engine/script/class_functions.h"

// Neutral until the class tables exist.
INDEX scrFindFunctionIndex(const char *, CDataType *) { return -1; }

// Neutral until the class tables exist.
CMetaGlobal *scrGetClassFunction(CDataType *, INDEX) { return nullptr; }
