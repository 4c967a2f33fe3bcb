/*
 * Runs opcodes of the script machine on cells placed in the local frame and compares the cells
 * afterwards. Each test fills its cells, emits instructions closed by OP_END, runs from the
 * position of the first one and reads the results back. Code is appended from run to run, so that
 * position has to be passed on. Cells holding strings or counted references are built and ended by
 * the tests themselves.
 */
#include <climits>
#include <cmath>

#include "core/objects/smart_object.h"
#include "tests/engine/script/script_test_support.h"

namespace {
// The value of a cell as bits, zero-extended to 64.
template <class T> UQUAD Bits(T t) {
  // Starts from zero so that the bytes above a narrow value are defined; without this the
  // comparison of narrow results would read garbage.
  UQUAD uq = 0;
  memcpy(&uq, &t, sizeof(T));
  return uq;
}

// d at FP + 0, a at FP + 16, b at FP + 32, each up to 8 bytes.
struct DataCase {
  const char *strName;
  EOpcode op;
  INDEX ctOperands;  // 2: d, a; 3: d, a, b
  UQUAD uqA, uqB;
  // A value unlike the expected one shows that the result was written: DIV_L 7 / 0 starts with 99
  // and must end with 0. For INC and DEC it is also an input: 10 += 5 gives 15.
  UQUAD uqD;       // d before the instruction
  // Bytes of d beyond this count may still hold the old value, so they are left out of the
  // comparison.
  INDEX ctResult;  // bytes of d compared
  UQUAD uqExpected;
};

class OpcodeData : public ScriptMachineTest {
protected:
  // All three cells are written at their full 8 bytes, and the instruction takes the width it
  // needs. With two operands b is stored but not passed.
  UQUAD RunCase(const DataCase &dc) {
    SetLocal(0, dc.uqD);
    SetLocal(16, dc.uqA);
    SetLocal(32, dc.uqB);
    const SLONG slPos = dc.ctOperands == 2 ? smt_w.Emit(dc.op, {Frame(0), Frame(16)})
                                           : smt_w.Emit(dc.op, {Frame(0), Frame(16), Frame(32)});
    smt_w.Emit(OP_END, {});
    Run(slPos);
    UQUAD uq = 0;
    memcpy(&uq, LocalAddress(0), size_t(dc.ctResult));
    return uq;
  }
};

// A shared object that stays where the test put it.
class CCountedObject : public CSmartObject {
public:
  CDataType *mdGetDataType(void) const override { return nullptr; }
  // The object lives on the test's stack, so reaching a count of zero must not delete it.
  void OnUnreferenced(void) override {}
};

const DOUBLE gc_dNaN = std::nan("");
// The top bit is set, so a signed comparison would put this address below gc_uLow. gc_uLow in turn
// differs from 0x10 only in its upper half, which a 32-bit comparison would miss.
const uintptr_t gc_uHigh = uintptr_t(0xFFFF800012345678ull);
const uintptr_t gc_uLow = uintptr_t(0x0000000100000010ull);
}  // namespace

