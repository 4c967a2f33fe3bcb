// Stepping a pointer works on the whole pointer-sized cell.

#include "tests/engine/script/compiler/codegen_test_support.h"
#include "tests/engine/script/script_test_support.h"

namespace {
class ScriptPointerArithmetic : public CodegenTest {
protected:
  void SetUp(void) override {
    CodegenTest::SetUp();
    // The struct is 12 bytes long, a size that neither a 4-byte nor an 8-byte cell has, so a step
    // by the pointer's own width can't pass for a step by its target's.
    Registered<CDataType_Struct>("CPaCell", 1, nullptr, ULONG(DTF_PLAIN), 12, CDataTypeRef());
  }
};
using ScriptPointerArithmeticRun = ScriptMachineTest;
}  // namespace

TEST_F(ScriptPointerArithmetic, IncrementAndDecrementUseThePointerWideForms) {
  const std::vector<UWORD> auw = CommandOpcodes("{ var CPaCell *p; p++; ++p; p--; --p; }");
  EXPECT_EQ(std::count(auw.begin(), auw.end(), UWORD(OP_INC_P)), 2);
  EXPECT_EQ(std::count(auw.begin(), auw.end(), UWORD(OP_DEC_P)), 2);
  EXPECT_EQ(std::count(auw.begin(), auw.end(), UWORD(OP_INC_L)), 0);
  EXPECT_EQ(std::count(auw.begin(), auw.end(), UWORD(OP_DEC_L)), 0);
  // Each steps by the target's size.
  for (const CInstruction &in : Decode(ct_scm, ct_scm.scm_slEntryPos, _vm_slIP)) {
    // The counts above ask for four such instructions, so the loop can't pass unnoticed by
    // matching nothing.
    if (in.in_uwOpcode == OP_INC_P || in.in_uwOpcode == OP_DEC_P) {
      EXPECT_EQ(PoolValue(in.in_aslOperands[1]), 12);
    }
  }
}

TEST_F(ScriptPointerArithmeticRun, TheCarryReachesTheHighHalf) {
  // The first row adds 12 to a low half of FFFFFFFC, which wraps to 8 and carries 1 into the high
  // half. The third needs the step sign-extended to 64 bits: zero-extended, -12 would be FFFFFFF4
  // and give 2FFFFFFFC.
  const struct {
    EOpcode op;
    UQUAD uqBefore;
    SLONG slStep;
    UQUAD uqAfter;
  } aCases[] = {
      {OP_INC_P, 0x00000001FFFFFFFCull, 12, 0x0000000200000008ull},
      {OP_DEC_P, 0x0000000200000008ull, 12, 0x00000001FFFFFFFCull},
      {OP_INC_P, 0x0000000200000008ull, -12, 0x00000001FFFFFFFCull},
      {OP_DEC_P, 0x0000000000000010ull, 4, 0x000000000000000Cull},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.uqBefore);
    SetLocal(0, c.uqBefore);
    const SLONG slPos = smt_w.Emit(c.op, {Frame(0), smt_w.Constant(c.slStep)});
    smt_w.Emit(OP_END, {});
    Run(slPos);
    EXPECT_EQ(Local<UQUAD>(0), c.uqAfter);
  }
}
