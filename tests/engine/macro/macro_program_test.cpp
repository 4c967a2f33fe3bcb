/*
 * Checks a macro program as a whole: printing its tree to text with markers, parsing text back
 * into a tree, numbering its nodes, and saving and loading it as a file. The tree and the text are
 * two forms of the same program, so most tests change one and compare the other. Node IDs must
 * survive both an edit and a trip through a file. The last test drives the service that registers
 * the file type by raising and lowering its group's run level.
 */
#include "tests/engine/macro/macro_test_support.h"

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/memory/memory.h"
#include "core/meta/files/meta_loader_file.h"
#include "core/meta/files/object_files.h"
#include "core/meta/types/type_operations.h"
#include "core/modules/service.h"
#include "core/resources/browse_info.h"
#include "engine/macro/macro_context.h"
#include "engine/macro/macro_function.h"
#include "engine/macro/macro_markers.h"
#include "engine/macro/macro_simple_statements.h"
#include "engine/macro/macro_statement_block.h"
#include "tests/core/files/files_test_util.h"

namespace {
using MacroProgram = MacroTest;

std::string SourceText(CMacroProgram &mp) { return mp.mp_msProgramSource.msrc_strSource.Text(); }

// Entries of the program may also be comments, blank lines or errors, so the index must be that of
// a function with a parsed block.
CMacroStatementBlock *FunctionBlock(CMacroProgram &mp, INDEX iFunction) {
  return static_cast<CMacroStatementBlock *>(mp.mp_cmfFunctions[iFunction]->mf_pmsbStatementBlock);
}
}  // namespace

TEST_F(MacroProgram, NewProgramPrintsMainWithAnEmptyBlock) {
  Ptr<CMacroProgram> pmp = NewProgram();
  ASSERT_EQ(pmp->mp_cmfFunctions.Count(), 1);
  pmp->Print();
  // Print ends the text with a single space after the last line break. In the markers below
  // columns count from 0 and ends are inclusive: Main takes 6 to 9, and an end of -1 is an empty
  // range.
  EXPECT_EQ(SourceText(*pmp), "Macro Main ?\n{\n}\n ");
  // The name, the hint, then the indentation of each new line.
  EXPECT_EQ(MarkerListing(pmp->mp_msProgramSource),
            "MacroProgram 0,6-0,9; ThisHint 0,11-0,11; Statement 1,0-1,-1; Statement 2,0-2,-1; Statement 3,0-3,-1");
  // Print works through the current source program and must leave none behind.
  EXPECT_EQ(macGetCurrentSourceProgram(), nullptr);
}

TEST_F(MacroProgram, UnnamedFunctionWithoutHintPrintsPlaceholders) {
  Ptr<CMacroProgram> pmp = NewProgram();
  // An empty name prints as a question mark, the same sign that stands for a missing hint.
  pmp->mp_cmfFunctions[0]->mf_idName = IDENT();
  pmp->Print();
  EXPECT_EQ(SourceText(*pmp).substr(0, 10), "Macro ? ?\n");
}

TEST_F(MacroProgram, FindFunctionAnswersTheFirstOfTheName) {
  Ptr<CMacroProgram> pmp = NewProgram();
  // Names need not be unique within a program; the search returns the entry with the lower index.
  CMacroFunction *pmfSecond = macNewNode<CMacroFunction>("Main");
  pmp->mp_cmfFunctions.Push(pmfSecond);
  EXPECT_EQ(pmp->FindFunction(IDENT::FromText("Main")), pmp->mp_cmfFunctions[0]);
  EXPECT_EQ(pmp->FindFunction(IDENT::FromText("Other")), nullptr);
}

TEST_F(MacroProgram, AfterReadPrintsAnEmptyTextAndKeepsAStoredOne) {
  Ptr<CMacroProgram> pmp = NewProgram();
  mdAfterRead(pmp->mdGetDataType(), static_cast<CObject *>(pmp.Get()));
  EXPECT_EQ(SourceText(*pmp), "Macro Main ?\n{\n}\n ");

  // This text differs from what the tree would print, so its survival shows that a stored text is
  // not printed over.
  pmp->mp_msProgramSource.msrc_strSource = "kept as stored";
  mdAfterRead(pmp->mdGetDataType(), static_cast<CObject *>(pmp.Get()));
  EXPECT_EQ(SourceText(*pmp), "kept as stored");
}

