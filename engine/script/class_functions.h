#pragma once
// The functions of script classes as their class tables hold them.

#include "core/types.h"

class CDataType;
class CMetaGlobal;

// The virtual-table slot of the function with that name in a class, or its
// index in a script state's function list; -1 when absent.
INDEX scrFindFunctionIndex(const char *strFunction, CDataType *pdt);
// The function in that slot of a class's table; null when there is none.
CMetaGlobal *scrGetClassFunction(CDataType *pdt, INDEX iSlot);
