#include "engine/script/compiler/expression_types.h"

#include "tests/engine/script/compiler/codegen_test_support.h"

namespace {
class ExprTypeCheck : public CodegenTest {
protected:
  void SetUp(void) override {
    CodegenTest::SetUp();
    CDataType *pdtBase = Registered<CDataType_Struct>("CEtBase", 1, nullptr, ULONG(DTF_PLAIN), 12, CDataTypeRef());
    Registered<CDataType_Struct>("CEtDerived", 1, nullptr, ULONG(DTF_PLAIN), 16, CDataTypeRef(pdtBase));
  }
};
}  // namespace

TEST_F(ExprTypeCheck, OperationsCompileToTheirInstructions) {
  const struct {
    const char *strCommand;
    std::vector<UWORD> auwOpcodes;
  } aCases[] = {
      // negation into a new temporary; unary plus is the operand itself
      {"{ var SLONG a = 1; var SLONG b = -a; }", {OP_MOV_L2L, OP_NEG_L, OP_MOV_L2L, OP_END}},
      {"{ var SLONG a = 1; var SLONG b = +a; }", {OP_MOV_L2L, OP_MOV_L2L, OP_END}},
      // postfix: the old value copied with the type's own move, then the step
      {"{ var SWORD s; s++; }", {OP_MOV_W2W, OP_INC_WS, OP_END}},
      // SLONG + FLOAT computes as FLOAT; comparisons give ULONG
      {"{ var SLONG a; var FLOAT f; var FLOAT r = a + f; }", {OP_MOV_LS2F, OP_ADD_F, OP_MOV_F2F, OP_END}},
      {"{ var SLONG a; var FLOAT f; var ULONG r = a < f; }", {OP_MOV_LS2F, OP_CMP_LT_F, OP_MOV_L2L, OP_END}},
      // pointers: differences and comparisons pointer-wide
      {"{ var CEtBase *p; var CEtBase *q; var SLONG d = q - p; }", {OP_SUB_P, OP_MOV_L2L, OP_END}},
      {"{ var CEtBase *p; var CEtBase *q; var SLONG d = q >= p; }", {OP_CMP_GE_P, OP_MOV_L2L, OP_END}},
      {"{ var CEtBase *p; var SLONG d = p == NULL; }", {OP_MOV_L2P, OP_CMP_EQ_P, OP_MOV_L2L, OP_END}},
      // a handle against NULL compares the object it names
      {"{ var Handle<CEtBase> h; var SLONG d = h == NULL; }",
       {OP_LEA_CMP, OP_MOV_L2P, OP_CMP_EQ_P, OP_MOV_L2L, OP_END}},
      {"{ var Handle<CEtBase> h; var Handle<CEtBase> g; var SLONG d = h != g; }", {OP_CMP_NE_L, OP_MOV_L2L, OP_END}},
      // a derived pointer into a base pointer, whole
      {"{ var CEtDerived *d; var CEtBase *b = d; }", {OP_MOV_P2P, OP_END}},
      {"{ var CEtBase *b = NULL; }", {OP_MOV_L2P, OP_END}},
      // compound assignments convert the right side first
      {"{ var FLOAT f; f += 2; }", {OP_MOV_LS2F, OP_ADD_F, OP_END}},
      // dereferencing reads through the pointer's cell
      {"{ var SLONG a[2]; var SLONG *p = a; var SLONG v = *p; }", {OP_LADDR, OP_MOV_L2L, OP_END}},
  };
  for (const auto &c : aCases) {
    EXPECT_EQ(CommandOpcodes(c.strCommand), c.auwOpcodes) << c.strCommand;
  }
  // Pointers step by their target's size.
  CommandOpcodes("{ var CEtBase *p; p++; ++p; p--; }");
  for (const CInstruction &in : Decode(ct_scm, ct_scm.scm_slEntryPos, _vm_slIP)) {
    if (in.in_uwOpcode == OP_INC_P || in.in_uwOpcode == OP_DEC_P) {
      EXPECT_EQ(PoolValue(in.in_aslOperands[1]), 12);
    }
  }
}