// Conversions from floating point cut toward zero and then keep the low bits: 300.7 becomes 300,
// and 300 - 256 = 44 in a byte; -2.9 becomes -2, which is 0xFFFE in a word. NaN and 1e30 give 0 in
// a long. Comparisons with NaN follow the usual rule: unequal even to itself.
TEST_F(OpcodeData, ArithmeticConversionsComparisonsAndBits) {
  // Signed division cuts toward zero, so 7 / -2 is -3 with remainder 1. Integer division by zero
  // yields 0, and INT_MIN / -1 wraps to INT_MIN instead of trapping. Shifting the long 1 by 33
  // gives 2, as a shift by 1 would, while shifting the word 1 by 16 pushes the bit out and gives
  // 0.
  const DataCase adc[] = {
      {"DIV_LS 7 / -2", OP_DIV_LS, 3, Bits(SLONG(7)), Bits(SLONG(-2)), 0, 4, Bits(SLONG(-3))},
      {"MOD_LS 7 % -2", OP_MOD_LS, 3, Bits(SLONG(7)), Bits(SLONG(-2)), 0, 4, Bits(SLONG(1))},
      {"MOD_LS -7 % 2", OP_MOD_LS, 3, Bits(SLONG(-7)), Bits(SLONG(2)), 0, 4, Bits(SLONG(-1))},
      {"DIV_L 7 / 0", OP_DIV_L, 3, 7, 0, 99, 4, 0},
      {"MOD_W 7 % 0", OP_MOD_W, 3, 7, 0, 99, 2, 0},
      {"DIV_LS INT_MIN / -1", OP_DIV_LS, 3, Bits(SLONG(INT_MIN)), Bits(SLONG(-1)), 0, 4, Bits(SLONG(INT_MIN))},
      {"MOD_LS INT_MIN % -1", OP_MOD_LS, 3, Bits(SLONG(INT_MIN)), Bits(SLONG(-1)), 9, 4, 0},
      {"DIV_L unsigned", OP_DIV_L, 3, 0xFFFFFFFEull, 2, 0, 4, 0x7FFFFFFFull},
      {"DIV_BS -128 / -1", OP_DIV_BS, 3, 0x80, 0xFF, 0, 1, 0x80},
      {"ADD_L wraps", OP_ADD_L, 3, 0xFFFFFFFFull, 2, 0, 4, 1},
      {"SUB_W wraps", OP_SUB_W, 3, 1, 2, 0, 2, 0xFFFF},
      {"MUL_W low bits", OP_MUL_W, 3, 0x8001, 0x8001, 0, 2, 0x0001},
      {"INC_L is d += a", OP_INC_L, 2, 5, 0, 10, 4, 15},
      {"DEC_BS is d -= a", OP_DEC_BS, 2, 3, 0, 1, 1, 0xFE},
      {"NEG_L", OP_NEG_L, 2, 1, 0, 0, 4, 0xFFFFFFFFull},
      {"DIV_D by zero", OP_DIV_D, 3, Bits(1.0), Bits(0.0), 0, 8, Bits(INFINITY * 1.0)},
      {"ADD_F", OP_ADD_F, 3, Bits(1.5f), Bits(2.25f), 0, 4, Bits(3.75f)},
      {"MOV_D2B 300.7", OP_MOV_D2B, 2, Bits(300.7), 0, 0, 1, 44},
      {"MOV_D2B -1.5", OP_MOV_D2B, 2, Bits(-1.5), 0, 0, 1, 255},
      {"MOV_D2L NaN", OP_MOV_D2L, 2, Bits(gc_dNaN), 0, 7, 4, 0},
      {"MOV_D2L 1e30", OP_MOV_D2L, 2, Bits(1e30), 0, 7, 4, 0},
      {"MOV_F2W -2.9", OP_MOV_F2W, 2, Bits(-2.9f), 0, 0, 2, 0xFFFE},
      {"MOV_L2D all bits", OP_MOV_L2D, 2, 0xFFFFFFFFull, 0, 0, 8, Bits(4294967295.0)},
      {"MOV_LS2D all bits", OP_MOV_LS2D, 2, 0xFFFFFFFFull, 0, 0, 8, Bits(-1.0)},
      {"MOV_D2F", OP_MOV_D2F, 2, Bits(0.1), 0, 0, 4, Bits(0.1f)},
      {"MOV_WS2L sign", OP_MOV_WS2L, 2, 0x8000, 0, 0, 4, 0xFFFF8000ull},
      {"MOV_W2L zero", OP_MOV_W2L, 2, 0x8000, 0, 0, 4, 0x8000},
      {"MOV_BS2W sign", OP_MOV_BS2W, 2, 0x80, 0, 0, 2, 0xFF80},
      {"MOV_L2B low byte", OP_MOV_L2B, 2, 0x1234, 0, 0, 1, 0x34},
      {"CMP_NE_D NaN", OP_CMP_NE_D, 3, Bits(gc_dNaN), Bits(1.0), 7, 4, 1},
      {"CMP_EQ_D NaN", OP_CMP_EQ_D, 3, Bits(gc_dNaN), Bits(gc_dNaN), 7, 4, 0},
      {"CMP_GE_F", OP_CMP_GE_F, 3, Bits(2.0f), Bits(2.0f), 7, 4, 1},
      {"CMP_LT_L unsigned", OP_CMP_LT_L, 3, 0xFFFFFFFFull, 1, 7, 4, 0},
      {"CMP_LT_LS signed", OP_CMP_LT_LS, 3, 0xFFFFFFFFull, 1, 7, 4, 1},
      {"CMP_GT_BS signed", OP_CMP_GT_BS, 3, 0x01, 0xFF, 7, 4, 1},
      {"LOG_AND_W", OP_LOG_AND_W, 3, 0x100, 2, 7, 2, 1},
      {"LOG_NOT_B", OP_LOG_NOT_B, 2, 0, 0, 7, 1, 1},
      {"BIT_XOR_L", OP_BIT_XOR_L, 3, 0xF0F0, 0xFF00, 0, 4, 0x0FF0},
      {"BIT_NOT_W", OP_BIT_NOT_W, 2, 0x00FF, 0, 0, 2, 0xFF00},
      {"BIT_SHL_W 1 by 16", OP_BIT_SHL_W, 3, 1, 16, 7, 2, 0},
      {"BIT_SHL_L 1 by 33", OP_BIT_SHL_L, 3, 1, 33, 7, 4, 2},
      {"BIT_SHR_B logical", OP_BIT_SHR_B, 3, 0x80, 7, 7, 1, 1},
      {"MOV_P2P high bits", OP_MOV_P2P, 2, Bits(gc_uHigh), 0, 0, 8, Bits(gc_uHigh)},
      {"MOV_L2P sign-extends", OP_MOV_L2P, 2, 0xFFFFFFFFull, 0, 0, 8, Bits(~uintptr_t(0))},
      {"CMP_GT_P unsigned", OP_CMP_GT_P, 3, Bits(gc_uHigh), Bits(gc_uLow), 7, 4, 1},
      {"CMP_EQ_P high half", OP_CMP_EQ_P, 3, Bits(gc_uLow), Bits(uintptr_t(0x10)), 7, 4, 0},
      {"CMP_LE_P", OP_CMP_LE_P, 3, Bits(gc_uLow), Bits(gc_uHigh), 7, 4, 1},
      {"SUB_P bytes", OP_SUB_P, 3, Bits(gc_uHigh + 24), Bits(gc_uHigh), 0, 4, 24},
  };
  static_assert(sizeof(uintptr_t) == 8, "the cases use 8-byte pointers");
  for (const DataCase &dc : adc) EXPECT_EQ(RunCase(dc), dc.uqExpected) << dc.strName;
  // Division by zero and conversions out of range are ordinary results here and must not log an
  // error.
  EXPECT_EQ(NewLinesWith("ERR"), 0u);
}

