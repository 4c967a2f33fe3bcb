/*
 * Runs small macro programs step by step and checks the statements that start macros, call
 * functions, wait, print and assign. A test builds or parses a program, starts a thread on it,
 * sets the global variables it names, and then steps the interpreter. Mark statements write to a
 * log, so the log after each step shows how far each thread has come and which ones are waiting.
 * The last tests need no running thread: they check parse errors, that printed source reads back
 * the same, and the upgrade of stored statements to their present form.
 */
#include "tests/engine/macro/macro_expression_support.h"

#include "core/log/console.h"
#include "core/memory/memory.h"
#include "engine/macro/macro_action_statements.h"
#include "engine/macro/macro_simple_statements.h"
#include "tests/support/console_capture.h"

namespace {
using MacroRun = MacroExprTest;
using MacroWait = MacroExprTest;
using MacroPrint = MacroExprTest;
using MacroAssign = MacroExprTest;
using MacroTypeHint = MacroExprTest;

// Adds the Hold method, whose latent block the action tests use to keep a thread waiting.
class MacroAction : public MacroExprTest {
protected:
  void SetUp() override {
    MacroExprTest::SetUp();
    RegisterHoldMethod();
  }
};

// The program of the text, with the test's statements in place of the
// "Wait" lines that name no condition ("Wait ?" is a wait that never ends).
void UseProgram(Ptr<CMacroProgram> &pmp, const char *strText) {
  pmp->ParseText(strText);
  // A failed ASSERT leaves only this helper, so the calling test goes on with the faulty program;
  // the source in the message shows what was parsed.
  ASSERT_FALSE(pmp->mp_bHasErrors) << pmp->mp_msProgramSource.msrc_strSource.Text();
}

std::string SourceOf(CMacroProgram &mp) { return mp.mp_msProgramSource.msrc_strSource.Text(); }
}  // namespace

TEST_F(MacroRun, RunEachWaitsForTheLastOfItsThreads) {
  CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
  CMacroStatementRunMacro *prm = Add<CMacroStatementRunMacro>(msb);
  prm->ms_poeObject = macNewNode<CVarObjectExpression>("group");
  prm->ms_idFunction = IDENT::FromText("Sub");
  prm->ms_bRunOnEach = TRUE;
  AddMark(msb, "main");
  CMacroStatementBlock &msbSub =
      *static_cast<CMacroStatementBlock *>(AddFunction(*mrt_pmp, "Sub")->mf_pmsbStatementBlock);
  // A mark given "This" is logged with the index of the thread's object, as in "sub#0"; the
  // caller's mark has no index.
  AddMark(msbSub, "sub", "This");
  Add<CTestWaitStatement>(msbSub);
  AddMark(msbSub, "end", "This");
  Start();
  Imp().SetGlobalVariable(IDENT::FromText("group"), Group(3));
  // Deleted after the group was stored but before the first step, so the statement meets a member
  // that no longer exists.
  memDeleteObject(run_apobObjects[1]);  // a freed member runs nothing
  run_apobObjects[1] = nullptr;
  // Each flag opens the wait for the object with that index. They start closed, so even two steps
  // bring no thread past its wait.
  run_abOpenFor.assign(3, FALSE);
  Step(2);
  EXPECT_EQ(Log(), "sub#0 sub#2");
  run_abOpenFor[2] = TRUE;
  Step();
  EXPECT_EQ(Log(), "sub#0 sub#2 end#2");  // one still runs: the caller waits
  run_abOpenFor[0] = TRUE;
  Step();
  // The caller goes on in the same step in which its last thread ends.
  EXPECT_EQ(Log(), "sub#0 sub#2 end#2 end#0 main");
  EXPECT_EQ(Imp().mi_cThreads.Count(), 0);
}

