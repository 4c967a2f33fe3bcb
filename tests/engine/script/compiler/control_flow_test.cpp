#include "tests/engine/script/compiler/codegen_test_support.h"

namespace {
using ControlFlow = CodegenTest;
using StmtCodegen = CodegenTest;
}  // namespace

// Small programs run on the machine, each printing what its control flow
// reached.
TEST_F(ControlFlow, ProgramsRunAsTheirStatementsSay) {
  const struct {
    const char *strProgram;
    const char *strOutput;
  } aCases[] = {
      // break inside an if inside a while leaves the loop
      {"{ var SLONG i = 0; while (i < 10) { i++; if (i == 3) { break; } } conLog(i); }", "3"},
      // continue in a do loop goes to the condition, which ends it
      {"{ var SLONG i = 0; var SLONG n = 0; do { i++; if (i > 2) { continue; } n++; } while (i < 5); conLog(i, n); }",
       "52"},
      // continue in a for loop goes to the increment
      {"{ var SLONG n = 0; for (var SLONG i = 0; i < 6; i++) { if (i % 2 == 1) { continue; } n += 10; } conLog(n); }",
       "30"},
      // a switch without a match or a default goes on after it
      {"{ var SLONG n = 7; switch (n) { case 1: { conLog(1); } case 2: { conLog(2); } } conLog(99); }", "99"},
      // a default written before the cases still runs; cases never fall through
      {"{ var SLONG n = 5; switch (n) { default: { conLog(0); } case 5: { conLog(5); } case 6: { conLog(6); } } }",
       "5"},
      {"{ var SLONG n = 8; switch (n) { default: { conLog(0); } case 5: { conLog(5); } } }", "0"},
      // "&&" with a zero left operand skips the right one
      {"{ var SLONG a = 0; var SLONG b = 0; var SLONG r = a && (b = 1); conLog(r, b); }", "00"},
      {"{ var SLONG a = 2; var SLONG b = 0; var SLONG r = a && (b = 1); conLog(r, b); }", "11"},
      {"{ var SLONG a = 0; var SLONG b = 0; var SLONG r = a || (b = 4); conLog(r, b); }", "14"},
      // narrow operands are whole values to "&&"
      {"{ var UBYTE u = 0; var UWORD w = 256; conLog(u && w, w && w); }", "01"},
      // branches read whole values: a zero byte beside a set one is false
      {"{ var UBYTE u = 0; var UBYTE v = 1; if (u) { conLog(1); } else { conLog(0); } }", "0"},
      {"{ var SLONG n; var SLONG *p = &n; while (p) { conLog(1); p = NULL; } }", "1"},
      // if with else and else-if chains
      {"{ var SLONG n = 2; if (n == 1) { conLog(1); } else if (n == 2) { conLog(2); } else { conLog(3); } }", "2"},
  };
  for (const auto &c : aCases) {
    EXPECT_EQ(RunText(c.strProgram), c.strOutput) << c.strProgram;
  }
}

TEST_F(ControlFlow, StringsLiveInTheirBlocks) {
  EXPECT_EQ(RunText("{ var CString s = \"ab\"; s += \"c\"; conLog(s); }"), "abc");
  // A break leaves the loop's objects destroyed before the jump: the string
  // of the body is destroyed on both ways out of it.
  const std::vector<UWORD> auw =
      CommandOpcodes("{ var SLONG i = 0; while (i < 3) { var CString s = \"x\"; i++; if (i == 2) { break; } } }");
  EXPECT_EQ(CountOf(auw, OP_CONSTRUCT_EXTERN), 1u);
  EXPECT_EQ(CountOf(auw, OP_DESTRUCT_EXTERN), 2u);
  EXPECT_TRUE(
      HasInOrder(auw, {OP_CONSTRUCT_EXTERN, OP_BRA_NE, OP_DESTRUCT_EXTERN, OP_JUMP, OP_DESTRUCT_EXTERN, OP_JUMP}));
  EXPECT_EQ(RunText("{ var SLONG i = 0; while (i < 3) { var CString s = \"x\"; i++; if (i == 2) { break; } } "
                    "conLog(i); }"),
            "2");
}

TEST_F(StmtCodegen, EmissionFollowsTheStatement) {
  // vm_compile is accepted and emits nothing; vm_execute switches 3.
  EXPECT_EQ(CommandOpcodes("vm_traceon vm_compile;"), (std::vector<UWORD>{OP_END}));
  EXPECT_EQ(CommandOpcodes("vm_traceoff vm_encode;"), (std::vector<UWORD>{OP_END}));
  EXPECT_EQ(CommandOpcodes("vm_traceon vm_execute;"), (std::vector<UWORD>{OP_TRACE_ON, OP_END}));
  EXPECT_EQ(PoolValue(Decode(ct_scm, ct_scm.scm_slEntryPos, _vm_slIP)[0].in_aslOperands[0]), 3);
  EXPECT_EQ(CommandOpcodes("{ vm_break; }"), (std::vector<UWORD>{OP_BREAK, OP_END}));

  // conWarning: a print per argument and one line end, all at level 4.
  EXPECT_EQ(CommandOpcodes("{ conWarning(1, 2.0); }"),
            (std::vector<UWORD>{OP_PRINT_LS, OP_PRINT_F, OP_PRINT_LN, OP_END}));
  const auto ain = Decode(ct_scm, ct_scm.scm_slEntryPos, _vm_slIP);
  EXPECT_EQ(PoolValue(ain[0].in_aslOperands[1]), 4);
  EXPECT_EQ(PoolValue(ain[1].in_aslOperands[1]), 4);
  EXPECT_EQ(PoolValue(ain[2].in_aslOperands[0]), 4);

  // Every statement gets a line entry at its code position.
  const INDEX ctLines = ct_scm.scm_alrLines.Count();
  CommandOpcodes("{ conLog(1);\n conLog(2); }");
  ASSERT_EQ(ct_scm.scm_alrLines.Count(), ctLines + 2);
  EXPECT_EQ(ct_scm.scm_alrLines[ctLines + 1].slr_slLine, 2);
}

