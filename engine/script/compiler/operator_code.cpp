/*
 * Looks up the opcode of an operator on a basic type in one constant matrix, and emits calls to
 * operator functions that are found by name. For a call, the token gives a name prefix, the prefix
 * and the operand types give the function's name, and the function found gives the parameters, the
 * return type and an instance constant. The operands are then matched against the parameters,
 * which may turn one into a pointer, and pushed before the common call sequence. Problems are
 * reported through sccError, and the steps after a failed function lookup rely on it not
 * returning.
 */
#include "engine/script/compiler/operator_code.h"

#include "core/format/translate.h"
#include "core/lexer/lexer.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/type_names.h"
#include "engine/script/compiler/codegen_support.h"
#include "engine/script/compiler/compile_error.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/compiler/conversions.h"
#include "engine/script/compiler/expression_types.h"
#include "engine/script/compiler/operator_table.h"
#include "engine/script/compiler/parse_node.h"
#include "engine/script/compiler/script_tokens.h"
#include "engine/script/opcodes.h"
#include "engine/script/script_lookup.h"

namespace {
// The opcode suffixes show the column order: D, F, L, LS, W, WS, B, BS, S, ID. Neighbouring
// columns such as L and LS may share an opcode, as in the "+" row, or differ, as OP_MUL_L and
// OP_MUL_LS do, so a new row must be filled in per column.
constexpr SLONG NO = OPM_UNSUPPORTED;
// Not a failure like NO: prefix "+" on a number is accepted and leaves the operand as it is, so
// callers must tell the two values apart.
constexpr SLONG NONE = OPM_NO_CODE;

// Rows 0 to 9 convert from the row's type to the column's; from row 10 on one
// row per operator index; then print, push and pop.
constexpr SLONG _aaslMatrix[OPM_ROWS][BTY_COUNT] = {
    {OP_MOV_D2D, OP_MOV_D2F, OP_MOV_D2L, OP_MOV_D2L, OP_MOV_D2W, OP_MOV_D2W, OP_MOV_D2B, OP_MOV_D2B, OP_MOV_D2S, NO},
    {OP_MOV_F2D, OP_MOV_F2F, OP_MOV_F2L, OP_MOV_F2L, OP_MOV_F2W, OP_MOV_F2W, OP_MOV_F2B, OP_MOV_F2B, OP_MOV_F2S, NO},
    {OP_MOV_L2D, OP_MOV_L2F, OP_MOV_L2L, OP_MOV_L2L, OP_MOV_L2W, OP_MOV_L2W, OP_MOV_L2B, OP_MOV_L2B, OP_MOV_L2S, NO},
    {OP_MOV_LS2D, OP_MOV_LS2F, OP_MOV_L2L, OP_MOV_L2L, OP_MOV_L2W, OP_MOV_L2W, OP_MOV_L2B, OP_MOV_L2B, OP_MOV_LS2S, NO},
    {OP_MOV_W2D, OP_MOV_W2F, OP_MOV_W2L, OP_MOV_W2L, OP_MOV_W2W, OP_MOV_W2W, OP_MOV_W2B, OP_MOV_W2B, OP_MOV_W2S, NO},
    {OP_MOV_WS2D, OP_MOV_WS2F, OP_MOV_WS2L, OP_MOV_WS2L, OP_MOV_W2W, OP_MOV_W2W, OP_MOV_W2B, OP_MOV_W2B, OP_MOV_WS2S,
     NO},
    {OP_MOV_B2D, OP_MOV_B2F, OP_MOV_B2L, OP_MOV_B2L, OP_MOV_B2W, OP_MOV_B2W, OP_MOV_B2B, OP_MOV_B2B, OP_MOV_B2S, NO},
    {OP_MOV_BS2D, OP_MOV_BS2F, OP_MOV_BS2L, OP_MOV_BS2L, OP_MOV_BS2W, OP_MOV_BS2W, OP_MOV_B2B, OP_MOV_B2B, OP_MOV_BS2S,
     NO},
    {NO, NO, NO, NO, NO, NO, NO, NO, OP_MOV_S, OP_MOV_S2ID},
    {NO, NO, NO, NO, NO, NO, NO, NO, OP_MOV_ID2S, OP_MOV_ID2ID},
    // 0 "+"
    {OP_ADD_D, OP_ADD_F, OP_ADD_L, OP_ADD_L, OP_ADD_W, OP_ADD_W, OP_ADD_B, OP_ADD_B, OP_ADD_S, NO},
    {OP_SUB_D, OP_SUB_F, OP_SUB_L, OP_SUB_L, OP_SUB_W, OP_SUB_W, OP_SUB_B, OP_SUB_B, NO, NO},
    {OP_MUL_D, OP_MUL_F, OP_MUL_L, OP_MUL_LS, OP_MUL_W, OP_MUL_WS, OP_MUL_B, OP_MUL_BS, NO, NO},
    {OP_DIV_D, OP_DIV_F, OP_DIV_L, OP_DIV_LS, OP_DIV_W, OP_DIV_WS, OP_DIV_B, OP_DIV_BS, NO, NO},
    {NO, NO, OP_MOD_L, OP_MOD_LS, OP_MOD_W, OP_MOD_WS, OP_MOD_B, OP_MOD_BS, NO, NO},
    // 5 prefix "-", prefix "+", prefix "++", "--", postfix "++", "--"
    {OP_NEG_D, OP_NEG_F, OP_NEG_L, OP_NEG_L, OP_NEG_W, OP_NEG_W, OP_NEG_B, OP_NEG_B, NO, NO},
    {NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NO, NO},
    {NO, NO, OP_INC_L, OP_INC_LS, OP_INC_W, OP_INC_WS, OP_INC_B, OP_INC_BS, NO, NO},
    {NO, NO, OP_DEC_L, OP_DEC_LS, OP_DEC_W, OP_DEC_WS, OP_DEC_B, OP_DEC_BS, NO, NO},
    {NO, NO, OP_INC_L, OP_INC_LS, OP_INC_W, OP_INC_WS, OP_INC_B, OP_INC_BS, NO, NO},
    {NO, NO, OP_DEC_L, OP_DEC_LS, OP_DEC_W, OP_DEC_WS, OP_DEC_B, OP_DEC_BS, NO, NO},
    // 11 "=" and the compound assignments
    {OP_MOV_D2D, OP_MOV_F2F, OP_MOV_L2L, OP_MOV_L2L, OP_MOV_W2W, OP_MOV_W2W, OP_MOV_B2B, OP_MOV_B2B, OP_MOV_S,
     OP_MOV_ID2ID},
    {OP_ADD_D, OP_ADD_F, OP_ADD_L, OP_ADD_L, OP_ADD_W, OP_ADD_W, OP_ADD_B, OP_ADD_B, OP_ADD_S, NO},
    {OP_SUB_D, OP_SUB_F, OP_SUB_L, OP_SUB_L, OP_SUB_W, OP_SUB_W, OP_SUB_B, OP_SUB_B, NO, NO},
    {OP_MUL_D, OP_MUL_F, OP_MUL_L, OP_MUL_LS, OP_MUL_W, OP_MUL_WS, OP_MUL_B, OP_MUL_BS, NO, NO},
    {OP_DIV_D, OP_DIV_F, OP_DIV_L, OP_DIV_LS, OP_DIV_W, OP_DIV_WS, OP_DIV_B, OP_DIV_BS, NO, NO},
    {NO, NO, OP_MOD_L, OP_MOD_LS, OP_MOD_W, OP_MOD_WS, OP_MOD_B, OP_MOD_BS, NO, NO},
    // 17 comparisons
    {OP_CMP_EQ_D, OP_CMP_EQ_F, OP_CMP_EQ_L, OP_CMP_EQ_L, OP_CMP_EQ_W, OP_CMP_EQ_W, OP_CMP_EQ_B, OP_CMP_EQ_B,
     OP_CMP_EQ_S, OP_CMP_EQ_ID},
    {OP_CMP_NE_D, OP_CMP_NE_F, OP_CMP_NE_L, OP_CMP_NE_L, OP_CMP_NE_W, OP_CMP_NE_W, OP_CMP_NE_B, OP_CMP_NE_B,
     OP_CMP_NE_S, OP_CMP_NE_ID},
    {OP_CMP_GT_D, OP_CMP_GT_F, OP_CMP_GT_L, OP_CMP_GT_LS, OP_CMP_GT_W, OP_CMP_GT_WS, OP_CMP_GT_B, OP_CMP_GT_BS,
     OP_CMP_GT_S, OP_CMP_GT_ID},
    {OP_CMP_GE_D, OP_CMP_GE_F, OP_CMP_GE_L, OP_CMP_GE_LS, OP_CMP_GE_W, OP_CMP_GE_WS, OP_CMP_GE_B, OP_CMP_GE_BS,
     OP_CMP_GE_S, OP_CMP_GE_ID},
    {OP_CMP_LT_D, OP_CMP_LT_F, OP_CMP_LT_L, OP_CMP_LT_LS, OP_CMP_LT_W, OP_CMP_LT_WS, OP_CMP_LT_B, OP_CMP_LT_BS,
     OP_CMP_LT_S, OP_CMP_LT_ID},
    {OP_CMP_LE_D, OP_CMP_LE_F, OP_CMP_LE_L, OP_CMP_LE_LS, OP_CMP_LE_W, OP_CMP_LE_WS, OP_CMP_LE_B, OP_CMP_LE_BS,
     OP_CMP_LE_S, OP_CMP_LE_ID},
    // 23 logical
    {NO, NO, OP_LOG_AND_L, OP_LOG_AND_L, OP_LOG_AND_W, OP_LOG_AND_W, OP_LOG_AND_B, OP_LOG_AND_B, NO, NO},
    {NO, NO, OP_LOG_OR_L, OP_LOG_OR_L, OP_LOG_OR_W, OP_LOG_OR_W, OP_LOG_OR_B, OP_LOG_OR_B, NO, NO},
    {NO, NO, OP_LOG_NOT_L, OP_LOG_NOT_L, OP_LOG_NOT_W, OP_LOG_NOT_W, OP_LOG_NOT_B, OP_LOG_NOT_B, NO, NO},
    // 26 bitwise
    {NO, NO, OP_BIT_AND_L, OP_BIT_AND_L, OP_BIT_AND_W, OP_BIT_AND_W, OP_BIT_AND_B, OP_BIT_AND_B, NO, NO},
    {NO, NO, OP_BIT_OR_L, OP_BIT_OR_L, OP_BIT_OR_W, OP_BIT_OR_W, OP_BIT_OR_B, OP_BIT_OR_B, NO, NO},
    {NO, NO, OP_BIT_XOR_L, OP_BIT_XOR_L, OP_BIT_XOR_W, OP_BIT_XOR_W, OP_BIT_XOR_B, OP_BIT_XOR_B, NO, NO},
    {NO, NO, OP_BIT_NOT_L, OP_BIT_NOT_L, OP_BIT_NOT_W, OP_BIT_NOT_W, OP_BIT_NOT_B, OP_BIT_NOT_B, NO, NO},
    {NO, NO, OP_BIT_SHL_L, OP_BIT_SHL_L, OP_BIT_SHL_W, OP_BIT_SHL_W, OP_BIT_SHL_B, OP_BIT_SHL_B, NO, NO},
    {NO, NO, OP_BIT_SHR_L, OP_BIT_SHR_L, OP_BIT_SHR_W, OP_BIT_SHR_W, OP_BIT_SHR_B, OP_BIT_SHR_B, NO, NO},
    // 32 bitwise assignments
    {NO, NO, OP_BIT_AND_L, OP_BIT_AND_L, OP_BIT_AND_W, OP_BIT_AND_W, OP_BIT_AND_B, OP_BIT_AND_B, NO, NO},
    {NO, NO, OP_BIT_OR_L, OP_BIT_OR_L, OP_BIT_OR_W, OP_BIT_OR_W, OP_BIT_OR_B, OP_BIT_OR_B, NO, NO},
    {NO, NO, OP_BIT_XOR_L, OP_BIT_XOR_L, OP_BIT_XOR_W, OP_BIT_XOR_W, OP_BIT_XOR_B, OP_BIT_XOR_B, NO, NO},
    {NO, NO, OP_BIT_SHL_L, OP_BIT_SHL_L, OP_BIT_SHL_W, OP_BIT_SHL_W, OP_BIT_SHL_B, OP_BIT_SHL_B, NO, NO},
    {NO, NO, OP_BIT_SHR_L, OP_BIT_SHR_L, OP_BIT_SHR_W, OP_BIT_SHR_W, OP_BIT_SHR_B, OP_BIT_SHR_B, NO, NO},
    // 37 to 41: dereference, address-of and member access have code of their
    // own; "cross" and "dot" have none on basic types
    {NO, NO, NO, NO, NO, NO, NO, NO, NO, NO},
    {NO, NO, NO, NO, NO, NO, NO, NO, NO, NO},
    {NO, NO, NO, NO, NO, NO, NO, NO, NO, NO},
    {NO, NO, NO, NO, NO, NO, NO, NO, NO, NO},
    {NO, NO, NO, NO, NO, NO, NO, NO, NO, NO},
    // print, push, pop
    {OP_PRINT_D, OP_PRINT_F, OP_PRINT_L, OP_PRINT_LS, OP_PRINT_W, OP_PRINT_WS, OP_PRINT_B, OP_PRINT_BS, OP_PRINT_S,
     OP_PRINT_ID},
    {OP_PUSH_D, OP_PUSH_F, OP_PUSH_L, OP_PUSH_L, OP_PUSH_W, OP_PUSH_W, OP_PUSH_B, OP_PUSH_B, OP_PUSH_S, OP_PUSH_ID},
    {OP_POP_D, OP_POP_F, OP_POP_L, OP_POP_L, OP_POP_W, OP_POP_W, OP_POP_B, OP_POP_B, OP_POP_S, OP_POP_ID},
};

// One operator token with its spelling as a constant and the start of its operator functions'
// names. The prefix becomes part of the name searched for, so changing one here also changes which
// script functions an operator finds.
struct COperatorName {
  SLONG on_slToken;
  const char *on_strToken;
  const char *on_strPrefix;
};
// ">>=", "cross" and "dot" are named like the rest, so every prefix differs.
constexpr COperatorName _aonNames[] = {
    {TID_OP_ADD, "TID_OP_ADD", "operatorAdd"},
    {TID_OP_SUB, "TID_OP_SUB", "operatorSub"},
    {TID_OP_MUL, "TID_OP_MUL", "operatorMul"},
    {TID_OP_DIV, "TID_OP_DIV", "operatorDiv"},
    {TID_OP_MOD, "TID_OP_MOD", "operatorMod"},
    {TID_OP_LOG_NOT, "TID_OP_LOG_NOT", "operatorLogNot"},
    {TID_OP_BIT_AND, "TID_OP_BIT_AND", "operatorBitAnd"},
    {TID_OP_BIT_OR, "TID_OP_BIT_OR", "operatorBitOr"},
    {TID_OP_BIT_XOR, "TID_OP_BIT_XOR", "operatorBitXor"},
    {TID_OP_BIT_NOT, "TID_OP_BIT_NOT", "operatorBitNot"},
    {TID_OP_CMP_LT, "TID_OP_CMP_LT", "operatorCmpLt"},
    {TID_OP_CMP_GT, "TID_OP_CMP_GT", "operatorCmpGt"},
    {TID_OP_ASSIGN, "TID_OP_ASSIGN", "operatorAssign"},
    {TID_OP_ADD_ASSIGN, "TID_OP_ADD_ASSIGN", "operatorAddAssign"},
    {TID_OP_SUB_ASSIGN, "TID_OP_SUB_ASSIGN", "operatorSubAssign"},
    {TID_OP_MUL_ASSIGN, "TID_OP_MUL_ASSIGN", "operatorMulAssign"},
    {TID_OP_DIV_ASSIGN, "TID_OP_DIV_ASSIGN", "operatorDivAssign"},
    {TID_OP_MOD_ASSIGN, "TID_OP_MOD_ASSIGN", "operatorModAssign"},
    {TID_OP_INC, "TID_OP_INC", "operatorIncrement"},
    {TID_OP_DEC, "TID_OP_DEC", "operatorDecrement"},
    {TID_OP_LOG_AND, "TID_OP_LOG_AND", "operatorLogAnd"},
    {TID_OP_LOG_OR, "TID_OP_LOG_OR", "operatorLogOr"},
    {TID_OP_BIT_SHL, "TID_OP_BIT_SHL", "operatorBitShl"},
    {TID_OP_BIT_SHR, "TID_OP_BIT_SHR", "operatorBitShr"},
    {TID_OP_BIT_AND_ASSIGN, "TID_OP_BIT_AND_ASSIGN", "operatorBitAndAssign"},
    {TID_OP_BIT_OR_ASSIGN, "TID_OP_BIT_OR_ASSIGN", "operatorBitOrAssign"},
    {TID_OP_BIT_XOR_ASSIGN, "TID_OP_BIT_XOR_ASSIGN", "operatorBitXorAssign"},
    {TID_OP_CMP_LE, "TID_OP_CMP_LE", "operatorCmpLe"},
    {TID_OP_CMP_GE, "TID_OP_CMP_GE", "operatorCmpGe"},
    {TID_OP_CMP_EQ, "TID_OP_CMP_EQ", "operatorCmpEqual"},
    {TID_OP_CMP_NE, "TID_OP_CMP_NE", "operatorCmpNotEqual"},
    {TID_OP_ARROW, "TID_OP_ARROW", "operatorArrow"},
    {TID_OP_BIT_SHL_ASSIGN, "TID_OP_BIT_SHL_ASSIGN", "operatorBitShlAssign"},
    {TID_OP_BIT_SHR_ASSIGN, "TID_OP_BIT_SHR_ASSIGN", "operatorBitShrAssign"},
    {TID_OP_ELIPSIS, "TID_OP_ELIPSIS", "operatorElipsis"},
    {TID_KWD_CROSS, "TID_KWD_CROSS", "operatorCross"},
    {TID_KWD_DOT, "TID_KWD_DOT", "operatorDot"},
};
// Catches a row dropped or added by accident; a deliberate change to the table must change this
// count too.
static_assert(sizeof(_aonNames) / sizeof(_aonNames[0]) == 37);

// A plain walk that returns a pointer into the constant table, so the result stays valid and
// nobody frees it. Null means the token has no row, which both callers turn into the unknown-error
// text.
const COperatorName *FindName(SLONG slToken) {
  for (const COperatorName &on : _aonNames) {
    if (on.on_slToken == slToken) return &on;
  }
  return nullptr;
}

// Stands in for a missing name, so that the two name getters return a usable string for any token
// instead of failing.
CString UnknownText(void) { return strTranslate("ZODUErrorReporting.Unknown=Unknown error"); }

// Gives -1 both for a null node and for a node without a token, so callers can pass the operator
// node on unchecked.
SLONG TokenOf(CParseNode *ppn) {
  return ppn != nullptr && ppn->pn_ptokToken != nullptr ? ppn->pn_ptokToken->lt_slID : -1;
}

// Decides where a binary operator call leaves its result: for these tokens in the left operand
// itself, for others in a new temporary. A new compound assignment must be added here, or its
// result would no longer reach the left operand.
BOOL IsAssignmentToken(SLONG slToken) {
  switch (slToken) {
    case TID_OP_ASSIGN:
    case TID_OP_ADD_ASSIGN:
    case TID_OP_SUB_ASSIGN:
    case TID_OP_MUL_ASSIGN:
    case TID_OP_DIV_ASSIGN:
    case TID_OP_MOD_ASSIGN:
    case TID_OP_BIT_AND_ASSIGN:
    case TID_OP_BIT_OR_ASSIGN:
    case TID_OP_BIT_XOR_ASSIGN:
    case TID_OP_BIT_SHL_ASSIGN:
    case TID_OP_BIT_SHR_ASSIGN: return TRUE;
    default: return FALSE;
  }
}

// The operator function named after the node's operator and the types, with
// the constant of its data instance; its signature checked for the count.
CDataType_Function *FindOperatorFunction(const CString &strName, INDEX ctArguments, INDEX &iInstance) {
  // A name that is not found leaves pdt null and so ends in the same error as a name that stands
  // for something other than a function.
  CMetaGlobal *pmg = scrFindFunctionByName(strName.Text());
  CDataType *pdt = pmg != nullptr ? pmg->mg_dtrType.Resolve() : nullptr;
  if (pdt == nullptr || pdt->dt_slKind != DTT_FUNCTION) sccError("operation not supported on used types.");
  // What goes back is not the instance index itself but the constant symbol holding it, ready to
  // be an operand of OP_CALL_EXTERN.
  iInstance = sccIntConstant(sccFindDataInstance(pmg));
  sccIntConstant(0);
  CDataType_Function *pdtf = static_cast<CDataType_Function *>(pdt);
  // Callers index the argument records right after this without a check of their own, so the count
  // has to be settled here.
  if (pdtf->dtfn_aargArguments.Count() != ctArguments) sccError("invalid number of operands.");
  return pdtf;
}

// The return type, the referenced one for a reference.
CDataType *ReturnTypeOf(CDataType_Function *pdtf, BOOL &bReference) {
  // Typedefs are skipped first, so that a typedef of a reference is recognised as a reference too.
  CDataType *pdt = CDataType::SkipTypedefs(pdtf->dtfn_dtrReturn.Resolve());
  bReference = sccTypeKind(pdt) == DTT_REFERENCE;
  // The caller gets the type of the value, not of the reference, and learns from bReference that
  // it needs a separate return slot.
  return bReference ? sccTargetOf(pdt) : pdt;
}

// The part that unary and binary calls share. The arguments must already be pushed, because the
// return slot goes on top of them; slArgumentBytes is the sum of what those pushes returned.
void EmitOperatorCall(INDEX iInstance, INDEX iReturnSlot, INDEX iResult, SLONG slArgumentBytes) {
  // The size of this push is left out of the argument bytes, since the pop after the call takes
  // the slot off again.
  sccEmitPush(iReturnSlot);
  sccEmitInstruction(OP_CALL_EXTERN, {sccIntConstant(0), iInstance});
  // Has to come before OP_CALL_EXIT: the returned value lies above the arguments and must be
  // stored before they are dropped.
  sccEmitPop(iResult);
  sccEmitInstruction(OP_CALL_EXIT, {sccIntConstant(slArgumentBytes)});
}
}  // namespace

