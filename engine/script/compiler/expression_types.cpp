/*
 * Emits the code of prefix, postfix, infix and assignment operators on symbols that are already
 * evaluated. Operands and results are symbol indexes, and a negative operand is refused, except by
 * sccTakePointer, which passes it on as -1. For ordinary operands the operator and the operand
 * type's column select an opcode; a type without a column goes to an operator call instead.
 * Pointers, handles and assignments have paths of their own that check types before emitting.
 * Instructions are emitted as the functions run, so the order of calls is the order of execution.
 */
#include "engine/script/compiler/expression_types.h"

#include "core/lexer/lexer.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/type_names.h"
#include "core/meta/types/type_registry.h"
#include "engine/script/compiler/class_scopes.h"
#include "engine/script/compiler/codegen_support.h"
#include "engine/script/compiler/compile_error.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/compiler/conversions.h"
#include "engine/script/compiler/operator_code.h"
#include "engine/script/compiler/operator_table.h"
#include "engine/script/compiler/parse_node.h"
#include "engine/script/compiler/script_tokens.h"
#include "engine/script/compiler/type_resolution.h"
#include "engine/script/opcodes.h"
#include "engine/script/script_lookup.h"

namespace {
// The operator's index selects opcodes, while the token tells which sort of operation it is. Both
// are -1 when the node has none, which matches no case in the tests here.
INDEX OperatorOf(CParseNode *ppn) {
  return ppn != nullptr && ppn->pn_popOperator != nullptr ? ppn->pn_popOperator->eo_slIndex : -1;
}
SLONG TokenOf(CParseNode *ppn) {
  return ppn != nullptr && ppn->pn_ptokToken != nullptr ? ppn->pn_ptokToken->lt_slID : -1;
}
BOOL IsComparison(SLONG slToken) {
  switch (slToken) {
    case TID_OP_CMP_LT:
    case TID_OP_CMP_GT:
    case TID_OP_CMP_LE:
    case TID_OP_CMP_GE:
    case TID_OP_CMP_EQ:
    case TID_OP_CMP_NE: return TRUE;
    default: return FALSE;
  }
}
// Inline: every operand's type is asked for several times.
[[gnu::always_inline]] inline CDataType *TypeOf(INDEX iSymbol) { return sccSkipTypedefs(sccGetSymbolType(iSymbol)); }
CDataType *Basic(EBasicType e) { return sccGetBasicType(e); }
BOOL IsKind(CDataType *pdt, SLONG slKind) { return sccTypeKind(pdt) == slKind; }
// Basic types are compared by address, so typedefs must be stripped first, as TypeOf does.
BOOL IsLong(CDataType *pdt) { return pdt == Basic(BTY_ULONG) || pdt == Basic(BTY_SLONG); }
SLONG SizeOf(CDataType *pdt) { return pdt != nullptr ? pdt->dt_slSize : 0; }

// The pointer-wide form of a 32-bit comparison or subtraction.
SLONG PointerWide(SLONG slOpcode) {
  // The orderings listed are the signed ones because the callers look their opcode up in the
  // BTY_SLONG column. An opcode not listed is returned unchanged.
  switch (slOpcode) {
    case OP_CMP_EQ_L: return OP_CMP_EQ_P;
    case OP_CMP_NE_L: return OP_CMP_NE_P;
    case OP_CMP_GT_LS: return OP_CMP_GT_P;
    case OP_CMP_GE_LS: return OP_CMP_GE_P;
    case OP_CMP_LT_LS: return OP_CMP_LT_P;
    case OP_CMP_LE_LS: return OP_CMP_LE_P;
    case OP_SUB_L: return OP_SUB_P;
    default: return slOpcode;
  }
}

// A pointer steps by its target's size on the whole pointer cell.
SLONG PointerStep(SLONG slOpcode) {
  switch (slOpcode) {
    case OP_INC_L: return OP_INC_P;
    case OP_DEC_L: return OP_DEC_P;
    default: return slOpcode;
  }
}

// An object slot as an ordinary pointer value.
INDEX LoadObjectAddress(INDEX iSymbol) {
  // Other kinds of symbol are returned as they are and emit nothing, so callers can apply this to
  // both operands without testing them.
  if (sccSymbolKind(iSymbol) != SYK_OBJECT) return iSymbol;
  const INDEX iPointer = sccAddTemporary(TypeOf(iSymbol));
  sccEmitInstruction(OP_LADDR, {iPointer, iSymbol});
  return iPointer;
}

// The amount an increment or decrement moves by: 12 for a pointer to a 12-byte type, 1 for a
// number.
INDEX StepOf(CDataType *pdt) { return sccIntConstant(IsKind(pdt, DTT_POINTER) ? SizeOf(sccTargetOf(pdt)) : 1); }

// Two pointers: differences and comparisons, never sums.
INDEX EmitPointerPair(CParseNode *ppn, INDEX iLeft, INDEX iRight) {
  // Smart pointers can be compared here but not subtracted. Object slots are turned into pointer
  // values first, because the pointer-wide instruction reads a whole pointer from both operands.
  const SLONG slToken = TokenOf(ppn);
  if (slToken == TID_OP_ADD) sccError("addition of pointers is not allowed.");
  CDataType *pdtLeft = TypeOf(iLeft);
  CDataType *pdtRight = TypeOf(iRight);
  if (slToken == TID_OP_SUB && (IsKind(pdtLeft, DTT_SMARTPOINTER) || IsKind(pdtRight, DTT_SMARTPOINTER))) {
    sccError("substraction not allowed on smart pointers.");
  }
  iLeft = LoadObjectAddress(iLeft);
  iRight = LoadObjectAddress(iRight);
  const INDEX iResult = sccAddTemporary(Basic(BTY_SLONG));
  sccEmitInstruction(PointerWide(sccGetOperatorOpcode(OperatorOf(ppn), BTY_SLONG)), {iResult, iLeft, iRight});
  return iResult;
}

// A pointer and a number compared: the number as a whole pointer cell.
INDEX EmitPointerIntegerCompare(CParseNode *ppn, INDEX iLeft, INDEX iRight) {
  CDataType *pdtLeft = TypeOf(iLeft);
  CDataType *pdtRight = TypeOf(iRight);
  // Points at whichever parameter is the number, so the conversion and widening below replace that
  // operand in place and leave left and right in their order, which matters for < and >.
  INDEX *piNumber = nullptr;
  CDataType *pdtPointer = nullptr;
  if (IsKind(pdtLeft, DTT_SIMPLE)) {
    piNumber = &iLeft;
    pdtPointer = pdtRight;
  } else if (IsKind(pdtRight, DTT_SIMPLE)) {
    piNumber = &iRight;
    pdtPointer = pdtLeft;
  } else {
    sccError("operation not supported on used type combination.");
  }
  // The widening instruction takes a long, so any other number is first converted to BTY_SLONG.
  if (!scrAreTypesCompatible(TypeOf(*piNumber), Basic(BTY_SLONG))) sccConvertSymbol(Basic(BTY_SLONG), *piNumber);
  *piNumber = sccWidenToPointer(*piNumber, pdtPointer);
  iLeft = LoadObjectAddress(iLeft);
  iRight = LoadObjectAddress(iRight);
  const INDEX iResult = sccAddTemporary(Basic(BTY_SLONG));
  sccEmitInstruction(PointerWide(sccGetOperatorOpcode(OperatorOf(ppn), BTY_SLONG)), {iResult, iLeft, iRight});
  return iResult;
}

// Does not return, so the callers need no branch after a failed type check.
[[noreturn]] void RefuseAssignment(CDataType *pdtSource, CDataType *pdtTarget) {
  sccError("invalid assignment of type %1 to type %2.", mdGetDataTypeName(pdtSource), mdGetDataTypeName(pdtTarget));
}
// Takes the source as text because the pointer type it names was not found, so there is no type to
// ask for its name.
[[noreturn]] void RefuseAssignmentNamed(const CString &strSource, CDataType *pdtTarget) {
  sccError("invalid assignment of type %1 to type %2.", strSource, mdGetDataTypeName(pdtTarget));
}
// Compares names and not addresses, so two type objects with the same full name count as one type.
BOOL SameFullName(CDataType *pdtA, CDataType *pdtB) { return mdGetDataTypeName(pdtA) == mdGetDataTypeName(pdtB); }
// True when the source points to the target's type or to one derived from it: a pointer to a
// derived class goes into a pointer to its base, not the other way round. A missing target on
// either side gives false.
BOOL TargetDerives(CDataType *pdtSource, CDataType *pdtTarget) {
  CDataType *pdtS = sccTargetOf(pdtSource);
  CDataType *pdtT = sccTargetOf(pdtTarget);
  return pdtS != nullptr && pdtT != nullptr && (pdtS == pdtT || CDataType::IsDerivedFrom(pdtS, pdtT));
}
// The pointer type to the type, found by its name only.
CDataType *ExistingPointerType(CDataType *pdtTarget, CString &strName) {
  // The name is also handed back for the caller's error message. For "CActor" it looks up
  // "CActor*"; it does not create the type if it is missing.
  strName = mdGetDataTypeName(pdtTarget) + "*";
  return scrFindDataTypeByName(strName.Text());
}

void AssignStruct(INDEX iA, CDataType *pdtA, INDEX iB, CDataType *pdtB) {
  // Reached when either side is a structure, so the name check also refuses a structure paired
  // with something else. The copy is a plain move of as many bytes as the type has, which is why
  // both types must be flagged as plain.
  if ((pdtA->dt_ulFlags & DTF_PLAIN) == 0 || (pdtB->dt_ulFlags & DTF_PLAIN) == 0) {
    sccError("%1 is not a raw data type, invalid assignment.", mdGetDataTypeName(pdtB));
  }
  if (!SameFullName(pdtA, pdtB)) RefuseAssignment(pdtB, pdtA);
  sccEmitInstruction(OP_MOVN, {iA, iB, sccIntConstant(pdtA->dt_slSize)});
}

void AssignSmartPointer(INDEX iA, INDEX iB, CDataType *pdtB) {
  // A number is widened to a whole pointer before it is stored.
  if (IsKind(pdtB, DTT_SIMPLE)) {
    sccEmitInstruction(OP_MOV_L2SP, {iA, sccWidenToPointer(iB, TypeOf(iA))});
    return;
  }
  // Other sources must point to a type derived from CResource; if that class is not registered,
  // they are all refused.
  CDataType *pdtResource = mdFindDataTypeByName("CResource");
  CDataType *pdtTarget = sccTargetOf(pdtB);
  if (pdtResource != nullptr && pdtTarget != nullptr && CDataType::IsDerivedFrom(pdtTarget, pdtResource)) {
    // A handle has an instruction of its own that takes the handle directly; a pointer is stored
    // by value, after an object slot has been turned into one.
    if (IsKind(pdtB, DTT_HANDLE)) {
      sccEmitInstruction(OP_LEA2SP, {iA, iB});
    } else {
      sccEmitInstruction(OP_MOV_L2SP, {iA, LoadObjectAddress(iB)});
    }
    return;
  }
  sccError("type %1 is not derived from \"CResource\", cannot assign it to a smart pointer.",
           mdGetDataTypeName(pdtTarget != nullptr ? pdtTarget : pdtB));
}

// The pointer gets the array's address, where the elements are at run time.
void AssignArrayToPointer(INDEX iA, CDataType *pdtA, INDEX iB, CDataType *pdtB) {
  CString strName;
  if (ExistingPointerType(sccTargetOf(pdtB), strName) == nullptr) RefuseAssignmentNamed(strName, pdtA);
  sccEmitInstruction(OP_LADDR, {iA, iB});
}

void AssignHandleToPointer(INDEX iA, CDataType *pdtA, INDEX iB, CDataType *pdtB) {
  CString strName;
  if (ExistingPointerType(sccTargetOf(pdtB), strName) == nullptr) RefuseAssignmentNamed(strName, pdtA);
  sccEmitInstruction(OP_LEA, {iA, iB});
}

void AssignPointerToHandle(INDEX iA, CDataType *pdtA, INDEX iB, CDataType *pdtB) {
  if (!TargetDerives(pdtB, pdtA)) RefuseAssignment(pdtB, pdtA);
  sccEmitInstruction(OP_LHANDLE, {iA, LoadObjectAddress(iB)});
}

void AssignPointer(INDEX iA, CDataType *pdtA, INDEX iB, CDataType *pdtB) {
  // Three sources pass: the same type by name, a long, or a pointer whose target derives from the
  // left one's target.
  if (!SameFullName(pdtA, pdtB) && !IsLong(pdtB) && !TargetDerives(pdtB, pdtA)) RefuseAssignment(pdtB, pdtA);
  // Tested before the type, because an object slot has to give its address and not its contents.
  if (sccSymbolKind(iB) == SYK_OBJECT) {
    sccEmitInstruction(OP_LADDR, {iA, iB});
  } else if (IsLong(pdtB)) {
    sccEmitInstruction(OP_MOV_L2P, {iA, iB});
  } else {
    sccEmitInstruction(OP_MOV_P2P, {iA, iB});
  }
}

void AssignHandle(INDEX iA, CDataType *pdtA, INDEX iB, CDataType *pdtB) {
  // Two handles need related targets. Beyond that, a long may go into a handle, but a handle does
  // not go into a long. What passes is moved as a single long.
  if (IsKind(pdtA, DTT_HANDLE) && IsKind(pdtB, DTT_HANDLE)) {
    if (!TargetDerives(pdtB, pdtA)) {
      sccError("can't assign %1 to %2 because they are not related.", mdGetDataTypeName(pdtB), mdGetDataTypeName(pdtA));
    }
  } else if (!SameFullName(pdtA, pdtB) && !(IsKind(pdtA, DTT_HANDLE) && IsLong(pdtB))) {
    RefuseAssignment(pdtB, pdtA);
  }
  sccEmitInstruction(OP_MOV_L2L, {iA, iB});
}

void AssignBasic(INDEX iA, CDataType *pdtA, INDEX iB, CDataType *pdtB) {
  const INDEX iTarget = sccGetBasicTypeIndex(pdtA);
  // An enumeration is read as a BTY_SLONG, so the conversion matrix can supply the opcode for
  // storing it in another basic type.
  const INDEX iSource = IsKind(pdtB, DTT_VALUEFIELD) ? INDEX(BTY_SLONG) : sccGetBasicTypeIndex(pdtB);
  const SLONG slOpcode = sccGetMatrixOpcode(iSource, iTarget);
  if (iTarget < 0 || iSource < 0 || slOpcode == OPM_UNSUPPORTED) sccError("unsupported type in assignment");
  sccEmitInstruction(slOpcode, {iA, iB});
}

// Binds a reference variable to the object the right side names.
void BindReference(INDEX iA, CDataType *pdtA, INDEX iB, CDataType *pdtB) {
  // Either side may itself be a reference, so both are reduced to the type referred to. The two
  // must then be the very same type; a derived one is not accepted.
  CDataType *pdtReferee = IsKind(pdtA, DTT_REFERENCE) ? sccTargetOf(pdtA) : pdtA;
  CDataType *pdtSource = IsKind(pdtB, DTT_REFERENCE) ? sccTargetOf(pdtB) : pdtB;
  if (pdtReferee != pdtSource) sccError("error in variable initialization - invalid assignment.");
  if (sccSymbolKind(iB) == SYK_REFERENCE) {
    // Binding to another reference emits no code: the new symbol takes over the other one's slot
    // at compile time, and both then name the same object.
    sccGetSymbol(iA)->sym_slValue = sccGetSymbolValue(iB);
    return;
  }
  // The slot holds the object's frame offset.
  sccEmitOpcode(OP_MOV_L2L, 0);
  // The move is assembled by hand so that the reference's own slot is the destination. Its offset
  // is narrowed to SWORD and must fit that range.
  const SWORD swSlot = SWORD(sccGetSymbolValue(iA));
  sccEmitFrameOperand(&swSlot, FALSE, FALSE);
  sccEmitSymbolOperand(sccIntConstant(sccGetSymbolValue(iB)));
}
}  // namespace

