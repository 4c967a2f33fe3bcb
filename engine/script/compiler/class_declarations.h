#pragma once
// Script classes and structures: their data types, members and functions.

class CDataType;
class CParseNode;

void sccDeclareClass(CParseNode *ppnStruct);
// Finishes a script class once the module's declarations are all read.
void sccCompleteClass(CDataType *pdtClass);

#include "core/types.h"

// The function type flags the qualifier keywords give (the script-defined
// flag always set).
ULONG sccReadFunctionQualifiers(CParseNode *ppnQualifiers);
// The CTX_ value a "context(name)" names.
INDEX sccReadMetaContext(CParseNode *ppnContext);
