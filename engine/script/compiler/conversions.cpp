/*
 * Generates the code that brings values to the type an operation needs: conversions, checked casts
 * between pointers and handles, address loads, and moves on and off the stack. sccConvertSymbol is
 * the centre; sccBalanceOperands decides which of two operands goes through it, and it passes
 * class pointers and handles on to sccEmitTypeCheckedCast. Results land in new temporaries, so the
 * source symbol keeps its value. A conversion that can't be done ends in sccError, which throws,
 * so no caller gets a half-made result back.
 */
#include "engine/script/compiler/conversions.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/data_type.h"
#include "core/meta/script/generic_call.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/types/type_registry.h"
#include "engine/script/compiler/class_scopes.h"
#include "engine/script/compiler/codegen_support.h"
#include "engine/script/compiler/operator_code.h"
#include "engine/script/compiler/compile_error.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/compiler/expression_types.h"
#include "engine/script/compiler/type_resolution.h"
#include "engine/script/compiler_symbols.h"
#include "engine/script/opcodes.h"
#include "engine/script/script_lookup.h"

namespace {
constexpr SLONG NO_OP = OPM_UNSUPPORTED;

const CHAR *NameOf(const CDataType *pdt) { return sccTypeName(pdt); }
SLONG KindOf(const CDataType *pdt) { return sccTypeKind(pdt); }
BOOL IsPointerLike(const CDataType *pdt) { return sccIsPointerLike(pdt); }
void EmitWithSymbols(SLONG slOpcode, std::initializer_list<INDEX> aiSymbols) {
  sccEmitInstruction(slOpcode, aiSymbols);
}
INDEX IntConstant(SLONG slValue) { return sccIntConstant(slValue); }

// A side with no inner type counts as unrelated, so a plain number is refused here as well. The
// message names the outer types, as the script wrote them.
void RequireRelated(CDataType *pdtTarget, CDataType *pdtSource, CDataType *pdtTargetInner, CDataType *pdtSourceInner) {
  if (pdtTargetInner == nullptr || pdtSourceInner == nullptr || !mdAreTypesRelated(pdtTargetInner, pdtSourceInner)) {
    sccError("can't cast from %1 to %2 because classes are not related.", NameOf(pdtSource), NameOf(pdtTarget));
  }
}

// The index a checked cast names a type by: in the module's referenced
// types, else in its data-type list with bit 31 set.
INDEX CastTypeIndex(CDataType *pdt, CDataType *pdtNamed) {
  const INDEX iUsed = sccFindUsedDataType(pdt);
  if (iUsed >= 0) return IntConstant(iUsed);
  const INDEX iListed = sccFindExternalType(pdt);
  if (iListed < 0) sccError("unkonwn data type: %1\n", NameOf(pdtNamed));
  // Bit 31 tells the two lists apart: entry 5 of the data-type list becomes 0x80000005, while 5
  // alone means the referenced types.
  return IntConstant(SLONG(ULONG(iListed) | 0x80000000u));
}

// Interchangeable types need no code: equal names, the 32-bit integers and
// enumerations, and the two halves of each smaller integer size.
BOOL AreInterchangeable(CDataType *pdtA, CDataType *pdtB) { return scrAreTypesCompatible(pdtA, pdtB); }
}  // namespace

