/*
 * Drives the script machine with short hand-assembled instruction sequences and checks the
 * registers, the stack and the log they leave behind. A test writes instructions into a module
 * through a writer, sets the stack and frame registers where the starting point matters, runs from
 * the position it got back and reads the results. The tests go from call frames and damaged code
 * to calls between native and script functions, and end with the service that fills the core's
 * hooks. Hooks and registered functions are global, so a test that changes them puts them back.
 */
#include "engine/script/script_vm.h"

#include <deque>

#include "core/meta/script/binding_stub_frame.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/script/generic_call.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/type_glue.h"
#include "core/meta/types/type_registry.h"
#include "core/crash/crash_report.h"
#include "core/modules/service.h"
#include "engine/core/engine_startup.h"
#include "engine/script/bytecode.h"
#include "engine/script/script_module_file.h"
#include "engine/script/class_functions.h"
#include "tests/core/meta/meta_test_support.h"
#include "tests/support/scoped_hook.h"
#include "tests/engine/script/script_test_support.h"

namespace {

using ScriptVMFrames = ScriptMachineTest;
using ScriptVMBrokenCode = ScriptMachineTest;
using ScriptVMCalls = ScriptMachineTest;
}  // namespace

TEST_F(ScriptVMFrames, TheOutermostReturnEndsTheRun) {
  _vm_slSP = 0;
  _vm_slFP = 0;
  // Entering stores the old frame position at 0 and sets FP to P, which leaves no room below for a
  // caller's return position. The return therefore ends the run instead of jumping, after dropping
  // the 16 bytes of locals: SP goes from P + 16 back to P.
  const SLONG slPos = smt_w.Emit(OP_CALL_ENTER, {smt_w.Constant(SLONG(16)), smt_w.Constant(SLONG(-1))});
  const SLONG slRet = smt_w.Emit(OP_RET, {});
  smt_w.Emit(OP_END, {});
  Run(slPos);
  EXPECT_TRUE(_vm_bEnd);
  EXPECT_EQ(_vm_slIP, slRet + 4);  // the return left the position alone
  EXPECT_EQ(_vm_slFP, P);
  EXPECT_EQ(_vm_slSP, P);
}

TEST_F(ScriptVMFrames, ANestedReturnLeavesTheCallersArgumentsAndEndsAtPositionZero) {
  // A native caller's frame: an argument, the this word, return position 0.
  const SLONG slOuterFP = _vm_slFP;
  // Entering adds the saved frame position itself, so FP becomes slThis + 3P. Counted from there,
  // the saved FP is at -P, the return position at -2P, the this word at -3P and the four-byte
  // argument at -3P - 4.
  vmPushValue(SLONG(41));
  const SLONG slThis = _vm_slSP;
  vmPushPointer(this);
  vmPushZeros(P);
  const SLONG slPos = smt_w.Emit(OP_CALL_ENTER, {smt_w.Constant(SLONG(8)), smt_w.Constant(SLONG(-1))});
  // The argument lies below the three frame words; the this word at FP - 3P.
  smt_w.Emit(OP_ADD_L, {Frame(-3 * P - 4), Frame(-3 * P - 4), smt_w.Constant(SLONG(1))});
  // The return moves SP below this local but does not wipe it, so the last check can still read
  // the copy at slThis + 3P.
  smt_w.Emit(OP_MOV_P2P, {Frame(0), Frame(-3 * P)});
  smt_w.Emit(OP_RET, {});
  Run(slPos);
  EXPECT_TRUE(_vm_bEnd);  // by the OP_END at position 0
  // An instruction without operands is 4 bytes long, so 4 is the position just after the one at 0.
  EXPECT_EQ(_vm_slIP, 4);
  EXPECT_EQ(_vm_slSP, slThis);  // the old FP - 3P
  EXPECT_EQ(_vm_slFP, slOuterFP);
  EXPECT_EQ(vmGetAt<SLONG>(slThis - 4), 42);
  EXPECT_EQ(vmGetAt<void *>(slThis + 3 * P), this);
}