// Both indexes are checked, so the column of -1 that sccGetOperandColumn gives for a type that is
// not basic can be passed straight in and comes out as unsupported.
SLONG sccGetMatrixOpcode(INDEX iRow, INDEX iBasicType) {
  if (iRow < 0 || iRow >= OPM_ROWS || iBasicType < 0 || iBasicType >= BTY_COUNT) return OPM_UNSUPPORTED;
  return _aaslMatrix[iRow][iBasicType];
}

// Operator indexes start at row 10: index 0 on column 0 reads row 10 and gives OP_ADD_D, and index
// 17 reads row 27 and gives OP_CMP_EQ_D.
SLONG sccGetOperatorOpcode(INDEX iOperator, INDEX iBasicType) {
  // The last operator index is 39 + 2 = 41, in row 51. Without this limit index 42 would reach row
  // 52 and return a print opcode.
  if (iOperator < 0 || iOperator > OPI_MEMBER + 2) return OPM_UNSUPPORTED;
  return sccGetMatrixOpcode(OPM_OPERATOR_ROW + iOperator, iBasicType);
}

CString sccGetOperatorFunctionPrefix(SLONG slToken) {
  const COperatorName *pon = FindName(slToken);
  return pon != nullptr ? CString(pon->on_strPrefix) : UnknownText();
}

