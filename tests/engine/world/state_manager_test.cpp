// The state manager's schedule, state changes with their begin and end
// functions, sleeps and yields, desired states, the thinker text, and the
// state opcodes that reach it.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors/exception.h"
#include "core/handles/handles.h"
#include "core/memory/memory.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/script/script_stack.h"
#include "core/objects/object.h"
#include "core/format/print.h"
#include "core/hooks.h"
#include "core/meta/script/generic_call.h"
#include "engine/script/script_vm.h"
#include "engine/world/world.h"
#include "tests/core/ident/log_lines.h"
#include "tests/engine/world/world_test_support.h"
#include "engine/world/state_manager.h"
#include "tests/support/script_writer.h"

using QuorvelEngine::CException;
using namespace ScriptWriter;

namespace {
// Points at the running fixture's own sm_dts, so it is valid from SetUp to TearDown and null
// otherwise.
CDataType_Struct *_pdtsStm = nullptr;

// A scripted object: its adapter region is its class type and, one pointer
// later, its state word.
class CStmObject : public CObject {
public:
  CDataType *sto_pdtType = nullptr;
  // -1 means no state; other values index the class's state table.
  INDEX sto_iState = -1;
  CDataType *mdGetDataType(void) const override { return _pdtsStm; }
};

// Lets the plain host functions below reach the fixture's manager.
CStateManager *_pstmTest = nullptr;
// One line for each call, with the state word as the function found it, so a test can check both
// the order of calls and when the word changes.
std::vector<std::string> _astrCalls;
INDEX _iRedirect = -2;  // a state that 'OnEnd' asks for instead; -2: none

// Host functions of the class: they find the object in the this word.
CStmObject *ThisObject(void) { return vmGetAt<CStmObject *>(_vm_slSP - VM_SLOT_SIZE); }
// The logged state is already the new one: entering state 0 gives "OnBegin 0".
void OnBeginStub(void) { _astrCalls.push_back("OnBegin " + std::to_string(ThisObject()->sto_iState)); }
void OnEndStub(void) {
  CStmObject *psto = ThisObject();
  _astrCalls.push_back("OnEnd " + std::to_string(psto->sto_iState));
  // Asks for another state in the middle of a change, so the manager must look at the desired
  // state again after the end function returns.
  if (_iRedirect != -2) _pstmTest->SetDesiredState(CMetaHandle(psto, _pdtsStm), _iRedirect);
}

class StateManager : public ::testing::Test {
protected:
  CStateManager sm_stm;
  CDataType_Struct sm_dts{"CStmClass", 1, nullptr, 0UL, 32, CDataTypeRef()};
  CDataType_Function sm_dtfVoid{"CStmClass::OnState", 1, nullptr, 0UL, CDataTypeRef(), CDataTypeRef()};
  // Registered under the class-qualified name, while the class's member list in SetUp holds the
  // bare "OnBegin"; both are needed for the lookup to meet.
  CMetaGlobal sm_mgBegin{
      "CStmClass::OnBegin", reinterpret_cast<void *>(&OnBeginStub), -1, CDataTypeRef(&sm_dtfVoid), nullptr, 0, nullptr};
  CMetaGlobal sm_mgEnd{
      "CStmClass::OnEnd", reinterpret_cast<void *>(&OnEndStub), -1, CDataTypeRef(&sm_dtfVoid), nullptr, 0, nullptr};
  CDataType_ScriptState sm_adtsStates[2];
  // These hold the addresses of the two state types declared above, so both arrays must live
  // equally long and keep the same order.
  CMetaGlobal sm_amgStates[2] = {
      {"CStmClass::Idle", nullptr, -1, CDataTypeRef(&sm_adtsStates[0]), nullptr, MGF_SCRIPT, nullptr},
      {"CStmClass::Walk", nullptr, -1, CDataTypeRef(&sm_adtsStates[1]), nullptr, MGF_SCRIPT, nullptr}};
  // Owned by the fixture; a test that deletes an object must also remove it from here.
  std::vector<CStmObject *> sm_apsto;
  CSavedMachine sm_saved;

