/*
 * Checks how an operator is turned into code, on two paths. For basic types a matrix lookup takes
 * an operator index and an operand type column and gives an opcode; for struct operands a call
 * goes to a registered function whose name joins the operator's prefix with the operand type
 * names. Compiled commands are judged by their opcodes, by the first error, or by decoding the
 * code from the module's entry position up to _vm_slIP. That range reflects the latest compile, so
 * each decode has to come right after the command it examines.
 */
#include "engine/script/compiler/operator_code.h"

#include "engine/script/compiler/compiler_state.h"
#include "engine/script/compiler/operator_table.h"
#include "engine/script/compiler/script_tokens.h"
#include "tests/engine/script/compiler/codegen_test_support.h"

namespace {
using OperatorSelect = CodegenTest;

// Adds to the plain fixture a Vec struct, a smart pointer to it and the operator functions that
// the tests call or fail to call. The set is chosen with gaps: nothing is registered for "*" or
// "--", and the tests rely on that for their error cases.
class OperatorFunction : public CodegenTest {
protected:
  CDataType_Struct *of_pdtsVec = nullptr;
  CDataType *of_pdtPtrToVec = nullptr;
  std::vector<CMetaGlobal *> of_apmgInstances;

  void SetUp(void) override {
    CodegenTest::SetUp();
    // The types come before the functions, because the pointer type and the signatures below take
    // these pointers.
    of_pdtsVec = Registered<CDataType_Struct>("Vec", 1, nullptr, ULONG(DTF_PLAIN), 12, CDataTypeRef());
    of_pdtPtrToVec = Registered<CDataType_SmartPointer>("Ptr<Vec>", 1, nullptr, 0UL, CDataTypeRef(of_pdtsVec));
    ct_scm.scm_apdtExternalTypes.Push(of_pdtsVec);
    Operator("operatorAdd_VecVec", {of_pdtsVec, of_pdtsVec});
    Operator("operatorAddAssign_VecVec", {of_pdtsVec, of_pdtsVec});
    // The list runs from the last operand to the first, so Ptr<Vec> is the left operand here. The
    // name spells the types from left to right, with the template brackets flattened to PtrToVec.
    Operator("operatorAdd_PtrToVecVec", {of_pdtsVec, of_pdtPtrToVec});
    Operator("operatorIncrement_Vec", {of_pdtsVec});
    // Three operands under a two-operand name: "v - w" finds this function by name and then fails
    // on the count, which the error cases below expect.
    Operator("operatorSub_VecVec", {of_pdtsVec, of_pdtsVec, of_pdtsVec});
  }
  // A host operator function returning a Vec, listed among the module's
  // data instances.
  void Operator(const char *strName, std::initializer_list<CDataType *> apdtLastFirst) {
    CMetaGlobal *pmg = Function(strName, Signature(strName, of_pdtsVec, apdtLastFirst), 0);
    // The position in this array is the number that a compiled call refers to, and what InstanceOf
    // returns.
    ct_scm.scm_apmgDataInstances.Push(pmg);
    of_apmgInstances.push_back(pmg);
  }
  // Finds a function by its name text, giving an index that can be compared with CalledInstances.
  // An unlisted name gives -1, which is no valid position.
  INDEX InstanceOf(const char *strName) {
    for (INDEX i = 0; i < ct_scm.scm_apmgDataInstances.Count(); i++) {
      if (strcmp(ct_scm.scm_apmgDataInstances[i]->mg_idName.GetText(), strName) == 0) return i;
    }
    return -1;
  }
  // The data instances the code's external calls name.
  std::vector<SLONG> CalledInstances(void) {
    // Kept in code order with repeats, so two calls of one function give two entries.
    std::vector<SLONG> asl;
    for (const CInstruction &in : Decode(ct_scm, ct_scm.scm_slEntryPos, _vm_slIP)) {
      // Operand 1 holds a place in the constant pool, not the instance index itself, so it is
      // resolved through PoolValue.
      if (in.in_uwOpcode == OP_CALL_EXTERN) asl.push_back(PoolValue(in.in_aslOperands[1]));
    }
    return asl;
  }
};
}  // namespace

