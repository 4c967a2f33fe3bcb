/*
 * Tests event waits from registration to delivery, with a world of the fixture's own as the
 * current one. A thread that reaches a wait registers a record per awaited object and event in
 * that world's macro domain, and macDeliverEvent serves the records that match. A thread whose
 * wait is fulfilled runs on inside the delivery, without a further step; the handler test adds a
 * step after each delivery. Where marks are appended to a parsed program, AssignIDs follows before
 * the first step. The last tests need no program text and drive registration, Activate, Reset and
 * Deactivate directly on an entered thread.
 */
#include "tests/engine/macro/macro_expression_support.h"

#include <algorithm>
#include <vector>

#include "core/log/console.h"
#include "core/memory/memory.h"
#include "engine/macro/macro_control_flow.h"
#include "engine/macro/macro_domain.h"
#include "engine/macro/macro_event_expression.h"
#include "engine/macro/macro_simple_statements.h"
#include "engine/world/simulation.h"
#include "engine/world/world.h"
#include "tests/support/console_capture.h"

namespace {
// A current world, whose macro domain holds the waits.
class MacroEvents : public MacroExprTest {
protected:
  Ptr<CWorld> ev_pwo;
  // The world that was current before the test, put back by TearDown.
  Ptr<CWorld> ev_pwoBefore;
  void SetUp() override {
    MacroExprTest::SetUp();
    ev_pwoBefore = wldGetCurrentWorld();
    ev_pwo = new (mdGetType<CWorld>()) CWorld;
    wldSetCurrentWorld(ev_pwo.Get());
  }
  void TearDown() override {
    // The base class is torn down first, while the world whose domain holds the waits is still
    // current and alive.
    MacroExprTest::TearDown();
    wldSetCurrentWorld(ev_pwoBefore.Get());
    ev_pwo = nullptr;
  }
  CMacroDomain &Domain(void) { return *ev_pwo->wo_pmdMacro; }
  // A program of the text with globals a, b (objects) and g (three objects).
  void Run(const char *strText) {
    mrt_pmp->ParseText(strText);
    // A failed ASSERT returns from this helper alone; the calling test goes on.
    ASSERT_FALSE(mrt_pmp->mp_bHasErrors) << mrt_pmp->mp_msProgramSource.msrc_strSource.Text();
    // Of the five objects, 0 and 1 become a and b, and 2 to 4 become the group g. The returned
    // group value is not needed, just the objects in run_apobObjects.
    Group(5);
    Global("a", 0);
    Global("b", 1);
    CStaticStackArray<CObject *> apobj;
    for (INDEX i = 2; i < 5; i++) apobj.Push(run_apobObjects[i]);
    Imp().SetGlobalVariable(IDENT::FromText("g"), CVariant::FromObjects(apobj));
    Start();
  }
  void Global(const char *strName, INDEX iObject) {
    Imp().SetGlobalVariable(IDENT::FromText(strName),
                            CVariant::FromHandle(CMetaHandle(run_apobObjects[iObject], mdGetType<CTestMacroObject>())));
  }
  void Send(INDEX iObject, const char *strEvent) {
    macDeliverEvent(run_apobObjects[iObject], IDENT::FromText(strEvent));
  }
  // The thread is already started when this appends the mark, which works because it has not run
  // yet: call this before the first Step.
  void MarkAfterWait(void) { AddMark(*MainBlock(*mrt_pmp), "got"); }
};
using MacroLoopEvents = MacroEvents;
}  // namespace

