/*
 * Checks how parsed declarations of functions, arguments, enums, states, latents, variables and
 * entity classes become types, global records, labels and bodies queued for later. A test parses
 * text or builds nodes by hand, passes the node to an sccDeclare function and then inspects the
 * type it returned, the record found by mdFindMetaGlobal and the state behind sccGetState().
 * Refusals arrive as exceptions, which ErrorOf turns into plain text. The state lasts through a
 * test, so pending bodies are counted from a starting number, and a current function or state set
 * by one step still holds for the next.
 */
#include "engine/script/compiler/declarations.h"

#include <memory>

#include "engine/script/compiler/script_tokens.h"

#include "tests/engine/script/compiler/codegen_test_support.h"

namespace {
class ScriptDeclarations : public CodegenTest {
protected:
  // The 8-byte plain struct that owns the member functions, states and latents declared below; set
  // once the base SetUp has run.
  CDataType_Struct *sd_pdtsDoor = nullptr;

  void SetUp(void) override {
    CodegenTest::SetUp();
    sd_pdtsDoor = Registered<CDataType_Struct>("CDcDoor", 1, nullptr, ULONG(DTF_PLAIN), 8, CDataTypeRef());
    sccDeclarePredefinedNames();
  }
  // The first node of a parsed text.
  CParseNode *First(const std::string &strText) {
    EXPECT_TRUE(Parse(strText)) << strText;
    CScriptCompiler &sc = *sccGetCompiler();
    // A test may parse several texts, so the last unit is the one just parsed.
    return sc.sc_apnUnits[sc.sc_apnUnits.Count() - 1]->FirstChild();
  }
  // Runs the declaration; the compile error's text, or empty.
  template <class Run> static std::string ErrorOf(Run run) {
    try {
      run();
    } catch (const QuorvelEngine::CException &ex) {
      std::string str = ex.GetMessage();
      // The marker is 8 characters long, so "x error : empty enum" becomes "empty enum". A message
      // without the marker is kept whole, and trailing newlines are dropped so that tests can
      // compare exact text.
      const size_t i = str.find("error : ");
      if (i != std::string::npos) str = str.substr(i + 8);
      while (!str.empty() && str.back() == '\n') str.pop_back();
      return str;
    }
    return "";
  }
  // The vector owns the token and the node keeps the raw pointer. Growing the vector moves the
  // unique_ptr, not the token, so earlier pointers stay valid, but the vector has to outlive the
  // nodes.
  static CLexToken *Token(std::vector<std::unique_ptr<CLexToken>> &apTokens, SLONG slID, const char *strText) {
    apTokens.push_back(std::make_unique<CLexToken>());
    apTokens.back()->lt_slID = slID;
    apTokens.back()->lt_strText = strText;
    return apTokens.back().get();
  }
};
}  // namespace

