/*
 * Compiles short script commands and checks them in three ways: by the text they print when run,
 * by the opcodes they compile to, and by the errors they raise. The fixture registers a host
 * function, a host class, a plain struct and an abstract class for the commands to use. The
 * operand checks decode the module ct_scm from its entry position up to _vm_slIP, so they must
 * come before another command is compiled.
 */
#include "core/meta/script/binding_stub_frame.h"
#include "engine/script/compiler/calls.h"
#include "engine/script/compiler/class_scopes.h"
#include "tests/engine/script/compiler/codegen_test_support.h"

namespace {
// A host function as scripts call it: a pointer in, a string out.
CString Describe(SLONG *psl) { return strPrintF("n=%1", psl != nullptr ? *psl : -1); }

class CallCodegen : public CodegenTest {
protected:
  CDataType_Struct *cc_pdtsClass = nullptr, *cc_pdtsPoint = nullptr;

  void SetUp(void) override {
    CodegenTest::SetUp();
    CDataType *pdtPointer = Type("SLONG*");
    // The type may already be registered, so it is looked up first and made just when missing.
    if (pdtPointer == nullptr)
      pdtPointer = Registered<CDataType_Pointer>("SLONG*", 1, nullptr, 0UL, CDataTypeRef(Type("SLONG")));
    CMetaGlobal *pmg = Function("cgDescribe", Signature("cgDescribe", Type("CString"), {pdtPointer}), 0);
    // Script calls reach Describe through its stub, so the stub's address is stored; Describe
    // itself keeps an ordinary C++ signature.
    pmg->mg_pvAddress = reinterpret_cast<void *>(stbStub<&Describe>);

    // A host class with the adapter's members, a function and a state.
    cc_pdtsClass = Registered<CDataType_Struct>("CCgActor", 1, nullptr, 0UL, 16, CDataTypeRef());
    cc_pdtsClass->AddMember(CDataTypeRef("ULONG"), "ena_ulDataType", "1", 0, 0);
    cc_pdtsClass->AddMember(CDataTypeRef("SLONG"), "ena_iCurrentState", "2", VM_SLOT_SIZE, 0);
    cc_pdtsClass->dts_adtrMemberFunctions.New(1);
    cc_pdtsClass->dts_adtrMemberFunctions[0] = CDataTypeRef(Signature("Tick", Type("void"), {}, cc_pdtsClass));
    // Tick is registered with flags 0 instead of MGF_SCRIPT, and the class gets no function table,
    // so calls of it compile to OP_CALL_EXTERN.
    Function("CCgActor::Tick", static_cast<CDataType_Function *>(cc_pdtsClass->dts_adtrMemberFunctions[0].Resolve()),
             0);

    cc_pdtsPoint = Registered<CDataType_Struct>("CCgPoint", 1, nullptr, ULONG(DTF_PLAIN), 8, CDataTypeRef());
    cc_pdtsPoint->AddMember(CDataTypeRef("SLONG"), "x", "1", 0, 0);
    cc_pdtsPoint->AddMember(CDataTypeRef("SLONG"), "y", "2", 4, 0);
    // Two dimensions, so that p.grid[1] meets the error about multi dimensional arrays.
    const SLONG aslDimensions[2] = {2, 2};
    CDataType *pdtGrid =
        Registered<CDataType_Array>("SLONG&[][]", 1, nullptr, 0UL, 16, CDataTypeRef(Type("SLONG")), 2, aslDimensions);
    cc_pdtsPoint->AddMember(CDataTypeRef(pdtGrid), "grid", "3", 8, 0);
    Registered<CDataType_Struct>("CCgAbstract", 1, nullptr, ULONG(DTF_ABSTRACT), 8, CDataTypeRef());
  }
  // Compiles in the body of the class (a state's body when a state is given).
  std::vector<UWORD> InClass(const std::string &strCommand, CDataType *pdtState, INDEX iPrimaryDepth) {
    // The class's scope must be open while the command compiles and is popped afterwards, but the
    // three fields set here are not put back. With a state, a depth of -1 gives the code of the
    // state's body, with OP_CHECKSTATE and OP_GOTOSTATE_NOW; a depth of 0 gives no check and the
    // plain OP_GOTOSTATE.
    CCompilationState &cs = sccGetState();
    cs.cs_pdtCurrentClass = cc_pdtsClass;
    cs.cs_pdtCurrentState = pdtState;
    cs.cs_iPrimaryScopeDepth = iPrimaryDepth;
    sccPushScope();
    sccDeclareClassScope(CDataTypeRef(cc_pdtsClass));
    const std::vector<UWORD> auw = CommandOpcodes(strCommand);
    sccPopScope();
    return auw;
  }
};
using MemberAccess = CallCodegen;
}  // namespace