TEST_F(OpcodeData, StringsAndIdentifiers) {
  // Locals 0, 8, 16, 24 are string or identifier cells; 32 a BOOL.
  auto Cell = [&](SLONG sl) { return LocalAddress(sl); };
  // Emits a fresh comparison of cells 8 and 16 on every call and runs just that one, so the cells
  // may change between calls.
  auto Compare = [&](EOpcode op) {
    const SLONG slPos = smt_w.Emit(op, {Frame(32), Frame(8), Frame(16)});
    smt_w.Emit(OP_END, {});
    Run(slPos);
    return Local<BOOL>(32);
  };
  vmConstructStringCell(Cell(8), "Abc");
  vmConstructStringCell(Cell(16), "aBC");
  // Strings compare without regard to case, so these two are equal and neither is greater.
  EXPECT_EQ(Compare(OP_CMP_EQ_S), 1);
  EXPECT_EQ(Compare(OP_CMP_GT_S), 0);
  vmDestroyStringCell(Cell(16));
  // With one side unconstructed both tests give 0, so OP_CMP_NE_S is not simply the opposite of
  // OP_CMP_EQ_S.
  EXPECT_EQ(Compare(OP_CMP_EQ_S), 0);
  EXPECT_EQ(Compare(OP_CMP_NE_S), 0);
  vmDestroyStringCell(Cell(8));

  SetLocal(8, IDENT::FromText("Abc"));
  SetLocal(16, IDENT::FromText("abc"));
  // Unlike strings, identifiers tell upper case from lower case.
  EXPECT_EQ(Compare(OP_CMP_EQ_ID), 0);
  EXPECT_EQ(Compare(OP_CMP_NE_ID), 1);
  EXPECT_EQ(Compare(OP_CMP_GE_ID), 1);
  SetLocal(16, IDENT::FromText("Abc"));
  EXPECT_EQ(Compare(OP_CMP_EQ_ID), 1);

  // d = a + b; an unconstructed d stays so.
  vmConstructStringCell(Cell(0), "old");
  vmConstructStringCell(Cell(8), "left ");
  const Operand opRight = smt_w.String("right");
  SLONG slPos = smt_w.Emit(OP_ADD_S, {Frame(0), Frame(8), opRight});
  smt_w.Emit(OP_ADD_S, {Frame(24), Frame(8), opRight});
  // Overwrites the left operand, so it has to follow both additions that read it.
  smt_w.Emit(OP_MOV_L2S, {Frame(8), smt_w.Constant(SLONG(-5))});
  smt_w.Emit(OP_MOV_S2ID, {Frame(16), Frame(0)});
  smt_w.Emit(OP_END, {});
  Run(slPos);
  EXPECT_STREQ(vmGetStringCellText(Cell(0)), "left right");
  EXPECT_FALSE(vmIsStringCellConstructed(Cell(24)));
  EXPECT_STREQ(vmGetStringCellText(Cell(8)), "-5");
  EXPECT_EQ(Local<IDENT>(16), IDENT::FromText("left right"));
  // Only cells 0 and 8 hold strings by now: 16 was reused for an identifier and 24 was never
  // constructed.
  vmDestroyStringCell(Cell(0));
  vmDestroyStringCell(Cell(8));
}

