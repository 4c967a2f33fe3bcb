// Comparisons: each writes a 32-bit BOOL, 1 or 0.

#include "core/text/compare.h"
#include "engine/script/bytecode.h"
#include "engine/script/opcodes_operations.h"
#include "engine/script/script_vm.h"

using namespace VMOps;

namespace {
// The destination comes first in the code, then a and b, so the three calls must stay in this
// order. The result is stored only after both values are read, so the destination may be the cell
// of either one.
template <class T, BOOL (*pfRelation)(T, T)> void Compare(void) {
  BOOL *pb = vmWriteOperand<BOOL>();
  const T a = vmReadValue<T>();
  const T b = vmReadValue<T>();
  vmStore(pb, pfRelation(a, b));
}

// Strings, and identifiers ordered by their texts: ASCII case ignored; an
// unconstructed cell makes every relation false.
template <BOOL (*pfRelation)(INDEX, INDEX)> void CompareTexts(void) {
  BOOL *pb = vmWriteOperand<BOOL>();
  void *pvA;
  void *pvB;
  vmGetReadOperand(pvA, VM_SLOT_SIZE);
  vmGetReadOperand(pvB, VM_SLOT_SIZE);
  const CHAR *pchA = vmGetStringCellBuffer(pvA);
  const CHAR *pchB = vmGetStringCellBuffer(pvB);
  BOOL bResult = FALSE;
  // The relation is applied to the comparison's sign against 0: "a" with "B" gives a negative
  // number, so Lt holds and Gt does not. With a null buffer even Ne is false, so Ne is not always
  // the opposite of Eq.
  if (pchA != nullptr && pchB != nullptr) bResult = pfRelation(strCompareNoCase(pchA, pchB), 0);
  vmStore(pb, bResult);
}

// Relies on six consecutive opcodes in the order Eq, Ne, Gt, Ge, Lt, Le: opEq + 3 gets Ge.
template <class T> void InstallAll(EOpcode opEq) {
  const INDEX i = opEq;
  vmSetHandler(EOpcode(i + 0), &Compare<T, Eq<T>>);
  vmSetHandler(EOpcode(i + 1), &Compare<T, Ne<T>>);
  vmSetHandler(EOpcode(i + 2), &Compare<T, Gt<T>>);
  vmSetHandler(EOpcode(i + 3), &Compare<T, Ge<T>>);
  vmSetHandler(EOpcode(i + 4), &Compare<T, Lt<T>>);
  vmSetHandler(EOpcode(i + 5), &Compare<T, Le<T>>);
}

// For signed types, whose equality is that of the unsigned type of the same width. Order differs:
// the byte 0xFF is above 1 as UBYTE, but below it as SBYTE.
template <class T> void InstallOrder(EOpcode opGt) {
  const INDEX i = opGt;
  vmSetHandler(EOpcode(i + 0), &Compare<T, Gt<T>>);
  vmSetHandler(EOpcode(i + 1), &Compare<T, Ge<T>>);
  vmSetHandler(EOpcode(i + 2), &Compare<T, Lt<T>>);
  vmSetHandler(EOpcode(i + 3), &Compare<T, Le<T>>);
}

void InstallTexts(EOpcode opEq) {
  const INDEX i = opEq;
  vmSetHandler(EOpcode(i + 0), &CompareTexts<Eq<INDEX>>);
  vmSetHandler(EOpcode(i + 1), &CompareTexts<Ne<INDEX>>);
  vmSetHandler(EOpcode(i + 2), &CompareTexts<Gt<INDEX>>);
  vmSetHandler(EOpcode(i + 3), &CompareTexts<Ge<INDEX>>);
  vmSetHandler(EOpcode(i + 4), &CompareTexts<Lt<INDEX>>);
  vmSetHandler(EOpcode(i + 5), &CompareTexts<Le<INDEX>>);
}
}  // namespace

void vmInstallCompareHandlers(void) {
  InstallAll<DOUBLE>(OP_CMP_EQ_D);
  InstallAll<FLOAT>(OP_CMP_EQ_F);
  InstallAll<ULONG>(OP_CMP_EQ_L);
  InstallOrder<SLONG>(OP_CMP_GT_LS);
  InstallAll<UWORD>(OP_CMP_EQ_W);
  InstallOrder<SWORD>(OP_CMP_GT_WS);
  InstallAll<UBYTE>(OP_CMP_EQ_B);
  InstallOrder<SBYTE>(OP_CMP_GT_BS);
  InstallTexts(OP_CMP_EQ_S);
  // Identifiers are interned: equal texts are one pointer, so equality
  // compares the whole pointer-sized cell; the order compares the texts.
  InstallTexts(OP_CMP_EQ_ID);
  // Must follow InstallTexts, which fills these two opcodes as well; the four order opcodes keep
  // its handlers.
  vmSetHandler(OP_CMP_EQ_ID, &Compare<uintptr_t, Eq<uintptr_t>>);
  vmSetHandler(OP_CMP_NE_ID, &Compare<uintptr_t, Ne<uintptr_t>>);
  InstallAll<uintptr_t>(OP_CMP_EQ_P);
}