  void SetUp() override {
    mdRegisterBuiltInTypes();
    vmGetScriptVM();
    _pdtsStm = &sm_dts;
    _pstmTest = &sm_stm;
    _astrCalls.clear();
    _iRedirect = -2;
    CStmObject sto;
    // Measured on a real object, so the member added below describes where CStmObject keeps its
    // class pointer.
    const SLONG slOffset = SLONG(reinterpret_cast<UBYTE *>(&sto.sto_pdtType) - reinterpret_cast<UBYTE *>(&sto));
    // Becomes member 0 of the class; its offset is what schedule entries carry as their type
    // offset.
    sm_dts.AddMember(CDataTypeRef("ULONG"), "ena_ulDataType", "1", slOffset, 0);
    sm_adtsStates[0].dt_idName = IDENT::FromText("Idle");
    sm_adtsStates[1].dt_idName = IDENT::FromText("Walk");
    // Two states make 0 and 1 the valid indices; the refusal test relies on 2 being the first one
    // outside.
    sm_dts.dts_apmgStateTable.New(2);
    sm_dts.dts_apmgStateTable[0] = &sm_amgStates[0];
    sm_dts.dts_apmgStateTable[1] = &sm_amgStates[1];
    sm_dts.dts_adtrMemberFunctions.New(2);
    sm_dts.dts_adtrMemberFunctions[0] = CDataTypeRef("OnBegin");
    sm_dts.dts_adtrMemberFunctions[1] = CDataTypeRef("OnEnd");
    mdRegisterMetaGlobal(&sm_mgBegin);
    mdRegisterMetaGlobal(&sm_mgEnd);
  }
  // The globals are members of the fixture, so they must leave the registry before it is
  // destroyed, or the registry would keep dangling pointers.
  void TearDown() override {
    mdUnregisterMetaGlobal(&sm_mgBegin);
    mdUnregisterMetaGlobal(&sm_mgEnd);
    // Clears the current manager if it is this fixture's, since the manager dies with the fixture;
    // another one is left alone.
    if (stmGetCurrentStateManager() == &sm_stm) stmSetCurrentStateManager(nullptr);
    for (CStmObject *psto : sm_apsto) memDeleteObject(psto);
    _pdtsStm = nullptr;
    _pstmTest = nullptr;
  }
  CMetaHandle NewObject(void) {
    CStmObject *psto = new (nullptr) CStmObject;
    // Needed before any state change, because the object's class is read through this pointer.
    psto->sto_pdtType = &sm_dts;
    sm_apsto.push_back(psto);
    return CMetaHandle(psto, &sm_dts);
  }
  CStmObject *Object(const CMetaHandle &mh) { return static_cast<CStmObject *>(hdlHandleToPointer(mh.mh_ulHandle)); }
  const CSMEntry *EntryOf(const CMetaHandle &mh) {
    const INDEX i = sm_stm.stm_enlEntries.Find(mh.mh_ulHandle, mh.mh_pdtType);
    return i == -1 ? nullptr : &sm_stm.stm_enlEntries.enl_asmeEntries[i];
  }
  // Follows the links from the head, as slots are reused and their order in the array says nothing
  // about time.
  std::vector<ULONG> Order(void) {
    std::vector<ULONG> aul;
    const CEntryList &enl = sm_stm.stm_enlEntries;
    for (INDEX i = enl.enl_iHead; i != -1; i = enl.enl_asmeEntries[i].sme_iNextEntry) {
      aul.push_back(enl.enl_asmeEntries[i].sme_mhObject.mh_ulHandle);
    }
    return aul;
  }
  static Time Seconds(FLOAT f) { return Time::FromSeconds(f); }
};

// Gives an empty string when nothing is thrown, so a comparison with an expected text fails
// instead of passing silently.
std::string Message(const std::function<void()> &pf) {
  try {
    pf();
  } catch (const CException &ex) {
    return ex.GetMessage();
  }
  return "";
}
}  // namespace

