#pragma once
// Type checking of expressions: whether an operation is legal on its
// operands' types, which conversions it needs and which instruction computes
// it. Operands and results are symbols; -1 is an operand that failed.

#include "core/types.h"

class CDataType;
class CParseNode;

INDEX sccCompilePrefixOperation(CParseNode *ppnOperator, INDEX iOperand);
void sccCompilePrefixIncrement(CParseNode *ppnOperator, INDEX iOperand);
// The result temporary, made by the caller with the operand's type, gets the
// old value.
void sccCompilePostfixOperation(CParseNode *ppnOperator, INDEX iResult, INDEX iOperand);

void sccCompileBasicInfix(CParseNode *ppnOperator, INDEX &iResult, INDEX iLeft, INDEX iRight);
// -1 for "+" or "-" of a pointer and a number: such a sum has no value.
INDEX sccCompilePointerInfix(CParseNode *ppnOperator, INDEX iLeft, INDEX iRight);
INDEX sccCompileHandleInfix(CParseNode *ppnOperator, INDEX iLeft, INDEX iRight);

void sccCompileCompoundAssignment(CParseNode *ppnOperator, INDEX iLeft, INDEX iRight);
[[noreturn]] void sccDenyCompoundAssignmentOnPointer(void);
// With the initialisation flag a reference variable is bound, not written.
void sccCompileAssignmentOperation(CParseNode *ppnOperator, INDEX &iLeft, INDEX &iRight, BOOL bInitialization);

INDEX sccDereference(CParseNode *ppnOperator, INDEX iPointer, CDataType *pdtPointer);
// A pointer temporary holding the address of the symbol's value.
INDEX sccTakePointer(INDEX iSymbol);
// Whether the symbol may be assigned to.
BOOL sccIsLvalue(INDEX iSymbol);
// A pointer-sized temporary of the pointer type holding a 32-bit integer
// (NULL): pointer instructions read whole pointer cells.
INDEX sccWidenToPointer(INDEX iInteger, CDataType *pdtPointer);
