#pragma once
// Script classes and structures: their data types, members and functions.

class CDataType;
class CParseNode;

void sccDeclareClass(CParseNode *ppnStruct);
// Finishes a script class once the module's declarations are all read.
void sccCompleteClass(CDataType *pdtClass);
