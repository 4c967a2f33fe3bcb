/*
 * Declares a few classes, an enumeration, an alias, variables and functions with the macros, and
 * checks what reaches the registry. The block is tied to the module name "MetaTest"; the fixture
 * registers the built-in types and then has that module's blocks read, which happens once however
 * many tests run. After that the tests look the types up by name, link them where flags or method
 * numbers are needed, and call the generated operations through the function table. The last two
 * tests go below the macros, to the writer that builds a block and to the code that takes type
 * texts apart.
 */
#include "core/meta/types/declare.h"

#include <gtest/gtest.h>

#include "core/meta/types/builtin_types.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/types/type_registry.h"
#include "core/objects/smart_object.h"
#include "tests/core/meta/meta_test_support.h"
#include "tests/support/console_capture.h"

// ---- classes declared as every subsystem declares them

enum ETestShape {
  TSH_ROUND = 1,
  TSH_SQUARE = 2,
};

class CTestPart : public CObject {
public:
  MD_DECLARE_TYPE()
  CString tp_strName;
  // The value 3 shows later that MDS_NEW ran the constructor and did not just hand out memory.
  INDEX tp_iCount = 3;
  ETestShape tp_eShape = TSH_ROUND;
};

// The members are a container, a pointer, a fixed array, a static array and a smart pointer, so
// reading this class has to make five anonymous types.
class CTestAssembly : public CTestPart {
public:
  MD_DECLARE_TYPE()
  CDynamicContainer<CTestPart> ta_cParts;
  CTestPart *ta_ptpMain = nullptr;
  FLOAT ta_afWeights[4] = {};
  CStaticArray<CString> ta_astrNotes;
  Ptr<CSmartObject> ta_pso;
};

// The pure virtual method makes the class abstract, so no operation that constructs it can be
// generated.
class CTestShape : public CObject {
public:
  MD_DECLARE_TYPE()
  virtual FLOAT Area(void) const = 0;
};

// Without a virtual method an object cannot tell its own type, so its operations have to answer
// with the declared one.
class STestPoint {
public:
  SLONG tpt_slX;
  SLONG tpt_slY;
};

typedef FLOAT TestMeters;

BOOL tst_bVerbose = FALSE;
INDEX tst_iLimit = 7;

namespace {
// Two functions with different signatures are declared with this one stub. The signature therefore
// comes from the MD_FUNCTION entry, and the address is only recorded and not called.
void StubOfTests(void) {}
// The object has to be a CTestPart or derived from it, because the cast from void * checks
// nothing.
CString DescribePart(CDataType *, void *pv) { return static_cast<CTestPart *>(pv)->tp_strName; }
}  // namespace

