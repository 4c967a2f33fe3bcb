#pragma once
// The functions of script classes as their class tables hold them.

#include "core/ident/ident.h"
#include "core/types.h"

#include <vector>

class CDataType;
class CDataType_ScriptLatent;
class CDataType_Struct;
class CDataType_ScriptState;
class CMetaGlobal;

// The virtual-table slot of the function with that name in a class, or its
// slot in a script state's function table; -1 when absent. Any other type
// throws "invalid function call base type.".
INDEX scrFindFunctionIndex(const char *strFunction, CDataType *pdt);
// The function in that slot of a class's table; null when there is none.
CMetaGlobal *scrGetClassFunction(CDataType *pdt, INDEX iSlot);
// The number of states of a class (its state table); 0 for any other type.
INDEX scrGetStateCount(CDataType *pdtClass);
// The state type (latent type) of entry i of the class's state (latent)
// table; null when there is no such entry.
CDataType_ScriptState *scrGetClassState(CDataType *pdtClass, INDEX iState);
CDataType_ScriptLatent *scrGetClassLatent(CDataType *pdtClass, INDEX iLatent);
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
// The function of that name that a call on the object reaches: its current
// state's own one first, then its class's; null when neither has it. The
// generic call's lookup of scripted classes.
CMetaGlobal *vmFindScriptFunction(CDataType *pdtClass, void *pvObject, const char *strFunction);
// The state word of an object that has been destroyed.
constexpr ULONG VM_DEAD_STATE = 0xDEADDEAD;

// The layout of a script class's members: from the end of its base (0 for a
// root class, whose two adapter members take a machine slot each), each
// after the one before. Numbers, enumerations and handles are packed, as the
// machine reads them through copies; values the engine constructs in place
// (strings, identifiers, pointers, classes) start on a machine slot, and a
// class holding any of them (itself or through a base) is a whole number of
// slots long, so its arrays keep them aligned. The offsets and the size;
// member types must be known.
SLONG scrLayOutClassMembers(const CDataType_Struct &dts, std::vector<SLONG> &aslOffsets);