TEST_F(MacroEvents, AnyAndAllWaitForTheirPairs) {
  struct Case {
    const char *strCondition;
    std::vector<std::pair<INDEX, const char *>> aDeliveries;
    const char *strLog;  // after the deliveries
  } const acases[] = {
      {"event any(a.E1, b.E2)", {{0, "E2"}}, ""}, {"event any(a.E1, b.E2)", {{0, "E2"}, {1, "E2"}}, "got"},
      {"event all(a.E1, b.E2)", {{0, "E1"}}, ""}, {"event all(a.E1, b.E2)", {{0, "E1"}, {1, "E2"}}, "got"},
      {"event(g.Hit)", {{3, "Hit"}}, "got"},  // any of the group's three objects
      {"event(g.Hit)", {{0, "Hit"}}, ""},
  };
  // Sender and event must match as a pair: E2 from object 0 does not fulfil any(a.E1, b.E2), since
  // a waits for E1 and E2 has to come from b.
  for (const Case &c : acases) {
    run_astrLog.clear();
    mrt_pmp = NewProgram();
    Run((std::string("Macro Main ?\n{\n  Wait (") + c.strCondition + ")\n}\n").c_str());
    MarkAfterWait();
    // A thread's record of an expression carries that expression's ID, so the tree is numbered
    // again after nodes were added by hand. The program is made current just for this call.
    mac_pmpCurrentProgram = mrt_pmp;
    mrt_pmp->AssignIDs();
    mac_pmpCurrentProgram = nullptr;
    Step();  // reaches the wait, which registers
    // No step follows the deliveries before the log is read, so "got" has to come from the
    // delivery itself.
    for (const auto &d : c.aDeliveries) Send(d.first, d.second);
    EXPECT_EQ(Log(), c.strLog) << c.strCondition;
    // Cases that expect an empty log leave their thread waiting; it is ended here so that its
    // waits cannot answer the deliveries of the next case.
    ExitAllOf(Imp());
    Step();
  }
}

TEST_F(MacroEvents, AGroupRegistersOneWaitPerObjectAndAThreadRunsOncePerDelivery) {
  // The same pair is listed twice on purpose: one delivery then matches two records of a single
  // thread.
  Run("Macro Main ?\n{\n  Wait (event any(a.E, a.E))\n}\n");
  CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
  AddMark(msb, "first");
  // Run twice by one delivery, the thread would pass this wait as well.
  CMacroStatementWait *pmsw = Add<CMacroStatementWait>(msb);
  // Builds by hand what the text "event(a.E)" would give.
  CEventBoolExpression *pebe = macNewNode<CEventBoolExpression>();
  CSingleEvent *pse = new (mdGetType<CSingleEvent>()) CSingleEvent;
  pse->se_poeObject = macNewNode<CVarObjectExpression>("a");
  pse->se_idEvent = IDENT::FromText("E");
  pebe->ebe_aseEvents.Push(pse);
  pmsw->ms_pbmeExpression = pebe;
  AddMark(msb, "second");
  mac_pmpCurrentProgram = mrt_pmp;
  mrt_pmp->AssignIDs();
  mac_pmpCurrentProgram = nullptr;
  Step();
  // Two records for one thread, one for each listed pair, although object and event are the same.
  EXPECT_EQ(Domain().md_ateEvents.Count(), 2);
  Send(0, "E");
  EXPECT_EQ(Log(), "first");
  Send(0, "E");
  EXPECT_EQ(Log(), "first second");
  EXPECT_EQ(Domain().md_ateEvents.Count(), 0);  // every wait left with its statement
}

TEST_F(MacroEvents, PlainHandlersFireOnceAndEveryAtEachDelivery) {
  // The placeholder wait keeps the main thread in its block, where its handlers stay active.
  Run("Macro Main ?\n{\n  Wait ?\n} On (event(a.Ping)) do {\n} On (every event(a.Ping)) do {\n}\n");
  CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
  AddMark(*msb.mp_cOnHandlers[0]->oh_pmsStatementBlock, "plain");
  AddMark(*msb.mp_cOnHandlers[1]->oh_pmsStatementBlock, "every");
  mac_pmpCurrentProgram = mrt_pmp;
  mrt_pmp->AssignIDs();
  mac_pmpCurrentProgram = nullptr;
  Step();
  // The first round logs "plain every"; the plain handler is then used up, so the other two rounds
  // add one "every" each.
  for (int i = 0; i < 3; i++) {
    Send(0, "Ping");
    Step();
  }
  EXPECT_EQ(Log(), "plain every every every");
}