// clang-format off
MD_DECLARATIONS(MetaTest) {
  // Entries are nested: values belong to the open enumeration, members and operations to the open
  // class, and arguments to the open method or function. MD_STRUCT is closed with MD_END_CLASS as
  // well.
  MD_ENUM(ETestShape, 0)
    MD_VALUE(TSH_ROUND, "Round")
    MD_VALUE(TSH_SQUARE, "Square")
  MD_END_ENUM()

  MD_CLASS(CTestPart, CObject, 2)
    MD_CAPTION("Test part")
    MD_HINT("editor", "grid")
    MD_MEMBER(CString, tp_strName, 1, 0)
    MD_MEMBER(INDEX, tp_iCount, 2, SMF_EDIT, "Count")
    MD_MEMBER(ETestShape, tp_eShape, 3, 0)
    MD_METHOD(void, mdPostChange)
    MD_END_METHOD()
    MD_METHOD(BOOL, mdIsUsedBy)
      MD_ARG(INDEX, iUser)
    MD_END_METHOD()
    MD_OPERATION(MDF_DESCRIBE, &DescribePart)
  MD_END_CLASS()

  MD_CLASS(CTestAssembly, CTestPart, 3)
    MD_FORMER_NAME("CTestAssemblage")
    MD_MEMBER(CDynamicContainer<CTestPart>, ta_cParts, 1, SMF_OWNED)
    MD_MEMBER(CTestPart *, ta_ptpMain, 2, 0)
    MD_MEMBER(FLOAT[4], ta_afWeights, 3, 0)
    MD_MEMBER(CStaticArray<CString>, ta_astrNotes, 4, 0)
    MD_MEMBER(Ptr<CSmartObject>, ta_pso, 5, SMF_TEMPORARY)
    MD_METHOD(void, mdCopy)
      MD_ARG(CTestAssembly *, ptaSource)
      MD_ARG(ULONG, ulFlags)
    MD_END_METHOD()
  MD_END_CLASS()

  MD_CLASS(CTestShape, CObject, 1)
  MD_END_CLASS()

  MD_STRUCT(STestPoint, 1)
    MD_MEMBER(SLONG, tpt_slX, 1, 0)
    MD_MEMBER(SLONG, tpt_slY, 2, 0)
  MD_END_CLASS()

  MD_ALIAS(TestMeters, FLOAT)
  MD_VARIABLE(BOOL, tst_bVerbose, MGF_COMPLETION, "verbose")
  MD_VARIABLE(INDEX, tst_iLimit, 0)

  MD_FUNCTION(FLOAT, mthTestAdd, &StubOfTests, 0)
    MD_ARG(FLOAT, fA)
    MD_ARG(FLOAT, fB)
  MD_END_FUNCTION()
  MD_FUNCTION(void, tstReset, &StubOfTests, MGF_COMPLETION)
    MD_ARG(const CString &, strWhat)
  MD_END_FUNCTION()
}
// clang-format on

namespace {
class DeclarationMechanism : public ::testing::Test {
protected:
  void SetUp() override {
    mdRegisterBuiltInTypes();
    // This runs before each test, but a block that has been read is not read again, so the records
    // and their counters are shared by the tests in one process.
    mdProcessModuleDeclarations("MetaTest");
  }
  static CDataType_Struct *Class(const char *strName) {
    CDataType *pdt = mdFindDataTypeByName(strName);
    EXPECT_NE(pdt, nullptr) << strName;
    EXPECT_EQ(pdt->dt_slKind, DTT_STRUCT) << strName;
    return static_cast<CDataType_Struct *>(pdt);
  }
  static const CDataType *MemberType(const CDataType_Struct *pdts, INDEX i) {
    return pdts->dts_asmMembers[i].sm_dtrType.Resolve();
  }
};
}  // namespace

TEST_F(DeclarationMechanism, BlocksAreReadOnce) {
  // SetUp has already read the block, so there is nothing left to count. An unknown module name
  // gives 0 too and is no error.
  EXPECT_EQ(mdProcessModuleDeclarations("MetaTest"), 0);
  EXPECT_EQ(mdProcessModuleDeclarations("NoSuchModule"), 0);
}

