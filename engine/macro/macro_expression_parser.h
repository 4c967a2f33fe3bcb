#pragma once
// Parsing the expressions of macro text, conditions and values, by climbing
// the precedences of the macro operator table. Every operator and operand
// read gets its source marker; a node whose operands fail to parse is
// deleted before the error passes on.

#include "core/types.h"

class CLexToken;
class CMacroExpression;
class CObjectExpression;
class CFunctionObjectExpression;
class CExpressionOperator;

// The expression that begins at the current token, read up to the first
// operator of a precedence below the given one; null for the placeholder.
// The first token after it is current after.
CMacroExpression *macParseExpression(INDEX iMinPrecedence);
// One operand with its prefix operators.
CMacroExpression *macParsePrimary(void);
// The node of an infix operator over the left operand (taken over) and the
// right operand it reads.
CMacroExpression *macParseInfix(const CExpressionOperator *peo, CMacroExpression *pmeLeft, CLexToken *pltOperator);
// An object, variable, assignment, This or NULL after the current token; the
// object's last token is current after. Null for "?" and for a name that is
// called (the caller reads the call).
CObjectExpression *macParseObjectExpression(BOOL bAllowCall);
// A call of the function named after the current token on the object (taken
// over; null for a global function); the token after ")" is current after.
CFunctionObjectExpression *macParseFunctionCall(CObjectExpression *poeObject);
// A number, "2 sec", "3 times ..." or a string at the current token.
CMacroExpression *macParseConstant(CLexToken *plt);