TEST_F(MacroEvents, TheLastSenderOutlivesItsDeliveryAndUnregisteringTakesOneRecord) {
  Group(2);
  // Nothing waits for this event, yet the delivery still records its sender.
  macDeliverEvent(run_apobObjects[1], IDENT::FromText("Any"));
  EXPECT_EQ(mac_pobLastEventSender, run_apobObjects[1]);
  // The current event and sender hold just during a delivery and are empty again after it, unlike
  // the last sender.
  EXPECT_EQ(mac_idCurrentEvent, IDENT());
  EXPECT_EQ(mac_pobCurrentEventSender, nullptr);

  CMacroThread &mt = Enter();
  const IDENT idE = IDENT::FromText("E");
  const ULONG ulFirst = macRegisterEventWait(run_apobObjects[0], &mt, idE);
  const ULONG ulSecond = macRegisterEventWait(run_apobObjects[0], &mt, idE);
  EXPECT_EQ(ulSecond, ulFirst + 1);
  // The two records agree in object, thread and event, so the ID alone decides which one goes.
  macUnregisterEventWait(&mt, idE, ulSecond);
  ASSERT_EQ(Domain().md_ateEvents.Count(), 1);
  EXPECT_EQ(Domain().md_ateEvents[0].te_ulEventID, ulFirst);
}

TEST_F(MacroEvents, AnOldSinglePairMovesIntoTheList) {
  CEventBoolExpression *pebe = macNewNode<CEventBoolExpression>();
  // Leaves the deletion of the node to the fixture, also when an assertion ends the test early.
  et_pme = pebe;
  pebe->ebe_poeObject = macNewNode<CVarObjectExpression>("door");
  pebe->ebe_idEvent = IDENT::FromText("Opened");
  pebe->ebe_bWaitForAll = TRUE;
  // Turns the old form, one object and event with a wait-for-all flag, into a list of one pair
  // with the type EET_ALL.
  pebe->UpgradeAfterLoad();
  EXPECT_EQ(pebe->ebe_eetType, EET_ALL);
  EXPECT_FALSE(pebe->ebe_bWaitForAll);
  // The object node has moved into the pair; a pointer left here as well would give it two owners.
  EXPECT_EQ(pebe->ebe_poeObject, nullptr);
  ASSERT_EQ(pebe->ebe_aseEvents.Count(), 1);
  EXPECT_EQ(pebe->ebe_aseEvents[0]->se_idEvent, IDENT::FromText("Opened"));
  CMacroSource msrc;
  pebe->Print(msrc);
  EXPECT_STREQ(msrc.msrc_strSource.Text(), "event all(door.Opened)");
}

// A door program: it waits to be opened, waits a second, greets each member
// of its group, and tells who waits that it closed.
TEST_F(MacroEvents, ADoorProgramRunsAsTheSimulationSteps) {
  CConsoleCapture cc;
  const INDEX ctPrintsBefore = mac_ctPrintCounter;
  // The number in "Macro0:" comes from this global counter, so it starts at 0 here and gets its
  // old value back at the end.
  mac_ctPrintCounter = 0;
  CSimulation *psim = new (mdGetType<CSimulation>()) CSimulation;
  psim->sim_pwoWorld = ev_pwo;
  simSetCurrentSimulation(psim);
  Run("Macro Main ?\n"
      "{\n"
      "  Wait (event(door.Opened))\n"
      "  Print \"opened\"\n"
      "  Wait (1 sec)\n"
      "  Run each g.Greet\n"
      "  Send event door.Closed\n"
      "  Print \"closed\"\n"
      "}\n"
      "Macro Greet ?\n"
      "{\n"
      "  Print \"greet\"\n"
      "}\n"
      "Macro Watcher ?\n"
      "{\n"
      "  Wait (event(door.Closed))\n"
      "  Print \"the watcher saw it\"\n"
      "}\n");
  Global("door", 0);
  Start("Watcher");
  // Enough steps for Main and Watcher to reach their event waits; nothing may be printed before
  // the door opens.
  for (int i = 0; i < 3; i++) psim->Step(0.1f);
  EXPECT_EQ(cc.Count(CMT_INFO, "Macro"), 0u);
  Send(0, "Opened");
  // 14 steps of 0.1 make 1.4 seconds: the wait of one second plus a few steps for the threads
  // started after it.
  for (int i = 0; i < 14; i++) psim->Step(0.1f);
  std::string strPrints;
  for (const CapturedLine &cl : cc.Lines()) {
    if (cl.cl_ulType == CMT_INFO && cl.cl_str.find("Macro") != std::string::npos) strPrints += cl.cl_str + "|";
  }
  // The watcher prints before "closed" because sending door.Closed runs the waiting thread at
  // once, before Main gets to its next statement.
  EXPECT_EQ(strPrints,
            "Macro0: opened|Macro1: greet|Macro2: greet|Macro3: greet|Macro4: the watcher saw it|"
            "Macro5: closed|");
  EXPECT_EQ(Imp().mi_cThreads.Count(), 0);
  // The simulation is withdrawn as the current one before it is deleted, so that the global does
  // not point to a freed object.
  simSetCurrentSimulation(nullptr);
  memDeleteObject(psim);
  wldSetCurrentWorld(ev_pwo.Get());
  mac_ctPrintCounter = ctPrintsBefore;
}

