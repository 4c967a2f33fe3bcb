#pragma once
// Type checking of expressions and the values they move.

#include "core/types.h"

// A pointer temporary holding the address of the symbol's value.
INDEX sccTakePointer(INDEX iSymbol);