TEST_F(DeclarationMechanism, ClassIsFoundCreatedAndLinked) {
  CDataType_Struct *pdts = Class("CTestAssembly");
  EXPECT_EQ(mdGetType<CTestAssembly>(), pdts);
  // MD_FORMER_NAME makes the old name lead to the same record, not to a copy.
  EXPECT_EQ(mdFindDataTypeByFormerName("CTestAssemblage"), pdts);
  EXPECT_EQ(pdts->dt_slVersion, 3);
  EXPECT_EQ(pdts->dt_slSize, SLONG(sizeof(CTestAssembly)));
  EXPECT_EQ(pdts->dt_ulFlags & (DTF_ABSTRACT | DTF_CORECLASS), 0u);
  EXPECT_STREQ(pdts->dts_dtrBase.GetName().GetText(), "CTestPart");
  // The class names no operation itself, so these five are the ones a concrete class gets from the
  // macros.
  EXPECT_EQ(pdts->dts_ulFunctionFlags, ULONG(MDF_CONSTRUCT | MDF_DESTRUCT | MDF_NEW | MDF_DYNAMICPOINTER | MDF_DELETE));

  {
    CConsoleCapture cc;
    // Types that cannot be linked are reported on the console, so the output is captured for just
    // this call and searched for the message.
    mdUpdateDataTypes();
    EXPECT_EQ(cc.Count("Can't update type"), 0u) << cc.Text();
  }
  // DTF_LINKED is expected only after the update above. The class is not plain, unlike STestPoint
  // with its two integers.
  EXPECT_TRUE(pdts->dt_ulFlags & DTF_LINKED);
  EXPECT_FALSE(pdts->dt_ulFlags & DTF_PLAIN);

  // Members: the anonymous types that their names need, at their offsets.
  const struct {
    const char *strName;
    const char *strType;
    SLONG slKind;
    SLONG slSize;
    SLONG slOffset;
  } aCases[] = {
      {"ta_cParts", "CDynamicContainer<CTestPart>", DTT_DYNAMICCONTAINER, SLONG(sizeof(CDynamicContainer<CTestPart>)),
       (MD_OFFSETOF(CTestAssembly, ta_cParts))},
      {"ta_ptpMain", "CTestPart*", DTT_POINTER, 8, (MD_OFFSETOF(CTestAssembly, ta_ptpMain))},
      {"ta_afWeights", "FLOAT[4]", DTT_ARRAY, 16, (MD_OFFSETOF(CTestAssembly, ta_afWeights))},
      {"ta_astrNotes", "CStaticArray<CString>", DTT_STATICARRAY, 16, (MD_OFFSETOF(CTestAssembly, ta_astrNotes))},
      {"ta_pso", "Ptr<CSmartObject>", DTT_SMARTPOINTER, 8, (MD_OFFSETOF(CTestAssembly, ta_pso))},
  };
  ASSERT_EQ(pdts->dts_asmMembers.Count(), 5);
  // Members keep the order of their declaration. The text "CTestPart *" is recorded without its
  // space, and FLOAT[4] gives 4 * 4 = 16 bytes.
  for (INDEX i = 0; i < 5; i++) {
    const CDataType_StructMember &sm = pdts->dts_asmMembers[i];
    const CDataType *pdtMember = MemberType(pdts, i);
    ASSERT_NE(pdtMember, nullptr) << i;
    EXPECT_STREQ(sm.GetName(), aCases[i].strName);
    EXPECT_STREQ(pdtMember->dt_idName.GetText(), aCases[i].strType);
    EXPECT_EQ(pdtMember->dt_slKind, aCases[i].slKind) << i;
    EXPECT_EQ(pdtMember->dt_slSize, aCases[i].slSize) << i;
    EXPECT_EQ(sm.sm_slOffset, aCases[i].slOffset) << i;
    // The cast relies on the five kinds in the table all being types with an element.
    EXPECT_TRUE(static_cast<const CDataType_Indirect *>(pdtMember)->dti_dtrElement.Resolve() != nullptr) << i;
  }
  EXPECT_EQ(pdts->dts_asmMembers[4].sm_ulFlags, ULONG(SMF_TEMPORARY));
  const CDataType_Array &dta = static_cast<const CDataType_Array &>(*MemberType(pdts, 2));
  ASSERT_EQ(dta.dta_ctDimensions, 1);
  EXPECT_EQ(dta.dta_aslDimensions[0], 4);
  // An array takes over the plainness of its element, here FLOAT.
  EXPECT_TRUE(dta.dt_ulFlags & DTF_PLAIN);

  // Created, and deleted with its memory released.
  const SLONG ctLive = pdts->dt_mcMemory.dtm_ctLive;
  // A count of -1 asks for a single object. Zero or more asks for an array, and MDS_DELETE has to
  // be told the same way which of the two it gets.
  const CMetaPointer mp = pdts->dt_pdtfFunctions->Get<MDS_NEW>()(pdts, -1);
  ASSERT_NE(mp.mp_pvObject, nullptr);
  CTestAssembly *pta = static_cast<CTestAssembly *>(mp.mp_pvObject);
  EXPECT_EQ(pta->tp_iCount, 3);
  EXPECT_EQ(pta->mdGetDataType(), pdts);
  EXPECT_EQ(pdts->dt_mcMemory.dtm_ctLive, ctLive + 1);
  // The operation of the base class gets an object of the derived one and must name the derived
  // type.
  EXPECT_EQ(pdts->dt_pdtfFunctions->Get<MDS_DYNAMICPOINTER>()(Class("CTestPart"), pta).mp_pdtType, pdts);
  pdts->dt_pdtfFunctions->Get<MDS_DELETE>()(pdts, pta, -1);
  EXPECT_EQ(pdts->dt_mcMemory.dtm_ctLive, ctLive);

  const CMetaPointer mpArray = pdts->dt_pdtfFunctions->Get<MDS_NEW>()(pdts, 3);
  ASSERT_NE(mpArray.mp_pvObject, nullptr);
  // The word holds the bare count 3, without the array flag that arrays of plain values carry. The
  // counters book three objects and one array.
  EXPECT_EQ(memArrayWord(mpArray.mp_pvObject), 3u);
  EXPECT_EQ(pdts->dt_mcMemory.dtm_ctLive, ctLive + 3);
  EXPECT_EQ(pdts->dt_mcMemory.dtm_ctArrays, 1);
  // The argument 0 only says that this is an array. All three elements are still released, so
  // their number has to come from the stored word.
  pdts->dt_pdtfFunctions->Get<MDS_DELETE>()(pdts, mpArray.mp_pvObject, 0);
  EXPECT_EQ(pdts->dt_mcMemory.dtm_ctLive, ctLive);
  EXPECT_EQ(pdts->dt_mcMemory.dtm_ctArrays, 0);
}

