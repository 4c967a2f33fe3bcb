#pragma once
// The functions of script classes as their class tables hold them.

#include "core/ident/ident.h"
#include "core/types.h"

class CDataType;
class CMetaGlobal;

// The virtual-table slot of the function with that name in a class, or its
// index in a script state's function list; -1 when absent.
INDEX scrFindFunctionIndex(const char *strFunction, CDataType *pdt);
// The function in that slot of a class's table; null when there is none.
CMetaGlobal *scrGetClassFunction(CDataType *pdt, INDEX iSlot);
// The iFunction-th host function of the class, counting the functions of its
// root base first and of the class itself last: its name, with the class
// that declares it; the empty identifier when the count runs out.
IDENT scrFindInheritedFunction(CDataType *pdtClass, INDEX iFunction, CDataType *&pdtDeclaring);
// Where a scripted object of the class keeps its class type (the adapter
// region's ena_ulDataType; its state word follows one pointer later). A host
// class flagged DTF_SCRIPTED keeps it in its "<name>Adapter" class. Throws
// "missing adapter class for class %1." or "Invalid class declaration - no
// data type offset.".
SLONG scrGetAdapterDataOffset(CDataType *pdtClass);
// The state word of an object that has been destroyed.
constexpr ULONG VM_DEAD_STATE = 0xDEADDEAD;