TEST_F(ScriptDeclarations, FunctionsBecomeTypesRecordsAndPendingBodies) {
  const INDEX ctPending = sccGetState().cs_apfbPendingBodies.Count();
  CDataTypeRef dtr;
  CParseNode *ppn = First("function SLONG DcSum(SLONG a, FLOAT b) { return a; }");
  EXPECT_EQ(ErrorOf([&] { sccDeclareFunction(ppn, "", &dtr); }), "");
  CDataType_Function *pdtf = static_cast<CDataType_Function *>(dtr.Resolve());
  ASSERT_NE(pdtf, nullptr);
  EXPECT_STREQ(pdtf->GetName().GetText(), "DcSum");
  // Compared whole, so a stray extra flag fails here, while the record's flags below are masked
  // and may hold others.
  EXPECT_EQ(pdtf->dt_ulFlags, ULONG(DTF_SCRIPTDEFINED));
  ASSERT_EQ(pdtf->dtfn_aargArguments.Count(), 2);
  EXPECT_STREQ(pdtf->dtfn_aargArguments[0].arg_strName.Text(), "b");  // last declared first
  EXPECT_EQ(pdtf->dtfn_aargArguments[0].arg_dtrType.Resolve(), Type("FLOAT"));
  EXPECT_EQ(pdtf->dtfn_dtrReturn.Resolve(), Type("SLONG"));
  const CMetaGlobal *pmg = mdFindMetaGlobal("DcSum");
  ASSERT_NE(pmg, nullptr);
  EXPECT_EQ(pmg->mg_ulFlags & MGF_SCRIPT, ULONG(MGF_SCRIPT));
  // The body waits as one new entry at index ctPending, with the record and the block node it
  // belongs to.
  ASSERT_EQ(sccGetState().cs_apfbPendingBodies.Count(), ctPending + 1);
  EXPECT_EQ(sccGetState().cs_apfbPendingBodies[ctPending].pfb_pmgFunction, pmg);
  EXPECT_EQ(sccGetState().cs_apfbPendingBodies[ctPending].pfb_ppnBody->pn_eKind, PNK_BLOCK);
  // With the body put off, the per-function state has to be neutral again. A name left in
  // cs_strCurrentFunction would make the next declaration count as a local one, as the end of this
  // test shows.
  EXPECT_EQ(sccGetState().cs_iReturnValueSymbol, -1);
  EXPECT_STREQ(sccGetState().cs_strCurrentFunction.Text(), "");
  EXPECT_FALSE(sccGetState().cs_bNative);

  // A second definition of a name, and a definition inside a function.
  EXPECT_EQ(ErrorOf([&] { sccDeclareFunction(First("function void Open(void) { }"), "CDcDoor"); }), "");
  EXPECT_EQ(ErrorOf([&] { sccDeclareFunction(First("function void Open(void) { }"), "CDcDoor"); }),
            "redefinition of function CDcDoor::Open.");
  // Setting the name by hand stands for being inside a function body. The latent declaration
  // refuses as well, even though it is given a plain function node.
  sccGetState().cs_strCurrentFunction = "CDcDoor::Close";
  EXPECT_EQ(ErrorOf([&] { sccDeclareFunction(First("function void Lock(void) { }"), "CDcDoor"); }),
            "local function definitions are not allowed.");
  EXPECT_EQ(ErrorOf([&] { sccDeclareLatent(First("function void Lock(void) { }"), nullptr, "CDcDoor"); }),
            "local latent definitions are not allowed.");
}

TEST_F(ScriptDeclarations, ArgumentsTakeOnlyAContext) {
  std::vector<std::unique_ptr<CLexToken>> apTokens;
  // The tree is a list, its argument, then the argument's children: the type first and the context
  // option last.
  CParseNode pnList(PNK_ARGUMENT_LIST, Token(apTokens, ')', ")"));
  CParseNode *ppnArgument = new CParseNode(PNK_ARGUMENT, Token(apTokens, TID_IDENTIFIER, "fAngle"));
  pnList.AddChild(ppnArgument);
  ppnArgument->AddChild(new CParseNode(PNK_TYPE, Token(apTokens, TID_KWD_FLOAT, "FLOAT")));
  CParseNode *ppnOption = new CParseNode(PNK_CONTEXT, Token(apTokens, TID_IDENTIFIER, "CTX_EULER"));
  ppnArgument->AddChild(ppnOption);
  CStaticArray<CDataType_FunctionArgument> aarg;
  EXPECT_EQ(ErrorOf([&] { sccDeclareArguments(&pnList, aarg); }), "");
  ASSERT_EQ(aarg.Count(), 1);
  EXPECT_EQ(aarg[0].arg_ubFlag, 2);
  ppnOption->pn_ptokToken = Token(apTokens, TID_IDENTIFIER, "CTX_SIDEWAYS");
  EXPECT_EQ(ErrorOf([&] { sccDeclareArguments(&pnList, aarg); }),
            "ERROR: invalid meta context (CTX_SIDEWAYS) in 'context()'.");
  // The bad name CTX_SIDEWAYS is still in the token, yet the message is about the missing context,
  // so the node's kind is checked before its text.
  ppnOption->pn_eKind = PNK_IDENTIFIER;
  EXPECT_EQ(ErrorOf([&] { sccDeclareArguments(&pnList, aarg); }),
            "'context' expected at the end of argument declaration.");
}

