/*
 * Checks how macro text becomes a tree of functions and statements, and how faults in the text
 * become error nodes instead of stopping the parse. Some tests give whole texts to ParseText and
 * compare short listings of the result; others open a CTextParse, which makes its text the current
 * one, and call the parser's free functions directly. Those functions share the current token,
 * lexer and source program, so what is current after a call matters as much as the result.
 * Messages are looked up by index in the shared list of parse errors.
 */
#include "tests/engine/macro/macro_test_support.h"

#include "engine/macro/macro_action_statements.h"
#include "engine/macro/macro_function.h"
#include "engine/macro/macro_markers.h"
#include "engine/macro/macro_parser.h"
#include "engine/macro/macro_simple_statements.h"
#include "engine/macro/macro_statement_block.h"
#include "engine/macro/macro_tokens.h"

namespace {
using MacroParser = MacroTest;

// The index counts all entries of the program, comment lines and errors included. The cast is
// unchecked, so the entry must be a function whose block was really parsed; a missing definition
// leaves an error node there instead.
CMacroStatementBlock *Block(CMacroProgram &mp, INDEX iFunction) {
  return static_cast<CMacroStatementBlock *>(mp.mp_cmfFunctions[iFunction]->mf_pmsbStatementBlock);
}

// The statements of a block: "B" block, "C" comment, "N" blank line,
// "E(statement|rest|message)" error.
std::string StatementListing(CMacroStatementBlock &msb) {
  std::string str;
  for (INDEX i = 0; i < msb.mp_cStatements.Count(); i++) {
    CMacroStatement *pms = msb.mp_cStatements[i];
    if (!str.empty()) str += " ";
    // Goes by the exact type name, so a class without a letter of its own shows up in full.
    const std::string strType = pms->mdGetDataType()->GetName().GetText();
    if (strType == "CMacroStatementBlock") {
      str += "B";
    } else if (strType == "CMacroStatementComment") {
      str += "C";
    } else if (strType == "CMacroStatementNewLine") {
      str += "N";
    } else if (strType == "CMacroStatementError") {
      // The first part is what was understood of the statement, the second the text skipped after
      // the fault, the third the recorded message.
      CMacroStatementError &mse = *static_cast<CMacroStatementError *>(pms);
      str += std::string("E(") + mse.ms_strStatement.Text() + "|" + mse.ms_strRestOfLine.Text() + "|" +
             ErrorMessage(mse.ms_iMacroError) + ")";
    } else {
      str += strType;
    }
  }
  return str;
}
}  // namespace

// The number in braces is the count of statements in the function's block. A comment between the
// header and the opening brace is accepted and not counted, as the first case shows: two
// statements, "C N". A missing closing brace adds an error statement of its own after those
// already read.
TEST_F(MacroParser, TextsBecomeTreesAndErrorNodes) {
  struct Case {
    const char *strText;
    const char *strLines;
    const char *strStatements;  // of the first function's block
  } const acases[] = {
      {"Macro Main CHintDoor\n// note\n{\n  // inside\n\n}\n", "F(Main){2}", "C N"},
      {"Macro Main ?\nfoo\n", "F(Main)E(Macro Main ?) X", nullptr},
      {"Macro Main ?\n{\nElse x = 1\n}\n", "F(Main){1}", "E(|Else x = 1|unknown statement type.)"},
      {"Macro Main ?\n{\n  in\n}\n", "F(Main){1}", "E(|in|unknown statement type.)"},
      {"Macro Main ?\n{\n  // c\n", "F(Main){2}", "C E(||'}' expected at the end of the statement block.)"},
      {"Macro Main ?\n{\n  {\n  }\n  On x do\n}\n", "F(Main){2}", "B E(|On x do|unknown statement type.)"},
      {"Macro Main ?\n{\n  {\n    // deep\n  }\n}\n", "F(Main){1}", "B"},
  };
  for (const Case &c : acases) {
    Ptr<CMacroProgram> pmp = NewProgram();
    pmp->ParseText(c.strText);
    EXPECT_EQ(LineListing(*pmp), c.strLines) << c.strText;
    // A null listing marks a case whose function has no block, where Block's cast would be wrong.
    if (c.strStatements != nullptr) {
      EXPECT_EQ(StatementListing(*Block(*pmp, 0)), c.strStatements) << c.strText;
    }
  }
}

