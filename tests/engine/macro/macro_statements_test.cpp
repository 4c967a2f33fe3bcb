/*
 * Checks the control flow statements of macros as text and as trees: what they print, what they
 * parse back to, which error a broken line gives, and which template and name each class offers.
 * Most tests start from ParseText, which builds the tree and leaves its printed form in the
 * program's source, so parsing and printing are checked in one pass. The last test instead builds
 * an If by hand in its stored form and upgrades it.
 */
#include "tests/engine/macro/macro_run_support.h"

#include "core/meta/types/create_by_type.h"
#include "core/meta/types/type_operations.h"
#include "core/meta/types/type_registry.h"
#include "engine/macro/macro_simple_statements.h"

namespace {
using MacroStatements = MacroRunTest;

// Returns a copy of the text that ParseText has printed from the tree, not of the text that was
// passed in.
std::string Source(CMacroProgram &mp) { return mp.mp_msProgramSource.msrc_strSource.Text(); }

// Lists the class names of the block's statements in order, separated by blanks, so one comparison
// checks both their kinds and their count.
std::string StatementTypes(CMacroStatementBlock &msb) {
  std::string str;
  for (INDEX i = 0; i < msb.mp_cStatements.Count(); i++) {
    if (!str.empty()) str += " ";
    str += msb.mp_cStatements[i]->mdGetDataType()->GetName().GetText();
  }
  return str;
}
}  // namespace

TEST_F(MacroStatements, ControlFlowStatementsPrintAndReadBack) {
  // The second program consists of "?" placeholders; they have to parse without errors and print
  // as "?" again.
  const char *const astrTexts[] = {
      "Macro Main ?\n{\n  foreach x in group {\n    Break\n  }\n  ExitThread\n  ExitAllThreads\n}\n",
      "Macro Main ?\n{\n  foreach ? in ? {\n  }\n}\n",
  };
  for (const char *strText : astrTexts) {
    Ptr<CMacroProgram> pmp = NewProgram();
    pmp->ParseText(strText);
    EXPECT_FALSE(pmp->mp_bHasErrors) << strText;
    // A program's print ends with the blank after its last function.
    EXPECT_EQ(Source(*pmp), std::string(strText) + " ");
    const std::string strMarkers = MarkerListing(pmp->mp_msProgramSource);
    // The printed text, with its extra blank at the end, is parsed by a fresh program. It must
    // give the same text and the same marker positions, so a second round adds no further blank.
    Ptr<CMacroProgram> pmpAgain = NewProgram();
    pmpAgain->ParseText(Source(*pmp).c_str());
    EXPECT_EQ(Source(*pmpAgain), std::string(strText) + " ");
    EXPECT_EQ(MarkerListing(pmpAgain->mp_msProgramSource), strMarkers);
  }
}

TEST_F(MacroStatements, IfBranchesPrintAsOneStatementAndAnElseAfterTheElseIsANewOne) {
  Ptr<CMacroProgram> pmp = NewProgram();
  // The If takes both conditions and the first else. The second else can no longer belong to it,
  // so it starts a statement of its own and ends up as an error.
  pmp->ParseText("Macro Main ?\n{\n  If (a) {\n  } else If (b==1) {\n  } else {\n    Break\n  } else {\n  }\n}\n");
  CMacroStatementBlock &msb = *MainBlock(*pmp);
  EXPECT_EQ(StatementTypes(msb), "CMacroStatementIf CMacroStatementError");
  CMacroStatementIf &mif = *static_cast<CMacroStatementIf *>(msb.mp_cStatements[0]);
  // The else branch is kept outside the list, which is why three branches give a count of 2. Its
  // condition is one that is always true.
  EXPECT_EQ(mif.if_cifcClauses.Count(), 2);
  ASSERT_NE(mif.if_pifcElseClause, nullptr);
  EXPECT_EQ(mif.if_pifcElseClause->ifc_pbmeCondition->mdGetDataType(), mdGetType<CTrueMacroExpression>());
  EXPECT_EQ(ErrorMessage(static_cast<CMacroStatementError *>(msb.mp_cStatements[1])->ms_iMacroError),
            "unknown statement type.");
  CMacroSource msrc;
  // Printed alone into a new source, the If starts at indentation 0, so the nested Break has two
  // blanks instead of the four it had inside Main.
  mif.Print(msrc);
  EXPECT_STREQ(msrc.msrc_strSource.Text(), "If (a) {\n} else If (b==1) {\n} else {\n  Break\n}");
  // Parents and IDs: the branch blocks belong to the If.
  EXPECT_EQ(mif.if_cifcClauses[1]->ifc_pmsStatementBlock->ms_pmsParent, &mif);
  EXPECT_EQ(mif.if_pifcElseClause->ifc_pmsStatementBlock->mp_cStatements[0]->ms_pmsParent,
            mif.if_pifcElseClause->ifc_pmsStatementBlock);
  // Parsing also hands out IDs within the branch blocks; -1 would mean that this block was passed
  // over.
  EXPECT_NE(mif.if_pifcElseClause->ifc_pmsStatementBlock->mcs_iID, -1);
}

