/*
 * Checks how type expressions in script declarations become data types, and how a module's types
 * are resolved together at the end. Declarations are parsed from text, read as a base type and
 * then extended by the declarator's suffixes. Module types are built by hand and handed to the
 * finishing step, which sizes them or throws. Both routes turn an exception into its bare message,
 * so a test can compare success (an empty string) and failure in the same way.
 */
#include "engine/script/compiler/type_resolution.h"

#include "tests/engine/script/compiler/codegen_test_support.h"

namespace {
class TypeExpr : public CodegenTest {
protected:
  // The type of "var <declaration>;" with its symbol kind, or the compile
  // error's text.
  std::string Declared(const std::string &strDeclaration, CDataType *&pdt, INDEX &iKind) {
    // Preset so that a parse error or an exception leaves no type behind; pdt is assigned only
    // once every step has succeeded.
    pdt = nullptr;
    iKind = SYK_LOCAL;
    if (!Parse("var " + strDeclaration + ";")) return "parse error";
    CScriptCompiler &sc = *sccGetCompiler();
    // Takes the last unit, so that repeated calls within one test read the declaration just parsed
    // and not an earlier one.
    CParseNode *ppnVariable = sc.sc_apnUnits[sc.sc_apnUnits.Count() - 1]->FirstChild();
    try {
      CDataTypeRef dtr = sccReadTypeExpression(ppnVariable->Child(0), iKind);
      // The suffixes build on the type read from the first child, so this order matters. Both
      // steps may change iKind, for example to SYK_REFERENCE.
      dtr = sccApplyDeclaratorSuffixes(ppnVariable->Child(1), dtr, iKind);
      pdt = dtr.Resolve();
    } catch (const QuorvelEngine::CException &ex) {
      const std::string str = ex.GetMessage();
      const size_t i = str.find("error : ");
      // Skips the eight characters of the marker and drops the message's last character. With the
      // marker at 2 in a text of 15 characters, it takes 4 characters from position 10.
      return i != std::string::npos ? str.substr(i + 8, str.size() - i - 9) : str;
    }
    return "";
  }
  // Resolving the module's types: the error's text, or empty.
  std::string Finish(void) {
    try {
      sccFinishModuleTypes();
    } catch (const QuorvelEngine::CException &ex) {
      const std::string str = ex.GetMessage();
      const size_t i = str.find("error : ");
      return i != std::string::npos ? str.substr(i + 8, str.size() - i - 9) : str;
    }
    return "";
  }
  CDataType_Struct *ModuleClass(const char *strName, SLONG slSize) {
    CDataType_Struct *pdts = new (mdGetType<CDataType_Struct>())
        CDataType_Struct(strName, 1, nullptr, ULONG(DTF_SCRIPTDEFINED), slSize, CDataTypeRef());
    ct_scm.AddUsedDataType(pdts);
    return pdts;
  }
};
using TypeResolution = TypeExpr;
}  // namespace

TEST_F(TypeExpr, DeclarationsGiveTheirTypes) {
  // Registered without a base type, so it can be the target of a Handle but fails the CResource
  // check made for Ptr.
  Registered<CDataType_Struct>("CTeDoor", 1, nullptr, 0UL, 8, CDataTypeRef());
  // CTeLater and CTeNowhere are both undeclared. A plain pointer accepts that, while Ptr has to
  // resolve its target to check what it derives from.
  const struct {
    const char *strDeclaration;
    const char *strType;  // the type's name, or empty for none
    INDEX iKind;
    const char *strError;
  } aCases[] = {
      {"SLONG *p", "SLONG*", SYK_LOCAL, ""},
      {"FLOAT a[4]", "FLOAT&[]", SYK_LOCAL, ""},
      {"FLOAT a[2][3]", "", SYK_LOCAL, "Multi dimensional arays are not supported at the moment."},
      {"Handle<CTeDoor> h", "Handle<CTeDoor>", SYK_LOCAL, ""},
      {"Ptr<CTeDoor> p", "", SYK_LOCAL,
       "type CTeDoor is not derived from \"CResource\", so Ptr<CTeDoor> can't be declared."},
      {"Ptr<CResource> p", "Ptr<CResource>", SYK_LOCAL, ""},
      {"Ptr<CTeNowhere> p", "", SYK_LOCAL, "unable to resolve type CTeNowhere."},
      {"SLONG & &r", "", SYK_REFERENCE, "reference to a reference is not allowed."},
      {"SLONG &r", "SLONG&", SYK_REFERENCE, ""},
      {"SLONG &*p", "SLONG&*", SYK_LOCAL, ""},
      {"CTeLater *p", "CTeLater*", SYK_LOCAL, ""},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strDeclaration);
    CDataType *pdt = nullptr;
    INDEX iKind = SYK_LOCAL;
    EXPECT_EQ(Declared(c.strDeclaration, pdt, iKind), c.strError);
    EXPECT_EQ(std::string(pdt != nullptr ? pdt->GetName().GetText() : ""), c.strType);
    if (c.strError[0] == 0) {
      // The kind is compared only for declarations that succeed; in the failing rows it is not
      // checked.
      EXPECT_EQ(iKind, c.iKind);
    }
  }
  // Derived types are shared by name; a new one is the module's.
  CDataType *pdtFirst = nullptr, *pdtSecond = nullptr;
  INDEX iKind;
  Declared("SLONG *p", pdtFirst, iKind);
  Declared("SLONG *q", pdtSecond, iKind);
  EXPECT_EQ(pdtFirst, pdtSecond);
  CDataType *pdtArray = nullptr;
  Declared("FLOAT a[4]", pdtArray, iKind);
  ASSERT_NE(pdtArray, nullptr);
  // Four FLOAT elements of 4 bytes each. The name FLOAT&[] does not show the length, so the size
  // is checked separately.
  EXPECT_EQ(pdtArray->dt_slSize, 16);
  EXPECT_EQ(pdtArray->dt_ulFlags & DTF_SCRIPTDEFINED, ULONG(DTF_SCRIPTDEFINED));
  EXPECT_EQ(pdtArray->dt_slVersion, 1);
  EXPECT_EQ(ct_scm.FindDataType(IDENT::FromText("FLOAT&[]")), pdtArray);
}