TEST_F(CallCodegen, GlobalAndHostCallsRun) {
  EXPECT_EQ(RunText("{ conLog(mthAbsL(-5)); }"), "5");
  EXPECT_EQ(RunText("{ var SLONG n = 42; conLog(cgDescribe(&n)); }"), "n=42");
  // The address of n is pushed first, then a string for the result. After the call the string is
  // popped into s, so what is left for OP_CALL_EXIT to drop is the one pointer argument.
  EXPECT_TRUE(HasInOrder(CommandOpcodes("{ var SLONG n = 42; var CString s = cgDescribe(&n); }"),
                         {OP_LADDR, OP_PUSH_P, OP_PUSH_S, OP_CALL_EXTERN, OP_POP_S, OP_CALL_EXIT}));
  const std::vector<CInstruction> ain = Decode(ct_scm, ct_scm.scm_slEntryPos, _vm_slIP);
  for (const CInstruction &in : ain) {
    if (in.in_uwOpcode == OP_CALL_EXIT) {
      EXPECT_EQ(PoolValue(in.in_aslOperands[0]), VM_SLOT_SIZE);  // the pointer argument
    }
  }
}

TEST_F(CallCodegen, CallsAreCheckedAndDispatched) {
  const struct {
    const char *strCommand;
    const char *strError;
  } aCases[] = {
      {"{ mthAbsL(1, 2); }", "function mthAbsL takes 1 argument(s), not 2."},
      {"{ var SLONG n; n(); }", "function call on a non-function."},
      {"{ var Handle<CCgAbstract> h = memNew(CCgAbstract); }",
       "cannot create an instance of an abstract class CCgAbstract."},
      {"{ var SLONG h = memNew(SLONG); }", "creation of handles to anything except struct/class types is not allowed."},
      {"{ var CCgPoint p; var SLONG v = p.grid[1]; }", "Multi dimensional arays are not supported at the moment."},
      {"{ var SLONG n; var SLONG v = n[1]; }", "array access on a non-array."},
      {"{ var CCgPoint p; var SLONG v = p.z; }", "z is not a member of class/struct CCgPoint."},
      {"{ var SLONG n; var SLONG v = n.x; }",
       "left part of member access expression must be class/struct or pointer/handle to class/struct."},
      {"{ var SLONG n; var CCgPoint *p = cast(CCgPoint, n); }",
       "source type for a type cast must be a handle or a pointer,and type SLONG is not."},
      {"{ var CCgPoint *p; var SLONG *q = cast(SLONG, p); }",
       "destination type for a type cast must be a struct/class and type SLONG is not a struct/class."},
  };
  for (const auto &c : aCases) {
    const std::vector<std::string> astr = CommandErrors(c.strCommand);
    ASSERT_GE(astr.size(), 1u) << c.strCommand;
    // Just the first message is compared, as one mistake may bring others after it. The text must
    // match whole, so rewording a message in the compiler means changing the table too.
    EXPECT_EQ(astr[0], c.strError) << c.strCommand;
  }
  // Arrays are checked against their size before the element is reached.
  EXPECT_TRUE(HasInOrder(CommandOpcodes("{ var SLONG a[10]; a[3] = 1; }"), {OP_ARRAY_CHECK, OP_ARRAY, OP_MOV_L2L}));
  for (const CInstruction &in : Decode(ct_scm, ct_scm.scm_slEntryPos, _vm_slIP)) {
    if (in.in_uwOpcode == OP_ARRAY_CHECK) {
      // The check carries the array's declared size, 10, and not the index 3.
      EXPECT_EQ(PoolValue(in.in_aslOperands[0]), 10);
    }
  }
  EXPECT_EQ(RunText("{ var SLONG a[4]; a[2] = 5; a[3] = a[2] * 2; conLog(a[3]); }"), "10");
}