// Temporaries and constants are not in the list, so the result of an operator cannot be assigned
// to. A dereferenced pointer can, since sccDereference turns its temporary into a pointee.
BOOL sccIsLvalue(INDEX iSymbol) {
  switch (sccSymbolKind(iSymbol)) {
    case SYK_POINTEE:
    case SYK_ARGUMENT:
    case SYK_LOCAL:
    case SYK_REFERENCE:
    case SYK_GLOBAL:
    case SYK_MEMBER:
    case SYK_OBJECT: return TRUE;
    default: return FALSE;
  }
}

// The given type is used only if it fills a whole slot; a null or smaller type is replaced by the
// void pointer type. The integer must already be a long, because no conversion is done here.
INDEX sccWidenToPointer(INDEX iInteger, CDataType *pdtPointer) {
  CDataType *pdt = pdtPointer;
  if (pdt == nullptr || pdt->dt_slSize != VM_SLOT_SIZE) pdt = sccGetEngineType(ETY_VOIDPTR);
  const INDEX iPointer = sccAddTemporary(pdt);
  sccEmitInstruction(OP_MOV_L2P, {iPointer, iInteger});
  return iPointer;
}

INDEX sccCompilePrefixOperation(CParseNode *ppn, INDEX iOperand) {
  if (iOperand < 0) sccError("invalid expression (prefix operation).");
  const INDEX iOperator = OperatorOf(ppn);
  // These two operators work on the symbol itself, so they are handled before an opcode is looked
  // up.
  if (iOperator == OPI_DEREFERENCE) return sccDereference(ppn, iOperand, TypeOf(iOperand));
  if (iOperator == OPI_ADDRESS) return sccTakePointer(iOperand);
  CDataType *pdt = TypeOf(iOperand);
  const INDEX iResult = sccAddTemporary(pdt);
  const INDEX iColumn = sccGetOperandColumn(pdt);
  if (iColumn < 0) {
    sccCompileUnaryOperatorCall(ppn, iResult, iOperand);
    return iResult;
  }
  const SLONG slOpcode = sccGetOperatorOpcode(iOperator, iColumn);
  if (slOpcode == OPM_UNSUPPORTED) sccError("prefix operation on non-compatible type.");
  // With no code to emit, the operand already is the result and is returned in place of the
  // temporary.
  if (slOpcode == OPM_NO_CODE) return iOperand;
  sccEmitInstruction(slOpcode, {iResult, iOperand});
  return iResult;
}