TEST_F(ExprTypeCheck, RefusalsNameWhatIsWrong) {
  const struct {
    const char *strCommand;
    const char *strError;
  } aCases[] = {
      {"{ var CEtBase *p; var CEtBase *q; var SLONG d = p + q; }", "addition of pointers is not allowed."},
      {"{ var Ptr<CResource> p; var Ptr<CResource> q; var SLONG d = p - q; }",
       "substraction not allowed on smart pointers."},
      {"{ var CEtBase *p; var SLONG d = p * 2; }", "operation not allowed on pointers."},
      {"{ var Handle<CEtBase> h; var Handle<CEtBase> g; var SLONG d = h + g; }",
       "only comparison operations and assignement are allowed on handles."},
      {"{ var CEtBase *p; p += 1; }", "assignemnt operation not supported on pointer types."},
      {"{ 1 = 2; }", "left part of the expression is not a lvalue."},
      {"{ var SLONG a; a + 1 = 2; }", "left part of the expression is not a lvalue."},
      {"{ var FLOAT f; var SLONG &r = f; }", "error in variable initialization - invalid assignment."},
      {"{ var CEtBase *b; var CEtDerived *d = b; }", "invalid assignment of type CEtBase* to type CEtDerived*."},
      {"{ var CString s; var SLONG n = s; }", "unsupported type in assignment"},
      {"{ var CString s; var SLONG n = -s; }", "prefix operation on non-compatible type."},
      {"{ var FLOAT f; f++; }", "postfix operation on non-integral type."},
      {"{ var FLOAT f; ++f; }", "prefix operation on non-compatible type."},
      {"{ var SLONG n; var SLONG m = *n; }", "dereferencing on a non-pointer."},
      {"{ var CEtBase a; var CEtDerived b; a = b; }", "invalid assignment of type CEtDerived to type CEtBase."},
      {"{ var Handle<CEtDerived> d; var Handle<CEtBase> b; d = b; }",
       "can't assign Handle<CEtBase> to Handle<CEtDerived> because they are not related."},
      {"{ var Ptr<CResource> p; var Handle<CEtBase> h; p = h; }",
       "type CEtBase is not derived from \"CResource\", cannot assign it to a smart pointer."},
  };
  for (const auto &c : aCases) {
    const std::vector<std::string> astr = CommandErrors(c.strCommand);
    ASSERT_GE(astr.size(), 1u) << c.strCommand;
    EXPECT_EQ(astr[0], c.strError) << c.strCommand;
  }
}

TEST_F(ExprTypeCheck, PointersAndHandlesRunOnTheMachine) {
  // A pointer assigned from an array holds the array's address.
  EXPECT_EQ(RunText("{ var SLONG a[3]; a[0] = 5; a[1] = 7; a[2] = 9; var SLONG *p = a; conLog(*p); p++; conLog(*p); "
                    "*p = 70; conLog(a[1]); }"),
            "5|7|70");
  EXPECT_EQ(RunText("{ var SLONG a[3]; var SLONG b[3]; var SLONG *p = a; var SLONG *q = a; q++; q++; "
                    "var SLONG *r = b; conLog(q - p, q > p, p == q, p != NULL); }"),
            "8101");
  // Pointers to two heap objects: equal only to themselves, apart by a
  // difference that is not zero.
  EXPECT_EQ(RunText("{ var Handle<CEntityIterator> h1 = memNew(CEntityIterator); "
                    "var Handle<CEntityIterator> h2 = memNew(CEntityIterator); var CEntityIterator *p1 = h1; "
                    "var CEntityIterator *p2 = h2; var CEntityIterator *q = h1; "
                    "conLog(p1 == q, p1 != p2, p1 == p2, p2 - p1 != 0, (p1 < p2) != (p2 < p1)); "
                    "memDelete(h1); memDelete(h2); }"),
            "11011");
  // A handle of a live object is not NULL; once the object is gone it is.
  EXPECT_EQ(RunText("{ var Handle<CEntityIterator> h = memNew(CEntityIterator); conLog(h == NULL, h != NULL); "
                    "memDelete(h); conLog(h == NULL); }"),
            "01|1");
}
