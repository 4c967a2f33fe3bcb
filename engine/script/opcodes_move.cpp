// Moves and conversions, string and identifier operations, smart pointers,
// pointer arithmetic, blocks and arrays.

#include <cmath>
#include <cstring>

#include "core/format/print.h"
#include "core/log/console.h"
#include "core/objects/smart_object.h"
#include "engine/script/bytecode.h"
#include "engine/script/opcodes_operations.h"
#include "engine/script/script_vm.h"

using namespace VMOps;

namespace {
// S fixes how the source is read, D how the result is stored, and Convert does the rest. From
// DOUBLE to UWORD, 70000.0 becomes 4464, the low 16 bits of 70000.
template <class S, class D> void Move(void) {
  D *pd = vmWriteOperand<D>();
  const S s = vmReadValue<S>();
  vmStore(pd, Convert<S, D>(s));
}

// ---- strings and identifiers

void *StringOperand(BOOL bWrite) {
  // Returns the address of the cell, not its text. Each call decodes the next operand, so callers
  // must call in the order of the instruction's operands.
  void *pv;
  if (bWrite) {
    vmGetWriteOperand(pv, VM_SLOT_SIZE);
  } else {
    vmGetReadOperand(pv, VM_SLOT_SIZE);
  }
  return pv;
}

// The joined text is complete before the destination cell changes, so d may also be one of the
// sources. If either source has no buffer or d is not constructed, d stays as it was.
void AddStrings(void) {
  void *pvD = StringOperand(TRUE);
  void *pvA = StringOperand(FALSE);
  void *pvB = StringOperand(FALSE);
  const CHAR *pchA = vmGetStringCellBuffer(pvA);
  const CHAR *pchB = vmGetStringCellBuffer(pvB);
  if (pchA == nullptr || pchB == nullptr || !vmIsStringCellConstructed(pvD)) return;
  vmMoveStringIntoCell(pvD, strConcat(pchA, pchB));
}

// Both cells are decoded as read operands, unlike in the other string handlers. A cell moved onto
// itself is left alone, since pchA would then be text of the very cell being assigned.
void MoveString(void) {
  void *pvD = StringOperand(FALSE);
  void *pvA = StringOperand(FALSE);
  const CHAR *pchA = vmGetStringCellBuffer(pvA);
  if (pchA == nullptr || !vmIsStringCellConstructed(pvD) || pvD == pvA) return;
  vmAssignStringCell(pvD, pchA);
}

// The destination must already hold a non-null identifier pointer; a null one marks a cell that is
// not written. Both operands are decoded before any test.
void StringToIdent(void) {
  void *pvD = StringOperand(TRUE);
  void *pvA = StringOperand(FALSE);
  const CHAR *pchA = vmGetStringCellBuffer(pvA);
  if (pchA == nullptr || vmLoad<void *>(pvD) == nullptr) return;
  vmStore(pvD, IDENT::FromText(pchA));
}

// The identifier's text is fetched like that of a string cell and then assigned to d, which must
// be a constructed string.
void IdentToString(void) {
  void *pvD = StringOperand(TRUE);
  void *pvA = StringOperand(FALSE);
  const CHAR *pchA = vmGetStringCellBuffer(pvA);
  if (pchA == nullptr || !vmIsStringCellConstructed(pvD)) return;
  vmAssignStringCell(pvD, pchA);
}

// Copies the pointer-sized identifier value as it is, without going through text. A null on either
// side leaves d unchanged.
void IdentToIdent(void) {
  void *pvD = StringOperand(TRUE);
  void *pvA = StringOperand(FALSE);
  const void *pvIdent = vmLoad<void *>(pvA);
  if (pvIdent == nullptr || vmLoad<void *>(pvD) == nullptr) return;
  vmStore(pvD, pvIdent);
}

// The number is read before the destination is tested, so the operand is consumed even when
// nothing is stored. Shown widens the value for the formatter, as when a UBYTE is passed as a
// ULONG.
template <class T, class Shown> void NumberToString(void) {
  void *pvD = StringOperand(TRUE);
  const T t = vmReadValue<T>();
  if (!vmIsStringCellConstructed(pvD)) return;
  vmMoveStringIntoCell(pvD, strPrintF("%1", Shown(t)));
}

// ---- smart pointers and pointers

void MoveToSmartPointer(void) {
  // The new object gains its reference before the old one loses its own. If both are the same
  // object with a count of 1, the count goes 1, 2, 1 and never touches 0. The cell is updated
  // before the release, so it no longer names the old object when that may go away.
  void *pvD = vmWriteOperand<void *>();
  CSmartObject *psoNew = static_cast<CSmartObject *>(vmReadValue<void *>());
  CSmartObject *psoOld = static_cast<CSmartObject *>(vmLoad<void *>(pvD));
  CSmartObject::AddRef(psoNew);
  vmStore(pvD, psoNew);
  CSmartObject::Release(psoOld);
}

void ReportInvalidPointer(const char *strOpcode) {
  conError("%1 tried to access an invalid pointer.\n", strOpcode);
  vmDumpStackOnError();
}

// The offset is unsigned, so this handler only moves forward; StepPointer takes signed steps. A
// null base gives null rather than a small bogus address, and d is written before the error is
// reported.
void AddToPointer(void) {
  void **ppvD = vmWriteOperand<void *>();
  UBYTE *pub = static_cast<UBYTE *>(vmReadValue<void *>());
  const ULONG ulOffset = vmReadValue<ULONG>();
  if (pub == nullptr) {
    vmStore<void *>(ppvD, nullptr);
    ReportInvalidPointer("OP_ADD_L2PTR");
    return;
  }
  vmStore<void *>(ppvD, pub + ulOffset);
}

// The long is sign-extended to pointer width: -1 sets all the bits of the pointer, not just the
// low 32.
void MoveLongToPointer(void) {
  void **ppvD = vmWriteOperand<void *>();
  const SLONG sl = vmReadValue<SLONG>();
  vmStore(ppvD, intptr_t(sl));
}

// The difference is in bytes and keeps its low 32 bits, read as signed: 0x1000 - 0x1010 gives -16.
void SubtractPointers(void) {
  SLONG *psl = vmWriteOperand<SLONG>();
  const uintptr_t uA = vmReadValue<uintptr_t>();
  const uintptr_t uB = vmReadValue<uintptr_t>();
  vmStore(psl, SLONG(ULONG(uA - uB)));
}

// Steps a pointer cell by a signed byte count, on the whole pointer: the
// carry out of the low half is kept.
template <SLONG slSign> void StepPointer(void) {
  // The step is widened before it is multiplied by the sign, so a negative step works in both
  // directions: a step of -4 under OP_DEC_P adds 4.
  uintptr_t *pu = vmWriteOperand<uintptr_t>();
  const SLONG slStep = vmReadValue<SLONG>();
  vmStore(pu, uintptr_t(vmLoad<uintptr_t>(pu) + uintptr_t(intptr_t(slStep) * slSign)));
}

// ---- blocks and arrays

void MoveBlock(void) {
  void *pvD;
  void *pvA;
  // The operands are decoded with size 0 because the length comes only with the third one;
  // vmCheckBlock then gets both blocks with the real byte count.
  vmGetWriteOperand(pvD, 0);
  vmGetReadOperand(pvA, 0);
  const ULONG ulBytes = vmReadValue<ULONG>();
  vmCheckBlock(pvD, ulBytes);
  vmCheckBlock(pvA, ulBytes);
  UBYTE *pubD = static_cast<UBYTE *>(pvD);
  const UBYTE *pubA = static_cast<const UBYTE *>(pvA);
  // Front to back, also where the two overlap.
  if (pubD <= pubA || pubD >= pubA + ulBytes) {
    memmove(pubD, pubA, ulBytes);
  } else {
    // The destination starts inside the source, where memmove would preserve the source bytes.
    // This loop reads bytes it has already written: moving 3 bytes of "abcd" up by one gives
    // "aaaa", not "aabc".
    for (ULONG i = 0; i < ulBytes; i++) pubD[i] = pubA[i];
  }
}

void FillBytes(void) {
  void *pvD;
  vmGetWriteOperand(pvD, 0);
  const ULONG ulBytes = vmReadValue<ULONG>();
  const SLONG slOffset = vmReadValue<SLONG>();
  const UBYTE ub = vmReadValue<UBYTE>();
  // The signed offset is applied first, so the check covers the bytes that are filled and not
  // those at the operand's own address.
  UBYTE *pub = static_cast<UBYTE *>(pvD) + slOffset;
  vmCheckBlock(pub, ulBytes);
  memset(pub, ub, ulBytes);
}

// Yields the element's address or null. There is no upper bound here, since this instruction
// carries no count; ArrayCheck compares against one.
void ArrayElement(void) {
  void **ppvD = vmWriteOperand<void *>();
  const SLONG slIndex = vmReadValue<SLONG>();
  const ULONG ulSize = vmReadValue<ULONG>();
  UBYTE *pubBase = static_cast<UBYTE *>(vmReadValue<void *>());
  if (slIndex < 0 || pubBase == nullptr) {
    vmStore<void *>(ppvD, nullptr);
    return;
  }
  // The product is formed in 64 bits: index 70000 with size 70000 is 4900000000, which would wrap
  // in 32.
  vmStore<void *>(ppvD, pubBase + UQUAD(ULONG(slIndex)) * ulSize);
}

// The first operand is the cell holding the count, the third the cell for the result. The result
// is written only on failure, so a passing index leaves its old value. With a count of 5, index 4
// passes, while 5 and -1 store -1.
void ArrayCheck(void) {
  SLONG *pslCount = vmWriteOperand<SLONG>();
  const SLONG slIndex = vmReadValue<SLONG>();
  SLONG *pslResult = vmWriteOperand<SLONG>();
  const SLONG slCount = vmLoad<SLONG>(pslCount);
  if (slIndex >= 0 && slIndex < slCount) return;
  vmStore(pslResult, SLONG(-1));
  conError("%1 tried to access an aray with an out of bounds index.\n", "OP_ARRAY");
  vmDumpStackOnError();
}
}  // namespace