TEST_F(DeclarationMechanism, CaptionsHintsAndFurtherOperations) {
  CDataType_Struct *pdts = Class("CTestPart");
  EXPECT_STREQ(pdts->dts_idCaption.GetText(), "Test part");
  // The hint was declared as "editor"; keys are compared without regard to case.
  EXPECT_STREQ(pdts->GetHint("EDITOR").Text(), "grid");
  EXPECT_STREQ(pdts->dts_asmMembers[1].GetCaption(), "Count");
  EXPECT_EQ(pdts->dts_asmMembers[1].sm_ulFlags, ULONG(SMF_EDIT));
  // The reference keeps the name written in the declaration, even where that name is an alias.
  EXPECT_STREQ(pdts->dts_asmMembers[1].sm_dtrType.GetName().GetText(), "INDEX");
  EXPECT_EQ(pdts->dts_asmMembers[2].sm_dtrType.Resolve(), mdGetType<ETestShape>());
  ASSERT_NE(pdts->dt_pdtfFunctions->Get<MDS_DESCRIBE>(), nullptr);
  CTestPart tp;
  tp.tp_strName = "wheel";
  EXPECT_STREQ(pdts->dt_pdtfFunctions->Get<MDS_DESCRIBE>()(pdts, &tp).Text(), "wheel");
  // An operation added with MD_OPERATION sets its flag just as the generated ones do.
  EXPECT_TRUE(pdts->dts_ulFunctionFlags & MDF_DESCRIBE);
}

TEST_F(DeclarationMechanism, AbstractClassesOnlyPointAndDelete) {
  CDataType_Struct *pdts = Class("CTestShape");
  EXPECT_TRUE(pdts->IsAbstract());
  // New, construct and destruct are absent, but an object of a derived class can still be
  // identified and deleted through this type.
  EXPECT_EQ(pdts->dts_ulFunctionFlags, ULONG(MDF_DYNAMICPOINTER | MDF_DELETE));
}