TEST_F(StateManager, TheScheduleKeepsTimeOrderAndSchedulingOrderForEqualTimes) {
  const CMetaHandle mhA = NewObject(), mhB = NewObject(), mhC = NewObject(), mhD = NewObject();
  sm_stm.Schedule(mhA, &sm_dts, Seconds(2), 0, 0);
  sm_stm.Schedule(mhB, &sm_dts, Seconds(1), 0, 0);
  sm_stm.Schedule(mhC, &sm_dts, Seconds(2), 0, 0);
  sm_stm.Schedule(mhD, &sm_dts, Seconds(1), 3, 1);
  // A and C are due at 2, B and D at 1: the earlier pair comes first, and within each pair the one
  // scheduled first.
  EXPECT_EQ(Order(), (std::vector<ULONG>{mhB.mh_ulHandle, mhD.mh_ulHandle, mhA.mh_ulHandle, mhC.mh_ulHandle}));
  EXPECT_EQ(sm_stm.stm_enlEntries.enl_iTail, sm_stm.stm_enlEntries.Find(mhC.mh_ulHandle, &sm_dts));
  EXPECT_EQ(EntryOf(mhD)->sme_iCurrentLabel, 3);
  EXPECT_EQ(EntryOf(mhD)->sme_slTypeOffset, sm_dts.dts_asmMembers[0].sm_slOffset);

  // Scheduling again replaces the entry and reuses its slot.
  const INDEX ctSlots = sm_stm.stm_enlEntries.enl_asmeEntries.Count();
  // Half a second from the manager's time, still 0 here, puts C ahead of the entries at 1.
  sm_stm.ScheduleIn(mhC, &sm_dts, 0.5f, 1, 0);
  EXPECT_EQ(Order(), (std::vector<ULONG>{mhC.mh_ulHandle, mhB.mh_ulHandle, mhD.mh_ulHandle, mhA.mh_ulHandle}));
  // The old entry is removed before the new one is inserted, so its slot is free again and the
  // array does not grow.
  EXPECT_EQ(sm_stm.stm_enlEntries.enl_asmeEntries.Count(), ctSlots);
  sm_stm.RemoveObject(mhB);
  EXPECT_EQ(Order(), (std::vector<ULONG>{mhC.mh_ulHandle, mhD.mh_ulHandle, mhA.mh_ulHandle}));
  // The head is now due at 0.5, so nothing is at or before 0.25; -1 means the place in front of
  // the head.
  EXPECT_EQ(sm_stm.stm_enlEntries.FindInsertPosition(Seconds(0.25f)), -1);
}

TEST_F(StateManager, ChangingStateRunsEndAndBeginAndSchedulesAtOnce) {
  const CMetaHandle mh = NewObject();
  sm_stm.stm_tmCurrentTime = Seconds(3);
  sm_stm.GotoStateNow(mh, &sm_dts, 0);
  EXPECT_EQ(Object(mh)->sto_iState, 0);
  ASSERT_NE(EntryOf(mh), nullptr);
  EXPECT_EQ(EntryOf(mh)->sme_iCurrentState, 0);
  EXPECT_EQ(EntryOf(mh)->sme_iCurrentLabel, 0);
  // Due at the current time of 3, so the next step can run the new state without delay.
  EXPECT_EQ(EntryOf(mh)->sme_tmNextThink.value, Seconds(3).value);

  // 'OnEnd' asks for state 1 instead of -1.
  _iRedirect = 1;
  // -1 asks for no state at all. 'OnEnd' of state 0 then redirects to 1, and the log shows that
  // state 0 ends once and state 1 begins, without a stop at -1.
  sm_stm.GotoStateNow(mh, &sm_dts, -1);
  EXPECT_EQ(Object(mh)->sto_iState, 1);
  EXPECT_EQ(_astrCalls, (std::vector<std::string>{"OnBegin 0", "OnEnd 0", "OnBegin 1"}));
  EXPECT_EQ(sm_stm.GetDesiredState(mh), 1);
}

TEST_F(StateManager, StateIndicesOutsideTheClassAreRefused) {
  const CMetaHandle mh = NewObject();
  EXPECT_EQ(Message([&] { sm_stm.GotoStateNow(mh, &sm_dts, 2); }), "Invalid state transition for class: \"CStmClass\"");
  // The target is checked before anything changes, so a refused change leaves the object's state
  // word alone.
  EXPECT_EQ(Object(mh)->sto_iState, -1);
  EXPECT_EQ(Message([&] { sm_stm.GotoStateNow(mh, &sm_dts, -5); }),
            "Invalid state transition for class: \"CStmClass\"");
  // A broken current state has its own message, even though the target 0 is valid.
  Object(mh)->sto_iState = 7;
  EXPECT_EQ(Message([&] { sm_stm.GotoStateNow(mh, &sm_dts, 0); }), "Invalid state for class: \"CStmClass\"");
  // None of the refusals got as far as calling a begin or end function.
  EXPECT_TRUE(_astrCalls.empty());

  const CMetaHandle mhGone = NewObject();
  memDeleteObject(sm_apsto.back());
  // The newest object is the last in the list, so this takes out the one just deleted and keeps
  // TearDown from deleting it again.
  sm_apsto.pop_back();
  EXPECT_EQ(Message([&] { sm_stm.GotoStateNow(mhGone, &sm_dts, 0); }), "Access to invalid handle detected.");
  EXPECT_EQ(Message([&] { sm_stm.Sleep(mhGone, &sm_dts, 1.0f, 2); }), "Access to invalid handle detected.");
}