TEST_F(OperatorSelect, TheMatrixGivesEachOperatorItsInstruction) {
  const struct {
    // This is the eo_slIndex of a script operator, not its row: 11 is "=", 40 is "cross" and 41 is
    // the "dot" keyword.
    INDEX iOperator;
    INDEX iColumn;
    // Either an opcode or a marker. The two markers differ: operator 6 gives OPM_NO_CODE on DOUBLE
    // and SBYTE, but OPM_UNSUPPORTED on CSTRING. Signedness matters only for some operators: SLONG
    // and ULONG share OP_ADD_L but multiply with OP_MUL_LS and OP_MUL_L.
    SLONG slOpcode;
  } aCases[] = {
      {4, BTY_FLOAT, OPM_UNSUPPORTED},  // "%" on FLOAT
      {0, BTY_CSTRING, OP_ADD_S},       {1, BTY_CSTRING, OPM_UNSUPPORTED}, {6, BTY_DOUBLE, OPM_NO_CODE},
      {6, BTY_SBYTE, OPM_NO_CODE},      {6, BTY_CSTRING, OPM_UNSUPPORTED}, {2, BTY_SLONG, OP_MUL_LS},
      {2, BTY_ULONG, OP_MUL_L},         {0, BTY_SLONG, OP_ADD_L},          {0, BTY_ULONG, OP_ADD_L},
      {21, BTY_SWORD, OP_CMP_LT_WS},    {17, BTY_IDENT, OP_CMP_EQ_ID},     {11, BTY_IDENT, OP_MOV_ID2ID},
      {36, BTY_UBYTE, OP_BIT_SHR_B},    {40, BTY_FLOAT, OPM_UNSUPPORTED},  {41, BTY_DOUBLE, OPM_UNSUPPORTED},
      {37, BTY_SLONG, OPM_UNSUPPORTED}, {42, BTY_SLONG, OPM_UNSUPPORTED},  {9, BTY_UWORD, OP_INC_W},
      {10, BTY_SBYTE, OP_DEC_BS},       {25, BTY_FLOAT, OPM_UNSUPPORTED},
  };
  for (const auto &c : aCases) {
    EXPECT_EQ(sccGetOperatorOpcode(c.iOperator, c.iColumn), c.slOpcode) << c.iOperator << " " << c.iColumn;
  }
  // Conversion rows, and print, push and pop.
  EXPECT_EQ(sccGetMatrixOpcode(BTY_SLONG, BTY_DOUBLE), OP_MOV_LS2D);
  EXPECT_EQ(sccGetMatrixOpcode(OPM_PRINT_ROW, BTY_SWORD), OP_PRINT_WS);
  EXPECT_EQ(sccGetMatrixOpcode(OPM_PUSH_ROW, BTY_SLONG), OP_PUSH_L);
  EXPECT_EQ(sccGetMatrixOpcode(OPM_POP_ROW, BTY_IDENT), OP_POP_ID);
  // The first row and the first column past the end are answered as unsupported, like a
  // combination that has no instruction.
  EXPECT_EQ(sccGetMatrixOpcode(OPM_ROWS, 0), OPM_UNSUPPORTED);
  EXPECT_EQ(sccGetMatrixOpcode(0, BTY_COUNT), OPM_UNSUPPORTED);
  // An enumeration selects the ULONG column.
  CDataType *pdtEnum = Registered<CDataType_ValueField>("EOsMode", 1, nullptr, 0UL, 4, 0UL);
  EXPECT_EQ(sccGetOperandColumn(pdtEnum), BTY_ULONG);
  EXPECT_EQ(sccGetOperatorOpcode(2, sccGetOperandColumn(pdtEnum)), OP_MUL_L);
  // A type without a column gives -1, so the result needs a check before it is used as an index.
  EXPECT_EQ(sccGetOperandColumn(Type("void*")), -1);
}

// The prefix is not a plain respelling of the token: CMP_NE becomes CmpNotEqual, and the cross and
// dot keywords have prefixes as well. A token without one still yields text, "Unknown error", not
// an empty string.
TEST_F(OperatorSelect, OperatorFunctionsAreNamedByTheirToken) {
  EXPECT_EQ(std::string(sccGetOperatorFunctionPrefix(TID_OP_ADD).Text()), "operatorAdd");
  EXPECT_EQ(std::string(sccGetOperatorFunctionPrefix(TID_OP_CMP_NE).Text()), "operatorCmpNotEqual");
  EXPECT_EQ(std::string(sccGetOperatorFunctionPrefix(TID_OP_BIT_SHR_ASSIGN).Text()), "operatorBitShrAssign");
  EXPECT_EQ(std::string(sccGetOperatorFunctionPrefix(TID_KWD_CROSS).Text()), "operatorCross");
  EXPECT_EQ(std::string(sccGetOperatorFunctionPrefix(TID_KWD_DOT).Text()), "operatorDot");
  EXPECT_EQ(std::string(sccGetOperatorTokenName(TID_OP_ELIPSIS).Text()), "TID_OP_ELIPSIS");
  EXPECT_EQ(std::string(sccGetOperatorFunctionPrefix(TID_OP_SCOPE).Text()), "Unknown error");
}

