// Printing, arithmetic, logical and bit operations. Integer results wrap to
// the width of the opcode's suffix (L 32, W 16, B 8 bits; the S forms
// signed); floating-point results are IEEE's.

#include <climits>

#include "core/log/console.h"
#include "engine/script/bytecode.h"
#include "engine/script/opcodes_operations.h"
#include "engine/script/script_vm.h"

using namespace VMOps;

namespace {
// ---- printing

const ULONG gc_aulChannelTypes[] = {CMT_LOG, CMT_INFO, CMT_TRACE, CMT_DEBUG, CMT_WARNING, CMT_ERROR};

// Reads the channel and prints through it unless the channel is none of the
// six or printing is switched off.
template <class... Args> void PrintOnChannel(const char *strFormat, const Args &...args) {
  // The channel operand follows the printed value and is read before the switch is tested, so a
  // silenced print still consumes it. Channel 0 prints as CMT_LOG and 5 as CMT_ERROR; -1 and 6
  // print nothing.
  const INDEX iChannel = vmReadValue<INDEX>();
  if (_vm_bQuietPrint || iChannel < 0 || iChannel >= ARRAYCOUNT(gc_aulChannelTypes)) return;
  conPrint(gc_aulChannelTypes[iChannel], strFormat, args...);
}

// T is the type the operand is read as, Shown the type handed to the formatter. A UBYTE of 200
// goes out as the ULONG 200, an SBYTE of -1 as the SLONG -1.
template <class T, class Shown> void PrintValue(void) {
  const T t = vmReadValue<T>();
  PrintOnChannel(" %1 ", Shown(t));
}

// The operand is a string cell, not the text itself. A cell without a buffer prints the error text
// in place of a null pointer.
void PrintString(void) {
  void *pv;
  vmGetReadOperand(pv, VM_SLOT_SIZE);
  const CHAR *pch = vmGetStringCellBuffer(pv);
  PrintOnChannel(" %1 ", pch != nullptr ? pch : "error: NULL string");
}

// An identifier cell is read through the same accessor as a string cell; one without text prints
// the bare prefix.
void PrintIdent(void) {
  void *pv;
  vmGetReadOperand(pv, VM_SLOT_SIZE);
  const CHAR *pch = vmGetStringCellBuffer(pv);
  PrintOnChannel("ID: %1 ", pch != nullptr ? pch : "");
}

void PrintLine(void) { PrintOnChannel("\n"); }

// ---- arithmetic, logical and bit operations

template <class T, T (*pfOp)(T, T)> void Binary(void) {
  // Operands are decoded in the order d, a, b. Both sources are copied into locals before the
  // store, so d may be the same cell as a or b.
  T *pd = vmWriteOperand<T>();
  const T a = vmReadValue<T>();
  const T b = vmReadValue<T>();
  vmStore(pd, pfOp(a, b));
}

// The operations share one two-argument signature; the unary ones ignore their second argument, so
// a is simply passed twice.
template <class T, T (*pfOp)(T, T)> void Unary(void) {
  T *pd = vmWriteOperand<T>();
  const T a = vmReadValue<T>();
  vmStore(pd, pfOp(a, a));
}

// d = d op a: the compound assignments.
template <class T, T (*pfOp)(T, T)> void Compound(void) {
  // The old value of d is loaded through the decoded write address. With T as UBYTE, d = 250 and a
  // = 10, Add stores 4.
  T *pd = vmWriteOperand<T>();
  const T a = vmReadValue<T>();
  vmStore(pd, pfOp(vmLoad<T>(pd), a));
}

template <class U, class S> void InstallInteger(EOpcode opAdd) {
  // ADD SUB MUL DIV MOD INC DEC MUL_S DIV_S MOD_S INC_S DEC_S NEG, in order.
  const INDEX i = opAdd;
  // Handlers are placed by offset from opAdd, so the enum must keep these thirteen opcodes
  // adjacent and in this order.
  vmSetHandler(EOpcode(i + 0), &Binary<U, Add<U>>);
  vmSetHandler(EOpcode(i + 1), &Binary<U, Sub<U>>);
  vmSetHandler(EOpcode(i + 2), &Binary<U, IntMul<U>>);
  vmSetHandler(EOpcode(i + 3), &Binary<U, IntDiv<U>>);
  vmSetHandler(EOpcode(i + 4), &Binary<U, IntMod<U>>);
  vmSetHandler(EOpcode(i + 5), &Compound<U, Add<U>>);
  vmSetHandler(EOpcode(i + 6), &Compound<U, Sub<U>>);
  // The low bits of a product are the same for both signs: in 8 bits 3 * 0xFF gives 0xFD, which is
  // 253 or -3.
  vmSetHandler(EOpcode(i + 7), &Binary<U, IntMul<U>>);
  // Division and modulo depend on the sign, hence S: the byte 0xFE divided by 2 is 127 unsigned
  // but -1 signed.
  vmSetHandler(EOpcode(i + 8), &Binary<S, IntDiv<S>>);
  vmSetHandler(EOpcode(i + 9), &Binary<S, IntMod<S>>);
  vmSetHandler(EOpcode(i + 10), &Compound<U, Add<U>>);
  vmSetHandler(EOpcode(i + 11), &Compound<U, Sub<U>>);
  vmSetHandler(EOpcode(i + 12), &Unary<U, IntNeg<U>>);
}

// Five adjacent opcodes from opAdd on: add, subtract, multiply, divide, negate.
template <class T> void InstallFloat(EOpcode opAdd) {
  const INDEX i = opAdd;
  vmSetHandler(EOpcode(i + 0), &Binary<T, Add<T>>);
  vmSetHandler(EOpcode(i + 1), &Binary<T, Sub<T>>);
  vmSetHandler(EOpcode(i + 2), &Binary<T, Mul<T>>);
  vmSetHandler(EOpcode(i + 3), &Binary<T, Div<T>>);
  vmSetHandler(EOpcode(i + 4), &Unary<T, FloatNeg<T>>);
}

// Each argument starts a run of adjacent opcodes: and, or, not; then and, or, xor, not; then the
// two shifts.
template <class T> void InstallLogic(EOpcode opAnd, EOpcode opBitAnd, EOpcode opShl) {
  vmSetHandler(opAnd, &Binary<T, LogAnd<T>>);
  vmSetHandler(EOpcode(opAnd + 1), &Binary<T, LogOr<T>>);
  vmSetHandler(EOpcode(opAnd + 2), &Unary<T, LogNot<T>>);
  vmSetHandler(opBitAnd, &Binary<T, BitAnd<T>>);
  vmSetHandler(EOpcode(opBitAnd + 1), &Binary<T, BitOr<T>>);
  vmSetHandler(EOpcode(opBitAnd + 2), &Binary<T, BitXor<T>>);
  vmSetHandler(EOpcode(opBitAnd + 3), &Unary<T, BitNot<T>>);
  vmSetHandler(opShl, &Binary<T, Shl<T>>);
  vmSetHandler(EOpcode(opShl + 1), &Binary<T, Shr<T>>);
}
}  // namespace

