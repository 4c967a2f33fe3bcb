// Completing console command lines: global names, members and functions of
// global objects, cycling through them, and listing them.

#include <string>
#include <vector>

#include "core/meta/types/builtin_types.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/type_registry.h"
#include "tests/engine/script/script_test_support.h"

namespace {
// A global object "cmpObject" {cmo_iCount, cmo_fSpeed, cmo_Part {cmp_iAlpha,
// cmp_iBeta}; Reset(), Resume()} and the globals "cmpTestHidden" (not
// offered), "cmpTestAlpha" and the function "cmpTestBeta", registered last.
class Completion : public ::testing::Test {
protected:
  CScriptVM *cmp_psvm = nullptr;
  CDataType_Struct cmp_dtsPart{"CCmpPart", 1, nullptr, 0UL, 8, CDataTypeRef()};
  CDataType_Struct cmp_dtsObject{"CCmpObject", 1, nullptr, 0UL, 16, CDataTypeRef()};
  CDataType_Function cmp_dtfFunction;
  // Every global of this fixture uses this one variable as its data, whatever its declared type;
  // the tests compare names and types only.
  SLONG cmp_sl = 0;
  std::vector<CMetaGlobal *> cmp_apmg;

  void SetUp() override {
    mdRegisterBuiltInTypes();
    cmp_psvm = vmGetScriptVM();
    cmp_dtsPart.AddMember(CDataTypeRef("SLONG"), "cmp_iAlpha", "1", 0, 0);
    cmp_dtsPart.AddMember(CDataTypeRef("SLONG"), "cmp_iBeta", "2", 4, 0);
    cmp_dtsObject.AddMember(CDataTypeRef("SLONG"), "cmo_iCount", "1", 0, 0);
    cmp_dtsObject.AddMember(CDataTypeRef("FLOAT"), "cmo_fSpeed", "2", 4, 0);
    cmp_dtsObject.AddMember(CDataTypeRef(&cmp_dtsPart), "cmo_Part", "3", 8, 0);
    cmp_dtsObject.dts_adtrMemberFunctions.New(2);
    cmp_dtsObject.dts_adtrMemberFunctions[0] = CDataTypeRef("Reset");
    cmp_dtsObject.dts_adtrMemberFunctions[1] = CDataTypeRef("Resume");
    Add("cmpObject", CDataTypeRef(&cmp_dtsObject), MGF_COMPLETION);
    // Registered without MGF_COMPLETION, so it must never be suggested although its name fits the
    // same prefixes as its neighbours.
    Add("cmpTestHidden", CDataTypeRef("SLONG"), 0);
    Add("cmpTestAlpha", CDataTypeRef("SLONG"), MGF_COMPLETION);
    Add("cmpTestBeta", CDataTypeRef(&cmp_dtfFunction), MGF_COMPLETION);
    // The cycling position is kept in the shared script machine between calls, so each test clears
    // both the global and the member state before it starts.
    cmp_psvm->ResetCompletion();
    cmp_psvm->ResetMemberCompletion();
  }
  void TearDown() override {
    for (CMetaGlobal *pmg : cmp_apmg) {
      // Unregistered before it is deleted, so the registry does not keep a pointer to freed
      // memory.
      mdUnregisterMetaGlobal(pmg);
      delete pmg;
    }
    cmp_psvm->ResetCompletion();
    cmp_psvm->ResetMemberCompletion();
  }
  void Add(const char *strName, const CDataTypeRef &dtr, ULONG ulFlags) {
    cmp_apmg.push_back(new CMetaGlobal(strName, &cmp_sl, -1, dtr, nullptr, ulFlags, nullptr));
    mdRegisterMetaGlobal(cmp_apmg.back());
  }

  // Completes at the cursor (-1: the end); the new line with "|" at the new
  // cursor.
  std::string Next(const char *strLine, INDEX iCursor = -1) { return Step(strLine, iCursor, TRUE); }
  std::string Previous(const char *strLine, INDEX iCursor = -1) { return Step(strLine, iCursor, FALSE); }
  std::string Step(const char *strLine, INDEX iCursor, BOOL bNext) {
    const CString str = strLine;
    if (iCursor < 0) iCursor = str.Length();
    // An impossible start value: if a completion left the cursor unset, the insert below would
    // throw for a position outside the string.
    INDEX iNewCursor = -5;
    const CString strNew =
        bNext ? cmp_psvm->CompleteNext(str, iCursor, iNewCursor) : cmp_psvm->CompletePrevious(str, iCursor, iNewCursor);
    std::string strOut = strNew.Text();
    return strOut.insert(size_t(iNewCursor), "|");
  }
};
}  // namespace

TEST_F(Completion, GlobalNamesTakeTheLaterFirstAndFunctionsGetParentheses) {
  // Matching ignores case, and the search runs from the last registration back, so cmpTestBeta
  // comes before cmpTestAlpha.
  EXPECT_EQ(Next("x = cmpt"), "x = cmpTestBeta()|");
  EXPECT_EQ(Next("x = cmpt"), "x = cmpTestAlpha|");
  cmp_psvm->ResetCompletion();
  EXPECT_EQ(Previous("x = cmpt"), "x = cmpTestAlpha|");
  EXPECT_EQ(Previous("x = cmpt"), "x = cmpTestBeta()|");
  cmp_psvm->ResetCompletion();
  // The text after the cursor stays.
  EXPECT_EQ(Next("cmpTestA + 1", 8), "cmpTestAlpha| + 1");
  // A changed prefix starts again from the end of the list.
  EXPECT_EQ(Next("cmpO"), "cmpObject|");
  EXPECT_EQ(Next("cmpNothing"), "cmpNothing|");
}

