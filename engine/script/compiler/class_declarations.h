#pragma once
// Script classes and structures: their data types, members and functions.

#include "core/types.h"

class CDataType;
class CDataTypeFunctions;
class CDataTypeRef;
class CDataType_Struct;
class CParseNode;

void sccDeclareClass(CParseNode *ppnStruct);
// Finishes a script class once the module's declarations are all read: its
// base and parts resolved, its virtual tables, its names checked, its members
// laid out.
void sccCompleteClass(CDataType *pdtClass);
// A constructor or destructor node of the class, into the function slot.
void sccDeclareSpecialFunction(CParseNode *ppnSpecial, CDataTypeRef *pdtrSlot, CDataType_Struct &dtsClass,
                               const CHAR *strClass);
// An override must keep the inherited function's return and argument types.
void sccCheckFunctionOverride(CDataType *pdtNew, CDataType *pdtInherited);
CDataTypeFunctions *sccMakeScriptClassFunctions(const CDataTypeRef &dtrBase);

// The function type flags the qualifier keywords give (the script-defined
// flag always set).
ULONG sccReadFunctionQualifiers(CParseNode *ppnQualifiers);
// The CTX_ value a "context(name)" names.
INDEX sccReadMetaContext(CParseNode *ppnContext);
