#include "engine/script/compiler/expression_types.h"

#include "engine/script/compiler/compile_error.h"

// Neutral until expression type checking exists.
INDEX sccTakePointer(INDEX iSymbol) {
  if (iSymbol < 0) return -1;
  sccError("taking the address of a value cannot be compiled yet.");
}