TEST_F(OperatorSelect, CommandsCompileTheSelectedInstructions) {
  // The 6 is moved into a, the product goes to a temporary, and that is moved into b. The ULONG
  // version below differs only in the multiply.
  EXPECT_EQ(CommandOpcodes("{ var SLONG a = 6; var SLONG b = a * 2; }"),
            (std::vector<UWORD>{OP_MOV_L2L, OP_MUL_LS, OP_MOV_L2L, OP_END}));
  EXPECT_EQ(CommandOpcodes("{ var ULONG a = 6; var ULONG b = a * 2; }"),
            (std::vector<UWORD>{OP_MOV_L2L, OP_MUL_L, OP_MOV_L2L, OP_END}));
  // The matrix marks "cross" on FLOAT as unsupported, and in a command that surfaces as this
  // error.
  const std::vector<std::string> astr = CommandErrors("{ var FLOAT f = 1.0 cross 2.0; }");
  ASSERT_GE(astr.size(), 1u);
  EXPECT_EQ(astr[0], "invalid type combination in an expression.");
  // Division truncates toward zero, so -7 / 2 is -3 and -7 % 3 is -1. conLog puts nothing between
  // its values: -3, -1, -21 and xy run together.
  EXPECT_EQ(RunText("{ var SLONG a = -7; conLog(a / 2, a % 3, a * 3, \"x\" + \"y\"); }"), "-3-1-21xy");
}

TEST_F(OperatorFunction, ClassOperandsCallTheFunctionNamedAfterTheirTypes) {
  // v + w: the operands pushed right first, then the return slot; the result
  // is a new temporary copied into r.
  const std::vector<UWORD> auw = CommandOpcodes("{ var Vec v; var Vec w; var Vec r; r = v + w; }");
  // After the call OP_POP_N takes the result, OP_CALL_EXIT drops the operands, and OP_MOVN does
  // the copy into r.
  EXPECT_TRUE(HasInOrder(auw, {OP_PUSH_N, OP_PUSH_N, OP_PUSH_N, OP_CALL_EXTERN, OP_POP_N, OP_CALL_EXIT, OP_MOVN}));
  EXPECT_EQ(CalledInstances(), (std::vector<SLONG>{InstanceOf("operatorAdd_VecVec")}));
  const std::vector<CInstruction> ain = Decode(ct_scm, ct_scm.scm_slEntryPos, _vm_slIP);
  for (const CInstruction &in : ain) {
    if (in.in_uwOpcode == OP_CALL_EXIT) {
      // Two Vec operands of 12 each make 24; the return slot is not part of it.
      EXPECT_EQ(PoolValue(in.in_aslOperands[0]), 24);
    }
  }

  // v += w pops the result back into v.
  CommandOpcodes("{ var Vec v; var Vec w; v += w; }");
  EXPECT_EQ(CalledInstances(), (std::vector<SLONG>{InstanceOf("operatorAddAssign_VecVec")}));
  const std::vector<CInstruction> ainAssign = Decode(ct_scm, ct_scm.scm_slEntryPos, _vm_slIP);
  // v is declared first, so the first instruction constructs it and its operand 0 is where v
  // lives. Declaring another variable before v would break the comparison below.
  const CInstruction &inFirstConstruct = ainAssign[0];
  for (const CInstruction &in : ainAssign) {
    if (in.in_uwOpcode == OP_POP_N) {
      EXPECT_EQ(in.in_aslOperands[0], inFirstConstruct.in_aslOperands[0]);
    }
  }

  // Prefix and postfix "++" call one function.
  CommandOpcodes("{ var Vec v; v++; ++v; }");
  // The expected list holds the index twice, once for "v++" and once for "++v".
  const SLONG slIncrement = InstanceOf("operatorIncrement_Vec");
  EXPECT_EQ(CalledInstances(), (std::vector<SLONG>{slIncrement, slIncrement}));
}

TEST_F(OperatorFunction, NamesFollowFlatTypeNamesAndCountsAreChecked) {
  // The call compiler is driven directly here, with a hand-made node that carries just the "+"
  // token and its operator row.
  CLexToken tok;
  tok.lt_slID = '+';
  CParseNode pn(PNK_OPERATOR, &tok);
  pn.pn_popOperator = oprFindInfix('+', opr_aeoScript);
  vmInitStack();
  INDEX iResult = -1;
  // Two temporaries serve as the compiled operands, left one first. Their types give operatorAdd_
  // followed by PtrToVec and Vec, and iResult receives the symbol of the returned Vec.
  sccCompileBinaryOperatorCall(&pn, iResult, Table().AddTemporary(of_pdtPtrToVec), Table().AddTemporary(of_pdtsVec));
  EXPECT_EQ(CalledInstances(), (std::vector<SLONG>{InstanceOf("operatorAdd_PtrToVecVec")}));
  EXPECT_EQ(sccGetSymbolType(iResult), of_pdtsVec);

  // "v - w" finds its function but with three operands; "v * w" and "v--" find none. Only the
  // first reported error is compared.
  const struct {
    const char *strCommand;
    const char *strError;
  } aCases[] = {
      {"{ var Vec v; var Vec w; var Vec r; r = v - w; }", "invalid number of operands."},
      {"{ var Vec v; var Vec w; var Vec r; r = v * w; }", "operation not supported on used types."},
      {"{ var Vec v; v--; }", "operation not supported on used types."},
  };
  for (const auto &c : aCases) {
    const std::vector<std::string> astr = CommandErrors(c.strCommand);
    ASSERT_GE(astr.size(), 1u) << c.strCommand;
    EXPECT_EQ(astr[0], c.strError) << c.strCommand;
  }
}
