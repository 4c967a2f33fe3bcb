/*
 * Checks how the script compiler brings a class's names into scope and how it builds and destroys
 * objects. The fixture makes a base class, a derived class that overrides one function, and an
 * item class with a constructor and destructor; their sizes and offsets differ, so that a value
 * found shows where it came from. The object tests compile a command, compare its opcodes and
 * decode its operands, while the scope tests call the lookups directly.
 */
#include "engine/script/compiler/class_scopes.h"

#include "engine/script/compiler/compiler_state.h"
#include "tests/engine/script/compiler/codegen_test_support.h"

namespace {
class ClassScope : public CodegenTest {
protected:
  CDataType_Struct *cs_pdtsBase = nullptr, *cs_pdtsDerived = nullptr, *cs_pdtsItem = nullptr;

  void SetUp(void) override {
    CodegenTest::SetUp();
    // The adapter's members after a pointer, so that its offset is one slot.
    cs_pdtsBase = ScriptClass("CCsBase", 3 * VM_SLOT_SIZE + 4);
    cs_pdtsBase->AddMember(CDataTypeRef("void*"), "cb_pOwner", "1", 0, 0);
    cs_pdtsBase->AddMember(CDataTypeRef("ULONG"), "ena_ulDataType", "2", VM_SLOT_SIZE, 0);
    cs_pdtsBase->AddMember(CDataTypeRef("SLONG"), "ena_iCurrentState", "3", 2 * VM_SLOT_SIZE, 0);
    cs_pdtsBase->AddMember(CDataTypeRef("SLONG"), "m", "4", 3 * VM_SLOT_SIZE, 0);
    AddFunctions(cs_pdtsBase, {"Destructor", "Tick"});
    cs_pdtsDerived = ScriptClass("CCsDerived", 3 * VM_SLOT_SIZE + 8, cs_pdtsBase);
    // The derived class has its own m, 4 bytes after the base's, so the offset found shows which
    // of the two won.
    cs_pdtsDerived->AddMember(CDataTypeRef("SLONG"), "m", "1", 3 * VM_SLOT_SIZE + 4, 0);
    AddFunctions(cs_pdtsDerived, {"Tick", "Jump"});

    cs_pdtsItem = ScriptClass("CCsItem", 12);
    cs_pdtsItem->AddMember(CDataTypeRef("ULONG"), "ena_ulDataType", "1", 0, 0);
    cs_pdtsItem->AddMember(CDataTypeRef("SLONG"), "ena_iCurrentState", "2", 4, 0);
    // The constructor and destructor are the module's; the destructor is in
    // the class's table.
    for (const char *strName : {"Constructor", "Destructor"}) {
      CDataType_Function *pdtf = Signature(strName, Type("void"), {}, cs_pdtsItem);
      CMetaGlobal *pmg = new CMetaGlobal(strPrintF("CCsItem::%1", strName).Text(), nullptr, 40, CDataTypeRef(pdtf),
                                         &ct_scm, MGF_SCRIPT, nullptr);
      // The constructor is added first and so is the module's function 0, called directly with
      // OP_CALL. The destructor also fills slot 0 of the class's table and is called through it
      // with OP_CALL_VIRTUAL.
      ct_scm.AddFunction(pmg);
      if (strcmp(strName, "Destructor") == 0) {
        cs_pdtsItem->dts_apmgFunctionTable.New(1);
        cs_pdtsItem->dts_apmgFunctionTable[0] = pmg;
      }
    }
  }
  // The class's own functions, and its table: the base's entries first, an
  // override in its base's slot.
  void AddFunctions(CDataType_Struct *pdts, std::initializer_list<const char *> astrNames) {
    pdts->dts_adtrMemberFunctions.New(INDEX(astrNames.size()));
    std::vector<CMetaGlobal *> apmgTable;
    // The base's table must be filled before the derived class's, since its entries are copied
    // here.
    if (CDataType_Struct *pdtsBase = static_cast<CDataType_Struct *>(pdts->dts_dtrBase.Resolve())) {
      for (INDEX i = 0; i < pdtsBase->dts_apmgFunctionTable.Count(); i++) {
        apmgTable.push_back(pdtsBase->dts_apmgFunctionTable[i]);
      }
    }
    INDEX i = 0;
    for (const char *strName : astrNames) {
      CDataType_Function *pdtf = Signature(strName, Type("void"), {}, pdts);
      pdts->dts_adtrMemberFunctions[i++] = CDataTypeRef(pdtf);
      CMetaGlobal *pmg = Function(strPrintF("%1::%2", pdts->GetName().GetText(), strName).Text(), pdtf, MGF_SCRIPT);
      // A function starts with a new slot at the end and takes over a base entry of the same name
      // if there is one. The names compared are the types', without the class prefix. For
      // CCsDerived the table starts as Destructor, Tick; its own Tick replaces slot 1 and Jump
      // gets slot 2.
      size_t iSlot = apmgTable.size();
      for (size_t j = 0; j < apmgTable.size(); j++) {
        if (strcmp(apmgTable[j]->mg_dtrType.Resolve()->GetName().GetText(), strName) == 0) iSlot = j;
      }
      if (iSlot == apmgTable.size()) apmgTable.push_back(nullptr);
      apmgTable[iSlot] = pmg;
    }
    pdts->dts_apmgFunctionTable.New(INDEX(apmgTable.size()));
    for (size_t j = 0; j < apmgTable.size(); j++) pdts->dts_apmgFunctionTable[INDEX(j)] = apmgTable[j];
  }
  // Reads the module as the last compilation left it, so call it before compiling another command.
  std::vector<CInstruction> Instructions(void) { return Decode(ct_scm, ct_scm.scm_slEntryPos, _vm_slIP); }
};
using ConstructDestruct = ClassScope;
}  // namespace