// Writes the new symbol's index back through iSymbol as well as returning it, so a caller's
// operand variable follows the conversion. Interchangeable types give back the same index and emit
// no code.
INDEX sccConvertSymbol(CDataType *pdtTarget, INDEX &iSymbol) {
  CDataType *pdtT = CDataType::SkipTypedefs(pdtTarget);
  CDataType *pdtU = sccGetSymbolType(iSymbol);
  if (AreInterchangeable(pdtT, pdtU)) return iSymbol;

  const INDEX iResult = sccAddTemporary(pdtT);
  // The string temporary has to be constructed before the conversion below writes into it.
  if (pdtT == sccGetBasicType(BTY_CSTRING)) sccEmitConstructDestruct(pdtT, iResult, CSM_CONSTRUCT);
  const INDEX iT = sccGetBasicTypeIndex(pdtT);
  BOOL bReference = FALSE;
  INDEX iU = sccGetBasicTypeIndex(pdtU);
  if (KindOf(pdtU) == DTT_REFERENCE) {
    bReference = TRUE;
    // The opcode is looked up by the type referred to, so a reference to FLOAT converts like a
    // FLOAT.
    iU = sccGetBasicTypeIndex(CDataType::SkipTypedefs(CDataType::GetInnerType(pdtU)));
  }
  CDataType *pdtTInner = CDataType::SkipTypedefs(CDataType::GetInnerType(pdtT));
  CDataType *pdtUInner = CDataType::SkipTypedefs(CDataType::GetInnerType(pdtU));
  switch (KindOf(pdtT)) {
    case DTT_REFERENCE:
      // A reference binds to the value itself, so the inner type must match without conversion.
      // The address taken becomes the result, and iResult stays unused.
      if (!AreInterchangeable(pdtTInner, pdtU)) sccError("cannot assign %1 to %2.", NameOf(pdtU), NameOf(pdtT));
      iSymbol = sccTakePointer(iSymbol);
      return iSymbol;
    case DTT_SMARTPOINTER: {
      CDataType *pdtResource = mdFindDataTypeByName("CResource");
      // The relation check further down isn't enough here: the source must be a pointer or handle
      // whose class derives from CResource.
      if ((KindOf(pdtU) != DTT_POINTER && KindOf(pdtU) != DTT_HANDLE) || pdtUInner == nullptr ||
          pdtResource == nullptr || !CDataType::IsDerivedFrom(pdtUInner, pdtResource)) {
        sccError("type %1 is not derived from \"CResource\", cannot assign it to a smart pointer.",
                 NameOf(pdtUInner != nullptr ? pdtUInner : pdtU));
      }
      RequireRelated(pdtT, pdtU, pdtTInner, pdtUInner);
      sccEmitTypeCheckedCast(pdtT, iResult, pdtU, iSymbol);
      break;
    }
    case DTT_POINTER:
      // SLONG has no class to compare, so it skips the check and takes the plain move below. Other
      // sources must name a related class.
      if (pdtU != sccGetBasicType(BTY_SLONG)) RequireRelated(pdtT, pdtU, pdtTInner, pdtUInner);
      if (KindOf(pdtU) == DTT_HANDLE || IsPointerLike(pdtU)) {
        sccEmitTypeCheckedCast(pdtT, iResult, pdtU, iSymbol);
      } else {
        // An integer such as NULL fills the whole pointer cell.
        EmitWithSymbols(OP_MOV_L2P, {iResult, iSymbol});
      }
      break;
    case DTT_HANDLE:
      // An integer interchangeable with ULONG is copied as the raw handle value, with no class
      // check and no checked cast.
      if (KindOf(pdtU) != DTT_HANDLE && AreInterchangeable(pdtU, sccGetBasicType(BTY_ULONG))) {
        EmitWithSymbols(OP_MOV_L2L, {iResult, iSymbol});
        break;
      }
      RequireRelated(pdtT, pdtU, pdtTInner, pdtUInner);
      if (KindOf(pdtU) != DTT_HANDLE && !IsPointerLike(pdtU))
        sccError("can't convert %1 to %2", NameOf(pdtU), NameOf(pdtT));
      sccEmitTypeCheckedCast(pdtT, iResult, pdtU, iSymbol);
      break;
    default: {
      if (KindOf(pdtU) == DTT_HANDLE && AreInterchangeable(pdtT, sccGetBasicType(BTY_ULONG))) {
        RequireRelated(pdtT, pdtU, pdtTInner, pdtUInner);
      }
      // The matrix is asked for source first, then target; swapping them would pick the reverse
      // conversion.
      const SLONG slOpcode = sccGetMatrixOpcode(iU, iT);
      if (slOpcode == NO_OP) sccError("can't convert %1 to %2", NameOf(pdtU), NameOf(pdtT));
      sccEmitOpcode(slOpcode, 0);
      sccEmitSymbolOperand(iResult);
      // A reference goes out as a frame operand built from its symbol value, because the opcode
      // was chosen for the type referred to and not for the reference.
      if (bReference) {
        const SWORD swOffset = SWORD(sccGetSymbolValue(iSymbol));
        sccEmitFrameOperand(&swOffset, FALSE, TRUE);
      } else {
        sccEmitSymbolOperand(iSymbol);
      }
      break;
    }
  }
  iSymbol = iResult;
  return iResult;
}

// Only iB is changed; iA just supplies the type.
INDEX sccConvertToTypeOf(INDEX iA, INDEX &iB) { return sccConvertSymbol(sccGetSymbolType(iA), iB); }

namespace {
// The operand with the higher rank gives its type to the other. Bytes, identifiers and types
// outside the basic table share rank 0.
INDEX Rank(CDataType *pdt) {
  switch (sccGetBasicTypeIndex(pdt)) {
    case BTY_CSTRING: return 5;
    case BTY_DOUBLE: return 4;
    case BTY_FLOAT: return 3;
    case BTY_ULONG:
    case BTY_SLONG: return 2;
    case BTY_UWORD:
    case BTY_SWORD: return 1;
    default: return 0;
  }
}
}  // namespace

