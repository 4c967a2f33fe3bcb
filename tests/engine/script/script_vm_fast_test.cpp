/*
 * Executes the same bytecode in two ways and requires equal stack bytes, registers, outside memory
 * and instruction counts. Prepare lays out the machine, StepToEnd or Run works on it, and Capture
 * copies the outcome so that the next pass can overwrite it. Prepare must come before each pass,
 * because both passes change the one shared machine. The first test covers single instructions at
 * three frame positions, the second a loop with calls, and the last puts code that cannot run
 * through the run loop alone and looks for the expected report.
 */
#include <functional>
#include <vector>

#include "core/meta/types/meta_global.h"
#include "engine/script/bytecode.h"
#include "tests/engine/script/script_test_support.h"

// The run loop executes common instructions itself; CScriptVM::Step always
// goes through the opcode table's handler. Each case runs once each way
// from the same machine and must leave the same machine behind.

namespace {

class ScriptVMShortPath : public ScriptMachineTest {
protected:
  ULONG svsp_aulOutside[4] = {7, 11, 13, 17};  // memory outside the machine

  struct CState {
    std::vector<UBYTE> st_aubStack;
    SLONG st_slIP, st_slFP, st_slSP;
    std::vector<ULONG> st_aulOutside;
  };

  // Locals at slFP: 0..15 integers, 16 a float, 24 a pointer outside, 32 a
  // null pointer, 48 a pointer into the stack; a caller's frame below (saved
  // FP, return position 0, this pointing outside).
  void Prepare(SLONG slPos, SLONG slFP = FP) {
    // The whole stack is cleared, not just the frame, because the later comparison covers each of
    // its bytes and leftovers from the previous pass would show up as differences.
    memset(_vm_aubStack, 0, size_t(VM_STACK_SIZE));
    _vm_slFP = slFP;
    _vm_slSP = slFP + 64;
    // The values are picked to tell operations apart. -7 is below 3 as a signed number but
    // 4294967289 as an unsigned one, so the two order comparisons must disagree. 0x80000000 is the
    // smallest SLONG, whose division by -1 does not fit in 32 bits.
    vmSetAt(slFP + 0, SLONG(-7));
    vmSetAt(slFP + 4, SLONG(3));
    vmSetAt(slFP + 8, ULONG(0x80000000u));
    vmSetAt(slFP + 12, SLONG(1));
    vmSetAt(slFP + 16, FLOAT(-2.5f));
    vmSetAt<void *>(slFP + 24, svsp_aulOutside);
    vmSetAt<void *>(slFP + 32, nullptr);
    vmSetAt<void *>(slFP + 48, _vm_aubStack + slFP + 44);
    // A return needs a saved frame pointer below the current frame. For the lowest frame tested, 3
    // * P + 16, this gives exactly 0, the bottom of the stack. Return position 0 holds the OP_END
    // that begins the module's code, so a return ends the run.
    vmSetAt<SQUAD>(slFP - P, slFP - 3 * P - 16);
    vmSetAt<SQUAD>(slFP - 2 * P, 0);
    vmSetAt<void *>(slFP - 3 * P, svsp_aulOutside);
    // Elements 0 and 1 are the ones the test code writes, through the pointer at 24 and through
    // this, so these two are put back for each pass.
    svsp_aulOutside[0] = 7;
    svsp_aulOutside[1] = 11;
    _vm_pscmCurrent = &smt_scm;
    _vm_slIP = slPos;
    _vm_bEnd = FALSE;
  }
  CState Capture(void) {
    return {std::vector<UBYTE>(_vm_aubStack, _vm_aubStack + VM_STACK_SIZE), _vm_slIP, _vm_slFP, _vm_slSP,
            std::vector<ULONG>(svsp_aulOutside, svsp_aulOutside + 4)};
  }
  // Runs instruction by instruction through the handlers; the count of steps.
  static UQUAD StepToEnd(void) {
    UQUAD ctSteps = 0;
    // The loop steps first and tests afterwards, so the instruction that ends the run is counted
    // too, as it is in _vm_ullInstructions.
    do {
      vmGetScriptVM()->Step();
      ctSteps++;
    } while (!_vm_bEnd);
    return ctSteps;
  }
  static void ExpectSameMachine(const CState &stRun, const CState &stByHandler) {
    EXPECT_EQ(stRun.st_slIP, stByHandler.st_slIP);
    EXPECT_EQ(stRun.st_slFP, stByHandler.st_slFP);
    EXPECT_EQ(stRun.st_slSP, stByHandler.st_slSP);
    EXPECT_EQ(stRun.st_aulOutside, stByHandler.st_aulOutside);
    // A plain truth check keeps a mismatch from printing the whole stack.
    EXPECT_TRUE(stRun.st_aubStack == stByHandler.st_aubStack);
  }
};
}  // namespace