TEST_F(ConstructDestruct, StringsAndSmartPointersLiveInTheirScope) {
  EXPECT_EQ(CommandOpcodes("{ var CString s; }"),
            (std::vector<UWORD>{OP_CONSTRUCT_EXTERN, OP_DESTRUCT_EXTERN, OP_END}));
  for (const CInstruction &in : Instructions()) {
    if (in.in_uwOpcode == OP_END) continue;
    EXPECT_EQ(PoolValue(in.in_aslOperands[2]), 1);  // one element
  }
  // Declaring a smart pointer emits nothing; its scope's end releases it.
  EXPECT_EQ(CommandOpcodes("{ var Ptr<CResource> p; }"), (std::vector<UWORD>{OP_MOV_L2P, OP_MOV_L2SP, OP_END}));

  // Objects die newest first.
  EXPECT_EQ(
      CommandOpcodes("{ var CString a; var IDENT b; }"),
      (std::vector<UWORD>{OP_CONSTRUCT_EXTERN, OP_CONSTRUCT_EXTERN, OP_DESTRUCT_EXTERN, OP_DESTRUCT_EXTERN, OP_END}));
  const std::vector<CInstruction> ain = Instructions();
  // With a built first and b second, instruction 2 destroys the cell built by instruction 1, and
  // instruction 3 the one built by instruction 0.
  EXPECT_EQ(ain[2].in_aslOperands[0], ain[1].in_aslOperands[0]);
  EXPECT_EQ(ain[3].in_aslOperands[0], ain[0].in_aslOperands[0]);

  // A break out of two nested blocks destroys the objects of both first.
  EXPECT_TRUE(
      HasInOrder(CommandOpcodes("{ var SLONG i = 0; while (i < 1) { var CString a; { var CString b; break; } } }"),
                 {OP_CONSTRUCT_EXTERN, OP_CONSTRUCT_EXTERN, OP_DESTRUCT_EXTERN, OP_DESTRUCT_EXTERN, OP_JUMP}));
}