// Works in place: the operand is both source and destination, and nothing is returned because the
// caller can go on using the operand's symbol.
void sccCompilePrefixIncrement(CParseNode *ppn, INDEX iOperand) {
  if (iOperand < 0) sccError("invalid expression (increment)\n");
  CDataType *pdt = TypeOf(iOperand);
  const BOOL bPointer = IsKind(pdt, DTT_POINTER);
  // Pointers have their opcode looked up as unsigned longs, and PointerStep then exchanges it for
  // the pointer-wide form.
  const INDEX iColumn = bPointer ? INDEX(BTY_ULONG) : sccGetOperandColumn(pdt);
  if (iColumn < 0) {
    sccCompileUnaryOperatorCall(ppn, iOperand, iOperand);
    return;
  }
  const SLONG slOpcode = sccGetOperatorOpcode(OperatorOf(ppn), iColumn);
  if (slOpcode == OPM_UNSUPPORTED) sccError("prefix operation on non-compatible type.");
  if (slOpcode == OPM_NO_CODE) return;
  sccEmitInstruction(bPointer ? PointerStep(slOpcode) : slOpcode, {iOperand, StepOf(pdt)});
}

// The caller supplies the result symbol. With i at 5, the result receives 5 and i becomes 6;
// stepping first would put 6 in both.
void sccCompilePostfixOperation(CParseNode *ppn, INDEX iResult, INDEX iOperand) {
  if (iResult < 0 || iOperand < 0) sccError("invalid expression (postfix operation).");
  CDataType *pdt = TypeOf(iOperand);
  const BOOL bPointer = IsKind(pdt, DTT_POINTER);
  const INDEX iColumn = bPointer ? INDEX(BTY_ULONG) : sccGetOperandColumn(pdt);
  if (iColumn < 0) {
    sccCompileUnaryOperatorCall(ppn, iResult, iOperand);
    return;
  }
  const SLONG slOpcode = sccGetOperatorOpcode(OperatorOf(ppn), iColumn);
  if (slOpcode == OPM_UNSUPPORTED) sccError("postfix operation on non-integral type.");
  if (slOpcode == OPM_NO_CODE) return;
  // The old value first; a pointer is copied whole.
  sccEmitInstruction(bPointer ? SLONG(OP_MOV_P2P) : sccGetMatrixOpcode(iColumn, iColumn), {iResult, iOperand});
  sccEmitInstruction(bPointer ? PointerStep(slOpcode) : slOpcode, {iOperand, StepOf(pdt)});
}