TEST_F(ScriptVMFrames, LocalsMayEndJustBelowTheStacksEnd) {
  _vm_slSP = 0;
  _vm_slFP = 0;
  // Entering adds P for the saved frame position and then the locals: P + (0x3FFF - P) puts SP at
  // 0x3FFF. One byte more would make it 0x4000, which is refused.
  const SLONG slFits = smt_w.Emit(OP_CALL_ENTER, {smt_w.Constant(SLONG(0x3FFF - P)), smt_w.Constant(SLONG(-1))});
  smt_w.Emit(OP_END, {});
  Run(slFits);
  EXPECT_EQ(_vm_slSP, 0x3FFF);
  EXPECT_EQ(NewLinesWith("stack overflow"), 0u);

  _vm_slSP = 0;
  _vm_slFP = 0;
  const SLONG slOverflows = smt_w.Emit(OP_CALL_ENTER, {smt_w.Constant(SLONG(0x4000 - P)), smt_w.Constant(SLONG(-1))});
  smt_w.Emit(OP_END, {});
  Run(slOverflows);
  EXPECT_EQ(NewLinesWith("Fatal error in script execution: stack overflow."), 1u);
  // Only that run ended, and it left the registers as it found them: the
  // next one runs.
  EXPECT_EQ(_vm_slSP, 0);
  EXPECT_EQ(_vm_slFP, 0);
  Run(slFits);
  EXPECT_EQ(_vm_slSP, 0x3FFF);
}

// Each case writes one damaged snippet and returns the position where it starts. The run has to
// come back to the test with the matching message logged exactly once.
TEST_F(ScriptVMBrokenCode, EndsTheRunWithAReportedError) {
  struct Case {
    const char *strName;
    std::function<SLONG(CWriter &)> fWrite;
    const char *strMessage;
  } acase[] = {
      {"truncated operand",
       [](CWriter &w) {
         const SLONG sl = w.Position();
         w.Append(Bytes(UWORD(OP_ADD_L)));
         w.Append(Bytes(UWORD(0x0111)));
         w.Append({0, 0});  // two of three operands
         return sl;
       },
       "Script code ends inside the instruction"},
      {"kind 11",
       [](CWriter &w) {
         return w.Emit(OP_MOV_L2L, {Frame(0), Raw(11, {})});
       },
       "Invalid operand kind 11"},
      {"opcode 252",
       [](CWriter &w) {
         const SLONG sl = w.Position();
         w.Append(Bytes(UWORD(252)));
         w.Append(Bytes(UWORD(0)));
         return sl;
       },
       "Invalid opcode 252"},
      {"opcode past the table",
       [](CWriter &w) {
         const SLONG sl = w.Position();
         w.Append(Bytes(UWORD(VM_OPCODE_COUNT)));
         w.Append(Bytes(UWORD(0)));
         return sl;
       },
       "Invalid opcode"},
      {"string index past its table",
       [](CWriter &w) {
         return w.Emit(OP_MOV_S, {Frame(0), StringConstant(5)});
       },
       "string constant 5"},
      {"constant past the pool",
       [](CWriter &w) {
         return w.Emit(OP_MOV_L2L, {Frame(0), Pool(1000000)});
       },
       "constant 1000000"},
      {"frame cell past the stack",
       [](CWriter &w) {
         // With FP at 64 this cell starts at 0x4000 - 2, so two of its four bytes would lie beyond
         // the stack. The start alone is still inside, which means the check has to count the
         // cell's size too.
         return w.Emit(OP_MOV_L2L, {Frame(0), FrameWide(0x4000 - 64 - 2)});
       },
       "outside the stack"},
      {"code running off its end", [](CWriter &w) { return w.Emit(OP_BREAK, {}); },
       "Script code ends inside the instruction"},
      {"pushes past the stack",
       [](CWriter &w) {
         const SLONG sl = w.Emit(OP_PUSH_D, {Frame(0)});
         // The offset counts from the end of the jump, which is 8 bytes long. If the push is at
         // 100 and the jump at 108, the offset is -16, and 108 + 8 - 16 leads back to 100. The
         // loop has no exit of its own and ends only by the error.
         w.Emit(OP_JUMP, {w.Constant(SLONG(sl - w.Position() - 8))});
         return sl;
       },
       "stack overflow"},
      {"pops below the stack",
       [](CWriter &w) {
         const SLONG sl = w.Emit(OP_POP_D, {Frame(0)});
         w.Emit(OP_JUMP, {w.Constant(SLONG(sl - w.Position() - 8))});
         return sl;
       },
       "stack underflow"},
      {"block past the stack",
       [](CWriter &w) {
         // 0x4000 bytes would fit from stack position 0, but frame cell 0 is at 64, so the block
         // would end 64 bytes too far.
         return w.Emit(OP_STOSB, {Frame(0), w.Constant(ULONG(0x4000)), w.Constant(SLONG(0)), Frame(0)});
       },
       "leaves the memory"},
  };
  for (const Case &c : acase) {
    SCOPED_TRACE(c.strName);
    // A new module for each case keeps its string table and constant pool free of what other cases
    // added; the index cases depend on that.
    CScriptModule scm;
    CWriter w(scm);
    const SLONG slPos = c.fWrite(w);
    _vm_slFP = 64;
    _vm_slSP = 128;
    // Some cases expect the same message, such as the truncated operand and the code running off
    // its end, so the count is taken relative to the lines already logged.
    const size_t ctBefore = NewLinesWith(c.strMessage);
    RunAt(scm, slPos);
    EXPECT_EQ(NewLinesWith(c.strMessage), ctBefore + 1);
    EXPECT_FALSE(_vm_bHalted);
    // The module is a local of this loop, so the machine must not keep pointing at it after the
    // iteration.
    _vm_pscmCurrent = nullptr;
  }
}