TEST_F(MacroRun, RunCompletesAtOnceWhenNothingRunsAndRunAsyncNeverWaits) {
  struct Case {
    const char *strLine;
    const char *strLog;  // after one step
  } const acases[] = {
      {"Run each empty.Sub", "after"},   // an empty group: nothing started, nothing waited for
      {"Run number.Sub", "after"},       // not a handle
      {"Run one.NoSuchMacro", "after"},  // the program has no such macro
      {"Run one.Sub", ""},               // waits for Sub
      {"RunAsync one.Sub", "after"},     // never waits
      {"RunAsync group.Sub", "after"},
  };
  for (const Case &c : acases) {
    run_astrLog.clear();
    mrt_pmp = NewProgram();
    // Sub is empty and ends as soon as it runs, so a caller that waits for it is held up only
    // briefly.
    UseProgram(mrt_pmp, (std::string("Macro Main ?\n{\n  ") + c.strLine + "\n}\nMacro Sub ?\n{\n}\n").c_str());
    AddMark(*MainBlock(*mrt_pmp), "after");
    Start();
    // The globals are set after Start but before the first Step, in time for the statement that
    // reads them.
    Imp().SetGlobalVariable(IDENT::FromText("empty"), CVariant::FromObjects(CStaticStackArray<CObject *>()));
    Imp().SetGlobalVariable(IDENT::FromText("number"), CVariant::FromIndex(1));
    Imp().SetGlobalVariable(IDENT::FromText("group"), Group(2));
    Imp().SetGlobalVariable(IDENT::FromText("one"),
                            CVariant::FromHandle(CMetaHandle(run_apobObjects[0], mdGetType<CTestMacroObject>())));
    Step();
    // After one step an empty log means that the caller is waiting, which here is expected of "Run
    // one.Sub" alone.
    EXPECT_EQ(Log(), c.strLog) << c.strLine;
    // Two more steps let Sub end; by then the waiting caller has passed as well, and no case has
    // logged its mark twice.
    Step(2);
    EXPECT_EQ(Log(), "after") << c.strLine;
    ExitAllOf(Imp());
  }
  // "each" is not read after RunAsync.
  Ptr<CMacroProgram> pmp = NewProgram();
  pmp->ParseText("Macro Main ?\n{\n  RunAsync each group.Sub\n}\n");
  EXPECT_TRUE(MainBlock(*pmp)->mp_cStatements[0]->IsError());
}

TEST_F(MacroAction, ActionsCallTheFunctionAndWaitForALatentItBegins) {
  CConsoleCapture cc;
  struct Case {
    const char *strLine;
    const char *strLogAfterStep;
    // Latent blocks begun by the calls. Hold begins one per object called, so a group of two gives
    // 2.
    INDEX ctLatents;
    const char *strWarning;
  } const acases[] = {
      {"Action one.Hold()", "", 1, nullptr},  // the thread waits for the block
      {"ActionAsync one.Hold()", "after", 1, nullptr},
      {"Action group.Hold()", "", 2, nullptr},  // each member called
      {"Action nothing.Hold()", "after", 0, "Macro action Hold requested on empty variable."},
      {"Action number.Hold()", "after", 0, "Macro action Hold requested on variable that is not handle nor array"},
      {"Action gone.mtfCount()", "after", 0, "Macro action mtfCount not called"},
  };
  for (const Case &c : acases) {
    // The log, the latent list and the captured console lines outlast a case, and the counts below
    // hold only if each case starts with them empty.
    run_astrLog.clear();
    run_amlidLatents.clear();
    cc.Clear();
    mrt_pmp = NewProgram();
    UseProgram(mrt_pmp, (std::string("Macro Main ?\n{\n  ") + c.strLine + "\n}\n").c_str());
    AddMark(*MainBlock(*mrt_pmp), "after");
    Start();
    Imp().SetGlobalVariable(IDENT::FromText("group"), Group(2));
    Imp().SetGlobalVariable(IDENT::FromText("one"),
                            CVariant::FromHandle(CMetaHandle(run_apobObjects[0], mdGetType<CTestMacroObject>())));
    Imp().SetGlobalVariable(IDENT::FromText("number"), CVariant::FromIndex(1));
    CTestMacroObject *pobGone = new (mdGetType<CTestMacroObject>()) CTestMacroObject;
    Imp().SetGlobalVariable(IDENT::FromText("gone"),
                            CVariant::FromHandle(CMetaHandle(pobGone, mdGetType<CTestMacroObject>())));
    // Frees the object while the global still has a handle to it, so the action has to notice that
    // its target is gone.
    memDeleteObject(pobGone);
    Step();
    EXPECT_EQ(Log(), c.strLogAfterStep) << c.strLine;
    EXPECT_EQ(INDEX(run_amlidLatents.size()), c.ctLatents) << c.strLine;
    if (c.strWarning != nullptr) {
      EXPECT_EQ(cc.Count(CMT_WARNING, c.strWarning), 1u) << c.strLine << cc.Text();
    }
    EXPECT_EQ(expr_ctCountCalls, 0) << c.strLine;  // no global function ran in a dead object's place
    // The last latent block begun completes: the thread goes on.
    if (!run_amlidLatents.empty() && run_astrLog.empty()) {
      // Complete resumes the thread directly, without another Step. For the group, two blocks were
      // begun and completing the last one is enough, so the thread does not wait for the first.
      run_amlidLatents.back().Complete();
      EXPECT_EQ(Log(), "after") << c.strLine;
    }
    ExitAllOf(Imp());
    Step();
  }
}