TEST_F(ScriptDeclarations, EnumerationsNumberTheirEntries) {
  EXPECT_EQ(ErrorOf([&] { sccDeclareEnum(First("enum EDcMode { DCM_A, DCM_B = 5, DCM_C };")); }), "");
  const CDataType_ValueField *pdtvf = static_cast<const CDataType_ValueField *>(Type("EDcMode"));
  ASSERT_NE(pdtvf, nullptr);
  ASSERT_EQ(pdtvf->dtvf_avfeEntries.Count(), 3);
  // Numbering starts at 0, an explicit value replaces the counter, and the next entry goes on from
  // it: 0, 5, then 5 + 1 = 6.
  EXPECT_EQ(pdtvf->dtvf_avfeEntries[0].vfe_slValue, 0);
  EXPECT_EQ(pdtvf->dtvf_avfeEntries[1].vfe_slValue, 5);
  EXPECT_EQ(pdtvf->dtvf_avfeEntries[2].vfe_slValue, 6);
  EXPECT_STREQ(pdtvf->dtvf_avfeEntries[2].vfe_strName.Text(), "DCM_C");
  const CSymbol *psym = sccGetSymbol(sccFindNameSymbol("DCM_C"));
  ASSERT_NE(psym, nullptr);
  // An entry is also a symbol for use in expressions, typed as the enum. Its sym_slValue refers to
  // a pool constant, so the 6 is read through PoolValue.
  EXPECT_EQ(psym->sym_pdtType, pdtvf);
  EXPECT_EQ(PoolValue(psym->sym_slValue), 6);
  // CDcDoor is a struct, so an enum also clashes with a type of another kind.
  EXPECT_EQ(ErrorOf([&] { sccDeclareEnum(First("enum CDcDoor { DCD_A };")); }), "redeclaration of type CDcDoor.");
  EXPECT_EQ(ErrorOf([&] { sccDeclareEnum(First("enum EDcEmpty { };")); }), "empty enum declarations are not allowed.");
  // Declared and used by a command.
  EXPECT_EQ(RunText("enum EDcRun { DCR_P, DCR_Q = 5, DCR_R }; { var EDcRun e = DCR_R; conLog(e, DCR_Q); }"), "65");
}

TEST_F(ScriptDeclarations, StatesAndLatents) {
  // The struct itself is not declared here; it is parsed to get a state node, which is then
  // declared with CDcDoor as its owner.
  CParseNode *ppnStruct = First(
      "ver(1) struct CDcHost { state Idle { function void Enter(void) { } "
      "{ L1: conLog(1); L2: conLog(2); } } };");
  CParseNode *ppnState = nullptr;
  for (CParseNode *ppn = ppnStruct->FirstChild(); ppn != nullptr; ppn = ppn->NextSibling()) {
    if (ppn->pn_eKind == PNK_STATE) ppnState = ppn;
  }
  ASSERT_NE(ppnState, nullptr);
  const INDEX ctPending = sccGetState().cs_apfbPendingBodies.Count();
  CDataTypeRef dtr;
  EXPECT_EQ(ErrorOf([&] { sccDeclareState(ppnState, &dtr, "CDcDoor"); }), "");
  CDataType_ScriptState *pdtst = static_cast<CDataType_ScriptState *>(dtr.Resolve());
  ASSERT_NE(pdtst, nullptr);
  EXPECT_EQ(pdtst->dt_slKind, DTT_SCRIPTSTATE);
  EXPECT_EQ(pdtst->dtst_dtrOwner.Resolve(), sd_pdtsDoor);
  ASSERT_EQ(pdtst->dtst_adtrFunctions.Count(), 1);
  EXPECT_STREQ(pdtst->dtst_adtrFunctions[0].GetName().GetText(), "Enter");
  EXPECT_NE(mdFindMetaGlobal("CDcDoor::Idle::Enter"), nullptr);
  EXPECT_NE(mdFindMetaGlobal("CDcDoor::Idle"), nullptr);
  const CStaticArray<CDataType_StateLabel> &albl = pdtst->dtst_alblLabels;
  // A start label is put before the two from the source, hence 3 for L1 and L2.
  ASSERT_EQ(albl.Count(), 3);
  EXPECT_STREQ(albl[0].lbl_strName.Text(), "#LabelStateStart");
  EXPECT_STREQ(albl[1].lbl_strName.Text(), "L1");
  EXPECT_STREQ(albl[2].lbl_strName.Text(), "L2");
  ASSERT_EQ(sccGetState().cs_apfbPendingBodies.Count(), ctPending + 2);
  // The state's function Enter is queued before the state's own code.
  EXPECT_EQ(sccGetState().cs_apfbPendingBodies[ctPending].pfb_iKind, BDK_FUNCTION);
  EXPECT_EQ(sccGetState().cs_apfbPendingBodies[ctPending + 1].pfb_iKind, BDK_STATE);

  // A sleep in the state appends the next label.
  sccGetState().cs_pdtCurrentState = pdtst;
  sccGetState().cs_pdtCurrentClass = sd_pdtsDoor;
  sd_pdtsDoor->AddMember(CDataTypeRef("ULONG"), "ena_ulDataType", "1", 0, 0);
  // The integer 1 is converted to FLOAT before the sleep, and the code after the sleep opens with
  // a state entry, where the new label points.
  EXPECT_TRUE(HasInOrder(CommandOpcodes("{ sleep(1); }"), {OP_MOV_LS2F, OP_SLEEP, OP_STATE_ENTER}));
  ASSERT_EQ(pdtst->dtst_alblLabels.Count(), 4);
  // Named by its index: three labels existed, so the new one is number 3.
  EXPECT_STREQ(pdtst->dtst_alblLabels[3].lbl_strName.Text(), "#Label3");
  // At the state entry, just before the command's end.
  EXPECT_EQ(pdtst->dtst_alblLabels[3].lbl_slCodePos, _vm_slIP - 8 - 4);

  // A latent's parts are named exactly.
  std::vector<std::unique_ptr<CLexToken>> apTokens;
  CParseNode pnLatent(PNK_LATENT, Token(apTokens, TID_IDENTIFIER, "Wait"));
  pnLatent.AddChild(new CParseNode(PNK_ARGUMENT_LIST, Token(apTokens, ')', ")")));
  CParseNode *ppnPart = new CParseNode(PNK_LATENT_BEGIN, Token(apTokens, TID_IDENTIFIER, "Begin"));
  pnLatent.AddChild(ppnPart);
  ppnPart->AddChild(new CParseNode(PNK_BLOCK, Token(apTokens, '}', "}")));
  // Left over from the sleep step; the latent is declared with the class alone as its scope.
  sccGetState().cs_pdtCurrentState = nullptr;
  EXPECT_EQ(ErrorOf([&] { sccDeclareLatent(&pnLatent, &dtr, "CDcDoor"); }), "");
  EXPECT_EQ(dtr.Resolve()->dt_slKind, DTT_SCRIPTLATENT);
  EXPECT_NE(mdFindMetaGlobal("CDcDoor::Wait::Begin"), nullptr);
  // A new name keeps the latent apart from Wait, leaving the part name Finish as the one fault.
  pnLatent.pn_ptokToken = Token(apTokens, TID_IDENTIFIER, "Hold");
  ppnPart->pn_ptokToken = Token(apTokens, TID_IDENTIFIER, "Finish");
  EXPECT_EQ(ErrorOf([&] { sccDeclareLatent(&pnLatent, &dtr, "CDcDoor"); }), "Invalid latent part.");
}