TEST_F(MacroLoopEvents, AWaitFirstInALoopBodyWakesInEveryRound) {
  struct Case {
    const char *strLoop;
    std::vector<INDEX> aiOpened;  // whose Open is delivered, in order
    const char *strLog;
  } const acases[] = {
      {"foreach door in g {\n    Wait (event(door.Open))\n  }", {2, 3, 4}, "opened#2 opened#3 opened#4 got"},
      // A delivery to a door the round does not wait for wakes nothing.
      {"foreach door in g {\n    Wait (event(door.Open))\n  }", {3, 2}, "opened#2"},
      {"for (i = 0; i < 2; i = i + 1) {\n    Wait (event(a.Open))\n  }", {0, 0}, "opened#0 opened#0 got"},
  };
  for (const Case &c : acases) {
    SCOPED_TRACE(c.strLoop);
    run_astrLog.clear();
    mrt_pmp = NewProgram();
    Run((std::string("Macro Main ?\n{\n  ") + c.strLoop + "\n}\n").c_str());
    CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
    // The loop must be the sole statement at this point, since it is fetched by index 0 below.
    ASSERT_EQ(msb.mp_cStatements.Count(), 1);
    CMacroStatement *pmsLoop = msb.mp_cStatements[0];
    CMacroStatementBlock *pmsbBody = nullptr;
    // In either kind of loop the mark goes behind the wait in the body. It names the awaited
    // object's variable, door or a, so the log shows which object the round was for.
    if (CMacroStatementForeach *pfe = dynamic_cast<CMacroStatementForeach *>(pmsLoop)) {
      pmsbBody = pfe->ms_pmsStatementBlock;
      AddMark(*pmsbBody, "opened", "door");
    } else if (CMacroStatementFor *pfo = dynamic_cast<CMacroStatementFor *>(pmsLoop)) {
      pmsbBody = pfo->ms_pmsStatementBlock;
      AddMark(*pmsbBody, "opened", "a");
    }
    ASSERT_NE(pmsbBody, nullptr);
    MarkAfterWait();
    mac_pmpCurrentProgram = mrt_pmp;
    mrt_pmp->AssignIDs();
    mac_pmpCurrentProgram = nullptr;
    Step();  // into the loop's first round, whose wait registers
    // No step comes between the deliveries, so a woken thread must finish its round and register
    // the wait of the next one within the same delivery. With {3, 2} the first round waits for
    // object 2: the event of 3 is lost, 2 logs "opened#2", and the second round then waits for 3
    // in vain.
    for (const INDEX i : c.aiOpened) Send(i, "Open");
    EXPECT_EQ(Log(), c.strLog);
    ExitAllOf(Imp());
    Step();
  }
}