TEST_F(DeclarationMechanism, StructsWithoutVirtualsArePlainValues) {
  CDataType_Struct *pdts = Class("STestPoint");
  // Linking this one type is enough here; the plain flag is read only afterwards.
  EXPECT_TRUE(mdLinkDataType(CDataTypeRef(pdts), "<test>"));
  EXPECT_TRUE(pdts->dt_ulFlags & DTF_PLAIN);
  STestPoint tpt;
  // Null is accepted as the type, because the operation answers with the type it was generated
  // for.
  EXPECT_EQ(pdts->dt_pdtfFunctions->Get<MDS_DYNAMICPOINTER>()(nullptr, &tpt).mp_pdtType, pdts);
  const CMetaPointer mp = pdts->dt_pdtfFunctions->Get<MDS_NEW>()(pdts, 2);
  EXPECT_EQ(pdts->dt_mcMemory.dtm_ctLive, 2);
  pdts->dt_pdtfFunctions->Get<MDS_DELETE>()(pdts, mp.mp_pvObject, 2);
  EXPECT_EQ(pdts->dt_mcMemory.dtm_ctLive, 0);
}

TEST_F(DeclarationMechanism, EnumerationsAliasesAndVariables) {
  EXPECT_STREQ(mdGetValueFieldName(IDENT::FromText("ETestShape"), TSH_SQUARE).Text(), "TSH_SQUARE");
  EXPECT_EQ(mdGetType<ETestShape>()->dt_slSize, SLONG(sizeof(ETestShape)));
  const CDataType *pdtAlias = mdFindDataTypeByName("TestMeters");
  ASSERT_NE(pdtAlias, nullptr);
  EXPECT_EQ(pdtAlias->dt_slKind, DTT_TYPEDEF);

  const CMetaGlobal *pmg = mdFindMetaGlobal("tst_bVerbose");
  ASSERT_NE(pmg, nullptr);
  EXPECT_EQ(pmg->mg_pvAddress, &tst_bVerbose);
  EXPECT_STREQ(pmg->mg_idAlias.GetText(), "verbose");
  EXPECT_EQ(pmg->mg_ulFlags, ULONG(MGF_COMPLETION));
  EXPECT_EQ(pmg->mg_dtrType.Resolve(), mdFindDataTypeByName("BOOL"));
  ASSERT_NE(mdFindMetaGlobal("tst_iLimit"), nullptr);
  // A variable declared without an alias has an empty one.
  EXPECT_EQ(mdFindMetaGlobal("tst_iLimit")->mg_idAlias, IDENT());
}

TEST_F(DeclarationMechanism, FunctionsAndMethods) {
  const CMetaGlobal *pmg = mdFindMetaGlobal("mthTestAdd");
  ASSERT_NE(pmg, nullptr);
  EXPECT_EQ(pmg->mg_pvAddress, reinterpret_cast<void *>(&StubOfTests));
  const CDataType_Function *pdtfn = static_cast<const CDataType_Function *>(pmg->mg_dtrType.Resolve());
  ASSERT_NE(pdtfn, nullptr);
  EXPECT_EQ(pdtfn->dt_slKind, DTT_FUNCTION);
  EXPECT_EQ(pdtfn->dt_ulFlags, ULONG(DTF_NATIVEFUNCTION));
  // A free function has no owner, whereas the method mdCopy below refers to its class.
  EXPECT_TRUE(pdtfn->dtfn_dtrOwner.IsEmpty());
  EXPECT_STREQ(pdtfn->dtfn_dtrReturn.GetName().GetText(), "FLOAT");
  ASSERT_EQ(pdtfn->dtfn_aargArguments.Count(), 2);
  // Arguments are stored with the last one first, so mthTestAdd(fA, fB) begins with fB.
  EXPECT_STREQ(pdtfn->dtfn_aargArguments[0].arg_strName.Text(), "fB");
  EXPECT_STREQ(pdtfn->dtfn_aargArguments[1].arg_strName.Text(), "fA");

  const CDataType_Function *pdtfnReset =
      static_cast<const CDataType_Function *>(mdFindMetaGlobal("tstReset")->mg_dtrType.Resolve());
  EXPECT_EQ(pdtfnReset->dt_ulFlags, 0u);
  const CDataType *pdtArgument = pdtfnReset->dtfn_aargArguments[0].arg_dtrType.Resolve();
  EXPECT_EQ(pdtArgument->dt_slKind, DTT_REFERENCE);
  // The const of "const CString &" is not part of the recorded name.
  EXPECT_STREQ(pdtArgument->dt_idName.GetText(), "CString&");
  EXPECT_EQ(pdtArgument->dt_slSize, SLONG(sizeof(CString)));

  // Methods are numbered across the hierarchy once the classes are linked.
  mdUpdateDataTypes();
  const CDataType_Struct *pdtsPart = Class("CTestPart");
  const CDataType_Struct *pdtsAssembly = Class("CTestAssembly");
  ASSERT_EQ(pdtsPart->dts_adtrMemberFunctions.Count(), 2);
  ASSERT_EQ(pdtsAssembly->dts_adtrMemberFunctions.Count(), 1);
  const CDataType_Function *pdtfnCopy =
      static_cast<const CDataType_Function *>(pdtsAssembly->dts_adtrMemberFunctions[0].Resolve());
  EXPECT_STREQ(pdtfnCopy->dt_idName.GetText(), "mdCopy");
  EXPECT_EQ(pdtfnCopy->dtfn_dtrOwner.Resolve(), pdtsAssembly);
  // Numbering runs on from the base class: the second method of CTestPart has index 1, so the
  // first one of CTestAssembly gets 2.
  EXPECT_EQ(pdtfnCopy->dtfn_slMemberIndex, 2);
  EXPECT_STREQ(pdtfnCopy->dtfn_aargArguments[0].arg_strName.Text(), "ulFlags");
  EXPECT_EQ(static_cast<const CDataType_Function *>(pdtsPart->dts_adtrMemberFunctions[1].Resolve())->dtfn_slMemberIndex,
            1);
}