TEST_F(MacroProgram, AfterAnEditOnlyNewNodesAreNumbered) {
  Ptr<CMacroProgram> pmp = NewProgram();
  CDataType *pdt = pmp->mdGetDataType();
  // Telling the type system that the object was written is what numbers the nodes.
  mdNotifyWrittenThrough(pdt, static_cast<CObject *>(pmp.Get()), nullptr, nullptr);
  CMacroStatementBlock *pmsb = FunctionBlock(*pmp, 0);
  EXPECT_EQ(pmsb->mcs_iID, 0);

  CMacroStatementComment *pmsc = macNewNode<CMacroStatementComment>();
  pmsb->mp_cStatements.Push(pmsc);
  // The block keeps 0 and the new comment takes the next number, 1, so mp_ctIds goes to 2. The
  // same pass sets the comment's parent, which pushing it did not do here.
  mdNotifyWrittenThrough(pdt, static_cast<CObject *>(pmp.Get()), nullptr, nullptr);
  EXPECT_EQ(pmsb->mcs_iID, 0);
  EXPECT_EQ(pmsc->mcs_iID, 1);
  EXPECT_EQ(pmsc->ms_pmsParent, pmsb);
  EXPECT_EQ(pmp->mp_ctIds, 2);
  EXPECT_EQ(mac_pmpCurrentProgram.Get(), nullptr);
}

TEST_F(MacroProgram, TextWithErrorsReadsAndPrintsBackAsItWas) {
  const char *strText =
      "Macro Main ?\n"
      "{\n"
      "  // inside\n"
      "}\n"
      "// a comment line\n"
      "\n"
      "Macro Other CMacroProgram\n"
      "{\n"
      "}\n"
      "this line is no macro\n";
  Ptr<CMacroProgram> pmp = NewProgram();
  const INDEX ctErrors = mac_aParseErrors.Count();
  pmp->ParseText(strText);
  EXPECT_EQ(LineListing(*pmp), "F(Main){1} C N F(Other){0} X");
  EXPECT_EQ(SourceText(*pmp), std::string(strText) + " ");
  EXPECT_TRUE(pmp->mp_bHasErrors);
  ASSERT_EQ(mac_aParseErrors.Count(), ctErrors + 1);
  // Indices count from 0, so the old count is the index of the one error just added.
  EXPECT_EQ(static_cast<CMacroFunctionError *>(pmp->mp_cmfFunctions[4])->ms_iMacroError, ctErrors);
  EXPECT_EQ(static_cast<CMacroFunctionError *>(pmp->mp_cmfFunctions[4])->ms_strRestOfLine, "this line is no macro");
  // Every node has its ID, and the parse state is gone.
  EXPECT_EQ(FunctionBlock(*pmp, 0)->mcs_iID, 0);
  // Numbers follow the order of the tree: Main's block 0, its comment 1, Other's block 2. The
  // comment and blank line between the functions take none.
  EXPECT_EQ(FunctionBlock(*pmp, 0)->mp_cStatements[0]->mcs_iID, 1);
  EXPECT_EQ(FunctionBlock(*pmp, 3)->mcs_iID, 2);
  EXPECT_EQ(macGetCurrentLexer(), nullptr);
  EXPECT_EQ(macGetCurrentSourceProgram(), nullptr);

  // A new parse replaces the earlier entries and clears the error flag.
  pmp->ParseText("Macro Main ?\n{\n}\n");
  EXPECT_FALSE(pmp->mp_bHasErrors);
  EXPECT_EQ(LineListing(*pmp), "F(Main){0}");
}