void vmInstallMoveHandlers(void) {
  vmSetHandler(OP_MOV_D2D, &Move<DOUBLE, DOUBLE>);
  vmSetHandler(OP_MOV_D2F, &Move<DOUBLE, FLOAT>);
  // The unsigned destination serves negative values too: -1.0 goes through 64 bits and keeps
  // 0xFFFFFFFF.
  vmSetHandler(OP_MOV_D2L, &Move<DOUBLE, ULONG>);
  vmSetHandler(OP_MOV_D2W, &Move<DOUBLE, UWORD>);
  vmSetHandler(OP_MOV_D2B, &Move<DOUBLE, UBYTE>);
  vmSetHandler(OP_MOV_F2D, &Move<FLOAT, DOUBLE>);
  // Moved as raw 32 bits, so no floating-point conversion touches the value.
  vmSetHandler(OP_MOV_F2F, &Move<ULONG, ULONG>);
  vmSetHandler(OP_MOV_F2L, &Move<FLOAT, ULONG>);
  vmSetHandler(OP_MOV_F2W, &Move<FLOAT, UWORD>);
  vmSetHandler(OP_MOV_F2B, &Move<FLOAT, UBYTE>);
  vmSetHandler(OP_MOV_L2D, &Move<ULONG, DOUBLE>);
  vmSetHandler(OP_MOV_L2F, &Move<ULONG, FLOAT>);
  vmSetHandler(OP_MOV_L2L, &Move<ULONG, ULONG>);
  // Narrowing reads the source at the destination's width instead of loading the long and
  // truncating it.
  vmSetHandler(OP_MOV_L2W, &Move<UWORD, UWORD>);
  vmSetHandler(OP_MOV_L2B, &Move<UBYTE, UBYTE>);
  // Only the signed source type sets this apart from OP_MOV_L2D: 0xFFFFFFFF becomes -1.0 here and
  // 4294967295.0 there.
  vmSetHandler(OP_MOV_LS2D, &Move<SLONG, DOUBLE>);
  vmSetHandler(OP_MOV_LS2F, &Move<SLONG, FLOAT>);
  vmSetHandler(OP_MOV_W2D, &Move<UWORD, DOUBLE>);
  vmSetHandler(OP_MOV_W2F, &Move<UWORD, FLOAT>);
  vmSetHandler(OP_MOV_W2L, &Move<UWORD, ULONG>);
  vmSetHandler(OP_MOV_W2W, &Move<UWORD, UWORD>);
  vmSetHandler(OP_MOV_W2B, &Move<UBYTE, UBYTE>);
  vmSetHandler(OP_MOV_WS2D, &Move<SWORD, DOUBLE>);
  vmSetHandler(OP_MOV_WS2F, &Move<SWORD, FLOAT>);
  // The signed source extends its sign: the word 0xFFFF becomes 0xFFFFFFFF, but 0x0000FFFF through
  // OP_MOV_W2L.
  vmSetHandler(OP_MOV_WS2L, &Move<SWORD, ULONG>);
  vmSetHandler(OP_MOV_B2D, &Move<UBYTE, DOUBLE>);
  vmSetHandler(OP_MOV_B2F, &Move<UBYTE, FLOAT>);
  vmSetHandler(OP_MOV_B2L, &Move<UBYTE, ULONG>);
  vmSetHandler(OP_MOV_B2W, &Move<UBYTE, UWORD>);
  vmSetHandler(OP_MOV_B2B, &Move<UBYTE, UBYTE>);
  vmSetHandler(OP_MOV_BS2D, &Move<SBYTE, DOUBLE>);
  vmSetHandler(OP_MOV_BS2F, &Move<SBYTE, FLOAT>);
  vmSetHandler(OP_MOV_BS2L, &Move<SBYTE, ULONG>);
  vmSetHandler(OP_MOV_BS2W, &Move<SBYTE, UWORD>);

  vmSetHandler(OP_MOV_S2ID, &StringToIdent);
  vmSetHandler(OP_MOV_ID2S, &IdentToString);
  vmSetHandler(OP_MOV_ID2ID, &IdentToIdent);
  vmSetHandler(OP_MOV_D2S, &NumberToString<DOUBLE, DOUBLE>);
  vmSetHandler(OP_MOV_F2S, &NumberToString<FLOAT, DOUBLE>);
  vmSetHandler(OP_MOV_L2S, &NumberToString<SLONG, SLONG>);
  vmSetHandler(OP_MOV_LS2S, &NumberToString<SLONG, SLONG>);
  vmSetHandler(OP_MOV_W2S, &NumberToString<UWORD, ULONG>);
  vmSetHandler(OP_MOV_WS2S, &NumberToString<SWORD, SLONG>);
  vmSetHandler(OP_MOV_B2S, &NumberToString<UBYTE, ULONG>);
  vmSetHandler(OP_MOV_BS2S, &NumberToString<SBYTE, SLONG>);
  vmSetHandler(OP_MOV_L2SP, &MoveToSmartPointer);
  vmSetHandler(OP_MOV_S, &MoveString);
  vmSetHandler(OP_ADD_S, &AddStrings);
  vmSetHandler(OP_ADD_L2PTR, &AddToPointer);

  vmSetHandler(OP_MOVN, &MoveBlock);
  vmSetHandler(OP_STOSB, &FillBytes);
  vmSetHandler(OP_ARRAY, &ArrayElement);
  vmSetHandler(OP_ARRAY_CHECK, &ArrayCheck);

  vmSetHandler(OP_MOV_P2P, &Move<uintptr_t, uintptr_t>);
  vmSetHandler(OP_MOV_L2P, &MoveLongToPointer);
  vmSetHandler(OP_SUB_P, &SubtractPointers);
  vmSetHandler(OP_INC_P, &StepPointer<1>);
  vmSetHandler(OP_DEC_P, &StepPointer<-1>);
}