TEST_F(StateManager, TheRunningObjectChangesStateAtItsStateCheck) {
  const CMetaHandle mh = NewObject();
  // Makes the object the running one by hand. From here GotoState just notes the wish, and the
  // change itself waits for CheckState.
  sm_stm.stm_smeCurrentEntry.sme_mhObject = mh;
  sm_stm.GotoState(mh, &sm_dts, 1);
  EXPECT_EQ(Object(mh)->sto_iState, -1);
  EXPECT_TRUE(sm_stm.stm_bCurrentEntityStateChanged);
  EXPECT_TRUE(_astrCalls.empty());
  const BOOL bSuspend = _vm_bSuspend;
  // Cleared so that the TRUE checked below must come from CheckState, which stops the old state's
  // code once the state has changed; the former value is put back afterwards.
  _vm_bSuspend = FALSE;
  sm_stm.CheckState(mh, &sm_dts);
  EXPECT_EQ(Object(mh)->sto_iState, 1);
  EXPECT_TRUE(_vm_bSuspend);
  EXPECT_EQ(_astrCalls, std::vector<std::string>{"OnBegin 1"});
  _vm_bSuspend = bSuspend;

  // Another object changes at once.
  const CMetaHandle mhOther = NewObject();
  // The running object is still mh, so the delay depends on which object is asked to change and
  // not on whether one is running.
  sm_stm.GotoState(mhOther, &sm_dts, 0);
  EXPECT_EQ(Object(mhOther)->sto_iState, 0);
}

TEST_F(StateManager, SleepingAndYieldingResumeAtTheLabelOrTheLatentsReturnLabel) {
  const CMetaHandle mh = NewObject();
  sm_stm.stm_tmCurrentTime = Seconds(10);
  sm_stm.Schedule(mh, &sm_dts, Seconds(10), 0, 1);
  // Wakes at 10 + 0.5 with the label passed in, while the state 1 is carried over from the
  // existing entry.
  sm_stm.Sleep(mh, &sm_dts, 0.5f, 4);
  EXPECT_EQ(EntryOf(mh)->sme_tmNextThink.value, Seconds(10.5f).value);
  EXPECT_EQ(EntryOf(mh)->sme_iCurrentLabel, 4);
  EXPECT_EQ(EntryOf(mh)->sme_iCurrentState, 1);

  // The running object, inside a latent.
  sm_stm.stm_smeCurrentEntry.sme_mhObject = mh;
  // Differs from the 1 in the schedule, so the check below shows that a running object's data
  // comes from the current entry.
  sm_stm.stm_smeCurrentEntry.sme_iCurrentState = 0;
  sm_stm.stm_smeCurrentEntry.sme_iCurrentLatent = 2;
  sm_stm.stm_smeCurrentEntry.sme_iReturnLabel = 6;
  sm_stm.stm_smeCurrentEntry.sme_slBasePointer = 64;
  // Asks for label 5, but inside a latent the return label 6 is what the new entry gets.
  sm_stm.Yield(mh, &sm_dts, 5);
  const CSMEntry &sme = *EntryOf(mh);
  // A yield adds the smallest possible step, one unit of the time value, so the object is due
  // again right after the current time.
  EXPECT_EQ(sme.sme_tmNextThink.value, Seconds(10).value + 1);
  EXPECT_EQ(sme.sme_iCurrentLabel, 6);
  EXPECT_EQ(sme.sme_iCurrentLatent, 2);
  EXPECT_EQ(sme.sme_iCurrentState, 0);
  EXPECT_EQ(sme.sme_slBasePointer, 64);
  // Sleep and Yield each replaced the entry; an object does not get a second one.
  EXPECT_EQ(Order().size(), 1u);
}