TEST_F(ScriptDeclarations, VariablesAndEntityClasses) {
  // A name twice in a block is refused; a nested block shadows it.
  EXPECT_EQ(RunText("{ var SLONG a = 1; { var SLONG a = 2; conLog(a); } conLog(a); }"), "2|1");
  // The second type differs, but the name alone decides.
  EXPECT_EQ(CommandErrors("{ var SLONG a = 1; var FLOAT a; }")[0],
            "multiple defition of a. Already defined in this scope.");
  // A class-typed local is constructed and destroyed.
  EXPECT_EQ(CommandOpcodes("{ var CDcDoor d; }"),
            (std::vector<UWORD>{OP_CONSTRUCT_EXTERN, OP_DESTRUCT_EXTERN, OP_END}));
  // A reference is bound to the frame cell of what initialises it.
  EXPECT_EQ(CommandOpcodes("{ var SLONG a = 1; var SLONG &r = a; }"),
            (std::vector<UWORD>{OP_MOV_L2L, OP_MOV_L2L, OP_END}));
  const std::vector<CInstruction> ain = Decode(ct_scm, ct_scm.scm_slEntryPos, _vm_slIP);
  // The first move writes a, so its operand 0 is a's frame offset. The second move's source is a
  // pool constant with that same offset: r holds where a lies, not the value 1.
  EXPECT_EQ(PoolValue(ain[1].in_aslOperands[1]), ain[0].in_aslOperands[0]);

  const INDEX ctRecords = ct_scm.scm_ascrCompilerRecords.Count();
  EXPECT_EQ(ErrorOf([&] { sccDeclareEntityClass(First("entityclass(7, CDcDoor, CDcDoorProperties);")); }), "");
  // CDcDoorProperties is not declared by this test, and the record still takes it as text.
  ASSERT_EQ(ct_scm.scm_ascrCompilerRecords.Count(), ctRecords + 1);
  EXPECT_EQ(ct_scm.scm_ascrCompilerRecords[ctRecords].scr_slValue, 7);
  EXPECT_STREQ(ct_scm.scm_ascrCompilerRecords[ctRecords].scr_strFirst.Text(), "CDcDoor");
  EXPECT_STREQ(ct_scm.scm_ascrCompilerRecords[ctRecords].scr_strSecond.Text(), "CDcDoorProperties");
}
