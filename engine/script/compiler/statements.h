#pragma once
// Code of statements and expressions.

#include "core/types.h"

class CParseNode;

void sccCompileBlock(CParseNode *ppnBlock);
void sccCompileStatement(CParseNode *ppnStatement);
// "vm_traceon" and "vm_traceoff" with their option.
void sccCompileVmTrace(CParseNode *ppnTrace);
// The symbol holding the expression's value; -1 when it has none.
INDEX sccEvaluateExpression(CParseNode *ppnExpression);