TEST_F(ConstructDestruct, AnArrayOfScriptObjectsIsBuiltByOneLoop) {
  const std::vector<UWORD> auw = CommandOpcodes("{ var CCsItem a[3]; }");
  const std::vector<UWORD> auwLoop = {OP_MOV_L2L,   OP_LADDR,  OP_CMP_LT_LS, OP_BRA_NE, OP_CALL,
                                      OP_CALL_EXIT, OP_INC_LS, OP_ADD_L2PTR, OP_JUMP};
  // Two loops of nine instructions, one to build and one to destroy, and OP_END make 2 * 9 + 1 =
  // 19. Index 13 below is the fifth instruction of the second loop, its call.
  ASSERT_EQ(auw.size(), 2 * auwLoop.size() + 1);
  EXPECT_EQ(std::vector<UWORD>(auw.begin(), auw.begin() + 9), auwLoop);
  EXPECT_EQ(auw[13], OP_CALL_VIRTUAL);  // the destructor through the class's table
  const std::vector<CInstruction> ain = Instructions();
  EXPECT_EQ(PoolValue(ain[2].in_aslOperands[2]), 3);   // elements
  EXPECT_EQ(PoolValue(ain[7].in_aslOperands[2]), 12);  // the class's size
  EXPECT_EQ(ain[4].in_aiKinds[0], 8);                  // the element pointer as the object
  EXPECT_EQ(PoolValue(ain[4].in_aslOperands[1]), 0);   // the constructor's index among the module's functions
  // The jump goes back to the comparison, the branch past the jump.
  SLONG slPos = ct_scm.scm_slEntryPos;
  std::vector<SLONG> aslStarts;
  // A start position is the sum of four bytes for each instruction before it and the sizes of
  // their operands by kind. Ten are needed, because the loop exits to the start of instruction 9.
  for (size_t i = 0; i < 10; i++) {
    aslStarts.push_back(slPos);
    slPos += 4;
    for (INDEX iKind : ain[i].in_aiKinds) slPos += VM_KIND_SIZES_TEST[iKind];
  }
  // Displacements count from the start of the next instruction. The jump is instruction 8, so its
  // value is added to start 9 and leads back to the comparison at 2; the branch is instruction 3,
  // so its value is added to start 4 and leads to 9.
  EXPECT_EQ(aslStarts[9] + PoolValue(ain[8].in_aslOperands[0]), aslStarts[2]);
  EXPECT_EQ(aslStarts[4] + PoolValue(ain[3].in_aslOperands[1]), aslStarts[9]);
}

TEST_F(ConstructDestruct, NoObjectIsMadeWhereEvaluationMayStopEarly) {
  BOOL bCompiled = TRUE;
  const std::vector<std::string> astr =
      CommandErrors("{ var SLONG a = 1; var SLONG r = a && (\"x\" + \"y\" == \"xy\"); }", &bCompiled);
  // The initialiser then has no value.
  ASSERT_EQ(astr.size(), 2u);
  EXPECT_EQ(astr[0], "construction of an object not allowed in early-out expression evaluation. class: CString");
  EXPECT_EQ(astr[1], "error in expression");
  // The counter must be back at 0 after the error, or later expressions would be taken for
  // early-out ones too.
  EXPECT_EQ(sccGetState().cs_ctEarlyOut, 0);
}

TEST_F(ClassScope, DerivedNamesShadowTheirBases) {
  sccPushScope();
  sccDeclareClassScope(CDataTypeRef(cs_pdtsDerived));
  const CSymbol *psym = sccGetSymbol(sccFindNameSymbol("m"));
  ASSERT_NE(psym, nullptr);
  EXPECT_EQ(psym->sym_iKind, SYK_MEMBER);
  EXPECT_EQ(psym->sym_slValue, 3 * VM_SLOT_SIZE + 4);
  EXPECT_EQ(sccGetSymbol(sccFindNameSymbol("ena_ulDataType"))->sym_slValue, VM_SLOT_SIZE);
  EXPECT_EQ(sccGetSymbol(sccFindNameSymbol("Jump"))->sym_iKind, SYK_CODE);
  sccPopScope();
  // Popping the scope takes the class's names with it; a negative index means that no symbol was
  // found.
  EXPECT_LT(sccFindNameSymbol("m"), 0);
}

TEST_F(ClassScope, FunctionSlotsAndAdapterOffsets) {
  EXPECT_EQ(sccFindFunctionIndex("Destructor", cs_pdtsDerived), 0);
  EXPECT_EQ(sccFindFunctionIndex("Tick", cs_pdtsDerived), 1);  // the override keeps its base's slot
  EXPECT_EQ(sccFindFunctionIndex("Jump", cs_pdtsDerived), 2);
  EXPECT_EQ(sccFindFunctionIndex("Nowhere", cs_pdtsDerived), -1);
  EXPECT_EQ(sccGetAdapterDataOffset(cs_pdtsDerived), VM_SLOT_SIZE);
  EXPECT_EQ(sccGetAdapterDataOffset(cs_pdtsItem), 0);
  // In a compilation the lookups' failures are compile errors.
  const auto ErrorOf = [](auto run) -> std::string {
    try {
      run();
    } catch (const QuorvelEngine::CException &ex) {
      return ex.GetMessage();
    }
    return "";
  };
  EXPECT_NE(ErrorOf([] { sccFindFunctionIndex("Tick", nullptr); }).find(": error : invalid function call base type."),
            std::string::npos);
  EXPECT_NE(ErrorOf([&] { sccFindFunctionIndex("Tick", Type("SLONG")); }).find("invalid function call base type."),
            std::string::npos);
  EXPECT_NE(ErrorOf([&] { sccGetAdapterDataOffset(Type("CString")); }).find("no data type offset."), std::string::npos);
}
