/*
 * Tests how macro threads run: starting, waiting, blocking on latent work, ending, and reading or
 * writing variables. Programs are assembled from statement nodes, and marks write to a log whose
 * order shows what ran and when. Start creates a thread without running it; Step advances the
 * threads, and some tests call Execute on one thread to control the order exactly. Several tests
 * steer the test statements through shared run_ variables, which must be set before the step that
 * uses them.
 */
#include "tests/engine/macro/macro_run_support.h"

#include <typeinfo>

#include "core/memory/memory.h"
#include "core/meta/variants/variant_imp.h"
#include "core/resources/resource.h"
#include "engine/world/simulation.h"
#include "tests/support/fake_network_layer.h"

namespace {
using MacroInterpreter = MacroRunTest;
using MacroLatent = MacroRunTest;
using MacroVariables = MacroRunTest;

CMacroStatementBlock &FunctionBlock(CMacroProgram &mp, const char *strName) {
  return *static_cast<CMacroStatementBlock *>(AddFunction(mp, strName)->mf_pmsbStatementBlock);
}
}  // namespace

TEST_F(MacroInterpreter, AThreadStartedToWaitForResumesItsStarterWhenItEnds) {
  struct Case {
    BOOL bExit;  // the started thread ends through ExitThread, else by running out
  } const acases[] = {{FALSE}, {TRUE}};
  for (const Case &c : acases) {
    run_astrLog.clear();
    // Each case builds its own program, so the statements of the first case don't run again in the
    // second.
    mrt_pmp = NewProgram();
    CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
    Add<CTestRunStatement>(msb)->trs_idFunction = IDENT::FromText("Sub");
    AddMark(msb, "main");
    CMacroStatementBlock &msbSub = FunctionBlock(*mrt_pmp, "Sub");
    AddMark(msbSub, "sub");
    if (c.bExit) {
      Add<CMacroStatementExitThread>(msbSub);
      // Stands after ExitThread, so its absence from the log shows that the exit skipped the rest
      // of the block.
      AddMark(msbSub, "never");
    }
    Start();
    Step();  // the starter blocks; the new thread has not run yet
    EXPECT_EQ(Log(), "");
    ASSERT_EQ(Imp().mi_cThreads.Count(), 2);
    EXPECT_TRUE(Thread(0).mt_bBlockedByLatent);
    Step();  // the new thread runs to its end, and the starter goes on inside it
    EXPECT_EQ(Log(), "sub main") << c.bExit;
    EXPECT_EQ(Imp().mi_cThreads.Count(), 0);
  }
}

TEST_F(MacroInterpreter, DuringDeliveryOnlyThreadsWaitingForAConditionRun) {
  CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
  AddMark(msb, "runnable");
  CMacroStatementBlock &msbWaiting = FunctionBlock(*mrt_pmp, "Waiting");
  Add<CTestWaitStatement>(msbWaiting);
  AddMark(msbWaiting, "waiter");
  Start("Waiting");
  Step();  // reaches the wait
  ASSERT_TRUE(Thread(0).mt_bBlockedByWait);
  Start();
  run_bOpen = TRUE;
  // A current event ID puts the interpreter in the middle of a delivery. Thread 0 stands at a wait
  // whose condition is now open, so it runs; thread 1 is merely ready and has to hold back.
  mac_idCurrentEvent = IDENT::FromText("Test.Event");
  Thread(0).Execute();
  Thread(1).Execute();
  // With the ID cleared the delivery is over, and the next step runs the thread that was held
  // back.
  mac_idCurrentEvent = IDENT();
  EXPECT_EQ(Log(), "waiter");
  Step();
  EXPECT_EQ(Log(), "waiter runnable");
}

TEST_F(MacroInterpreter, EndedThreadsAreGoneAfterAStep) {
  CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
  AddMark(msb, "a");
  Start();
  Start();
  Step();
  EXPECT_EQ(Log(), "a a");
  EXPECT_EQ(Imp().mi_cThreads.Count(), 0);
}

TEST_F(MacroInterpreter, AnInterpreterDestroyedWhileItsThreadRunsIsFreedWhenTheRunReturns) {
  CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
  Add<CTestDestroyStatement>(msb);
  AddMark(msb, "after");
  // The interpreter under test is the one the statement destroys.
  run_pmiDoomed = mrt_pmi;
  Start();
  // The statement destroys the interpreter during the step, so the fixture gives up its pointer to
  // it beforehand.
  mrt_pmi = nullptr;
  // Taken before the step, because run_pmiDoomed can't be followed afterwards. The handle reads
  // null once the implementation is freed, which must not happen before the running thread has
  // returned.
  const Handle<CMacroInterpreterImp> hmii = run_pmiDoomed->mi_pmii;
  Step();
  EXPECT_EQ(Log(), "after");  // the thread went on after its interpreter's owner went
  EXPECT_EQ(hmii.Get(), nullptr);
}