TEST_F(OpcodeData, ArrayCheckAndPointerArithmetic) {
  // count at 0, index at 4, result at 8 (the index variable itself).
  for (SLONG slIndex : {-1, 0, 3, 4}) {
    SetLocal<SLONG>(0, 4);
    SetLocal<SLONG>(4, slIndex);
    // Preset to the index, as when a script checks a variable in place. A valid index must remain
    // and an invalid one must become -1.
    SetLocal<SLONG>(8, slIndex);
    const SLONG slPos = smt_w.Emit(OP_ARRAY_CHECK, {Frame(0), Frame(4), Frame(8)});
    smt_w.Emit(OP_END, {});
    Run(slPos);
    const BOOL bValid = slIndex >= 0 && slIndex < 4;
    EXPECT_EQ(Local<SLONG>(8), bValid ? slIndex : -1) << slIndex;
  }
  // Of the four indices only -1 and 4 lie outside a count of 4, hence two messages.
  EXPECT_EQ(NewLinesWith("OP_ARRAY tried to access an aray with an out of bounds index."), 2u);

  // The element address, and 0 for a negative index or a null pointer.
  UBYTE aub[64];
  SetLocal<void *>(16, aub);
  SetLocal<SLONG>(24, 3);
  // Index 3 times element size 12 gives offset 36; adding 5 in the next instruction gives 41.
  const SLONG slPos = smt_w.Emit(OP_ARRAY, {Frame(32), Frame(24), smt_w.Constant(ULONG(12)), Frame(16)});
  smt_w.Emit(OP_ADD_L2PTR, {Frame(40), Frame(32), smt_w.Constant(ULONG(5))});
  smt_w.Emit(OP_ADD_L2PTR, {Frame(48), Frame(56), smt_w.Constant(ULONG(5))});
  smt_w.Emit(OP_END, {});
  // Filled with a valid address first, so the null expected there must come from adding to the
  // null pointer at 56.
  SetLocal<void *>(48, aub);
  Run(slPos);
  EXPECT_EQ(Local<void *>(32), aub + 36);
  EXPECT_EQ(Local<void *>(40), aub + 41);
  EXPECT_EQ(Local<void *>(48), nullptr);
  EXPECT_EQ(NewLinesWith("OP_ADD_L2PTR tried to access an invalid pointer."), 1u);
}