void vmInstallDataHandlers(void) {
  vmSetHandler(OP_PRINT_D, &PrintValue<DOUBLE, DOUBLE>);
  vmSetHandler(OP_PRINT_F, &PrintValue<FLOAT, DOUBLE>);
  // Both 32-bit forms print signed, so 0xFFFFFFFF shows as -1, while 0xFFFF through OP_PRINT_W
  // shows as 65535.
  vmSetHandler(OP_PRINT_L, &PrintValue<SLONG, SLONG>);
  vmSetHandler(OP_PRINT_LS, &PrintValue<SLONG, SLONG>);
  vmSetHandler(OP_PRINT_W, &PrintValue<UWORD, ULONG>);
  vmSetHandler(OP_PRINT_WS, &PrintValue<SWORD, SLONG>);
  vmSetHandler(OP_PRINT_B, &PrintValue<UBYTE, ULONG>);
  vmSetHandler(OP_PRINT_BS, &PrintValue<SBYTE, SLONG>);
  vmSetHandler(OP_PRINT_S, &PrintString);
  vmSetHandler(OP_PRINT_ID, &PrintIdent);
  vmSetHandler(OP_PRINT_LN, &PrintLine);

  InstallFloat<DOUBLE>(OP_ADD_D);
  InstallFloat<FLOAT>(OP_ADD_F);
  InstallInteger<ULONG, SLONG>(OP_ADD_L);
  InstallInteger<UWORD, SWORD>(OP_ADD_W);
  InstallInteger<UBYTE, SBYTE>(OP_ADD_B);

  // Only unsigned types are installed, so right shifts bring in zeros: the word 0x8000 shifted by
  // 1 is 0x4000.
  InstallLogic<ULONG>(OP_LOG_AND_L, OP_BIT_AND_L, OP_BIT_SHL_L);
  InstallLogic<UWORD>(OP_LOG_AND_W, OP_BIT_AND_W, OP_BIT_SHL_W);
  InstallLogic<UBYTE>(OP_LOG_AND_B, OP_BIT_AND_B, OP_BIT_SHL_B);
}
