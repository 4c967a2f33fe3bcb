#pragma once
// Lifetimes of what variables hold: construction where they are declared,
// destruction where their scope ends or a jump leaves it; the names of a
// class for the bodies of its functions; and the class lookups the machine
// shares with the compiler.

#include <vector>

#include "core/types.h"

class CDataType;
class CDataTypeRef;
class CMetaGlobal;
class CParseNode;

enum EConstructMode : INDEX { CSM_CONSTRUCT = 0, CSM_DESTRUCT = 1 };
// Kinds of pending jumps.
enum EJumpKind : INDEX { JMK_BREAK = 0, JMK_CONTINUE = 1 };

// Binds the class's members, functions, states, latents and components,
// those of its bases first so that the class's own names shadow them.
void sccDeclareClassScope(const CDataTypeRef &dtrClass);

// Construction or destruction of the symbol's object; nothing for no type.
void sccEmitConstructDestruct(CDataType *pdtType, INDEX iSymbol, INDEX iMode);
// The engine's own construction of ctElements values of the type.
void sccEmitConstructExtern(CDataType *pdtType, INDEX iSymbol, SLONG ctElements, INDEX iMode);
void sccEmitScriptConstructorCall(CDataType *pdtClass, INDEX iObject, INDEX iMode);
// One loop over the elements; the element pointer it steps, retyped void.
INDEX sccEmitArrayConstructLoop(CDataType *pdtElement, INDEX iArray, SLONG ctElements, INDEX iMode);

// Destroys what was bound since the scope of that level opened, newest
// first; nothing for a negative level.
void sccEmitScopeDestruction(INDEX iScopeLevel);
// "break" and "continue": the objects of the enclosing loop's scopes die,
// then a jump whose target is patched when the loop knows it.
void sccEmitScopeExitJump(INDEX iKind, CParseNode *ppnStatement);
void sccEmitLatentReturn(void);
void sccEmitBreakpoint(void);

// The compiler's forms of the two class lookups: their failures are compile
// errors.
INDEX sccFindFunctionIndex(const char *strFunction, CDataType *pdt);
SLONG sccGetAdapterDataOffset(CDataType *pdtClass);
// The virtual-table slot of the function with that name in a class (the
// table holds the root class's functions first, an override taking its
// base's slot), or its index among a script state's functions; -1 when
// absent. A type that is neither throws "invalid function call base type.".
INDEX sccLookUpFunctionSlot(const char *strFunction, CDataType *pdt);
// The records of the class's function table, in slot order.
std::vector<CMetaGlobal *> sccGetClassFunctionTable(CDataType *pdtClass);