TEST_F(MacroInterpreter, AThreadStartedByNameAdvancesWhenTheSimulationSteps) {
  CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
  AddMark(msb, "ran");
  CSimulation *psim = new (mdGetType<CSimulation>()) CSimulation;
  simSetCurrentSimulation(psim);
  Start();
  // An unknown function name starts no thread, so the count stays at one.
  Imp().StartMacro(mrt_pmp, IDENT::FromText("NoSuchFunction"), CVariant());
  EXPECT_EQ(Imp().mi_cThreads.Count(), 1);
  // Steps the simulation instead of the fixture, to show that the simulation drives the
  // interpreter by itself.
  psim->Step(0.05f);
  EXPECT_EQ(Log(), "ran");
  memDeleteObject(psim);
}

TEST_F(MacroInterpreter, NothingRunsOnANetworkClient) {
  CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
  AddMark(msb, "ran");
  Start();
  {
    CInstalledNetworkLayer nl;
    nl.fnl_bClient = TRUE;
    Start();  // refused
    Step();
    Thread(0).Execute();
    // The one thread is the one started before the client layer was installed; it is kept but
    // doesn't advance, by Step or by Execute.
    EXPECT_EQ(Imp().mi_cThreads.Count(), 1);
    EXPECT_EQ(Log(), "");
  }
  // The layer went with its scope, and the same thread now runs to its mark.
  Step();
  EXPECT_EQ(Log(), "ran");
}

TEST_F(MacroLatent, ACompletionOfAnOlderBlockIsStale) {
  CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
  Add<CTestLatentStatement>(msb);
  AddMark(msb, "after");
  Start();
  Step();
  ASSERT_EQ(run_amlidLatents.size(), 1u);
  CMacroThread &mt = Thread(0);
  EXPECT_TRUE(mt.mt_bBlockedByLatent);
  CMacroLatentID mlidNewer;
  {
    // Begin arms the ID for the thread that is current, so a scope is needed outside of a run.
    const CMacroExecutionScope mes(&mt);
    mlidNewer.Begin();
  }
  // The newer Begin replaced the block this ID stood for, so completing it must neither run the
  // thread nor unblock it.
  run_amlidLatents[0].Complete();
  EXPECT_EQ(Log(), "");
  EXPECT_TRUE(mt.mt_bBlockedByLatent);
  // Completing the current block runs the thread on at once, without a step.
  mlidNewer.Complete();
  EXPECT_EQ(Log(), "after");
  EXPECT_FALSE(mlidNewer.IsArmed());
  mlidNewer.Complete();  // once only
  EXPECT_EQ(Log(), "after");
}

TEST_F(MacroLatent, ACompletionWhileAThreadStandsOnTheSameStatementRunsAfterTheStep) {
  CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
  Add<CTestLatentStatement>(msb);
  AddMark(msb, "after");
  Start();
  Start();
  // The second thread, at the same statement, completes the first one's
  // block inside its own execution.
  run_amlidLatents.reserve(8);
  Thread(0).Execute();
  ASSERT_EQ(run_amlidLatents.size(), 1u);
  run_pmlidCompleteFirst = &run_amlidLatents[0];
  Thread(1).Execute();
  EXPECT_EQ(Log(), "after");
  // Thread 0 resumed and ended, while thread 1, which completed it, is now blocked by its own
  // latent statement.
  EXPECT_TRUE(Thread(0).mt_bDeleted);
  EXPECT_TRUE(Thread(1).mt_bBlockedByLatent);
}

TEST_F(MacroLatent, ABlockCompletedInsideItsOwnStatementResumesAfterIt) {
  CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
  Add<CTestLatentStatement>(msb)->tls_bCompleteOwn = TRUE;
  AddMark(msb, "after");
  Start();
  Step();
  // One step is enough: the completion from inside the statement isn't lost, and the thread goes
  // on to the mark and ends.
  EXPECT_EQ(Log(), "after");
  EXPECT_EQ(Imp().mi_cThreads.Count(), 0);
}

TEST_F(MacroVariables, AThreadVariableHidesTheGlobalOfItsNameAndIDsShareOneCounter) {
  CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
  Add<CTestWaitStatement>(msb);
  Start();
  CMacroThread &mt = Thread(0);
  const IDENT idX = IDENT::FromText("x");
  mt.SetVariable(idX, CVariant::FromIndex(2));  // no global yet: a thread variable
  Imp().SetGlobalVariable(idX, CVariant::FromIndex(1));
  CVariant vnt;
  mt.GetVariable(idX, vnt);
  EXPECT_EQ(vnt.GetIndex(), 2);
  // The thread's own x takes the 3, so the global x stays at 1.
  mt.SetVariable(idX, CVariant::FromIndex(3));
  EXPECT_EQ(Imp().FindGlobalVariable(idX)->mvi_vntValue.GetIndex(), 1);
  // The thread variable was made first and got 0, the global came next and got 1: both kinds draw
  // from the same counter.
  EXPECT_EQ(mt.mt_cVariables[0]->mvi_iID, 0);
  EXPECT_EQ(Imp().mi_cVariables[0]->mvi_iID, 1);
  // A global alone is read and written through the thread.
  const IDENT idG = IDENT::FromText("g");
  Imp().SetGlobalVariable(idG, CVariant::FromIndex(7));
  mt.SetVariable(idG, CVariant::FromIndex(8));
  EXPECT_EQ(Imp().FindGlobalVariable(idG)->mvi_vntValue.GetIndex(), 8);
  // Still just x: writing g went to the global and created no thread variable.
  EXPECT_EQ(mt.mt_cVariables.Count(), 1);
  mt.GetVariable(IDENT::FromText("unknown"), vnt);
  EXPECT_TRUE(vnt.IsVoid());
}

