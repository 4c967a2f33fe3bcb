#pragma once
// Declarations of variables, functions, enumerations and entity classes.

#include "core/types.h"

class CParseNode;

void sccDeclareVariables(CParseNode *ppnVariable);
// A function of the owner (a class or state name; empty at module level).
void sccDeclareFunction(CParseNode *ppnFunction, const CHAR *strOwner);
void sccDeclareEnum(CParseNode *ppnEnum);
void sccDeclareEntityClass(CParseNode *ppnEntityClass);

class CDataType;
// The function table of a script state: its base's (or its class's) entries,
// overridden or extended by the state's own functions.
void sccBuildStateFunctionTable(CDataType *pdtState);