TEST_F(OpcodeData, PrintingFollowsChannelAndSwitch) {
  const Operand opText = smt_w.String("printed text");
  const SLONG slPos = smt_w.Emit(OP_PRINT_S, {opText, smt_w.Constant(INDEX(6))});
  smt_w.Emit(OP_PRINT_S, {opText, smt_w.Constant(INDEX(0))});
  smt_w.Emit(OP_TRACE_ON, {smt_w.Constant(SWORD(3))});
  smt_w.Emit(OP_PRINT_S, {opText, smt_w.Constant(INDEX(5))});
  smt_w.Emit(OP_TRACE_OFF, {smt_w.Constant(SWORD(3))});
  smt_w.Emit(OP_PRINT_L, {smt_w.Constant(SLONG(-12)), smt_w.Constant(INDEX(0))});
  // Cell 0 was never constructed as a string, so the machine prints its error text in place of the
  // value.
  smt_w.Emit(OP_PRINT_S, {Frame(0), smt_w.Constant(INDEX(0))});
  smt_w.Emit(OP_END, {});
  Run(slPos);
  // The same text is printed three times under different channels and switch states, and just one
  // of them may reach the log.
  EXPECT_EQ(NewLinesWith(" printed text "), 1u);
  EXPECT_EQ(NewLinesWith(" -12 "), 1u);
  EXPECT_EQ(NewLinesWith(" error: NULL string "), 1u);
  // The flag is global, so it must be off once the pair of trace instructions has run, or later
  // prints would be affected.
  EXPECT_FALSE(_vm_bQuietPrint);
}

TEST_F(OpcodeData, PushesAndPopsKeepEveryWidth) {
  // A string pushed and popped into a constructed cell, and back into an
  // unconstructed one, which stays unconstructed.
  vmConstructStringCell(LocalAddress(16), "");
  SetLocal<uintptr_t>(24, gc_uHigh);
  SetLocal<IDENT>(32, IDENT::FromText("Name"));
  // Pushes and pops balance, so the stack pointer must come back to this value.
  const SLONG slStart = _vm_slSP;
  const SLONG slPos = smt_w.Emit(OP_PUSH_S, {smt_w.String("pushed")});
  smt_w.Emit(OP_PUSH_P, {Frame(24)});
  smt_w.Emit(OP_PUSH_ID, {Frame(32)});
  smt_w.Emit(OP_PUSH_W, {smt_w.Constant(UWORD(0xBEEF))});
  // The pops run in the reverse order of the pushes. The types differ in how they are stored, so
  // another order would read one value as another.
  smt_w.Emit(OP_POP_W, {Frame(0)});
  // The value still leaves the stack although the cell takes nothing; otherwise the next pop would
  // not find its pointer.
  smt_w.Emit(OP_POP_ID, {Frame(40)});  // unconstructed: takes nothing
  smt_w.Emit(OP_POP_P, {Frame(48)});
  smt_w.Emit(OP_POP_S, {Frame(16)});
  smt_w.Emit(OP_END, {});
  Run(slPos);
  EXPECT_EQ(_vm_slSP, slStart);
  EXPECT_EQ(Local<UWORD>(0), 0xBEEF);
  EXPECT_EQ(Local<uintptr_t>(40), 0u);
  EXPECT_EQ(Local<uintptr_t>(48), gc_uHigh);
  EXPECT_STREQ(vmGetStringCellText(LocalAddress(16)), "pushed");
  vmDestroyStringCell(LocalAddress(16));
}

TEST_F(OpcodeData, SmartPointerCellsCountTheirReferences) {
  CCountedObject so;
  // The test's own reference makes 1, the smart cell adds one and the pushed copy another, so 3
  // are expected after the run. The plain pointer at 8 is not counted.
  CSmartObject::AddRef(&so);
  SetLocal<void *>(8, &so);
  const SLONG slPos = smt_w.Emit(OP_MOV_L2SP, {Frame(0), Frame(8)});
  smt_w.Emit(OP_PUSH_SP, {Frame(0)});
  smt_w.Emit(OP_END, {});
  Run(slPos);
  EXPECT_EQ(Local<void *>(0), &so);
  EXPECT_EQ(so.GetRefCount(), 3);
  // The popped pointer carries the reference taken by the push, so the test must release it, which
  // leaves 2.
  CSmartObject::Release(static_cast<CSmartObject *>(vmPopPointer()));
  SetLocal<void *>(8, nullptr);
  // Assigning null to the smart cell releases what it held, bringing the count from 2 to the
  // test's own 1.
  const SLONG slClear = smt_w.Emit(OP_MOV_L2SP, {Frame(0), Frame(8)});
  smt_w.Emit(OP_END, {});
  Run(slClear);
  EXPECT_EQ(so.GetRefCount(), 1);
  CSmartObject::Release(&so);
}