// Operands of different types are balanced first, after which one column describes both and a
// single opcode covers the operation.
void sccCompileBasicInfix(CParseNode *ppn, INDEX &iResult, INDEX iLeft, INDEX iRight) {
  if (iLeft < 0 || iRight < 0) sccError("invalid expression (infix operation).");
  // The operands' types are read once and again only when balancing changed
  // an operand.
  CDataType *pdtLeft = TypeOf(iLeft);
  CDataType *pdtRight = TypeOf(iRight);
  INDEX iColumn = sccGetOperandColumn(pdtLeft);
  if (iColumn < 0 || sccGetOperandColumn(pdtRight) < 0) {
    sccCompileBinaryOperatorCall(ppn, iResult, iLeft, iRight);
    return;
  }
  if (pdtLeft != pdtRight && !scrAreTypesCompatible(pdtLeft, pdtRight)) {
    // Replaces the converted operand's index in place, which is why the left type and its column
    // are read again.
    sccBalanceOperands(iLeft, iRight);
    pdtLeft = TypeOf(iLeft);
    iColumn = sccGetOperandColumn(pdtLeft);
  }
  if (IsComparison(TokenOf(ppn))) {
    // A comparison yields a BTY_ULONG whatever it compares; other operations keep the balanced
    // operand type.
    iResult = sccAddTemporary(Basic(BTY_ULONG));
  } else {
    iResult = sccAddTemporary(pdtLeft);
    // A string temporary has to be constructed before the instruction stores a result in it.
    if (pdtLeft == Basic(BTY_CSTRING)) sccEmitConstructDestruct(pdtLeft, iResult, CSM_CONSTRUCT);
  }
  const SLONG slOpcode = sccGetOperatorOpcode(OperatorOf(ppn), iColumn);
  if (slOpcode == OPM_UNSUPPORTED) sccError("invalid type combination in an expression.");
  if (slOpcode == OPM_NO_CODE) return;
  sccEmitInstruction(slOpcode, {iResult, iLeft, iRight});
}