TEST_F(StateManager, ThinkerTextsAndMissingDesiredStates) {
  const CMetaHandle mh = NewObject();
  // Checked before a current manager is set; the next check, with a manager but no entry, must
  // give a different text.
  EXPECT_STREQ(dbgGetThinker(mh.mh_ulHandle).Text(), "No state manager.");
  stmSetCurrentStateManager(&sm_stm);
  EXPECT_STREQ(dbgGetThinker(mh.mh_ulHandle).Text(), "No thinker");
  sm_stm.stm_tmCurrentTime = Seconds(1);
  const INDEX iEntry = sm_stm.Schedule(mh, &sm_dts, Seconds(2.5f), 0, 0);
  sm_stm.stm_enlEntries.enl_asmeEntries[iEntry].sme_idNextThinker = IDENT::FromText("Patrol");
  // The rest of the wait, 2.5 - 1 = 1.5, printed with two decimals.
  EXPECT_STREQ(dbgGetThinker(mh.mh_ulHandle).Text(), "Patrol in 1.50s");
  // Being scheduled is not a wish for a state: -2 means none was asked for, as -1 already means
  // leaving all states.
  EXPECT_EQ(sm_stm.GetDesiredState(mh), -2);
}

TEST_F(StateManager, SleepOpcodeSchedulesTheObjectAndSuspendsTheRun) {
  CScriptModule scm;
  CWriter w(scm);
  stmSetCurrentStateManager(&sm_stm);
  const CMetaHandle mh = NewObject();
  const SLONG slOffset = sm_dts.dts_asmMembers[0].sm_slOffset;
  _vm_slFP = 256;
  _vm_slSP = 512;
  // The operand Indirect(0) reads the object's pointer from the start of the frame, so it has to
  // be there before the run.
  vmSetAt<void *>(256, Object(mh));
  const SLONG slPos =
      w.Emit(OP_SLEEP, {Indirect(0), w.Constant(SWORD(slOffset)), w.Constant(FLOAT(2.0f)), w.Constant(INDEX(3))});
  // Must not execute: it would turn the slot at 8 into 1, and its position is what the sleep has
  // to leave on the stack.
  const SLONG slAfter = w.Emit(OP_MOV_L2L, {Frame(8), w.Constant(SLONG(1))});
  w.Emit(OP_END, {});
  // Gives the slot a known value, since the check after the run relies on it still being 0.
  vmSetAt<SLONG>(256 + 8, 0);
  RunAt(scm, slPos);
  EXPECT_TRUE(_vm_bSuspend);
  EXPECT_EQ(vmGetAt<SLONG>(256 + 8), 0);
  ASSERT_NE(EntryOf(mh), nullptr);
  EXPECT_EQ(EntryOf(mh)->sme_iCurrentLabel, 3);
  EXPECT_EQ(EntryOf(mh)->sme_tmNextThink.value, Seconds(2).value);
  // The object and the position after the instruction are on the stack.
  EXPECT_EQ(_vm_slSP, 512 + 2 * VM_SLOT_SIZE);
  EXPECT_EQ(vmGetAt<SQUAD>(_vm_slSP - VM_SLOT_SIZE), slAfter);
}

namespace {
// The dumps as the console reaches them: through the hooks that the "World"
// service fills and the console function the core declares.
class StateManagerDumps : public StateManager {
protected:
  // The types are registered ahead of the base fixture, and the service that fills the dump hooks
  // starts last, with the manager already current.
  void SetUp() override {
    RegisterWorldTestTypes();
    StateManager::SetUp();
    stmSetCurrentStateManager(&sm_stm);
    wldStartWorldService();
  }
  void TearDown() override {
    // Stopped first, in the reverse order of SetUp, before the base takes the manager away.
    wldStopWorldService();
    StateManager::TearDown();
  }
  // Searches from the end, so the latest mark counts even if an earlier test logged the same text.
  // Without a mark the whole log comes back.
  std::vector<std::string> LinesSince(const std::string &strMark) {
    const std::vector<std::string> astr = LoggedLines();
    for (size_t i = astr.size(); i-- > 0;) {
      if (astr[i] == strMark) return std::vector<std::string>(astr.begin() + long(i) + 1, astr.end());
    }
    return astr;
  }
};
}  // namespace