// Waits left in random order: the records left are those of a scan that puts
// the last record in the place of each removed one, also after the records
// were replaced behind the domain's back (as reading a world does), and a
// wait of another thread or event under a given ID is not taken.
TEST_F(MacroEvents, LeavingWaitsKeepsTheRecordsAsAScanWould) {
  Group(1);
  CMacroThread &mt = Enter();
  const IDENT idE = IDENT::FromText("E"), idOther = IDENT::FromText("Other");
  std::vector<ULONG> aulModel;  // IDs in record order
  for (INDEX i = 0; i < 200; i++) aulModel.push_back(macRegisterEventWait(run_apobObjects[0], &mt, idE));
  // The model of a removal: the last ID takes the freed place and the list shrinks by one. With
  // IDs 1 2 3 4, removing 2 gives 1 4 3.
  auto Remove = [&aulModel](ULONG ulID) {
    for (size_t i = 0; i < aulModel.size(); i++) {
      if (aulModel[i] != ulID) continue;
      aulModel[i] = aulModel.back();
      aulModel.pop_back();
      return;
    }
  };
  auto Ids = [this] {
    std::vector<ULONG> aul;
    for (INDEX i = 0; i < Domain().md_ateEvents.Count(); i++) aul.push_back(Domain().md_ateEvents[i].te_ulEventID);
    return aul;
  };
  ULONG ulSeed = 7;
  for (INDEX iStep = 0; iStep < 150; iStep++) {
    // A fixed seed makes the order of removals the same in every run. The pick below drops the low
    // 8 bits, which vary least in a generator of this kind.
    ulSeed = ulSeed * 1664525u + 1013904223u;
    const ULONG ulID = aulModel[(ulSeed >> 8) % aulModel.size()];
    if (iStep == 75) {
      // Another domain's records, in another order, take the place of these.
      std::vector<CThreadEvent> ate;
      for (INDEX i = 0; i < Domain().md_ateEvents.Count(); i++) ate.push_back(Domain().md_ateEvents[i]);
      std::reverse(ate.begin(), ate.end());
      // Written straight into the array, without registering or unregistering, so whatever the
      // domain remembers about positions no longer fits. The model is reversed in the same way to
      // stay comparable.
      for (INDEX i = 0; i < INDEX(ate.size()); i++) Domain().md_ateEvents[i] = ate[size_t(i)];
      std::reverse(aulModel.begin(), aulModel.end());
    }
    macUnregisterEventWait(&mt, idOther, ulID);  // not this event's wait
    macUnregisterEventWait(&mt, idE, ulID);
    Remove(ulID);
    ASSERT_EQ(Ids(), aulModel) << "step " << iStep;
    const ULONG ulNew = macRegisterEventWait(run_apobObjects[0], &mt, idE);
    // Every third new wait is kept; the others are withdrawn at once, and being the last record
    // they leave the order as it was. With 150 removals and 50 kept waits the model shrinks from
    // 200 to 100, so the pick above never divides by zero.
    if (iStep % 3 == 0) {
      aulModel.push_back(ulNew);
    } else {
      macUnregisterEventWait(&mt, idE, ulNew);
    }
  }
}