TEST_F(MacroStatements, ParseErrorsOfTheControlFlowStatements) {
  struct Case {
    const char *strLine;
    const char *strMessage;
  } const acases[] = {
      {"If x", "statement block missing for an 'if' statement."},
      {"foreach 1 in g {", "name of the iterator var expected after 'foreach'."},
      {"foreach x g {", "'in' expected after 'foreach' iterator."},
      {"foreach x in 2 {", "name of the group var expected after 'in'."},
      {"foreach x in g", "statement block missing for a 'foreach' statement."},
      {"For x", "open brace expected after 'For'."},
  };
  for (const Case &c : acases) {
    Ptr<CMacroProgram> pmp = NewProgram();
    pmp->ParseText((std::string("Macro Main ?\n{\n  ") + c.strLine + "\n}\n").c_str());
    CMacroStatementBlock &msb = *MainBlock(*pmp);
    // Only the first statement is examined. What is left of a broken line may produce more
    // statements, so the count is a lower bound.
    ASSERT_GE(msb.mp_cStatements.Count(), 1) << c.strLine;
    CMacroStatement *pms = msb.mp_cStatements[0];
    // This has to hold before the cast below, which is valid only for error statements.
    ASSERT_TRUE(pms->IsError()) << c.strLine;
    EXPECT_EQ(ErrorMessage(static_cast<CMacroStatementError *>(pms)->ms_iMacroError), c.strMessage) << c.strLine;
    // The failed line prints back as it was written.
    EXPECT_NE(Source(*pmp).find(c.strLine), std::string::npos) << Source(*pmp);
  }
}

TEST_F(MacroStatements, TemplatesAndDisplayNames) {
  struct Case {
    const char *strClass;
    const char *strTemplate;
    const char *strDisplayName;
  } const acases[] = {
      {"CMacroStatementBlock", "", "Block"},
      {"COnHandler", "", "On"},
      {"COnHandlerError", "", "ERROR"},
      {"CMacroStatementIf", "If (^?) {\n  }\n", "If"},
      {"CMacroStatementForeach", "Foreach ^? in ? {\n  }\n", "foreach"},
      {"CMacroStatementFor", "for (^?; ?; ?) {\n  }\n", "for"},
      {"CMacroStatementBreak", "Break\n", "Break"},
      {"CMacroStatementExitThread", "ExitThread\n", "ExitThread"},
      {"CMacroStatementExitAllThreads", "ExitAllThreads\n", "ExitAllThreads"},
  };
  for (const Case &c : acases) {
    CDataType *pdt = mdFindDataTypeByName(c.strClass);
    ASSERT_NE(pdt, nullptr) << c.strClass;
    CMetaPointer mp = mdCreateObject(pdt);
    // The created object comes back as an untyped pointer, so it is first cast to CObject and from
    // there down to the node class.
    CMacroCodeSegment *pmcs = static_cast<CMacroCodeSegment *>(static_cast<CObject *>(mp.mp_pvObject));
    EXPECT_STREQ(pmcs->GetTemplate().Text(), c.strTemplate) << c.strClass;
    EXPECT_STREQ(mdDescribeObject(pdt, pmcs).Text(), c.strDisplayName) << c.strClass;
    macDeleteNode(pmcs);
  }
}

TEST_F(MacroStatements, AnIfStoredWithOneBranchMovesItIntoTheBranchList) {
  CMacroStatementIf *pif = macNewNode<CMacroStatementIf>();
  // Fills the two single-branch fields directly, leaving the branch list empty, as in an If stored
  // with one branch.
  pif->if_pbmeCondition = macNewNode<CTestTrueCondition>();
  pif->if_pmsStatementBlock = NewBody();
  CMacroStatementBlock *pmsb = pif->if_pmsStatementBlock;
  pif->UpgradeAfterLoad();
  ASSERT_EQ(pif->if_cifcClauses.Count(), 1);
  // The block is moved, not copied: the clause holds the same pointer. The old fields become null,
  // so the nodes have one owner when the If is deleted, and a second upgrade finds nothing to
  // move.
  EXPECT_EQ(pif->if_cifcClauses[0]->ifc_pmsStatementBlock, pmsb);
  EXPECT_EQ(pif->if_pbmeCondition, nullptr);
  EXPECT_EQ(pif->if_pmsStatementBlock, nullptr);
  pif->UpgradeAfterLoad();  // a second time changes nothing
  EXPECT_EQ(pif->if_cifcClauses.Count(), 1);
  macDeleteNode(pif);
}