TEST_F(CallCodegen, MemberCallsUseTheEntityAndStateBodiesCheckTheirState) {
  CDataType_ScriptState dtstIdle;
  dtstIdle.dt_idName = IDENT::FromText("Idle");
  dtstIdle.dtst_dtrOwner = CDataTypeRef(cc_pdtsClass);

  // The module's engine names, bound outside the class's scope.
  CommandOpcodes("");
  // Without an object the call works on the entity below the frame; a host
  // function outside the class's table is called directly.
  const std::vector<UWORD> auw = InClass("{ Tick(); }", nullptr, 0);
  EXPECT_TRUE(HasInOrder(auw, {OP_CALL_EXTERN, OP_CALL_EXIT}));
  for (const CInstruction &in : Decode(ct_scm, ct_scm.scm_slEntryPos, _vm_slIP)) {
    if (in.in_uwOpcode != OP_CALL_EXTERN) continue;
    EXPECT_EQ(in.in_aiKinds[0], 8);
    // The object operand points three slots below the frame pointer, where a function finds the
    // object it was called on.
    EXPECT_EQ(in.in_aslOperands[0], -3 * VM_SLOT_SIZE);
    EXPECT_GE(PoolValue(in.in_aslOperands[1]), 0);
  }
  // The check depends on the body being compiled and not on the function called: at depth -1 both
  // Tick and the global mthAbsL bring one OP_CHECKSTATE.
  EXPECT_EQ(CountOf(InClass("{ Tick(); }", &dtstIdle, -1), OP_CHECKSTATE), 1u);
  EXPECT_EQ(CountOf(InClass("{ Tick(); }", &dtstIdle, 0), OP_CHECKSTATE), 0u);
  EXPECT_EQ(CountOf(InClass("{ mthAbsL(1); }", &dtstIdle, -1), OP_CHECKSTATE), 1u);

  // A latent the class does not have.
  CDataType_ScriptLatent dtslWalk;
  dtslWalk.dt_idName = IDENT::FromText("Walk");
  dtslWalk.dtsl_dtrOwner = CDataTypeRef(cc_pdtsClass);
  // The name is registered before a symbol is bound to it. The class lists no latents, so the call
  // resolves to Walk and then fails at the lookup in the class.
  sccRegisterName("Walk");
  sccDeclareSymbol("Walk", SYK_NAME, &dtslWalk);
  sccGetState().cs_pdtCurrentClass = cc_pdtsClass;
  const std::vector<std::string> astr = CommandErrors("{ Walk(); }");
  ASSERT_EQ(astr.size(), 1u);
  EXPECT_EQ(astr[0], "latent Walk does not exist in class CCgActor.");
  // The argument count is judged before the lookup in the class, hence a different first error for
  // the same missing latent.
  EXPECT_EQ(CommandErrors("{ Walk(1); }")[0], "latent takes 0 argument(s), not 1.");
}