TEST_F(ScriptVMShortPath, InstructionsLeaveWhatTheirHandlersLeave) {
  // The branch and jump cases work out their offset from w.Position(), so fWrite has to be called
  // at the very place where its instruction will stay. Code emitted between taking the position
  // and the call would shift the target.
  struct Case {
    const char *strName;
    std::function<void(CWriter &)> fWrite;
  } acase[] = {
      // clang-format off
      {"add, frame cells", [](CWriter &w) { w.Emit(OP_ADD_L, {Frame(40), Frame(0), Frame(4)}); }},
      {"subtract a constant", [](CWriter &w) { w.Emit(OP_SUB_L, {Frame(40), Frame(4), w.Constant(SLONG(9))}); }},
      {"wide frame cells", [](CWriter &w) { w.Emit(OP_MUL_LS, {FrameWide(40), FrameWide(0), FrameWide(4)}); }},
      {"constant first", [](CWriter &w) { w.Emit(OP_SUB_L, {Frame(40), w.Constant(SLONG(9)), Frame(4)}); }},
      {"signed division", [](CWriter &w) { w.Emit(OP_DIV_LS, {Frame(40), Frame(0), Frame(4)}); }},
      {"smallest by -1", [](CWriter &w) { w.Emit(OP_DIV_LS, {Frame(40), Frame(8), w.Constant(SLONG(-1))}); }},
      {"modulo by 0", [](CWriter &w) { w.Emit(OP_MOD_L, {Frame(40), Frame(4), w.Constant(ULONG(0))}); }},
      {"compound", [](CWriter &w) { w.Emit(OP_DEC_LS, {Frame(0), Frame(4)}); }},
      {"negate", [](CWriter &w) { w.Emit(OP_NEG_L, {Frame(40), Frame(8)}); }},
      {"shift past the width", [](CWriter &w) { w.Emit(OP_BIT_SHL_L, {Frame(40), Frame(4), w.Constant(ULONG(33))}); }},
      {"float", [](CWriter &w) { w.Emit(OP_MUL_F, {Frame(40), Frame(16), Frame(16)}); }},
      {"float to integer", [](CWriter &w) { w.Emit(OP_MOV_F2L, {Frame(40), Frame(16)}); }},
      {"signed to float", [](CWriter &w) { w.Emit(OP_MOV_LS2F, {Frame(40), Frame(0)}); }},
      {"signed order", [](CWriter &w) { w.Emit(OP_CMP_LT_LS, {Frame(40), Frame(0), Frame(4)}); }},
      {"unsigned order", [](CWriter &w) { w.Emit(OP_CMP_LT_L, {Frame(40), Frame(0), Frame(4)}); }},
      {"pointers", [](CWriter &w) { w.Emit(OP_CMP_NE_P, {Frame(40), Frame(24), Frame(32)}); }},
      {"through a pointer", [](CWriter &w) { w.Emit(OP_INC_L, {PointerSlot(24), Frame(4)}); }},
      {"indirect", [](CWriter &w) { w.Emit(OP_MOV_L2L, {Frame(40), Indirect(24)}); }},
      {"member of this", [](CWriter &w) { w.Emit(OP_MOV_L2L, {Member(4), Frame(4)}); }},
      {"null pointer read", [](CWriter &w) { w.Emit(OP_ADD_L, {Frame(40), PointerSlot(32), Frame(4)}); }},
      {"null pointer write", [](CWriter &w) { w.Emit(OP_MOV_L2L, {PointerSlot(32), Frame(4)}); }},
      {"pointer into the stack", [](CWriter &w) { w.Emit(OP_MOV_L2L, {PointerSlot(48), Frame(4)}); }},
      {"push", [](CWriter &w) { w.Emit(OP_PUSH_D, {Frame(8)}); }},
      {"push a constant", [](CWriter &w) { w.Emit(OP_PUSH_L, {w.Constant(ULONG(5))}); }},
      {"pop", [](CWriter &w) { w.Emit(OP_POP_P, {Frame(40)}); }},
      {"branch taken", [](CWriter &w) { w.Emit(OP_BRA_EQ, {Frame(4), w.Constant(SLONG(-w.Position() - 9))}); }},
      {"branch not taken", [](CWriter &w) { w.Emit(OP_BRA_NE, {Frame(4), w.Constant(SLONG(-w.Position() - 9))}); }},
      {"jump", [](CWriter &w) { w.Emit(OP_JUMP, {w.Constant(SLONG(-w.Position() - 8))}); }},
      {"array element", [](CWriter &w) { w.Emit(OP_ARRAY, {Frame(40), Frame(4), w.Constant(ULONG(4)), Frame(24)}); }},
      {"negative index", [](CWriter &w) { w.Emit(OP_ARRAY, {Frame(40), Frame(0), w.Constant(ULONG(4)), Frame(24)}); }},
      {"call", [](CWriter &w) { w.Emit(OP_CALL, {Frame(24), w.Constant(ULONG(0))}); }},
      {"frame entry", [](CWriter &w) { w.Emit(OP_CALL_ENTER, {w.Constant(SLONG(20)), w.Constant(SLONG(-1))}); }},
      {"frame exit", [](CWriter &w) { w.Emit(OP_CALL_EXIT, {w.Constant(UWORD(12))}); }},
      {"return", [](CWriter &w) { w.Emit(OP_RET, {}); }},
      // clang-format on
  };
  // The frame well inside the stack, and near either end, where frame
  // cells are checked one by one.
  const SLONG aslFrames[] = {FP, 3 * P + 16, VM_STACK_SIZE - 128};
  // The call case names function 0, which is this one. Its code position 0 leads straight to the
  // OP_END there, so the call ends the run and leaves its new frame on the stack to be compared.
  smt_scm.AddFunction(new CMetaGlobal("f", nullptr, 0, CDataTypeRef(), &smt_scm, MGF_SCRIPT, nullptr));
  for (const Case &c : acase) {
    const SLONG slPos = smt_w.Position();
    c.fWrite(smt_w);
    // The instruction's own OP_END; the code goes on, so that the last
    // instruction is no nearer the code's end than ordinary code.
    smt_w.Emit(OP_END, {});
    for (INDEX i = 0; i < 4; i++) smt_w.Emit(OP_BREAK, {});
    for (const SLONG slFP : aslFrames) {
      SCOPED_TRACE(std::string(c.strName) + " at frame " + std::to_string(slFP));

      // By its handler, then the OP_END wherever it went.
      Prepare(slPos, slFP);
      // The log keeps growing from case to case, so reports are counted as differences. Both ways
      // must report a bad pointer equally often.
      size_t ctReported = NewLinesWith("invalid pointer");
      const UQUAD ctSteps = StepToEnd();
      const CState stByHandler = Capture();
      const size_t ctByHandler = NewLinesWith("invalid pointer") - ctReported;

      Prepare(slPos, slFP);
      ctReported = NewLinesWith("invalid pointer");
      const UQUAD ullBefore = _vm_ullInstructions;
      vmGetScriptVM()->Run();
      EXPECT_EQ(_vm_ullInstructions - ullBefore, ctSteps);
      const CState stRun = Capture();
      EXPECT_EQ(NewLinesWith("invalid pointer") - ctReported, ctByHandler);
      ExpectSameMachine(stRun, stByHandler);
    }
  }
}

