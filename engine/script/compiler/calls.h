#pragma once
// Expressions that are more than operators: calls of every kind, object
// creation and cloning, casts, array elements, components, identifier
// constants and member access.

#include "core/types.h"

class CDataType;
class CDataType_Function;
class CParseNode;

// The result of a call, "memNew", "clone", cast, array access, identifier
// constant or component; -1 when the node is none of these (or failed).
INDEX sccCompileSpecialExpression(CParseNode *ppn, INDEX *piObject);

INDEX sccCompileCall(CParseNode *ppnCall);
// Evaluates, converts and pushes the arguments, last first; the bytes pushed.
SLONG sccCompileArguments(CParseNode *ppnArguments, CDataType_Function *pdtf);
void sccEmitMemberCall(INDEX iObject, INDEX iInstance, CDataType_Function *pdtf);
void sccEmitVirtualCall(INDEX iObject, CDataType *pdtOwner, CDataType_Function *pdtf, INDEX iFunction);
void sccEmitNativeCall(INDEX iObject, CDataType *pdtOwner, CDataType_Function *pdtf, INDEX iFunction);
void sccEmitGlobalCall(INDEX iCallee, CDataType_Function *pdtf);
INDEX sccCompileLatentCall(CParseNode *ppnCall, INDEX iLatent);

INDEX sccCompileNew(CParseNode *ppn);
INDEX sccCompileClone(CParseNode *ppn);
INDEX sccCompileCast(CParseNode *ppn);
INDEX sccCompileArrayAccess(CParseNode *ppn);
INDEX sccCompileComponent(CParseNode *ppn);
INDEX sccCompileIdentConstant(CParseNode *ppn);

// "." and "->": a data member as a pointee, or a member function whose
// object goes to the place.
INDEX sccCompileMemberAccess(CParseNode *ppn, INDEX *piObject);