// Handles two pointers, or a comparison of a pointer with a number. A handle operand is first
// loaded as a pointer.
INDEX sccCompilePointerInfix(CParseNode *ppn, INDEX iLeft, INDEX iRight) {
  if (iLeft < 0 || iRight < 0) sccError("invalid expression (pointer infix operation).");
  if (IsKind(TypeOf(iLeft), DTT_HANDLE)) {
    iLeft = sccLoadHandleTarget(iLeft);
  } else if (IsKind(TypeOf(iRight), DTT_HANDLE)) {
    iRight = sccLoadHandleTarget(iRight);
  }
  const SLONG slToken = TokenOf(ppn);
  if (slToken != TID_OP_ADD && slToken != TID_OP_SUB && !IsComparison(slToken)) {
    sccError("operation not allowed on pointers.");
  }
  if (sccIsPointerLike(TypeOf(iLeft)) && sccIsPointerLike(TypeOf(iRight))) return EmitPointerPair(ppn, iLeft, iRight);
  if (IsComparison(slToken)) return EmitPointerIntegerCompare(ppn, iLeft, iRight);
  // Adding a number to a pointer, or subtracting one, has no result here; -1 leaves that case to
  // the caller.
  return -1;
}

INDEX sccCompileHandleInfix(CParseNode *ppn, INDEX iLeft, INDEX iRight) {
  if (iLeft < 0 || iRight < 0) sccError("invalid expression (handle infix operation).");
  if (!IsComparison(TokenOf(ppn))) sccError("only comparison operations and assignement are allowed on handles.");
  const BOOL bLeftHandle = IsKind(TypeOf(iLeft), DTT_HANDLE);
  const BOOL bRightHandle = IsKind(TypeOf(iRight), DTT_HANDLE);
  const SLONG slOpcode = sccGetOperatorOpcode(OperatorOf(ppn), BTY_SLONG);
  const INDEX iResult = sccAddTemporary(Basic(BTY_SLONG));
  if (bLeftHandle && bRightHandle) {
    // Two handles are compared as the longs they hold, without loading the objects they name.
    sccEmitInstruction(slOpcode, {iResult, iLeft, iRight});
    return iResult;
  }
  // A handle against a constant (NULL) compares the object it names, which
  // is null for a handle whose object is gone.
  if (bLeftHandle && sccSymbolKind(iRight) == SYK_CONSTANT) {
    iLeft = sccLoadHandleTarget(iLeft);
    // The handle is loaded first because the constant is widened to the type of the pointer just
    // loaded.
    iRight = sccWidenToPointer(iRight, TypeOf(iLeft));
  } else if (bRightHandle && sccSymbolKind(iLeft) == SYK_CONSTANT) {
    iRight = sccLoadHandleTarget(iRight);
    iLeft = sccWidenToPointer(iLeft, TypeOf(iRight));
  } else {
    sccError("invalid type combination for a handle operation.");
  }
  // Both operands are whole pointers by now, so the opcode found for longs has to be exchanged for
  // its pointer form.
  sccEmitInstruction(PointerWide(slOpcode), {iResult, iLeft, iRight});
  return iResult;
}