TEST_F(StateManagerDumps, EntityStatesAndTheScheduleAsTheConsoleShowsThem) {
  const CMetaHandle mhWalking = NewObject(), mhIdle = NewObject(), mhLost = NewObject();
  // The state words are written directly, so no begin function runs and the dumps find exactly
  // these values.
  Object(mhWalking)->sto_iState = 1;
  // Due at 0 and the lost object at 1, which fixes the order of the last two lines; the idle
  // object has no entry and so is missing from the full dump.
  sm_stm.Schedule(mhWalking, &sm_dts, Time(0), 0, 1);
  // The class has states 0 and 1, so 5 is out of range and must be reported rather than looked up.
  Object(mhLost)->sto_iState = 5;
  sm_stm.Schedule(mhLost, &sm_dts, Time(1), 0, 5);
  const std::string strH = std::to_string(mhWalking.mh_ulHandle);
  const std::string strHex = strPrintF("%1", strFmt(mhWalking.mh_ulHandle, "#08X")).Text();
  const std::string strLostHex = strPrintF("%1", strFmt(mhLost.mh_ulHandle, "#08X")).Text();

  conLog("--- dumps ---\n");
  ASSERT_NE(stb_pfDumpEntityState, nullptr);
  stb_pfDumpEntityState(mhWalking.mh_ulHandle);
  stb_pfDumpEntityState(mhIdle.mh_ulHandle);
  stb_pfDumpEntityState(mhLost.mh_ulHandle);
  // Called by name with no arguments, the way a console command would reach it.
  vmGenericFunctionCall(nullptr, nullptr, "dbgDumpStates", nullptr, TRUE);
  EXPECT_EQ(LinesSince("--- dumps ---"),
            (std::vector<std::string>{
                "Entity " + strH + " (class: \"CStmClass\") is in state: \"Walk\"  (Active).",
                "Entity " + std::to_string(mhIdle.mh_ulHandle) + " is not in a state.",
                "Entity " + std::to_string(mhLost.mh_ulHandle) + " is in an invalid state.",
                "Entity of class: \"CStmClass\", handle: " + strHex + " is in state: \"Walk\" (Active).",
                "Entity of class: \"CStmClass\", handle: " + strLostHex + " is in an invalid state.",
            }));
  EXPECT_STREQ(stb_pfGetThinker(mhIdle.mh_ulHandle).Text(), "No thinker");
}

namespace {
// The handles of the schedule's entries from the head.
std::vector<ULONG> ListOrder(const CEntryList &enl) {
  std::vector<ULONG> aul;
  for (INDEX i = enl.enl_iHead; i != -1; i = enl.enl_asmeEntries[i].sme_iNextEntry) {
    aul.push_back(enl.enl_asmeEntries[i].sme_mhObject.mh_ulHandle);
  }
  return aul;
}

// The handle is a bare number without an object behind it; ordering needs just the time, and the
// number identifies the entry in the result.
CSMEntry TimedEntry(ULONG ulHandle, SQUAD slTime) {
  CSMEntry sme;
  sme.sme_mhObject.mh_ulHandle = ulHandle;
  sme.sme_tmNextThink = Time(slTime);
  return sme;
}

// What the schedule must hold: (time, handle) in time order, equal times in
// the order of insertion.
struct ScheduleModel {
  // Kept sorted at all times, so Order can read it straight through.
  std::vector<std::pair<SQUAD, ULONG>> sm_a;
  // Walks past entries with an equal time too, so a new 5 lands behind the 5s already there and in
  // front of the first 6.
  void Insert(SQUAD slTime, ULONG ulHandle) {
    auto it = sm_a.begin();
    while (it != sm_a.end() && it->first <= slTime) ++it;
    sm_a.insert(it, {slTime, ulHandle});
  }
  // Handles are not reused in the test, so the first match is the right one.
  void Remove(ULONG ulHandle) {
    for (auto it = sm_a.begin(); it != sm_a.end(); ++it) {
      if (it->second == ulHandle) {
        sm_a.erase(it);
        return;
      }
    }
  }
  std::vector<ULONG> Order(void) const {
    std::vector<ULONG> aul;
    for (const auto &p : sm_a) aul.push_back(p.second);
    return aul;
  }
};
}  // namespace