TEST(DeclarationWriter, CoreModuleClassesAreMarked) {
  mdRegisterBuiltInTypes();
  static CDataType *pdtVariable;
  QuorvelEngine::CDeclarationWriter dw("Core");
  QuorvelEngine::CClassDeclaration cd(dw, "CTestCoreRecord", "", 1, 8, 0, &pdtVariable, nullptr, 0);
  // The class has to be closed before Finish hands out the block that is read.
  cd.End();
  mdProcessDeclarations(dw.Finish());
  ASSERT_NE(pdtVariable, nullptr);
  // The flag follows from the module name "Core" given to the writer; CTestAssembly, declared in
  // "MetaTest", does not have it.
  EXPECT_EQ(pdtVariable->dt_ulFlags, ULONG(DTF_CORECLASS));
}

TEST(DeclarationWriter, TypeTextsComeApartLevelByLevel) {
  using QuorvelEngine::CountAnonymousTypes;
  // Evaluated by the compiler, so the function has to stay constexpr. The text needs two types,
  // the array and the pointer inside it.
  static_assert(CountAnonymousTypes("CStaticArray<CResource *>") == 2);
  const struct {
    const char *strText;
    INDEX ctAnonymous;
  } aCases[] = {
      {"FLOAT", 0},           {" CResourceFile * ", 1},
      {"const CString &", 1}, {"Vector4f[9]", 1},
      {"SLONG[2][3]", 1},     {"CDynamicContainer< CInstallAction >", 1},
      {"Handle<CEntity>", 1}, {"Ptr<CStaticArray<CString>>", 2},
      {"SLONG[x]", -1},       {"", -1},
  };
  // Nested wrappers count one each, so Ptr<CStaticArray<CString>> gives 2, while SLONG[2][3] is a
  // single array type with two dimensions. Text that cannot be taken apart, such as "SLONG[x]" or
  // an empty one, gives -1.
  for (const auto &c : aCases) EXPECT_EQ(CountAnonymousTypes(c.strText), c.ctAnonymous) << c.strText;
  const QuorvelEngine::TypeTextNode ttn = QuorvelEngine::SplitTypeText("SLONG[2][3]");
  ASSERT_EQ(ttn.ttn_ctDimensions, 2);
  EXPECT_EQ(ttn.ttn_aslDimensions[0], 2);
  EXPECT_EQ(ttn.ttn_aslDimensions[1], 3);
  EXPECT_EQ(ttn.ttn_svElement, "SLONG");
}
