#pragma once
// Declarations of variables, functions, enumerations, states, latents and
// entity classes: their data types and data instances, their names, and the
// bodies queued for pass 2.

#include "core/meta/types/data_type_kinds.h"
#include "core/types.h"

#include <cstddef>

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
// A top-level function's header: its return type's nodes just before its
// node, its argument list and each argument's type and name after it; its
// keyword and return type's tokens just before its name's token, the
// brackets and its arguments' tokens after it. A few arguments are the
// common case.
constexpr size_t SCC_HEADER_NODES_BEFORE = 2;
constexpr size_t SCC_HEADER_NODES_AFTER = 8;
constexpr size_t SCC_HEADER_TOKENS_BEFORE = 2;
constexpr size_t SCC_HEADER_TOKENS_AFTER = 8;
// Asks for the texts declaring the item reads (its name, its arguments'
// names); walks its header's nodes and tokens, which should be in the cache.
void sccPrefetchDeclarationTexts(CParseNode *ppnItem);
// Appends a label to the state's list.
void sccAppendStateLabel(CDataType_ScriptState &dtst, const CString &strName, SLONG slCodePos, SLONG slByteCount);