namespace {
CString svt_strSeen;
void SeeText(CString str) { svt_strSeen = str; }

// The registry is given the address of a record in here. A deque does not move its elements when
// one is added at the end, so such addresses stay valid.
std::deque<CMetaGlobal> &TestGlobals(void) {
  static std::deque<CMetaGlobal> amg;
  return amg;
}

CDataType_Function *NewSignature(const char *strName, std::vector<CDataType *> apdtArgs) {
  CDataType_Function *pdtf = NewTypeRecord<CDataType_Function>(strName, 1, static_cast<CDataTypeFunctions *>(nullptr),
                                                               0UL, CDataTypeRef(), CDataTypeRef());
  pdtf->dtfn_aargArguments.New(INDEX(apdtArgs.size()));
  for (size_t i = 0; i < apdtArgs.size(); i++) {
    // Arguments are stored last first: for {A, B}, B goes to index 0 and A to index 1.
    pdtf->dtfn_aargArguments[INDEX(apdtArgs.size() - 1 - i)].arg_dtrType = CDataTypeRef(apdtArgs[i]);
  }
  return pdtf;
}
}  // namespace

TEST_F(ScriptVMCalls, ABindingStubReadsAStringThatTheMachinePushed) {
  const SLONG slPos = smt_w.Emit(OP_PUSH_S, {smt_w.String("from the script")});
  smt_w.Emit(OP_PUSH_P, {Frame(0)});  // the object slot: null
  smt_w.Emit(OP_END, {});
  const SLONG slBase = _vm_slSP;
  Run(slPos);
  ASSERT_EQ(_vm_slSP, slBase + 2 * P);
  stbStub<&SeeText>();
  EXPECT_STREQ(svt_strSeen.Text(), "from the script");
  // The stub leaves its arguments on the stack. The object slot lies on top and has to go first,
  // so that the string is what the next pop finds and deletes.
  _vm_slSP -= P;
  vmPopDeleteString();
}