TEST_F(MacroInterpreter, AProgramThatNeedsResolvingIsResolvedBeforeItRuns) {
  CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
  AddMark(msb, "ran");
  Start();
  // Set after Start, so it is the step that has to resolve the program before running it.
  mrt_pmp->so_ulFlags |= RSF_RESOLVE;  // as a program with main-thread work queued
  Step();
  EXPECT_EQ(Log(), "ran");
  EXPECT_EQ(mrt_pmp->so_ulFlags & RSF_RESOLVE, 0u);
}

// Each assignment leaves the variable equal to the value assigned, whatever
// kind it held; a value that lies inside the list the variable holds is
// taken whole before the list goes, and the source stays as it was.
TEST_F(MacroVariables, AnAssignmentTakesTheValueWhateverKindTheVariableHeld) {
  CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
  Add<CTestWaitStatement>(msb);
  Start();
  CMacroThread &mt = Thread(0);
  CVariant vntList = CVariant::FromVariantList();
  vntList.GetVariantList()->Add(CVariant::FromString("inner"));
  vntList.GetVariantList()->Add(CVariant::FromIndex(4));
  // The order covers changes within a kind, such as 1 to 2 or list to list, and from one kind to
  // another, such as string to vector, list to void and void to integer.
  const CVariant avntValues[] = {CVariant::FromIndex(1),
                                 CVariant::FromIndex(2),
                                 CVariant::FromFloat(2.5f),
                                 CVariant::FromFloat(-1.0f),
                                 CVariant::FromString("s"),
                                 CVariant::FromString("longer"),
                                 CVariant::FromVector(1, 2, 3),
                                 CVariant::FromIndex(5),
                                 vntList,
                                 vntList,
                                 CVariant(),
                                 CVariant::FromIndex(6)};
  const IDENT idX = IDENT::FromText("x");
  for (size_t i = 0; i < sizeof(avntValues) / sizeof(avntValues[0]); i++) {
    const CVariant vntSource = avntValues[i];
    mt.SetVariable(idX, vntSource);
    const CVariant &vntHeld = mt.FindVariable(idX)->mvi_vntValue;
    EXPECT_TRUE(avntValues[i].IsVoid() ? vntHeld.IsVoid() : vntHeld == avntValues[i]) << "value " << i;
    EXPECT_EQ(typeid(*vntHeld.vnt_pviVariantImp), typeid(*avntValues[i].vnt_pviVariantImp)) << "value " << i;
    // The variable must hold its own implementation object, not share the source's; otherwise
    // changing one could change the other.
    EXPECT_NE(vntHeld.vnt_pviVariantImp, vntSource.vnt_pviVariantImp) << "value " << i;
    EXPECT_TRUE(avntValues[i].IsVoid() ? vntSource.IsVoid() : vntSource == avntValues[i]) << "value " << i;
  }
  mt.SetVariable(idX, vntList);
  CMacroVariableInstance &mvi = *mt.FindVariable(idX);
  // The source is an element of the very list being replaced, so freeing the list before copying
  // would read freed memory. mvi stays usable because the assignment writes into the existing
  // variable.
  mt.SetVariable(idX, *mvi.mvi_vntValue.GetVariantList()->GetAt(0));
  EXPECT_EQ(mvi.mvi_vntValue.GetString(), CString("inner"));
  mt.SetVariable(idX, vntList);
  mt.SetVariable(idX, *mvi.mvi_vntValue.GetVariantList()->GetAt(1));
  EXPECT_EQ(mvi.mvi_vntValue.GetIndex(), 4);
  // A list inside the list held.
  CVariant vntOuter = CVariant::FromVariantList();
  vntOuter.GetVariantList()->Add(vntList);
  mt.SetVariable(idX, vntOuter);
  // The same case one level deeper: the inner list has to survive, with both its elements, the
  // loss of the outer list that held it.
  mt.SetVariable(idX, *mvi.mvi_vntValue.GetVariantList()->GetAt(0));
  EXPECT_TRUE(mvi.mvi_vntValue == vntList);
}
