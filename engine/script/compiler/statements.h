#pragma once
// Code of statements and expressions.

#include "core/types.h"

class CParseNode;

// Records the statement's debug line and compiles it.
void sccCompileStatement(CParseNode *ppnStatement);
// A block in a scope of its own; an error abandons only its statement.
void sccCompileBlock(CParseNode *ppnBlock);
// "vm_traceon" and "vm_traceoff" with their option.
void sccCompileVmTrace(CParseNode *ppnTrace);
// The symbol holding the expression's value; -1 when compiling it failed
// (the error is reported). The place, when given, receives the object of a
// member access.
INDEX sccEvaluateExpression(CParseNode *ppnExpression, INDEX *piObject = nullptr);

void sccCompileReturn(CParseNode *ppnReturn);
void sccCompileGotoState(CParseNode *ppnGoto);
void sccCompileSleepYield(CParseNode *ppnStatement);
void sccCompileDelete(CParseNode *ppnDelete);
void sccCompileCopy(CParseNode *ppnCopy);
void sccCompilePrint(CParseNode *ppnPrint);
void sccCompileProfile(CParseNode *ppnProfile);
void sccCompileIf(CParseNode *ppnIf);
void sccCompileFor(CParseNode *ppnFor);
void sccCompileWhile(CParseNode *ppnWhile);
void sccCompileDo(CParseNode *ppnDo);
void sccCompileSwitch(CParseNode *ppnSwitch);
void sccCompileLabel(CParseNode *ppnLabel);

INDEX sccCompileConstant(CParseNode *ppnConstant);
INDEX sccCompileInfix(CParseNode *ppnOperator);
INDEX sccCompilePrefix(CParseNode *ppnOperator);
INDEX sccCompilePostfix(CParseNode *ppnOperator);
INDEX sccCompileAssignment(CParseNode *ppnOperator, INDEX iLeft, INDEX iRight);
// A label of the state being compiled at the current position, where its code
// resumes after a sleep, a yield or a latent call; a sleep and a yield also
// end the locals of the scope there (a latent call's result is still used).
void sccEmitResumeLabel(BOOL bEndScope);