TEST_F(MacroWait, AWaitIsNeverPassedOnTheStepThatReachesIt) {
  CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
  AddMark(msb, "a");
  // The condition is true from the start, so nothing but the rule that a wait ends the step holds
  // back "b".
  Add<CMacroStatementWait>(msb)->ms_pbmeExpression = macNewNode<CTrueMacroExpression>();
  AddMark(msb, "b");
  Start();
  Step();
  EXPECT_EQ(Log(), "a");
  Step();
  EXPECT_EQ(Log(), "a b");
}

TEST_F(MacroPrint, PrintsCountFromZeroAcrossThreads) {
  CConsoleCapture cc;
  const INDEX ctBefore = mac_ctPrintCounter;
  // The counter is global and numbers the printed lines, so it starts at 0 here and gets its old
  // value back at the end.
  mac_ctPrintCounter = 0;
  UseProgram(mrt_pmp, "Macro Main ?\n{\n  Print 7\n  Print \"text\"\n  Print ?\n}\n");
  Start();
  // Two threads run the same program. In one step the first prints as 0 and 1 and the second as 2
  // and 3, so its 7 appears under "Macro2".
  Start();
  Step();
  EXPECT_EQ(cc.Count(CMT_INFO, "Macro0: 7"), 1u) << cc.Text();
  EXPECT_EQ(cc.Count(CMT_INFO, "Macro1: text"), 1u) << cc.Text();
  EXPECT_EQ(cc.Count(CMT_INFO, "Macro2: 7"), 1u) << cc.Text();
  // Two threads times two lines: "Print ?" has no value and does not advance the counter.
  EXPECT_EQ(mac_ctPrintCounter, 4);
  mac_ctPrintCounter = ctBefore;
}

TEST_F(MacroAssign, AssignmentsWriteAnExistingGlobalAndGlobalHintsEmptyIt) {
  UseProgram(mrt_pmp, "Macro Main ?\n{\n  x=5\n  y=x+1\n  global var INDEX g\n  var INDEX h\n}\n");
  Start();
  CMacroThread &mt = Thread(0);
  // The name x now stands for both a thread variable with 1 and a global with 2. The assignment
  // goes to the global, while reading x finds the thread's, so y becomes 1 + 1 = 2 and not 6.
  mt.SetVariable(IDENT::FromText("x"), CVariant::FromIndex(1));  // a thread variable x
  Imp().SetGlobalVariable(IDENT::FromText("x"), CVariant::FromIndex(2));
  Imp().SetGlobalVariable(IDENT::FromText("g"), CVariant::FromIndex(3));
  // Keeps the thread from ending within the step, so that mt can still be read afterwards.
  Add<CTestWaitStatement>(*MainBlock(*mrt_pmp));
  mac_pmpCurrentProgram = mrt_pmp;
  // The wait was added after parsing, so the IDs are assigned again, with the current program set
  // just for this call.
  mrt_pmp->AssignIDs();
  mac_pmpCurrentProgram = nullptr;
  Step();
  EXPECT_EQ(Imp().FindGlobalVariable(IDENT::FromText("x"))->mvi_vntValue.GetIndex(), 5);
  CVariant vnt;
  mt.GetVariable(IDENT::FromText("x"), vnt);
  EXPECT_EQ(vnt.GetIndex(), 1);  // the thread's own x stays
  mt.GetVariable(IDENT::FromText("y"), vnt);
  EXPECT_EQ(vnt.GetIndex(), 2);  // reads the thread's x
  // "global var" empties a global that exists; the plain "var" below creates none.
  EXPECT_TRUE(Imp().FindGlobalVariable(IDENT::FromText("g"))->mvi_vntValue.IsVoid());
  EXPECT_EQ(Imp().FindGlobalVariable(IDENT::FromText("h")), nullptr);
}