// A reset withdraws the condition's waits and registers them anew, its record
// taking the place at the end of the thread's records that a new one would;
// a record left behind serves the thread's next condition of its class and
// starts as a new one would.
TEST_F(MacroEvents, AResetRegistersAnewAndALeftRecordServesTheNextCondition) {
  Group(2);
  Global("a", 0);
  Global("b", 1);
  CMacroThread &mt = Enter();
  CBoolMacroExpression *pmeFirst = dynamic_cast<CEventBoolExpression *>(Parse("event(a.E)\n"));
  // Without this, the next Parse or the teardown could delete a node that the test still uses and
  // deletes itself at the end.
  et_pme = nullptr;  // owned here
  CBoolMacroExpression *pmeSecond = dynamic_cast<CEventBoolExpression *>(Parse("event any(a.E, b.F)\n"));
  et_pme = nullptr;
  ASSERT_NE(pmeFirst, nullptr);
  ASSERT_NE(pmeSecond, nullptr);
  auto Records = [&mt] {
    std::vector<INDEX> ai;
    for (INDEX i = 0; i < mt.mt_ceiExpressions.Count(); i++) ai.push_back(mt.mt_ceiExpressions[i]->mei_iID);
    return ai;
  };
  auto Waits = [this] {
    std::vector<ULONG> aul;
    for (INDEX i = 0; i < Domain().md_ateEvents.Count(); i++) aul.push_back(Domain().md_ateEvents[i].te_ulEventID);
    return aul;
  };
  auto Record = [](CMacroExpression *pme) {
    BOOL bCreated = FALSE;
    return static_cast<CEventBoolExpressionInstance *>(macGetExpressionInstance(pme, bCreated));
  };
  auto WaitsOf = [](CEventBoolExpressionInstance *pi) {
    std::vector<ULONG> aul;
    for (INDEX i = 0; i < pi->ebei_cArrrayMemberFulfillment.Count(); i++) {
      aul.push_back(pi->ebei_cArrrayMemberFulfillment[i].amf_ulEventID);
    }
    return aul;
  };
  const INDEX iFirst = pmeFirst->mcs_iID, iSecond = pmeSecond->mcs_iID;
  // The starting count, to which the thread has to return once both conditions are deactivated.
  const INDEX ctRecordsBefore = mt.mt_ceiExpressions.Count();
  ASSERT_EQ(Domain().md_ateEvents.Count(), 0);
  pmeFirst->Activate();
  pmeSecond->Activate();
  const std::vector<ULONG> aul = Waits();
  // One wait of the first condition and two of the second.
  ASSERT_EQ(aul.size(), 3u);

  // Set by hand so that the check after the reset shows the flag being cleared.
  Record(pmeFirst)->ebei_bWasFulfilled = TRUE;
  pmeFirst->Reset();
  // The reset has moved the record of the first condition behind that of the second.
  EXPECT_EQ(Records(), (std::vector<INDEX>{iSecond, iFirst}));
  // The first wait's place went to the last record; the new wait is pushed.
  EXPECT_EQ(Waits(), (std::vector<ULONG>{aul[2], aul[1], aul[2] + 1}));
  // If the first three IDs are 1, 2 and 3, the reset removes 1, which leaves 3 2, and then
  // registers 4: the domain holds 3 2 4 and this condition holds 4 alone.
  EXPECT_EQ(WaitsOf(Record(pmeFirst)), (std::vector<ULONG>{aul[2] + 1}));
  EXPECT_FALSE(Record(pmeFirst)->ebei_bWasFulfilled);
  EXPECT_EQ(Domain().md_ateEvents[2].te_hThread.Get(), &mt);

  // Set again before the record is left behind, so that a stale flag would show up after the next
  // Activate.
  Record(pmeSecond)->ebei_bWasFulfilled = TRUE;
  pmeSecond->Deactivate();
  EXPECT_EQ(Records(), (std::vector<INDEX>{iFirst}));
  // Both waits of the second condition are gone, and the one registered by the reset remains.
  EXPECT_EQ(Waits(), (std::vector<ULONG>{aul[2] + 1}));
  pmeSecond->Activate();
  EXPECT_EQ(Records(), (std::vector<INDEX>{iFirst, iSecond}));
  EXPECT_FALSE(Record(pmeSecond)->ebei_bWasFulfilled);
  // Waits are not taken over from the earlier activation: continuing the example with 1, 2 and 3,
  // the condition now holds 5 and 6.
  EXPECT_EQ(WaitsOf(Record(pmeSecond)), (std::vector<ULONG>{aul[2] + 2, aul[2] + 3}));
  EXPECT_EQ(Waits(), (std::vector<ULONG>{aul[2] + 1, aul[2] + 2, aul[2] + 3}));
  // Two active conditions count as two records; the one left behind and used again does not add a
  // third.
  EXPECT_EQ(mt.mt_ceiExpressions.Count(), ctRecordsBefore + 2);

  pmeFirst->Deactivate();
  pmeSecond->Deactivate();
  // With both conditions deactivated, neither a wait in the domain nor a record in the thread may
  // remain before the nodes are deleted.
  EXPECT_EQ(Domain().md_ateEvents.Count(), 0);
  EXPECT_EQ(mt.mt_ceiExpressions.Count(), ctRecordsBefore);
  macDeleteNode(pmeFirst);
  macDeleteNode(pmeSecond);
}
