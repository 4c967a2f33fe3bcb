#include "engine/script/compiler/class_declarations.h"

#include "engine/script/compiler/compile_error.h"
#include "engine/script/compiler/parse_node.h"

// Neutral until script class declarations exist.
void sccDeclareClass(CParseNode *ppnStruct) {
  if (ppnStruct == nullptr) return;
  sccError("a class declaration cannot be compiled yet.");
}
