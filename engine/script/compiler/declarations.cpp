#include "engine/script/compiler/declarations.h"

#include "engine/script/compiler/compile_error.h"
#include "engine/script/compiler/parse_node.h"

// Neutral until declarations of variables exist.
void sccDeclareVariables(CParseNode *ppnVariable) {
  if (ppnVariable == nullptr) return;
  sccError("a variable declaration cannot be compiled yet.");
}

// Neutral until declarations of functions exist.
void sccDeclareFunction(CParseNode *ppnFunction, const CHAR *) {
  if (ppnFunction == nullptr) return;
  sccError("a function declaration cannot be compiled yet.");
}

// Neutral until declarations of enumerations exist.
void sccDeclareEnum(CParseNode *ppnEnum) {
  if (ppnEnum == nullptr) return;
  sccError("an enumeration cannot be compiled yet.");
}

// Neutral until declarations of entity classes exist.
void sccDeclareEntityClass(CParseNode *ppnEntityClass) {
  if (ppnEntityClass == nullptr) return;
  sccError("an entity class cannot be compiled yet.");
}

// Neutral until declarations of states exist.
void sccBuildStateFunctionTable(CDataType *) {}