TEST_F(MacroParser, MissingFunctionDefinitionIsRecorded) {
  Ptr<CMacroProgram> pmp = NewProgram();
  pmp->ParseText("Macro Main ?\n// no block\nfoo\n");
  // With no opening brace found, the function keeps an error node in the place of its block. The
  // lines after the header are then read as entries of the program, hence the C and X in the
  // listing.
  CMacroStatementError *pmse = static_cast<CMacroStatementError *>(pmp->mp_cmfFunctions[0]->mf_pmsbStatementBlock);
  ASSERT_TRUE(pmse->IsError());
  EXPECT_EQ(ErrorMessage(pmse->ms_iMacroError), "Function definition is missing.");
  EXPECT_EQ(LineListing(*pmp), "F(Main)E(Macro Main ?) C X");
}

// The list of errors is not emptied by a new parse, so an index kept by an older node is not given
// to a later error.
TEST_F(MacroParser, ErrorIndicesKeepRisingAcrossParses) {
  Ptr<CMacroProgram> pmp = NewProgram();
  pmp->ParseText("nothing\n");
  const INDEX iFirst = static_cast<CMacroFunctionError *>(pmp->mp_cmfFunctions[0])->ms_iMacroError;
  pmp->ParseText("nothing\n");
  EXPECT_EQ(static_cast<CMacroFunctionError *>(pmp->mp_cmfFunctions[0])->ms_iMacroError, iFirst + 1);
}

TEST_F(MacroParser, AnErrorAtALineEndSkipsNothing) {
  Ptr<CMacroProgram> pmp = NewProgram();
  // The text begins with a line break, so the current token is already the end of the line and
  // there is nothing to skip.
  CTextParse tp("\nx", pmp);
  ASSERT_EQ(macCurrentToken()->lt_slID, TID_NEWLINE);
  try {
    macThrowParseError("'=' expected after variable name.", macCurrentLine());
    FAIL();
  } catch (const CMacroException &ex) {
    // The exception carries the skipped text, empty here; the message itself is reached through
    // the error index.
    EXPECT_STREQ(ex.GetMessage(), "");
    EXPECT_EQ(ErrorMessage(ex.GetErrorIndex()), "'=' expected after variable name.");
  }
  EXPECT_EQ(macCurrentToken()->lt_slID, TID_NEWLINE);
  // The error is marked in the source.
  EXPECT_EQ(MarkerListing(pmp->mp_msProgramSource), "StatementErrorMarker 0,0-0,0");
}

TEST_F(MacroParser, AnErrorInsideALineSkipsToItsEnd) {
  Ptr<CMacroProgram> pmp = NewProgram();
  CTextParse tp("Else x = 1\nnext", pmp);
  try {
    macThrowParseError("unknown statement type.", macCurrentLine());
    FAIL();
  } catch (const CMacroException &ex) {
    // The skipped text starts with the current token, Else, and stops before the line break, which
    // stays current so that the parse can go on with the next line.
    EXPECT_STREQ(ex.GetMessage(), "Else x = 1");
  }
  EXPECT_EQ(macCurrentToken()->lt_slID, TID_NEWLINE);
}

TEST_F(MacroParser, AnErrorWithoutProgramIsStillRecordedAndThrown) {
  CTextParse tp("bad", nullptr);
  // Other parses may have left errors in the list, so the test compares the growth and not the
  // count itself.
  const INDEX ctErrors = mac_aParseErrors.Count();
  EXPECT_THROW(macThrowParseError("unknown statement type.", 1), CMacroException);
  EXPECT_EQ(mac_aParseErrors.Count(), ctErrors + 1);
}

