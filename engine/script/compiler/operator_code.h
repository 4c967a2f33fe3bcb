#pragma once
// Which instruction an operator compiles to on the basic types, and calls of
// operator functions for every other operand type.

#include "core/meta/types/data_type.h"
#include "core/strings/string.h"
#include "core/types.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/script_lookup.h"

class CParseNode;

constexpr INDEX OPM_ROWS = 55;
constexpr INDEX OPM_OPERATOR_ROW = 10;  // row of operator index 0
constexpr INDEX OPM_PRINT_ROW = 52;
constexpr INDEX OPM_PUSH_ROW = 53;
constexpr INDEX OPM_POP_ROW = 54;
// Entries: an opcode, OPM_UNSUPPORTED, or OPM_NO_CODE (the operand itself is
// the result).
constexpr SLONG OPM_UNSUPPORTED = -1;
constexpr SLONG OPM_NO_CODE = 252;

// Operator indices that code generation treats by name.
enum EOperatorIndex : INDEX {
  OPI_ADD = 0,
  OPI_SUB = 1,
  OPI_ASSIGN = 11,
  OPI_LOG_AND = 23,
  OPI_LOG_OR = 24,
  OPI_DEREFERENCE = 37,
  OPI_ADDRESS = 38,
  OPI_MEMBER = 39,
};

// The matrix entry; -1 for a row or column outside it.
SLONG sccGetMatrixOpcode(INDEX iRow, INDEX iBasicType);
// The entry of the operator index's row.
SLONG sccGetOperatorOpcode(INDEX iOperator, INDEX iBasicType);
// The column of a type: its basic index, ULONG's for an enumeration, -1 else.
// Inline: every operand of every operator asks for it.
inline INDEX sccGetOperandColumn(CDataType *pdt) {
  if (pdt != nullptr && pdt->dt_slKind == DTT_TYPEDEF) pdt = CDataType::SkipTypedefs(pdt);
  if (pdt != nullptr && pdt->dt_slKind == DTT_VALUEFIELD) return BTY_ULONG;
  return sccGetBasicTypeIndex(pdt);
}

// The operator-function prefix of a token ("operatorAdd"); the translated
// unknown-error text for a token without one.
CString sccGetOperatorFunctionPrefix(SLONG slToken);
// The token's name ("TID_OP_ADD"); the same text for an unknown token.
CString sccGetOperatorTokenName(SLONG slToken);

// Calls of operator functions named after the operator and the operand types.
void sccCompileBinaryOperatorCall(CParseNode *ppnOperator, INDEX &iResult, INDEX iLeft, INDEX iRight);
void sccCompileUnaryOperatorCall(CParseNode *ppnOperator, INDEX iResult, INDEX iOperand);
// Checks an operand against a parameter; may replace it by its address.
void sccMatchOperatorArgument(CParseNode *ppnOperator, CDataType *pdtOperand, CDataType *pdtParameter, INDEX &iOperand);