// A loop calling a function that updates memory through its this word, with
// an instruction only the handlers run in the loop, gives the same machine
// and the same instruction count either way.
TEST_F(ScriptVMShortPath, AProgramRunsAsByItsHandlers) {
  const SLONG slFunction = smt_w.Emit(OP_CALL_ENTER, {smt_w.Constant(SLONG(8)), smt_w.Constant(SLONG(-1))});
  smt_w.Emit(OP_INC_L, {Member(0), smt_w.Constant(ULONG(2))});
  smt_w.Emit(OP_MOV_L2L, {Frame(0), Member(0)});
  // The caller pushes a four-byte word before the call, and the call puts three words above it:
  // this, the return position and the saved frame pointer. Seen from the function, the pushed word
  // is at -3 * P - 4, and the result goes there.
  smt_w.Emit(OP_MOV_L2L, {Frame(-3 * P - 4), Frame(0)});
  smt_w.Emit(OP_RET, {});
  smt_scm.AddFunction(new CMetaGlobal("f", nullptr, slFunction, CDataTypeRef(), &smt_scm, MGF_SCRIPT, nullptr));
  const SLONG slStart = smt_w.Emit(OP_MOV_L2L, {Frame(40), smt_w.Constant(ULONG(0))});
  const SLONG slLoop = smt_w.Position();
  smt_w.Emit(OP_BREAK, {});
  smt_w.Emit(OP_PUSH_L, {smt_w.Constant(ULONG(0))});
  smt_w.Emit(OP_CALL, {Indirect(24), smt_w.Constant(ULONG(0))});
  // The stack pointer starts at frame offset 64, so the word pushed above lies at 64 and now holds
  // the function's result. It must be read before OP_CALL_EXIT drops those four bytes.
  smt_w.Emit(OP_ADD_L, {Frame(44), Frame(44), Frame(64 + 4 - 4)});
  smt_w.Emit(OP_CALL_EXIT, {smt_w.Constant(UWORD(4))});
  smt_w.Emit(OP_INC_L, {Frame(40), smt_w.Constant(ULONG(1))});
  smt_w.Emit(OP_CMP_LT_L, {Frame(56), Frame(40), smt_w.Constant(ULONG(10))});
  // OP_BRA_EQ jumps when its cell is not zero, so the loop repeats while the counter is below 10,
  // which makes ten passes.
  smt_w.Place(smt_w.Branch(OP_BRA_EQ, {Frame(56)}), slLoop);
  smt_w.Emit(OP_END, {});

  Prepare(slStart);
  // One pass takes 13 instructions, five of them in the function. With the first move and the
  // OP_END that makes 1 + 10 * 13 + 1 = 132 steps.
  const UQUAD ctSteps = StepToEnd();
  const CState stByHandler = Capture();

  Prepare(slStart);
  const UQUAD ullBefore = _vm_ullInstructions;
  vmGetScriptVM()->Run();
  EXPECT_EQ(_vm_ullInstructions - ullBefore, ctSteps);
  const CState stRun = Capture();
  // Ten calls add 2 each, so 7 becomes 27. Local 44 sums the value after each call, 9 up to 27,
  // which is 180.
  EXPECT_EQ(svsp_aulOutside[0], 7u + 20u);
  EXPECT_EQ(Local<ULONG>(44), 9u + 11u + 13u + 15u + 17u + 19u + 21u + 23u + 25u + 27u);
  ExpectSameMachine(stRun, stByHandler);
}