TEST_F(MacroParser, ALexerFailureInsideABlockBecomesAnErrorStatement) {
  Ptr<CMacroProgram> pmp = NewProgram();
  CLexer lx;  // no text: every read fails
  macSetCurrentLexer(&lx);
  macSetCurrentSourceProgram(pmp);
  CMacroStatementBlock *pmsb = macNewNode<CMacroStatementBlock>();
  // Parse catches the lexer's failure itself and stores it as a statement. Nothing was recorded in
  // the list of parse errors, hence index -1 and no message.
  pmsb->Parse();
  EXPECT_EQ(StatementListing(*pmsb), "E(|ERROR|<none>)");
  EXPECT_EQ(static_cast<CMacroStatementError *>(pmsb->mp_cStatements[0])->ms_iMacroError, -1);
  macDeleteNode(pmsb);
}

TEST_F(MacroParser, BlocksNestedTooDeeplyStopWithAnErrorNode) {
  std::string strText = "Macro Main ?\n{\n";
  // With the function's own block this makes 301 levels, more than the parser accepts.
  for (int i = 0; i < 300; i++) strText += "{\n";
  for (int i = 0; i < 300; i++) strText += "}\n";
  strText += "}\n";
  Ptr<CMacroProgram> pmp = NewProgram();
  pmp->ParseText(strText.c_str());
  EXPECT_TRUE(pmp->mp_bHasErrors);
  // Down the first statements to the deepest block the parser allows.
  CMacroStatementBlock *pmsb = Block(*pmp, 0);
  // Starts at one because the function's own block counts as a level.
  INDEX ctDepth = 1;
  // The comparison is for the exact type, so the walk ends at the error node that stands where the
  // next block would have been.
  while (pmsb->mp_cStatements.Count() > 0 &&
         pmsb->mp_cStatements[0]->mdGetDataType() == mdGetType<CMacroStatementBlock>()) {
    pmsb = static_cast<CMacroStatementBlock *>(pmsb->mp_cStatements[0]);
    ctDepth++;
  }
  EXPECT_EQ(ctDepth, MAC_MAX_BLOCK_NESTING);
  ASSERT_GT(pmsb->mp_cStatements.Count(), 0);
  CMacroStatementError *pmse = static_cast<CMacroStatementError *>(pmsb->mp_cStatements[0]);
  ASSERT_TRUE(pmse->IsError());
  EXPECT_EQ(ErrorMessage(pmse->ms_iMacroError), "Statements nested too deeply.");
  // The text is printed back even after the parse gave up on the inner blocks.
  EXPECT_FALSE(pmp->mp_msProgramSource.msrc_strSource.IsEmpty());
}

