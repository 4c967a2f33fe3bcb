#pragma once
// Script classes and structures: their data types, members and functions.

class CParseNode;

void sccDeclareClass(CParseNode *ppnStruct);