TEST_F(ScriptVMCalls, TheGenericCallRunsAScriptFunctionThatPrintsItsArgument) {
  mdRegisterBuiltInTypes();
  mdProcessModuleDeclarations("Core");
  mdUpdateDataTypes();
  // void svtPrint(CString str): the argument lies below the three frame words.
  const SLONG slFunction = smt_w.Emit(OP_CALL_ENTER, {smt_w.Constant(SLONG(0)), smt_w.Constant(SLONG(-1))});
  // The this word is at -3P, and a string takes one slot, so the argument starts at -4P.
  smt_w.Emit(OP_PRINT_S, {Frame(-4 * P), smt_w.Constant(INDEX(0))});
  smt_w.Emit(OP_RET, {});
  CMetaGlobal &mg = TestGlobals().emplace_back("svtPrint", nullptr, slFunction,
                                               CDataTypeRef(NewSignature("svtPrint", {mdGetType<CString>()})), &smt_scm,
                                               MGF_SCRIPT, nullptr);
  mdRegisterMetaGlobal(&mg);
  void (*pfRunBefore)(void) = vm_pfRun;
  // The generic call reaches the machine through this hook, so it has to be set before the call
  // and is restored right after it.
  vm_pfRun = &vmRun;
  CVariantList vl;
  vl.Add(CVariant::FromString("argument text"));
  const SLONG slSP = _vm_slSP;
  vmGenericFunctionCall(nullptr, nullptr, "svtPrint", &vl, TRUE);
  vm_pfRun = pfRunBefore;
  mdUnregisterMetaGlobal(&mg);
  EXPECT_EQ(NewLinesWith(" argument text "), 1u);
  EXPECT_EQ(_vm_slSP, slSP);
  // A bare run leaves this flag set, as the frame tests show; the generic call must hand it back
  // clear.
  EXPECT_FALSE(_vm_bEnd);
}

namespace {
// The lambda given to engRunApplication captures nothing, so it leaves its findings in these
// globals for the checks after the run.
BOOL svt_bRunFilled = FALSE;
BOOL svt_bCrashHookFilled = FALSE;
BOOL svt_bDefinitionHandler = FALSE;
BOOL svt_bFindFilled = FALSE;

// The handler that loads a module definition, looked up as the stock would.
BOOL HasDefinitionHandler(void) {
  const CDynamicContainer<CResourceFileType> &crft = resGetLoadFileTypes();
  for (INDEX i = 0; i < crft.Count(); i++) {
    // A matching name is not enough: a file type of another class that accepts the name is passed
    // over and the search goes on.
    if (crft[i]->MatchesName(CString("Scripts/Game.scm")) &&
        dynamic_cast<CScriptModuleFileType *>(crft[i]) != nullptr) {
      return TRUE;
    }
  }
  return FALSE;
}
}  // namespace

TEST(ScriptVMWiring, TheMachinesServiceFillsTheCoresHooksWhileItRuns) {
  void (*pfRunBefore)(void) = vm_pfRun;
  CrhScriptStackHook pfCrashBefore = crh_pfScriptStackHook;
  // The three hooks are emptied first, so whatever the application sees in them was put there
  // during its run.
  CScopedHook shFind(vm_pfFindScriptFunction, nullptr);
  vm_pfRun = nullptr;
  crh_pfScriptStackHook = nullptr;
  svcSetStartTypeOverride(IDENT::FromText("Service.ScriptInterface"), SST_MANUAL);
  engRunApplication(
      [] {
        svt_bRunFilled = vm_pfRun == &vmRun;
        svt_bFindFilled = vm_pfFindScriptFunction == &vmFindScriptFunction;
        svt_bCrashHookFilled = crh_pfScriptStackHook == &vmWriteStackToReport;
        svt_bDefinitionHandler = HasDefinitionHandler();
      },
      "", 0, "notimer nozips");
  EXPECT_TRUE(svt_bRunFilled);
  EXPECT_TRUE(svt_bCrashHookFilled);
  EXPECT_TRUE(svt_bDefinitionHandler);
  EXPECT_TRUE(svt_bFindFilled);
  // The core's end stops the service, and the hooks are empty again.
  EXPECT_EQ(vm_pfRun, nullptr);
  EXPECT_EQ(vm_pfFindScriptFunction, nullptr);
  EXPECT_EQ(crh_pfScriptStackHook, nullptr);
  // The checks above are EXPECTs, which do not leave the test, so these two hooks are restored
  // even when one fails.
  vm_pfRun = pfRunBefore;
  crh_pfScriptStackHook = pfCrashBefore;
}