TEST_F(StmtCodegen, ErrorsAreReportedPerStatement) {
  const struct {
    const char *strCommand;
    const char *strError;
  } aCases[] = {
      {"{ var SLONG i = 0; while (i < 3) { switch (i) { case 1: { continue; } } i++; } }",
       "'continue' does nothing in 'switch'"},
      {"{ sleep(1.0); }", "'sleep' and 'yield' must be used inside a state."},
      {"{ yield; }", "'sleep' and 'yield' must be used inside a state."},
      {"{ var Handle<CEntity> h; memDelete(h); }",
       "'delete' not allowed on entity classes, use '.Delete()' method instead."},
      {"{ var SLONG n; memDelete(n); }", "'delete' must be used on a handle."},
      {"{ memDelete(nothing); }", "Unknown identifier: 'nothing'."},
      {"{ conLog(nothing); }", "Unknown identifier: 'nothing'."},
      {"{ gotostate Idle; }", "Unknown identifier: 'Idle'."},
      {"{ gotostate TRUE; }", "TRUE is not a state"},
      {"{ conLog('a'); }", "Invalid constant type."},
      {"{ var SLONG a; var SLONG a; }", "multiple defition of a. Already defined in this scope."},
      {"{ var NoSuchType a; }", "Unknown data type in declaration: NoSuchType."},
      // a pointer to a type not declared (yet) is resolved when the module's
      // types are: an error without a line
      {"{ var NoSuchType *a; }", "unable to resolve data type : NoSuchType."},
      {"{ var SLONG & &a; }", "reference to a reference is not allowed."},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strCommand);
    BOOL bCompiled = TRUE;
    const std::vector<std::string> astr = CommandErrors(c.strCommand, &bCompiled);
    EXPECT_FALSE(bCompiled) << c.strCommand;
    ASSERT_EQ(astr.size(), 1u) << c.strCommand;
    EXPECT_EQ(astr[0].substr(0, strlen(c.strError)), c.strError) << c.strCommand;
  }
  // The statements after a faulty one are still compiled.
  BOOL bCompiled = TRUE;
  EXPECT_EQ(CommandErrors("{ conLog(x1); conLog(x2); }", &bCompiled).size(), 2u);
}

TEST_F(StmtCodegen, AValueReturnedFromAVoidFunctionIsReportedAndTheReturnStays) {
  sccGetState().cs_strCurrentFunction = "F";
  sccGetState().cs_iReturnValueSymbol = -1;
  BOOL bCompiled = TRUE;
  const std::vector<std::string> astr = CommandErrors("{ return 5; }", &bCompiled);
  ASSERT_EQ(astr.size(), 1u);
  EXPECT_EQ(astr[0], "function with return type 'void' can not return a value");
  EXPECT_FALSE(bCompiled);
  EXPECT_FALSE(ct_scm.scm_bCompiled);
  EXPECT_TRUE(HasInOrder(OpcodesFrom(ct_scm, ct_scm.scm_slEntryPos, _vm_slIP), {OP_RET, OP_END}));
}

TEST_F(StmtCodegen, CopiesAndProfiles) {
  CDataType *pdtPlain = Registered<CDataType_Struct>("CScPlain", 1, nullptr, ULONG(DTF_PLAIN), 8, CDataTypeRef());
  Registered<CDataType_Struct>("CScOther", 1, nullptr, ULONG(DTF_PLAIN), 8, CDataTypeRef());
  Registered<CDataType_Pointer>("CScPlain*", 1, nullptr, 0UL, CDataTypeRef(pdtPlain));
  EXPECT_TRUE(HasInOrder(CommandOpcodes("{ var CScPlain a; var CScPlain b; copy(a, b); }"),
                         {OP_LADDR, OP_LADDR, OP_COPY_EXTERN}));
  EXPECT_EQ(CommandErrors("{ var CScPlain a; var CScOther b; copy(a, b); }")[0],
            "can't copy object of type CScOther to object of type CScPlain.");
  EXPECT_EQ(CommandErrors("{ var SLONG a; var CScOther b; copy(a, b); }")[0],
            "copy destination type is not a struct, pointer or a handle. Type is: SLONG");
  // The engine declares the sample class but not its naming function.
  EXPECT_EQ(CommandErrors("{ PROFILE(\"Doors\"); }")[0],
            "Unable to generate code for PROFILE because is \"CProfileSampleManual::SetSectionName\" an unknown "
            "function.");
}