TEST_F(TypeResolution, ModuleTypesResolveOrReportWhy) {
  // A class holding a pointer to itself resolves: targets are not followed.
  CDataType_Struct *pdtsNode = ModuleClass("CTrNode", 8);
  // The pointer type is named before it is added to the module; a reference by name is looked up
  // later, when the types are finished.
  pdtsNode->AddMember(CDataTypeRef("CTrNode*"), "n_pNext", "1", 0, 0);
  ct_scm.AddUsedDataType(new (mdGetType<CDataType_Pointer>()) CDataType_Pointer(
      "CTrNode*", 1, nullptr, ULONG(DTF_SCRIPTDEFINED), CDataTypeRef("CTrNode")));
  // An array of a class declared after it is sized once that is known.
  CDataType_Array *pdtaLater =
      new (mdGetType<CDataType_Array>()) CDataType_Array("CTrLater&[]", 1, nullptr, ULONG(DTF_SCRIPTDEFINED), 0,
                                                         CDataTypeRef("CTrLater"), 1, std::vector<SLONG>{3}.data());
  ct_scm.AddUsedDataType(pdtaLater);
  // Its members make its size: a class is laid out when it completes.
  CDataType_Struct *pdtsLater = ModuleClass("CTrLater", 0);
  for (const char *strMember : {"l_a", "l_b", "l_c"}) pdtsLater->AddMember(CDataTypeRef("SLONG"), strMember, "", 0, 0);
  EXPECT_EQ(Finish(), "");
  // Three SLONG members make CTrLater 12 bytes, and three elements of it make 36. Both sizes began
  // as 0, so the class has to be laid out before the array.
  EXPECT_EQ(pdtaLater->dt_slSize, 36);
  EXPECT_NE(pdtsNode->dt_ulFlags & DTF_RESOLVING, 0u);
}

TEST_F(TypeResolution, CircularNestingNamesTheChain) {
  CDataType_Struct *pdtsA = ModuleClass("CTrA", 4);
  CDataType_Struct *pdtsB = ModuleClass("CTrB", 4);
  pdtsA->AddMember(CDataTypeRef("CTrB"), "a_b", "1", 0, 0);
  pdtsB->AddMember(CDataTypeRef("CTrA"), "b_a", "1", 0, 0);
  // Each class holds the other by value, so neither size can be settled. The chain starts at the
  // class added first and ends where it meets that class again.
  EXPECT_EQ(Finish(), "circular type nesting :CTrA -> CTrB -> CTrA.");
  // The stack was emptied: a fresh module resolves cleanly.
  ct_scm.AddUsedDataType(new (mdGetType<CDataType_Pointer>()) CDataType_Pointer(
      "CTrGone*", 1, nullptr, ULONG(DTF_SCRIPTDEFINED), CDataTypeRef("CTrGone")));
  // A pointer's target must exist when the module is finished, even though it is not followed for
  // nesting.
  EXPECT_EQ(Finish(), "unable to resolve data type : CTrGone.");
}
