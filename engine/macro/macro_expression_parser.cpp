#include "engine/macro/macro_expression_parser.h"

CMacroExpression *macParseExpression(INDEX) {
  // Neutral until the expression parser exists.
  return nullptr;
}