void sccCompileCompoundAssignment(CParseNode *ppn, INDEX iLeft, INDEX iRight) {
  if (iLeft < 0 || iRight < 0) sccError("invalid expression (assignment operation).");
  if (!sccIsLvalue(iLeft)) sccError("left part of the expression is not a lvalue.");
  // The opcode depends on the left type alone and no conversion is emitted, so the right operand
  // must already have the left one's type.
  const INDEX iColumn = sccGetOperandColumn(TypeOf(iLeft));
  if (iColumn < 0) {
    INDEX iResult = iLeft;
    sccCompileBinaryOperatorCall(ppn, iResult, iLeft, iRight);
    return;
  }
  const SLONG slOpcode = sccGetOperatorOpcode(OperatorOf(ppn), iColumn);
  if (slOpcode == OPM_UNSUPPORTED) sccError("invalid type combination in an expression.");
  if (slOpcode == OPM_NO_CODE) return;
  // The left symbol is both destination and first operand, so "a += b" needs no temporary.
  sccEmitInstruction(slOpcode, {iLeft, iLeft, iRight});
}

void sccDenyCompoundAssignmentOnPointer(void) { sccError("assignemnt operation not supported on pointer types."); }

// The right symbol is passed by reference and may be replaced by a converted one. The left side
// must be an lvalue even in an initialization.
void sccCompileAssignmentOperation(CParseNode *, INDEX &iLeft, INDEX &iRight, BOOL bInitialization) {
  if (iLeft < 0 || iRight < 0) sccError("invalid expression (assignment).");
  if (!sccIsLvalue(iLeft)) sccError("left part of the expression is not a lvalue.");
  CDataType *pdtA = TypeOf(iLeft);
  CDataType *pdtB = TypeOf(iRight);
  // Only an initialization binds a reference; a later assignment goes on to the tests below.
  if (bInitialization && sccSymbolKind(iLeft) == SYK_REFERENCE) {
    BindReference(iLeft, pdtA, iRight, pdtB);
    return;
  }
  const BOOL bPointerB = sccIsPointerLike(pdtB);
  // The first matching test decides, so the order matters. Smart pointers, arrays and handles
  // paired with pointers come before the general pointer case, which would otherwise take them and
  // emit the wrong kind of move.
  if (IsKind(pdtA, DTT_STRUCT) || IsKind(pdtB, DTT_STRUCT)) {
    AssignStruct(iLeft, pdtA, iRight, pdtB);
  } else if (IsKind(pdtA, DTT_SMARTPOINTER) && (IsKind(pdtB, DTT_SIMPLE) || bPointerB || IsKind(pdtB, DTT_HANDLE))) {
    AssignSmartPointer(iLeft, iRight, pdtB);
  } else if (IsKind(pdtA, DTT_POINTER) && IsKind(pdtB, DTT_ARRAY)) {
    AssignArrayToPointer(iLeft, pdtA, iRight, pdtB);
  } else if (IsKind(pdtA, DTT_POINTER) && IsKind(pdtB, DTT_HANDLE)) {
    AssignHandleToPointer(iLeft, pdtA, iRight, pdtB);
  } else if (IsKind(pdtA, DTT_HANDLE) && bPointerB) {
    AssignPointerToHandle(iLeft, pdtA, iRight, pdtB);
  } else if (IsKind(pdtA, DTT_POINTER) || bPointerB) {
    AssignPointer(iLeft, pdtA, iRight, pdtB);
  } else if (IsKind(pdtA, DTT_HANDLE) || IsKind(pdtB, DTT_HANDLE)) {
    AssignHandle(iLeft, pdtA, iRight, pdtB);
  } else if (IsKind(pdtA, DTT_VALUEFIELD) && (IsKind(pdtB, DTT_VALUEFIELD) || IsKind(pdtB, DTT_SIMPLE))) {
    // The source is brought to a long first, so an enumeration can also take another basic type
    // such as a float.
    sccConvertSymbol(Basic(BTY_SLONG), iRight);
    sccEmitInstruction(OP_MOV_L2L, {iLeft, iRight});
  } else {
    AssignBasic(iLeft, pdtA, iRight, pdtB);
  }
}

