#pragma once
// Declarations of variables, functions, enumerations, states, latents and
// entity classes: their data types and data instances, their names, and the
// bodies queued for pass 2.

#include "core/meta/types/data_type_kinds.h"
#include "core/types.h"

class CParseNode;

void sccDeclareVariables(CParseNode *ppnVariable);
void sccCompileInitializer(CParseNode *ppnAssign);
// A function of the owner (a class name; empty at module level); the type
// reference, when given, receives the function's type.
void sccDeclareFunction(CParseNode *ppnFunction, const CHAR *strOwner, CDataTypeRef *pdtrType = nullptr);
// One record per argument, last declared first.
void sccDeclareArguments(CParseNode *ppnArguments, CStaticArray<CDataType_FunctionArgument> &aargArguments);
void sccDeclareEnum(CParseNode *ppnEnum);
void sccDeclareState(CParseNode *ppnState, CDataTypeRef *pdtrType, const CHAR *strClass);
void sccDeclareLatent(CParseNode *ppnLatent, CDataTypeRef *pdtrType, const CHAR *strClass);
// Binds the short names of the state variables of the state's class.
void sccDeclareStateRecordMembers(CDataType *pdtState);
void sccDeclareEntityClass(CParseNode *ppnEntityClass);
// The function table of a script state: its base's (or its class's) entries,
// overridden or extended by the state's own functions.
void sccBuildStateFunctionTable(CDataType *pdtState);
