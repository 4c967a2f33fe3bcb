#include "engine/script/compiler/statements.h"

#include "engine/script/compiler/compile_error.h"
#include "engine/script/compiler/parse_node.h"

// Neutral until statement code generation exists.
void sccCompileBlock(CParseNode *ppnBlock) {
  if (ppnBlock == nullptr || ppnBlock->ChildCount() == 0) return;
  sccError("a block of statements cannot be compiled yet.");
}

// Neutral until statement code generation exists.
void sccCompileStatement(CParseNode *ppnStatement) {
  if (ppnStatement == nullptr) return;
  sccError("a statement cannot be compiled yet.");
}

// Neutral until statement code generation exists.
void sccCompileVmTrace(CParseNode *ppnTrace) {
  if (ppnTrace == nullptr) return;
  sccError("vm_traceon and vm_traceoff cannot be compiled yet.");
}

// Neutral until statement code generation exists.
INDEX sccEvaluateExpression(CParseNode *ppnExpression) {
  if (ppnExpression == nullptr) return -1;
  sccError("an expression cannot be compiled yet.");
}