INDEX sccDereference(CParseNode *, INDEX iPointer, CDataType *pdtPointer) {
  CDataType *pdt = CDataType::SkipTypedefs(pdtPointer);
  if (!IsKind(pdt, DTT_POINTER)) sccError("dereferencing on a non-pointer.");
  // The pointee is addressed through a frame slot: a pointer held anywhere
  // else (behind another pointer, in a member) is loaded into one first, so
  // that "**pp" reads through both pointers.
  const INDEX iKind = sccSymbolKind(iPointer);
  if (iKind != SYK_LOCAL && iKind != SYK_TEMPORARY && iKind != SYK_ARGUMENT) {
    const INDEX iLoaded = sccAddTemporary(pdt);
    sccEmitInstruction(iKind == SYK_OBJECT ? SLONG(OP_LADDR) : SLONG(OP_MOV_P2P), {iLoaded, iPointer});
    iPointer = iLoaded;
  }
  const INDEX iResult = sccAddTemporary(sccTargetOf(pdt));
  CSymbol *psym = sccGetSymbol(iResult);
  // The temporary becomes a pointee whose value is the frame offset of the pointer's slot. No read
  // happens yet: later instructions go through that slot when they use the symbol, so the slot
  // must still hold the pointer by then.
  psym->sym_iKind = SYK_POINTEE;
  psym->sym_slValue = sccGetSymbolValue(iPointer);
  return iResult;
}

INDEX sccTakePointer(INDEX iSymbol) {
  if (iSymbol < 0) return -1;
  CDataType *pdt = TypeOf(iSymbol);
  // The address of an array is typed as a pointer to its element, so an array of floats gives a
  // float pointer.
  if (IsKind(pdt, DTT_ARRAY)) pdt = sccTargetOf(pdt);
  const INDEX iPointer = sccAddTemporary(sccMakePointerType(pdt));
  CSymbol *psym = sccGetSymbol(iSymbol);
  const BOOL bReference = psym->sym_iKind == SYK_REFERENCE;
  // The kind is changed for this one instruction and restored right after, so later uses see a
  // reference again. The symbol is looked up afresh then, not reached through a pointer kept
  // across the emission.
  if (bReference) psym->sym_iKind = SYK_TEMPORARY;
  sccEmitInstruction(OP_LADDR, {iPointer, iSymbol});
  if (bReference) sccGetSymbol(iSymbol)->sym_iKind = SYK_REFERENCE;
  return iPointer;
}