CString sccGetOperatorTokenName(SLONG slToken) {
  const COperatorName *pon = FindName(slToken);
  return pon != nullptr ? CString(pon->on_strToken) : UnknownText();
}

// Sets iResult itself, to the left operand or a new temporary, so the caller need not prepare it.
// iLeft and iRight are copies: if matching replaces one by a pointer, the caller's index does not
// change.
void sccCompileBinaryOperatorCall(CParseNode *ppnOperator, INDEX &iResult, INDEX iLeft, INDEX iRight) {
  CDataType *pdtLeft = sccGetSymbolType(iLeft);
  CDataType *pdtRight = sccGetSymbolType(iRight);
  const SLONG slToken = TokenOf(ppnOperator);
  // For TID_OP_ADD the name is "operatorAdd_" followed by the left and the right type identifier
  // with nothing between them. Swapped operand types therefore look for a different function.
  const CString strName = strPrintF("%1_%2%3", sccGetOperatorFunctionPrefix(slToken), mdGetDataTypeIdentifier(pdtLeft),
                                    mdGetDataTypeIdentifier(pdtRight));
  INDEX iInstance;
  CDataType_Function *pdtf = FindOperatorFunction(strName, 2, iInstance);
  BOOL bReference;
  CDataType *pdtReturn = ReturnTypeOf(pdtf, bReference);
  // Must come before the matching below, which may replace iLeft by a pointer; an assignment has
  // to end in the operand and not in that pointer.
  iResult = IsAssignmentToken(slToken) ? iLeft : sccAddTemporary(pdtReturn);
  // Parameters are held last first: the left operand matches the second
  // record.
  sccMatchOperatorArgument(ppnOperator, pdtLeft, pdtf->dtfn_aargArguments[1].arg_dtrType.Resolve(), iLeft);
  // Record 0 is the last parameter and so belongs to the right operand. Both records exist because
  // the lookup insisted on two arguments.
  sccMatchOperatorArgument(ppnOperator, pdtRight, pdtf->dtfn_aargArguments[0].arg_dtrType.Resolve(), iRight);
  // A function returning a reference gets a slot of its own, and the final pop moves the value
  // from there to iResult. Otherwise one symbol serves as both slot and result.
  const INDEX iReturnSlot = bReference ? sccAddTemporary(pdtReturn) : iResult;
  // Applies to every binary operator call, not just assignments: the result must have a type, and
  // that type must carry DTF_PLAIN.
  if (pdtReturn == nullptr || (pdtReturn->dt_ulFlags & DTF_PLAIN) == 0) {
    sccError("%1 is not a raw data type, invalid assignment.", sccTypeName(pdtReturn));
  }
  // The right operand is pushed first and the left one after it, the same last-first order in
  // which the parameters are held.
  SLONG slBytes = sccEmitPush(iRight);
  slBytes += sccEmitPush(iLeft);
  EmitOperatorCall(iInstance, iReturnSlot, iResult, slBytes);
}

