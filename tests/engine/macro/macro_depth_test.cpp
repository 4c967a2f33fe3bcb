// Expression trees are bounded in depth, whether they come from text or from
// a file: whatever walks a tree (printing, numbering, deleting) descends it
// level by level.

#include "tests/engine/macro/macro_expression_support.h"

#include "core/files/stream.h"
#include "core/meta/files/meta_loader_file.h"
#include "core/meta/files/object_files.h"
#include "engine/macro/macro_simple_statements.h"
#include "engine/macro/macro_statement_block.h"
#include "tests/core/files/files_test_util.h"
#include "tests/support/thrown_message.h"

namespace {
using MacroDepth = MacroExprTest;

std::string Chain(const char *strFirst, const char *strLink, INDEX ctLinks) {
  std::string str = strFirst;
  str.reserve(str.size() + strlen(strLink) * size_t(ctLinks) + 1);
  for (INDEX i = 0; i < ctLinks; i++) str += strLink;
  return str + "\n";
}
}  // namespace

TEST_F(MacroDepth, LongChainsAreAParseError) {
  const struct {
    const char *strFirst;
    const char *strLink;
    const char *strClass;  // of the tree a short chain makes
    INDEX ctLong;          // links of a chain too long
  } aCases[] = {
      {"1", "+1", "AddObjectExpression", 200000},
      {"a", " and a", "AndBoolMacroExpression", 5000},
      {"a.f()", ".f()", "FunctionObjectExpression", 5000},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strLink);
    CMacroExpression *pme = Parse(Chain(c.strFirst, c.strLink, 500).c_str());
    ASSERT_NE(pme, nullptr) << et_strError;
    EXPECT_EQ(Describe(pme).substr(0, strlen(c.strClass)), c.strClass);
    EXPECT_EQ(Parse(Chain(c.strFirst, c.strLink, c.ctLong).c_str()), nullptr);
    EXPECT_EQ(et_strError, "Expression nested too deeply.");
  }
  // Chains inside the operands of chains add up, at a nesting the parser
  // allows.
  std::string str = "1";
  for (INDEX i = 0; i < 200; i++) str = "(" + str + "+1+1+1+1+1)";
  EXPECT_EQ(Parse((str + "\n").c_str()), nullptr);
  EXPECT_EQ(et_strError, "Expression nested too deeply.");
}

TEST_F(MacroDepth, AProgramFileWithADeepExpressionIsRefused) {
  CRootedTree rt;
  mrt_pmp->ParseText("Macro Main ?\n{\n  Print 1\n}\n");
  ASSERT_FALSE(mrt_pmp->mp_bHasErrors);
  CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
  CMacroStatementPrint *pmsp = dynamic_cast<CMacroStatementPrint *>(msb.mp_cStatements[0]);
  ASSERT_NE(pmsp, nullptr);
  // A chain far deeper than any text can make.
  for (INDEX i = 0; i < 5000; i++) {
    CNegObjectExpression *pnoe = macNewNode<CNegObjectExpression>();
    pnoe->ms_poeOperand = pmsp->ms_poeValue;
    pmsp->ms_poeValue = pnoe;
  }
  mdSaveObjectToFile("Deep.mac", CMetaPointer(mrt_pmp->mdGetDataType(), static_cast<CObject *>(mrt_pmp.Get())));
  // The test's own chain goes link by link.
  for (CObjectExpression *poe = pmsp->ms_poeValue; poe != nullptr;) {
    CNegObjectExpression *pnoe = dynamic_cast<CNegObjectExpression *>(poe);
    CObjectExpression *poeNext = pnoe != nullptr ? pnoe->ms_poeOperand : nullptr;
    if (pnoe != nullptr) pnoe->ms_poeOperand = nullptr;
    macDeleteNode(poe);
    poe = poeNext;
  }
  pmsp->ms_poeValue = nullptr;
  const std::string strError = ThrownMessage([] {
    CStream strm;
    strm.Open("Deep.mac", "r");
    mdReadMetaFile(strm);
  });
  EXPECT_NE(strError.find("Deep.mac"), std::string::npos) << strError;
  EXPECT_NE(strError.find("an expression deeper than 1024"), std::string::npos) << strError;
}