TEST_F(MemberAccess, DotAndArrowReachMembersAlike) {
  // q holds the address of p, so q->y and q.x print 3 and 2 as "32", and the 9 written through q
  // is read back from p. The bar separates the two conLog calls.
  EXPECT_EQ(RunText("{ var CCgPoint p; p.x = 2; p.y = 3; var CCgPoint *q = &p; conLog(q->y, q.x); q->x = 9; "
                    "conLog(p.x); }"),
            "32|9");
  // A handle's member is read through the object the handle names.
  EXPECT_TRUE(HasInOrder(CommandOpcodes("{ var Handle<CCgPoint> h; var SLONG v = h.y; var SLONG w = h->y; }"),
                         {OP_LEA, OP_ADD_L2PTR, OP_MOV_L2L, OP_LEA, OP_ADD_L2PTR, OP_MOV_L2L}));
  // A cast between pointers is checked at run time.
  EXPECT_TRUE(
      HasInOrder(CommandOpcodes("{ var Handle<CCgPoint> h; var CCgPoint *p = cast(CCgPoint, h); }"), {OP_RTTC_H2PTR}));
  // A pointer already of the target class needs no check at run time, so the cast is a plain move,
  // while a cast from a handle takes OP_RTTC_H2PTR.
  EXPECT_EQ(CommandOpcodes("{ var CCgPoint *p; var CCgPoint *q = cast(CCgPoint, p); }"),
            (std::vector<UWORD>{OP_MOV_P2P, OP_END}));
}

TEST_F(CallCodegen, ScriptFunctionsGoThroughTheClassTable) {
  CDataType_Struct *pdtsScript =
      Registered<CDataType_Struct>("CCgScript", 1, nullptr, ULONG(DTF_SCRIPTDEFINED), 16, CDataTypeRef());
  pdtsScript->AddMember(CDataTypeRef("ULONG"), "ena_ulDataType", "1", 0, 0);
  pdtsScript->dts_adtrMemberFunctions.New(2);
  // The member list and the function table run in parallel: index i stands for the same function
  // in both, and the table index is what the call's operand carries.
  pdtsScript->dts_apmgFunctionTable.New(2);
  const char *const astrNames[2] = {"Run", "Glue"};
  for (INDEX i = 0; i < 2; i++) {
    CDataType_Function *pdtf = Signature(astrNames[i], Type("void"), {}, pdtsScript);
    // The extra bit is set on Glue alone. It sets its flags apart from those of Run, and its call
    // compiles to OP_CALL_NATIVE instead of OP_CALL_VIRTUAL.
    pdtf->dt_ulFlags = DTF_SCRIPTDEFINED | (i == 1 ? 0x2000 : 0);
    pdtsScript->dts_adtrMemberFunctions[i] = CDataTypeRef(pdtf);
    pdtsScript->dts_apmgFunctionTable[i] = Function(strPrintF("CCgScript::%1", astrNames[i]).Text(), pdtf, MGF_SCRIPT);
  }
  // The glue is a host function named vmCall_ followed by the class and function names, here
  // CCgScript and Glue. The last operand of the native call refers to it.
  Function("vmCall_CCgScriptGlue", Signature("vmCall_CCgScriptGlue", Type("void"), {}), 0);
  CommandOpcodes("");
  CCompilationState &cs = sccGetState();
  cs.cs_pdtCurrentClass = pdtsScript;
  cs.cs_iPrimaryScopeDepth = 0;
  // The scope is opened by hand and not through InClass, because two commands share it; it is
  // popped at the end of the test.
  sccPushScope();
  sccDeclareClassScope(CDataTypeRef(pdtsScript));
  EXPECT_TRUE(HasInOrder(CommandOpcodes("{ Run(); }"), {OP_CALL_VIRTUAL, OP_CALL_EXIT}));
  std::vector<CInstruction> ain = Decode(ct_scm, ct_scm.scm_slEntryPos, _vm_slIP);
  for (const CInstruction &in : ain) {
    if (in.in_uwOpcode != OP_CALL_VIRTUAL) continue;
    EXPECT_EQ(in.in_aslOperands[0], -3 * VM_SLOT_SIZE);
    EXPECT_EQ(PoolValue(in.in_aslOperands[1]), 0);  // the adapter's offset
    EXPECT_EQ(PoolValue(in.in_aslOperands[2]), 0);  // the slot
  }
  // A native function goes through its glue.
  EXPECT_TRUE(HasInOrder(CommandOpcodes("{ Glue(); }"), {OP_CALL_NATIVE, OP_CALL_EXIT}));
  ain = Decode(ct_scm, ct_scm.scm_slEntryPos, _vm_slIP);
  for (const CInstruction &in : ain) {
    if (in.in_uwOpcode != OP_CALL_NATIVE) continue;
    ASSERT_EQ(in.in_aslOperands.size(), 4u);
    // Glue is second in the class's table, so its slot is 1.
    EXPECT_EQ(PoolValue(in.in_aslOperands[2]), 1);
    EXPECT_GE(PoolValue(in.in_aslOperands[3]), 0);  // the glue's data instance
  }
  sccPopScope();
}