TEST_F(MacroParser, StatementsStartFromTheirFirstToken) {
  Ptr<CMacroProgram> pmp = NewProgram();
  {
    CTextParse tp("// note\n", pmp);
    // The caller gets the node and has to delete it, as each case here does.
    CMacroStatement *pms = macParseStatementStart(macCurrentToken());
    ASSERT_EQ(pms->mdGetDataType(), mdGetType<CMacroStatementComment>());
    // The comment's text keeps its line break, while its marker covers just the seven characters
    // of the line.
    EXPECT_STREQ(static_cast<CMacroStatementComment *>(pms)->ms_strCommentText.Text(), "// note\n");
    EXPECT_EQ(MarkerListing(pmp->mp_msProgramSource), "Comment 0,0-0,7");
    macDeleteNode(pms);
  }
  {
    CTextParse tp("{", pmp);
    CMacroStatement *pms = macParseStatementStart(macCurrentToken());
    ASSERT_EQ(pms->mdGetDataType(), mdGetType<CMacroStatementBlock>());
    EXPECT_TRUE(static_cast<CMacroStatementBlock *>(pms)->mp_bCanHaveOnHandlers);
    macDeleteNode(pms);
  }
  // The first token picks the class; some read on and set members by name.
  struct Case {
    const char *strText;
    const char *strClass;
    SLONG slCurrent;  // the token current after
  } const acases[] = {
      {"If (a) {", "CMacroStatementIf", TID_MKWD_IF},
      {"door = 1", "CVarAssignmentStatement", TID_MOP_ASSIGN},
      {"Send event x.y", "CMacroStatementNotify", TID_MKWD_EVENT},
      {"Run each x.y", "CMacroStatementRunMacro", TID_MKWD_EACH},
      {"Run x.y", "CMacroStatementRunMacro", TID_MKWD_RUN},
  };
  // Shows how far each statement has read: an assignment is recognised by its '=' and stops on it,
  // whereas "Run x.y" looks for "each", does not find it and stays on Run.
  for (const Case &c : acases) {
    CTextParse tp(c.strText, pmp);
    CMacroStatement *pms = macParseStatementStart(macCurrentToken());
    EXPECT_EQ(pms->mdGetDataType()->GetName(), IDENT::FromText(c.strClass)) << c.strText;
    EXPECT_EQ(macCurrentToken()->lt_slID, c.slCurrent) << c.strText;
    macDeleteNode(pms);
  }
  {
    CTextParse tp("door = 1", pmp);
    CVarAssignmentStatement *pvas = static_cast<CVarAssignmentStatement *>(macParseStatementStart(macCurrentToken()));
    EXPECT_EQ(pvas->ms_idVar, IDENT::FromText("door"));
    macDeleteNode(pvas);
    // Opened while tp still lives; the newer text is the one that macCurrentToken reads from.
    CTextParse tpEach("Run each x.y", pmp);
    CMacroStatementRunMacro *prm = static_cast<CMacroStatementRunMacro *>(macParseStatementStart(macCurrentToken()));
    EXPECT_TRUE(prm->ms_bRunOnEach);
    macDeleteNode(prm);
  }
  {
    CTextParse tp("Else", pmp);
    try {
      macParseStatementStart(macCurrentToken());
      ADD_FAILURE();
    } catch (const CMacroException &ex) {
      EXPECT_EQ(ErrorMessage(ex.GetErrorIndex()), "unknown statement type.");
    }
  }
}

// A call is a run of names followed by an opening bracket on the same line. A dot, a line break or
// the end of the text before the bracket makes it something else.
TEST_F(MacroParser, FunctionCallsAreSeenAheadWithoutReading) {
  struct Case {
    const char *strText;
    BOOL bCall;
  } const acases[] = {
      {"Open (1)", TRUE}, {"Open x y (1)", TRUE}, {"door.Open(1)", FALSE}, {"Open\n(1)", FALSE}, {"Open", FALSE}};
  for (const Case &c : acases) {
    CTextParse tp(c.strText, nullptr);
    // Compares the token's address and not just its kind, so the look ahead must return to the
    // very same token.
    CLexToken *plt = macCurrentToken();
    EXPECT_EQ(macIsFunctionCallAhead(), c.bCall) << c.strText;
    EXPECT_EQ(macCurrentToken(), plt) << c.strText;
  }
}

TEST_F(MacroParser, TokensReadAgainKeepTheirOwnOffsets) {
  CTextParse tp("Macro  Main ?", nullptr);
  // A token's text includes the blanks before it, here the two spaces in front of Main.
  macNextToken();
  EXPECT_EQ(macCurrentTokenText(), "  Main");
  macNextToken();
  // From the question mark two steps back lead over Main to Macro. The lexer itself has read
  // further by now, so the offsets checked below must come from the tokens.
  macUngetTokens(2);
  EXPECT_EQ(macCurrentToken()->lt_slID, TID_MKWD_MACRO);
  macNextToken();
  EXPECT_EQ(macCurrentTokenText(), "  Main");
  EXPECT_EQ(macSourceText(macTokenStart(), macTokenEnd()), "  Main");
  // Each call reads one token and then compares it: the first takes the question mark, the second
  // reaches the end of the text. A mismatch consumes its token too.
  EXPECT_TRUE(macExpectToken(TID_MOP_QUESTION));
  EXPECT_FALSE(macExpectToken(TID_MOP_QUESTION));
  EXPECT_EQ(macCurrentToken()->lt_slID, TID_EOF);
}
