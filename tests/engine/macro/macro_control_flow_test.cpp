/*
 * Runs hand-built statement trees and compares the order of the marks they log. A test appends
 * statements to the main block, calls Start to create a thread and Step to let it run, then reads
 * Log or the number of threads left. Nothing in the tree executes before Step, so globals, the
 * countdown and deleted objects can be arranged between the two calls. Where a thread has to stay
 * alive, a wait statement holds it until run_bOpen is set.
 */
#include "tests/engine/macro/macro_run_support.h"

#include "core/meta/variants/variant.h"
#include "tests/support/code_guard_counter.h"

namespace {
using MacroControlFlow = MacroRunTest;

// A null entry in apbmeClauses becomes a clause with a placeholder for its condition. The else
// branch is kept outside if_cifcClauses, so clause indexes count the conditional branches alone.
CMacroStatementIf *AddIf(CMacroStatementBlock &msb, std::vector<CBoolMacroExpression *> apbmeClauses, BOOL bElse) {
  CMacroStatementIf *pif = Add<CMacroStatementIf>(msb);
  for (CBoolMacroExpression *pbme : apbmeClauses) {
    CMacroStatementIfClause *pifc = new (mdGetType<CMacroStatementIfClause>()) CMacroStatementIfClause;
    pifc->ifc_pbmeCondition = pbme;
    pifc->ifc_pmsStatementBlock = NewBody();
    pif->if_cifcClauses.Push(pifc);
  }
  if (bElse) {
    pif->if_pifcElseClause = new (mdGetType<CMacroStatementIfClause>()) CMacroStatementIfClause;
    pif->if_pifcElseClause->ifc_pbmeCondition = macNewNode<CTrueMacroExpression>();
    pif->if_pifcElseClause->ifc_pmsStatementBlock = NewBody();
  }
  return pif;
}

// Both variables are stored by name, so the group can be given its value after the loop is built.
CMacroStatementForeach *AddForeach(CMacroStatementBlock &msb, const char *strIterator, const char *strGroup) {
  CMacroStatementForeach *pfe = Add<CMacroStatementForeach>(msb);
  pfe->ms_idIteratorVar = IDENT::FromText(strIterator);
  pfe->ms_idGroupVar = IDENT::FromText(strGroup);
  pfe->ms_pmsStatementBlock = NewBody();
  return pfe;
}
}  // namespace

TEST_F(MacroControlFlow, EmptyBlockCompletesAndTheThreadGoesOn) {
  CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
  // With no statement inside, the block must hand control back to its parent within the same step,
  // or the mark would be missing from the log.
  Add<CMacroStatementBlock>(msb);
  AddMark(msb, "after");
  Start();
  Step();
  EXPECT_EQ(Log(), "after");
  EXPECT_EQ(Imp().mi_cThreads.Count(), 0);  // ended and removed
}

TEST_F(MacroControlFlow, IfTakesTheFirstFulfilledBranchAndNeverTheElseOfPlaceholders) {
  struct Case {
    std::vector<int> aiConditions;  // per clause: -1 placeholder, 0 false, 1 true
    const char *strLog;
  } const acases[] = {
      {{1, 1}, "b0 end"},    {{0, 1}, "b1 end"},
      {{0, 0}, "else end"},  {{-1, -1}, "end"},  // placeholders only: the else block never runs
      {{-1, 0}, "else end"},
  };
  for (const Case &c : acases) {
    run_astrLog.clear();
    Ptr<CMacroProgram> pmp = NewProgram();
    // Start takes no program and runs the one in mrt_pmp, so each case puts its own fresh program
    // there.
    mrt_pmp = pmp;
    std::vector<CBoolMacroExpression *> apbme;
    for (int i : c.aiConditions) {
      // The cast to the base class gives the inner conditional one common type for its two
      // different node pointers.
      apbme.push_back(i < 0    ? nullptr
                      : i == 0 ? static_cast<CBoolMacroExpression *>(macNewNode<CTestOpenCondition>())
                               : macNewNode<CTestTrueCondition>());
    }
    CMacroStatementBlock &msb = *MainBlock(*pmp);
    CMacroStatementIf *pif = AddIf(msb, apbme, TRUE);
    for (INDEX i = 0; i < pif->if_cifcClauses.Count(); i++) {
      AddMark(*pif->if_cifcClauses[i]->ifc_pmsStatementBlock, ("b" + std::to_string(i)).c_str());
    }
    AddMark(*pif->if_pifcElseClause->ifc_pmsStatementBlock, "else");
    AddMark(msb, "end");
    Start();
    Step();
    // With {0, 1} the second clause runs and logs b1; with {-1, 0} the one real condition that
    // fails is enough to reach the else block.
    EXPECT_EQ(Log(), c.strLog) << c.aiConditions.size();
  }
}

TEST_F(MacroControlFlow, ForeachVisitsLiveHandlesOfTheGroupAsItWasAtTheStart) {
  CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
  CMacroStatementForeach *pfe = AddForeach(msb, "it", "group");
  AddMark(*pfe->ms_pmsStatementBlock, "x", "it");
  AddForeach(msb, "it", "empty");
  AddForeach(msb, "it", "number");
  AddForeach(msb, "it", "unknown");
  AddMark(msb, "end");
  Start();
  // The group value is taken while the three objects live, so it still has an element for the
  // middle one when that is deleted, and the loop has to step over it.
  const CVariant vntGroup = Group(3);
  memDeleteObject(run_apobObjects[1]);  // a freed element is skipped
  run_apobObjects[1] = nullptr;
  Imp().SetGlobalVariable(IDENT::FromText("group"), vntGroup);
  // Loops over an empty group, a number and an unset variable must let the thread pass on to the
  // end mark.
  Imp().SetGlobalVariable(IDENT::FromText("empty"), CVariant::FromObjects(CStaticStackArray<CObject *>()));
  Imp().SetGlobalVariable(IDENT::FromText("number"), CVariant::FromIndex(3));
  Step();
  EXPECT_EQ(Log(), "x#0 x#2 end");
  EXPECT_EQ(Imp().mi_cThreads.Count(), 0);
}