// Unlike the binary call, this one takes iResult from the caller, who must have created it with
// its type, since the return slot is made from that type.
void sccCompileUnaryOperatorCall(CParseNode *ppnOperator, INDEX iResult, INDEX iOperand) {
  CDataType *pdtOperand = sccGetSymbolType(iOperand);
  // Only one type identifier follows the underscore, so a unary "-" searches for "operatorSub_"
  // plus one type, and a binary "-" for the same prefix plus two.
  const CString strName =
      strPrintF("%1_%2", sccGetOperatorFunctionPrefix(TokenOf(ppnOperator)), mdGetDataTypeIdentifier(pdtOperand));
  INDEX iInstance;
  CDataType_Function *pdtf = FindOperatorFunction(strName, 1, iInstance);
  // The operand may become a pointer here, so this has to happen before the push, whose byte count
  // must be that of the symbol really passed.
  sccMatchOperatorArgument(ppnOperator, pdtOperand, pdtf->dtfn_aargArguments[0].arg_dtrType.Resolve(), iOperand);
  const SLONG slBytes = sccEmitPush(iOperand);
  EmitOperatorCall(iInstance, sccAddTemporary(sccGetSymbolType(iResult)), iResult, slBytes);
}

// Compares the types as they are first and leaves the operand alone if they fit. Only then does it
// try the parameter as a reference, so taking an address is the second choice.
void sccMatchOperatorArgument(CParseNode *, CDataType *pdtOperand, CDataType *pdtParameter, INDEX &iOperand) {
  if (scrAreTypesCompatible(pdtOperand, pdtParameter)) return;
  CDataType *pdtParam = CDataType::SkipTypedefs(pdtParameter);
  if (sccTypeKind(pdtParam) == DTT_REFERENCE && scrAreTypesCompatible(pdtOperand, sccTargetOf(pdtParam))) {
    // Writes through the caller's variable, so the push that follows passes the pointer. The
    // operand's type, read earlier by the caller, still describes the value and not the pointer.
    iOperand = sccTakePointer(iOperand);
    return;
  }
  sccError("invalid type of left operand.");
}