// Brings two operands to one type, changing at most one of them, and returns the converted
// operand's index, or -1 if the types were the same already. SWORD (1) with FLOAT (3) converts iA
// to FLOAT; FLOAT with SLONG (2) converts iB.
INDEX sccBalanceOperands(INDEX &iA, INDEX &iB) {
  CDataType *pdtA = sccGetSymbolType(iA);
  CDataType *pdtB = sccGetSymbolType(iB);
  if (pdtA == pdtB) return -1;
  if (sccGetBasicTypeIndex(pdtA) == BTY_CSTRING) return sccConvertToTypeOf(iA, iB);
  // A left side of rank 0 gives way even on a tie: UBYTE with SBYTE takes the right type. On other
  // ties the left type wins, as with SLONG and ULONG.
  if (Rank(pdtB) > Rank(pdtA) || Rank(pdtA) == 0) return sccConvertToTypeOf(iB, iA);
  return sccConvertToTypeOf(iA, iB);
}

// Picks the opcode by whether each side is pointer-like or a handle; a smart pointer counts as a
// pointer on both sides. The instruction also carries the index of each side's inner type.
void sccEmitTypeCheckedCast(CDataType *pdtTarget, INDEX iDestination, CDataType *pdtSource, INDEX iSource) {
  CDataType *pdtT = CDataType::SkipTypedefs(pdtTarget);
  CDataType *pdtU = CDataType::SkipTypedefs(pdtSource);
  SLONG slOpcode = NO_OP;
  if (IsPointerLike(pdtU) && IsPointerLike(pdtT)) slOpcode = OP_RTTC_PTR2PTR;
  if (IsPointerLike(pdtU) && KindOf(pdtT) == DTT_HANDLE) slOpcode = OP_RTTC_PTR2H;
  if (KindOf(pdtU) == DTT_HANDLE && IsPointerLike(pdtT)) slOpcode = OP_RTTC_H2PTR;
  if (KindOf(pdtU) == DTT_HANDLE && KindOf(pdtT) == DTT_HANDLE) slOpcode = OP_RTTC_H2H;
  // Other kinds have no checked cast: nothing is emitted for them.
  if (slOpcode == NO_OP) sccError("can't convert %1 to %2", NameOf(pdtU), NameOf(pdtT));
  const INDEX iTargetIndex = CastTypeIndex(CDataType::SkipTypedefs(CDataType::GetInnerType(pdtT)), pdtT);
  const INDEX iSourceIndex = CastTypeIndex(CDataType::SkipTypedefs(CDataType::GetInnerType(pdtU)), pdtU);
  const CSymbol *psym = sccGetSymbol(iSource);
  // An object symbol's address is loaded into a temporary first, and the cast then reads that
  // temporary.
  if (psym != nullptr && psym->sym_iKind == SYK_OBJECT) {
    const INDEX iAddress = sccAddTemporary(pdtU);
    EmitWithSymbols(OP_LADDR, {iAddress, iSource});
    iSource = iAddress;
  }
  // The operand order is fixed: target type, destination, source type, source.
  EmitWithSymbols(slOpcode, {iTargetIndex, iDestination, iSourceIndex, iSource});
}

// Gives a symbol that holds a pointer to the object behind iSymbol, for pointers, handles and
// structs; other types are an error.
INDEX sccTakeAddress(INDEX iSymbol) {
  CDataType *pdtU = sccGetSymbolType(iSymbol);
  const CSymbol *psym = sccGetSymbol(iSymbol);
  switch (KindOf(pdtU)) {
    case DTT_POINTER: {
      // An ordinary pointer variable already holds the address, so it is returned as it is and no
      // code is emitted.
      if (psym == nullptr || (psym->sym_iKind != SYK_OBJECT && psym->sym_iKind != SYK_SUPER)) return iSymbol;
      const INDEX iAddress = sccAddTemporary(pdtU);
      EmitWithSymbols(OP_LADDR, {iAddress, iSymbol});
      return iAddress;
    }
    case DTT_HANDLE: {
      // The temporary is a pointer to the handle's inner type, not to the handle.
      const INDEX iAddress = sccAddTemporary(sccMakePointerType(CDataType::GetInnerType(pdtU)));
      EmitWithSymbols(OP_LEA, {iAddress, iSymbol});
      return iAddress;
    }
    case DTT_STRUCT: {
      const INDEX iAddress = sccAddTemporary(sccMakePointerType(pdtU));
      EmitWithSymbols(OP_LADDR, {iAddress, iSymbol});
      return iAddress;
    }
    default: break;
  }
  sccError("don't know how to get address of type %1.", NameOf(pdtU));
}