TEST_F(MacroControlFlow, BreakLeavesOnlyTheInnermostLoopAndOutsideLoopsDoesNothing) {
  CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
  Add<CMacroStatementBreak>(msb);  // outside any loop: an empty statement
  CMacroStatementForeach *pfeOuter = AddForeach(msb, "o", "group");
  AddMark(*pfeOuter->ms_pmsStatementBlock, "o", "o");
  CMacroStatementForeach *pfeInner = AddForeach(*pfeOuter->ms_pmsStatementBlock, "i", "group");
  CMacroStatementBlock &msbInner = *pfeInner->ms_pmsStatementBlock;
  AddMark(msbInner, "i", "i");
  // The Break sits in an If inside the inner loop: every enclosing node up
  // to the loop is left.
  CMacroStatementIf *pif = AddIf(msbInner, {macNewNode<CTestTrueCondition>()}, FALSE);
  Add<CMacroStatementBreak>(*pif->if_cifcClauses[0]->ifc_pmsStatementBlock);
  AddMark(msbInner, "never");
  AddMark(*pfeOuter->ms_pmsStatementBlock, "next");
  AddMark(msb, "end");
  Start();
  Imp().SetGlobalVariable(IDENT::FromText("group"), Group(2));
  Step();
  // The inner loop stops after object 0 in both outer rounds, while "next" shows that the outer
  // round goes on behind it.
  EXPECT_EQ(Log(), "o#0 i#0 next o#1 i#0 next end");
  EXPECT_EQ(Imp().mi_cThreads.Count(), 0);
}

TEST_F(MacroControlFlow, ForRunsItsBodyWhileTheConditionHoldsAndNeverWithoutOne) {
  CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
  CMacroStatementFor *pfor = Add<CMacroStatementFor>(msb);
  pfor->ms_pbmeCondition = macNewNode<CTestCountdownCondition>();
  pfor->ms_pmsStatementBlock = NewBody();
  AddMark(*pfor->ms_pmsStatementBlock, "body");
  // This loop gets a body but no condition, and must be passed without a round rather than repeat
  // endlessly.
  CMacroStatementFor *pforNone = Add<CMacroStatementFor>(msb);
  pforNone->ms_pmsStatementBlock = NewBody();
  AddMark(*pforNone->ms_pmsStatementBlock, "never");
  AddMark(msb, "end");
  Start();
  // Set before the step that tests the condition: three fulfilled tests give three bodies, and the
  // fourth test ends the loop.
  run_ctCountdown = 3;
  Step();
  EXPECT_EQ(Log(), "body body body end");
  EXPECT_EQ(Imp().mi_cThreads.Count(), 0);
}

TEST_F(MacroControlFlow, ExitAllThreadsEndsEveryThreadIncludingItsOwn) {
  CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
  AddMark(msb, "a");
  Add<CMacroStatementExitAllThreads>(msb);
  AddMark(msb, "never");
  CMacroStatementBlock &msbOther =
      *static_cast<CMacroStatementBlock *>(AddFunction(*mrt_pmp, "Other")->mf_pmsbStatementBlock);
  Add<CTestWaitStatement>(msbOther);
  AddMark(msbOther, "never");
  Start("Other");
  Start();
  Step();
  EXPECT_EQ(Log(), "a");
  EXPECT_EQ(Imp().mi_cThreads.Count(), 0);
  // Opening the wait would let a surviving Other thread log its mark, so an unchanged log shows
  // that it is gone.
  run_bOpen = TRUE;
  Step();
  EXPECT_EQ(Log(), "a");
}

TEST_F(MacroControlFlow, ExitThreadEndsOnlyItsOwnThread) {
  CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
  Add<CMacroStatementExitThread>(msb);
  AddMark(msb, "never");
  CMacroStatementBlock &msbOther =
      *static_cast<CMacroStatementBlock *>(AddFunction(*mrt_pmp, "Other")->mf_pmsbStatementBlock);
  Add<CTestWaitStatement>(msbOther);
  AddMark(msbOther, "other");
  Start("Other");
  Start();
  Step();
  // The thread left is the one waiting in Other; its mark, logged once the wait opens, shows that
  // the exit did not touch it.
  EXPECT_EQ(Imp().mi_cThreads.Count(), 1);
  run_bOpen = TRUE;
  Step();
  EXPECT_EQ(Log(), "other");
}

TEST_F(MacroControlFlow, AHandlerFulfilledAtEveryPollStartsAThreadAtEveryPoll) {
  CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
  // Holds the main thread in its block, so that it polls the handler again at the next step.
  Add<CTestWaitStatement>(msb);
  COnHandler *poh = AddHandler(msb, macNewNode<CTestTrueCondition>());
  poh->oh_pmsStatementBlock->mp_bCanHaveOnHandlers = FALSE;
  AddMark(*poh->oh_pmsStatementBlock, "handler");
  Start();
  Step();  // the main thread polls: one handler thread, not run yet
  EXPECT_EQ(Imp().mi_cThreads.Count(), 2);
  EXPECT_EQ(Log(), "");
  Step(3);  // each step runs the previous handler thread to its end and starts another
  // Four steps have started four handler threads; the log has three marks because the newest has
  // not run yet.
  EXPECT_EQ(Log(), "handler handler handler");
  EXPECT_EQ(Imp().mi_cThreads.Count(), 2);  // the main thread and the newest handler thread
}