TEST_F(MacroTypeHint, HintsNameKnownTypes) {
  struct Case {
    const char *strLine;
    const char *strError;  // null when the line reads
  } const acases[] = {
      {"var INDEX x", nullptr},
      {"global var CString s", nullptr},
      {"var ? x", "\"\" is an unknown data type."},
      {"var NoSuchType x", "\"NoSuchType\" is an unknown data type."},
      {"global x", "'var' expected after 'global'."},
      {"var INDEX 5", "variable name expected after data type."},
  };
  for (const Case &c : acases) {
    Ptr<CMacroProgram> pmp = NewProgram();
    pmp->ParseText((std::string("Macro Main ?\n{\n  ") + c.strLine + "\n}\n").c_str());
    // A line that cannot be read still leaves a statement in its place, an error statement, so
    // index 0 is valid in both kinds of case.
    CMacroStatement *pms = MainBlock(*pmp)->mp_cStatements[0];
    if (c.strError == nullptr) {
      EXPECT_FALSE(pms->IsError()) << c.strLine;
    } else {
      // Has to stop the test on failure, because the cast below is valid only for an error
      // statement.
      ASSERT_TRUE(pms->IsError()) << c.strLine;
      EXPECT_EQ(ErrorMessage(static_cast<CMacroStatementError *>(pms)->ms_iMacroError), c.strError) << c.strLine;
    }
  }
}

TEST_F(MacroAssign, EveryStatementPrintsAndReadsBackTheSame) {
  const char *const astrLines[] = {
      "Run door.Open",
      "Run each group.Open",
      "RunAsync door.Open",
      "Action door.Open(1,\"a\",TRUE)",
      "Action Fn()",
      "ActionAsync door.Close()",
      "Wait (2.00 sec)",
      "Wait (event any(a.E1, b.E2))",
      "Send event door.Opened",
      "Print \"x\"",
      "x=1",
      "var INDEX x",
      "global var INDEX g",
      "// note",
  };
  for (const char *strLine : astrLines) {
    // The text is in exactly the form the program prints, down to the blank after the last line
    // end, since it is compared character by character.
    const std::string strText = std::string("Macro Main ?\n{\n  ") + strLine + "\n}\n ";
    Ptr<CMacroProgram> pmp = NewProgram();
    pmp->ParseText(strText.c_str());
    EXPECT_FALSE(pmp->mp_bHasErrors) << strLine << "\n" << SourceOf(*pmp);
    // The source is printed from the parsed statements, so a lost argument or a different number
    // format would show here.
    EXPECT_EQ(SourceOf(*pmp), strText);
    Ptr<CMacroProgram> pmpAgain = NewProgram();
    // Parsing the printed text in a fresh program shows that printing and reading again changes
    // nothing further.
    pmpAgain->ParseText(SourceOf(*pmp).c_str());
    EXPECT_EQ(SourceOf(*pmpAgain), strText);
  }
}

TEST_F(MacroAssign, StoredInputsAndPrintTextsUpgradeAfterLoading) {
  CObjectActionStatement *poas = macNewNode<CObjectActionStatement>();
  // Fills the older form, a list of plain texts. The upgrade turns each into a string argument in
  // the same order and empties the list.
  poas->ms_astrInputs.Push() = "first";
  poas->ms_astrInputs.Push() = "second";
  poas->UpgradeAfterLoad();
  EXPECT_EQ(poas->ms_astrInputs.Count(), 0);
  ASSERT_EQ(poas->ms_cmvFunctionArguments.Count(), 2);
  EXPECT_STREQ(static_cast<CMacroVariantString *>(poas->ms_cmvFunctionArguments[1])->mv_strValue.Text(), "second");
  // The node was created outside any program, so the test has to delete it itself.
  macDeleteNode(poas);
  CMacroStatementPrint *pmsp = macNewNode<CMacroStatementPrint>();
  pmsp->ms_strText = "stored";
  // The same for Print: its stored text moves into a string constant expression, and the old field
  // is left empty.
  pmsp->UpgradeAfterLoad();
  EXPECT_EQ(pmsp->ms_strText.Length(), 0);
  ASSERT_NE(pmsp->ms_poeValue, nullptr);
  EXPECT_STREQ(static_cast<CStringConstObjectExpression *>(pmsp->ms_poeValue)->me_strValue.Text(), "stored");
  macDeleteNode(pmsp);
}