// Does what sccTakeAddress does for a handle, but with OP_LEA_CMP. The type isn't checked here, so
// the caller must pass a handle.
INDEX sccLoadHandleTarget(INDEX iHandle) {
  CDataType *pdtHandle = sccGetSymbolType(iHandle);
  const INDEX iPointer = sccAddTemporary(sccMakePointerType(CDataType::GetInnerType(pdtHandle)));
  EmitWithSymbols(OP_LEA_CMP, {iPointer, iHandle});
  return iPointer;
}

// Compares the objects behind the two types, so a pointer to a struct matches a handle to it or
// the struct itself. Other kinds are reported as an error and don't just give FALSE.
BOOL sccAreCopyCompatible(CDataType *pdtDestination, CDataType *pdtSource) {
  if (CODEGUARD_FAILS(pdtDestination != nullptr && pdtSource != nullptr)) return FALSE;
  CDataType *pdtD = CDataType::SkipTypedefs(pdtDestination);
  CDataType *pdtS = CDataType::SkipTypedefs(pdtSource);
  const auto ObjectOf = [](CDataType *pdt) -> CDataType * {
    switch (pdt->dt_slKind) {
      case DTT_POINTER:
      case DTT_HANDLE: return CDataType::SkipTypedefs(CDataType::GetInnerType(pdt));
      case DTT_STRUCT: return pdt;
      default: return nullptr;
    }
  };
  CDataType *pdtObjectD = ObjectOf(pdtD);
  if (pdtObjectD == nullptr)
    sccError("copy destination type is not a struct, pointer or a handle. Type is: %1", NameOf(pdtD));
  CDataType *pdtObjectS = ObjectOf(pdtS);
  if (pdtObjectS == nullptr)
    sccError("copy source type is not a struct, pointer or a handle. Type is: %1", NameOf(pdtS));
  // Must be the very same type: a derived class doesn't match its base.
  return pdtObjectD == pdtObjectS;
}

namespace {
// The opcode that moves a value of the type on or off the stack, and a size
// operand for the block forms; pointers and smart pointers are one machine
// slot.
SLONG StackOpcode(CDataType *pdt, BOOL bPush, SLONG &slBlock) {
  slBlock = -1;
  const INDEX iBasic = sccGetBasicTypeIndex(pdt);
  // Basic types take their stack opcodes from two extra rows of the conversion matrix.
  if (iBasic >= 0) return sccGetMatrixOpcode(bPush ? OPM_PUSH_ROW : OPM_POP_ROW, iBasic);
  // Only the push has a form of its own for smart pointers; their pop falls through to the plain
  // pointer opcode.
  if (bPush && KindOf(pdt) == DTT_SMARTPOINTER) return OP_PUSH_SP;
  if (IsPointerLike(pdt)) return bPush ? OP_PUSH_P : OP_POP_P;
  switch (pdt != nullptr ? pdt->dt_slSize : 0) {
    // A missing type counts as size 0, and the caller then emits nothing.
    case 0: return NO_OP;
    case 1: return bPush ? OP_PUSH_B : OP_POP_B;
    case 2: return bPush ? OP_PUSH_W : OP_POP_W;
    case 4: return bPush ? OP_PUSH_L : OP_POP_L;
    // Sizes without an opcode of their own move as a block: a 12-byte struct gives OP_PUSH_N with
    // slBlock 12.
    default: slBlock = pdt->dt_slSize; return bPush ? OP_PUSH_N : OP_POP_N;
  }
}

void EmitStackMove(INDEX iSymbol, CDataType *pdt, BOOL bPush) {
  SLONG slBlock;
  const SLONG slOpcode = StackOpcode(pdt, bPush, slBlock);
  if (slOpcode == NO_OP) return;
  sccEmitOpcode(slOpcode, 0);
  sccEmitSymbolOperand(iSymbol);
  // The size follows the symbol as a constant, so each block move adds an entry to the module's
  // constant pool.
  if (slBlock >= 0) sccEmitSymbolOperand(IntConstant(slBlock));
}
}  // namespace

// Emits the push and moves the compiler's frame offset counter by the same size. The size is
// returned so that a caller can add up what it has pushed.
INDEX sccEmitPush(INDEX iSymbol) {
  CDataType *pdt = sccGetSymbolType(iSymbol);
  EmitStackMove(iSymbol, pdt, TRUE);
  const SLONG slSize = pdt != nullptr ? pdt->dt_slSize : 0;
  _vm_slSP += slSize;
  return slSize;
}

// Undoes sccEmitPush: the counter drops by the size of this symbol's type, so it only balances if
// pushed and popped types are equally large.
void sccEmitPop(INDEX iSymbol) {
  CDataType *pdt = sccGetSymbolType(iSymbol);
  EmitStackMove(iSymbol, pdt, FALSE);
  _vm_slSP -= pdt != nullptr ? pdt->dt_slSize : 0;
}