// Entries at random times among few (so that many share one), removed from
// the head, the tail and the middle: the list stays in time order with equal
// times in the order they came, and the insert position is the last entry
// not later than the time.
TEST(ScheduleOrder, RandomInsertionsAndRemovalsKeepTimeAndArrivalOrder) {
  CEntryList enl;
  ScheduleModel model;
  // Both are needed: the list removes by slot, the model by handle.
  std::vector<std::pair<ULONG, INDEX>> aLinked;  // handle, slot
  // A fixed seed repeats the same sequence, so the step number in a failure message can be
  // reproduced.
  ULONG ulSeed = 99;
  auto Next = [&ulSeed](ULONG ulRange) {
    // Overflow wraps and is part of the generator. The low bits of such a generator repeat
    // quickly, so the next line drops eight of them.
    ulSeed = ulSeed * 1664525u + 1013904223u;
    return (ulSeed >> 8) % ulRange;
  };
  ULONG ulHandle = 1;
  for (INDEX iStep = 0; iStep < 3000; iStep++) {
    // Two of three draws insert, so the list grows by about one entry every three steps, to around
    // 1000 at the end. An empty list forces an insertion, as there is nothing to remove.
    if (aLinked.empty() || Next(3) != 0) {
      const SQUAD slTime = SQUAD(Next(40));
      aLinked.push_back({ulHandle, enl.Insert(TimedEntry(ulHandle, slTime))});
      model.Insert(slTime, ulHandle);
      ulHandle++;
    } else {
      const size_t i = Next(ULONG(aLinked.size()));
      enl.Remove(aLinked[i].second);
      model.Remove(aLinked[i].first);
      aLinked.erase(aLinked.begin() + ptrdiff_t(i));
    }
    ASSERT_EQ(ListOrder(enl), model.Order()) << "step " << iStep;
    // Gives -1 to 40 while entries lie between 0 and 39, so the probe also falls before the
    // earliest and after the latest possible time.
    const SQUAD slProbe = SQUAD(Next(42)) - 1;
    INDEX iExpected = -1;
    // A plain scan of the whole list: the last entry not later than the probe wins, and -1 stays
    // if there is none.
    for (INDEX i = enl.enl_iHead; i != -1; i = enl.enl_asmeEntries[i].sme_iNextEntry) {
      if (enl.enl_asmeEntries[i].sme_tmNextThink.value <= slProbe) iExpected = i;
    }
    ASSERT_EQ(enl.FindInsertPosition(Time(slProbe)), iExpected) << "step " << iStep;
  }
}

// A schedule whose members are replaced behind its back (as reading it from
// a file or emptying it does) still takes new entries at their places.
TEST(ScheduleOrder, AScheduleChangedBehindItsBackStillInsertsInOrder) {
  CEntryList enl;
  // Handles 1 to 8 get the times 80 down to 10, so each insertion goes to the head and the slots
  // run opposite to the time order.
  for (ULONG ul = 1; ul <= 8; ul++) enl.Insert(TimedEntry(ul, SQUAD(9 - ul) * 10));
  // Another schedule's list takes its place, its slots used differently.
  CEntryList enlOther;
  // Times 110 to 160 in rising order, so the same slot numbers now mean other times and links.
  for (ULONG ul = 11; ul <= 16; ul++) enlOther.Insert(TimedEntry(ul, SQUAD(ul) * 10));
  // Assigned member by member and not through Insert or Remove, so enl gets no notice. Anything it
  // might have kept from its own eight entries no longer fits.
  enl.enl_asmeEntries = enlOther.enl_asmeEntries;
  enl.enl_aiFreeSlots = enlOther.enl_aiFreeSlots;
  enl.enl_iHead = enlOther.enl_iHead;
  enl.enl_iTail = enlOther.enl_iTail;
  // 125 belongs between handle 12 at 120 and handle 13 at 130.
  enl.Insert(TimedEntry(21, 125));
  // 15 is earlier than everything in the new list and must become the head; in the old list it
  // would have gone between 10 and 20.
  enl.Insert(TimedEntry(22, 15));
  // Equal to handle 14 at 140, so it goes right behind it.
  enl.Insert(TimedEntry(23, 140));
  EXPECT_EQ(ListOrder(enl), (std::vector<ULONG>{22, 11, 12, 21, 13, 14, 23, 15, 16}));
  // Emptied the way a refused file empties it.
  enl.enl_asmeEntries.Clear();
  enl.enl_aiFreeSlots.Clear();
  // Both ends must be reset along with the arrays, or the next insertion would follow an index
  // into an empty array.
  enl.enl_iHead = enl.enl_iTail = -1;
  enl.Insert(TimedEntry(31, 50));
  enl.Insert(TimedEntry(32, 20));
  enl.Insert(TimedEntry(33, 50));
  enl.Insert(TimedEntry(34, 10));
  // The times 50, 20, 50, 10 sort to 10, 20, 50, 50, with handle 31 ahead of 33 because it came
  // first.
  EXPECT_EQ(ListOrder(enl), (std::vector<ULONG>{34, 32, 31, 33}));
}