// What the run loop does not execute itself reaches the handlers, which
// report it as before.
TEST_F(ScriptVMShortPath, CallsAndFramesThatCannotRunAreTheHandlersToReport) {
  struct Case {
    const char *strName;
    std::function<void(CWriter &)> fWrite;
    SLONG slSP;
    const char *strMessage;
    // The last two cases move the frame to an end of the stack. With the frame at 40, cell -100
    // lies at -60, below the start. With it at VM_STACK_SIZE - 128, cell 126 begins two bytes
    // before the end, so a four-byte write would pass it by two.
    SLONG slFP = FP;
    SQUAD sqSavedFP = FP;  // a saved frame pointer no return accepts
  } acase[] = {
      // clang-format off
      {"function past the table", [](CWriter &w) { w.Emit(OP_CALL, {Frame(0), w.Constant(ULONG(5))}); }, FP + 64, "function 5"},
      {"call at the stack's end", [](CWriter &w) { w.Emit(OP_CALL, {Frame(0), w.Constant(ULONG(0))}); }, VM_STACK_SIZE - P, "stack overflow"},
      {"exit below the stack", [](CWriter &w) { w.Emit(OP_CALL_EXIT, {w.Constant(UWORD(0x4000))}); }, FP + 64, "stack underflow"},
      {"saved frame above the frame", [](CWriter &w) { w.Emit(OP_RET, {}); }, FP + 64, "broken frame"},
      {"negative frame size", [](CWriter &w) { w.Emit(OP_CALL_ENTER, {w.Constant(SLONG(-4)), w.Constant(SLONG(-1))}); }, FP + 64, "Invalid frame size -4"},
      {"jump past the code", [](CWriter &w) { w.Emit(OP_JUMP, {w.Constant(SLONG(0x10000))}); }, FP + 64, "Script code ends"},
      {"branch before the code", [](CWriter &w) { w.Emit(OP_BRA_NE, {Frame(40), w.Constant(SLONG(-0x10000))}); }, FP + 64, "Script code ends"},
      {"call of code past the end", [](CWriter &w) { w.Emit(OP_CALL, {Frame(0), w.Constant(ULONG(1))}); }, FP + 64, "Script code ends"},
      {"an opcode past the table", [](CWriter &w) { w.Emit(EOpcode(OP_RET + 512), {}); }, FP + 64, "Invalid opcode"},
      {"with another's low bits", [](CWriter &w) { w.Emit(EOpcode(OP_ADD_L + 512), {Frame(40), Frame(0), Frame(4)}); }, FP + 64, "Invalid opcode"},
      {"return past the code", [](CWriter &w) { w.Emit(OP_RET, {}); }, FP + 64, "Script code ends", FP, FP - 3 * P - 16},
      {"frame cell below the stack", [](CWriter &w) { w.Emit(OP_MOV_L2L, {Frame(40), Frame(-100)}); }, 40 + 64, "outside the stack", 40},
      {"frame cell above the stack", [](CWriter &w) { w.Emit(OP_MOV_L2L, {Frame(126), Frame(4)}); }, VM_STACK_SIZE - 64, "outside the stack", VM_STACK_SIZE - 128},
      // clang-format on
  };
  smt_scm.AddFunction(new CMetaGlobal("f", nullptr, 0, CDataTypeRef(), &smt_scm, MGF_SCRIPT, nullptr));
  // This function's code position lies far past the code written here. As function 1 it serves the
  // call of code past the end, while index 5 is outside the table of two.
  smt_scm.AddFunction(new CMetaGlobal("g", nullptr, 0x10000, CDataTypeRef(), &smt_scm, MGF_SCRIPT, nullptr));
  for (const Case &c : acase) {
    SCOPED_TRACE(c.strName);
    const SLONG slPos = smt_w.Position();
    c.fWrite(smt_w);
    smt_w.Emit(OP_END, {});
    smt_w.Emit(OP_BREAK, {});
    Prepare(slPos, c.slFP);
    // These writes replace what Prepare laid down and so must follow it. By default the saved
    // frame pointer equals FP, which is not below the frame and is refused; the case of a return
    // past the code supplies a valid one, so that the return position 0x10000 is what fails.
    vmSetAt<SQUAD>(c.slFP - P, c.sqSavedFP);
    vmSetAt<SQUAD>(c.slFP - 2 * P, 0x10000);
    _vm_slSP = c.slSP;
    const size_t ctBefore = NewLinesWith(c.strMessage);
    vmGetScriptVM()->Run();
    EXPECT_EQ(NewLinesWith(c.strMessage), ctBefore + 1);
  }
}
