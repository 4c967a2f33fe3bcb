#pragma once
// Parsing the expressions of macro text: conditions and values.

#include "core/types.h"

class CMacroExpression;

// The expression that begins at the current token, read up to the first
// operator of a precedence below the given one; null for the placeholder.
CMacroExpression *macParseExpression(INDEX iMinPrecedence);