TEST_F(CallCodegen, StatesComponentsClonesAndIdentifiers) {
  CommandOpcodes("");
  CDataType_ScriptState dtstIdle;
  dtstIdle.dt_idName = IDENT::FromText("Idle");
  dtstIdle.dtst_dtrOwner = CDataTypeRef(cc_pdtsClass);
  CMetaGlobal mgIdle("CCgActor::Idle", nullptr, -1, CDataTypeRef(&dtstIdle), nullptr, MGF_SCRIPT, nullptr);
  cc_pdtsClass->dts_adtrStates.New(1);
  cc_pdtsClass->dts_adtrStates[0] = CDataTypeRef(&dtstIdle);
  cc_pdtsClass->dts_apmgStateTable.New(1);
  cc_pdtsClass->dts_apmgStateTable[0] = &mgIdle;
  cc_pdtsClass->dts_acmpComponents.New(1);
  cc_pdtsClass->dts_acmpComponents[0].cmp_strName = "Body";
  cc_pdtsClass->dts_acmpComponents[0].cmp_dtrType = CDataTypeRef(Type("CResource"));
  EXPECT_TRUE(HasInOrder(InClass("{ gotostate Idle; }", &dtstIdle, -1), {OP_GOTOSTATE_NOW}));
  EXPECT_TRUE(HasInOrder(InClass("{ gotostate Idle; }", &dtstIdle, 0), {OP_GOTOSTATE}));
  for (const CInstruction &in : Decode(ct_scm, ct_scm.scm_slEntryPos, _vm_slIP)) {
    if (in.in_uwOpcode != OP_GOTOSTATE) continue;
    EXPECT_EQ(in.in_aslOperands[0], -3 * VM_SLOT_SIZE);
    // Idle is the first entry of the state table, so the operand is 0.
    EXPECT_EQ(PoolValue(in.in_aslOperands[2]), 0);
  }
  EXPECT_TRUE(HasInOrder(InClass("{ var CResource *p = Body; }", nullptr, 0), {OP_LRESPTR, OP_MOV_P2P}));
  // The registered class would otherwise keep pointers to dtstIdle and mgIdle, which are locals of
  // this test.
  cc_pdtsClass->dts_adtrStates.Clear();
  cc_pdtsClass->dts_apmgStateTable.Clear();
  cc_pdtsClass->dts_acmpComponents.Clear();

  // The clone works from an address, so OP_LADDR comes first for a struct held by value.
  EXPECT_TRUE(HasInOrder(CommandOpcodes("{ var CCgPoint p; var Handle<CCgPoint> h = clone p; }"),
                         {OP_LADDR, OP_CLONE_EXTERN, OP_MOV_L2L}));
  EXPECT_EQ(CommandErrors("{ var SLONG n; clone n; }")[0],
            "clone source type is not a struct, pointer or a handle. Type is: SLONG");
  EXPECT_EQ(RunText("{ var IDENT id = ident(\"Door\"); conLog(id); }"), "ID:Door");
}