TEST_F(Completion, LinesWithoutAnIdentifierBeforeTheCursorStay) {
  for (const char *str : {"", "x = ", "print(", "a + b "}) {
    EXPECT_EQ(Next(str), std::string(str) + "|") << str;
  }
  // The cursor at 10 stands after the space, so no identifier touches it and the line is
  // unchanged.
  EXPECT_EQ(Next("cmpObject (", 10), "cmpObject |(");
  // A dot belongs to the prefix, which is how an object and its member are completed together.
  EXPECT_STREQ(cmp_psvm->GetIdentifierPrefix("a + b.c_1").Text(), "b.c_1");
  EXPECT_STREQ(cmp_psvm->GetIdentifierPrefix("abc").Text(), "abc");
  EXPECT_STREQ(cmp_psvm->GetIdentifierPrefix("f(").Text(), "");
}

TEST_F(Completion, MembersThenFunctionsOfAGlobalObject) {
  EXPECT_EQ(Next("cmpObject.cmo_f"), "cmpObject.cmo_fSpeed|");
  cmp_psvm->ResetMemberCompletion();
  // The prefix stays "Res" while the line shows the candidates.
  EXPECT_EQ(Next("cmpObject.Res"), "cmpObject.Resume(|)");
  EXPECT_EQ(Next("cmpObject.Resume"), "cmpObject.Reset(|)");
  // Resume and Reset are the only names that start with "Res". Once both were shown the line stays
  // as it is and both positions return to -1.
  EXPECT_EQ(Next("cmpObject.Reset"), "cmpObject.Reset|");
  EXPECT_EQ(cmp_psvm->svm_iMember, -1);
  EXPECT_EQ(cmp_psvm->svm_iMemberFunction, -1);
  cmp_psvm->ResetMemberCompletion();
  // Going backward starts at the other end of the list, with the first member.
  EXPECT_EQ(Previous("y = cmpObject.cmo_"), "y = cmpObject.cmo_iCount|");
  EXPECT_EQ(Previous("y = cmpObject.cmo_iCount"), "y = cmpObject.cmo_fSpeed|");
  cmp_psvm->ResetMemberCompletion();
  // Not a global object: the member text stays.
  EXPECT_EQ(Next("cmpTestAlpha.cmo"), "cmpTestAlpha.cmo|");
}

TEST_F(Completion, ABareDotCyclesThroughMembersAndFunctionsBothWays) {
  std::vector<std::string> astr;
  // Five candidates and six calls: the last call wraps around and gives Resume again.
  for (int i = 0; i < 6; i++) astr.push_back(Next("cmpObject."));
  EXPECT_EQ(astr, (std::vector<std::string>{"cmpObject.Resume(|)", "cmpObject.Reset(|)", "cmpObject.cmo_Part|",
                                            "cmpObject.cmo_fSpeed|", "cmpObject.cmo_iCount|", "cmpObject.Resume(|)"}));
  // Continues from Resume at the end of the list, so the step in the other direction wraps to the
  // first member.
  EXPECT_EQ(Previous("cmpObject."), "cmpObject.cmo_iCount|");
  cmp_psvm->ResetMemberCompletion();
  // The path to a nested object is matched without regard to case, but the text already typed is
  // kept as it was written.
  EXPECT_EQ(Previous("cmpObject.cmo_part."), "cmpObject.cmo_part.cmp_iAlpha|");
  EXPECT_EQ(Previous("cmpObject.cmo_part."), "cmpObject.cmo_part.cmp_iBeta|");
  EXPECT_EQ(Previous("cmpObject.cmo_part."), "cmpObject.cmo_part.cmp_iAlpha|");
  cmp_psvm->ResetMemberCompletion();
  // An SLONG member has no members of its own, so there is nothing to add after the dot.
  EXPECT_EQ(Next("cmpObject.cmo_iCount."), "cmpObject.cmo_iCount.|");
  EXPECT_EQ(Next("cmpNothing."), "cmpNothing.|");
}

TEST_F(Completion, ListingPrintsMembersAndFunctionsInFields) {
  CLogMark lm;
  cmp_psvm->ListCompletions("cmpObject");
  // Each name is padded to 40 characters and followed by one space: 10 + 30, 10 + 30 and 8 + 32.
  const std::string str40 = std::string("cmo_iCount") + std::string(30, ' ') + " cmo_fSpeed" + std::string(30, ' ') +
                            " cmo_Part" + std::string(32, ' ') + " ";
  const std::string strF40 = std::string("Reset()") + std::string(33, ' ') + " Resume()" + std::string(32, ' ') + " ";
  EXPECT_EQ(lm.Lines(), (std::vector<std::string>{"", str40, strF40}));

  CLogMark lmPart;
  cmp_psvm->ListCompletions("cmpObject.cmo_Part");
  // The nested part is listed in fields of 25 characters: 10 + 15 and 9 + 16. It has no functions,
  // so no second row follows.
  const std::string str25 =
      std::string("cmp_iAlpha") + std::string(15, ' ') + " cmp_iBeta" + std::string(16, ' ') + " ";
  EXPECT_EQ(lmPart.Lines(), (std::vector<std::string>{"", str25}));

  CLogMark lmNone;
  cmp_psvm->ListCompletions("cmpTestAlpha");
  // For a global that is not an object nothing is printed, not even the empty first line.
  EXPECT_TRUE(lmNone.Lines().empty());
}