TEST_F(MacroProgram, SavedAsMacFileLoadsWithItsTextAndIDs) {
  CRootedTree rt;
  Ptr<CMacroProgram> pmp = NewProgram();
  // The text nests a block beside a comment and puts a blank line between two functions, so that
  // each kind of entry makes the trip.
  pmp->ParseText("Macro Main ?\n{\n  {\n  }\n  // c\n}\n\nMacro Next ?\n{\n}\n");
  const std::string strText = SourceText(*pmp);
  mdSaveObjectToFile("Level.mac", CMetaPointer(pmp->mdGetDataType(), static_cast<CObject *>(pmp.Get())));

  CMetaPointer mp;
  EXPECT_EQ(ThrownMessage([&] {
              CStream strm;
              strm.Open("Level.mac", "r");
              mp = mdReadMetaFile(strm);
            }),
            "");
  ASSERT_EQ(mp.mp_pdtType, mdGetType<CMacroProgram>());
  // The object was stored as an untyped pointer to its CObject part, so the way back leads through
  // CObject before going down to the program.
  Ptr<CMacroProgram> pmpLoaded(static_cast<CMacroProgram *>(static_cast<CObject *>(mp.mp_pvObject)));
  EXPECT_EQ(SourceText(*pmpLoaded), strText);
  EXPECT_EQ(pmpLoaded->mp_msProgramSource.msrc_cmsmMarkers.Count(), pmp->mp_msProgramSource.msrc_cmsmMarkers.Count());
  // Each marker points back to its source; after loading, that must be the loaded program's own
  // and not the saved one's.
  EXPECT_EQ(pmpLoaded->mp_msProgramSource.msrc_cmsmMarkers[0]->msm_pmsrcSource, &pmpLoaded->mp_msProgramSource);
  EXPECT_EQ(LineListing(*pmpLoaded), "F(Main){2} N F(Next){0}");
  EXPECT_EQ(pmpLoaded->mp_ctIds, pmp->mp_ctIds);
  CMacroStatementBlock *pmsb = FunctionBlock(*pmpLoaded, 0);
  EXPECT_EQ(pmsb->mcs_iID, FunctionBlock(*pmp, 0)->mcs_iID);
  EXPECT_EQ(pmsb->mp_cStatements[1]->mcs_iID, FunctionBlock(*pmp, 0)->mp_cStatements[1]->mcs_iID);
  // Printed again from the loaded tree, the text is the same.
  pmpLoaded->Print();
  EXPECT_EQ(SourceText(*pmpLoaded), strText);
}

TEST_F(MacroProgram, FileNestingTooDeeplyIsRefusedNamingTheFile) {
  CRootedTree rt;
  Ptr<CMacroProgram> pmp = NewProgram();
  CMacroStatementBlock *pmsb = FunctionBlock(*pmp, 0);
  // Each block is the only statement of the one before, 300 levels below the function's own block.
  // Saving accepts that depth; reading stops at 256.
  for (INDEX i = 0; i < 300; i++) {
    CMacroStatementBlock *pmsbInner = macNewNode<CMacroStatementBlock>();
    pmsb->mp_cStatements.Push(pmsbInner);
    pmsb = pmsbInner;
  }
  mdSaveObjectToFile("Deep.mac", CMetaPointer(pmp->mdGetDataType(), static_cast<CObject *>(pmp.Get())));
  const std::string strError = ThrownMessage([] {
    CStream strm;
    strm.Open("Deep.mac", "r");
    mdReadMetaFile(strm);
  });
  EXPECT_NE(strError.find("Deep.mac"), std::string::npos) << strError;
  EXPECT_NE(strError.find("deeper than 256"), std::string::npos) << strError;
}

TEST_F(MacroProgram, ServiceRegistersTheFileTypeFromLevelEleven) {
  const IDENT idGroup = IDENT::FromText("Group.Application");
  CResourceBrowseInfo rbi;
  // Level 10 is just below the service's own, so the lookup has to fail until the group reaches
  // 11.
  svcSetGroupRunLevel(idGroup, 10);
  EXPECT_FALSE(resFindFileType("CMacroProgram", rbi, FALSE));
  svcSetGroupRunLevel(idGroup, 11);
  ASSERT_TRUE(resFindFileType("CMacroProgram", rbi, FALSE));
  EXPECT_EQ(rbi.rbi_strDescription, "Macro programs");
  EXPECT_STREQ(rbi.rbi_strPatterns.Text(), "*.mac");
  EXPECT_EQ(rbi.rbi_strCreatableClasses, "CMacroProgram");
  EXPECT_EQ(rbi.rbi_strDisplayName, "Macro program");
  // Going back down stops the service, which takes its registration away again.
  svcSetGroupRunLevel(idGroup, 10);
  EXPECT_FALSE(resFindFileType("CMacroProgram", rbi, FALSE));
  svcSetGroupRunLevel(idGroup, -1);
}
