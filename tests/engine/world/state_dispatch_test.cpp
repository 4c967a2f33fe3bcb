// Running scheduled script objects: state code resumed at its labels by the
// state manager's step, state changes that reach the states' own 'OnBegin'
// and 'OnEnd', latent functions, and the simulation step that drives it all.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/hooks.h"
#include "core/memory/memory.h"
#include "core/objects/object.h"
#include "engine/model/anim_time.h"
#include "engine/script/class_functions.h"
#include "engine/script/script_module.h"
#include "engine/script/script_vm.h"
#include "engine/world/simulation.h"
#include "engine/world/state_manager.h"
#include "tests/engine/world/world_test_support.h"
#include "tests/support/scoped_hook.h"
#include "tests/support/script_class_builder.h"
#include "tests/support/script_writer.h"
#include "tests/support/thrown_message.h"

using namespace ScriptWriter;

namespace {
constexpr SLONG P = VM_SLOT_SIZE;
// Set by SetUp once the class is built and cleared by TearDown, so a CSdtObject reports a null
// type outside a running test.
CDataType *_pdtSdt = nullptr;

// A scripted object: its adapter region, then what its code writes.
class CSdtObject : public CObject {
public:
  // The address of this field is what the class builder gets as adapter offset. NewObject must
  // fill it with the class; so_iState behind it is not written by the tests, so a new value there
  // comes from a state change, and -1 means no state.
  CDataType *so_pdtClass = nullptr;
  INDEX so_iState = -1;
  SLONG so_slMark = 0;
  SLONG so_slBegin = 0;
  SLONG so_slEnd = 0;
  SLONG so_slPart = 0;
  CDataType *mdGetDataType(void) const override { return _pdtSdt; }
};

// Subtracts the object's byte address from the member's, so script operands follow the C++ layout
// when fields are added or moved.
template <class T> SLONG OffsetIn(const CSdtObject &so, const T &member) {
  return SLONG(reinterpret_cast<const UBYTE *>(&member) - reinterpret_cast<const UBYTE *>(&so));
}

class StateDispatch : public WorldFixture {
protected:
  // The frame starts at 256 and the stack pointer at 256 + 256 = 512. Tests compare both after a
  // step, so a run that leaves something on the stack shows up.
  static constexpr SLONG FP = 256;
  CSavedMachine sd_sm;
  CScriptModule sd_scm;
  CWriter sd_w{sd_scm};
  CScopedHook<void (*)(void)> sd_shRun{vm_pfRun, &vmRun};
  CScopedHook<CMetaGlobal *(*)(CDataType *, void *, const char *)> sd_shFind{vm_pfFindScriptFunction,
                                                                             &vmFindScriptFunction};
  std::unique_ptr<CScriptClassBuilder> sd_pscb;
  // Owned by the fixture and deleted in TearDown. A test that deletes an object itself must take
  // it out of here first, or it is deleted twice.
  std::vector<CSdtObject *> sd_apso;
  SLONG sd_slAdapter = 0, sd_slMark = 0, sd_slBegin = 0, sd_slEnd = 0, sd_slPart = 0;

  void SetUp() override {
    WorldFixture::SetUp();
    vmGetScriptVM();
    _vm_slFP = FP;
    _vm_slSP = FP + 256;
    _vm_pscmCurrent = &sd_scm;
    _vm_bHalted = FALSE;
    // Built before the class exists; it serves just for measuring offsets, which the builder below
    // needs.
    const CSdtObject so;
    sd_slAdapter = OffsetIn(so, so.so_pdtClass);
    sd_slMark = OffsetIn(so, so.so_slMark);
    sd_slBegin = OffsetIn(so, so.so_slBegin);
    sd_slEnd = OffsetIn(so, so.so_slEnd);
    sd_slPart = OffsetIn(so, so.so_slPart);
    sd_pscb = std::make_unique<CScriptClassBuilder>("CSdtWalker", SLONG(sizeof(CSdtObject)), sd_slAdapter, &sd_scm);
    _pdtSdt = sd_pscb->Class();
  }
  // Objects go first, while _pdtSdt still points at their class, then the world; the builder that
  // owns the class goes last.
  void TearDown() override {
    for (CSdtObject *pso : sd_apso) memDeleteObject(pso);
    _pdtSdt = nullptr;
    WorldFixture::TearDown();
    sd_pscb.reset();
  }

  CDataType *Class(void) { return sd_pscb->Class(); }
  CStateManager &Manager(void) { return *stmGetCurrentStateManager(); }
  CMetaHandle NewObject(void) {
    CSdtObject *pso = new (nullptr) CSdtObject;
    pso->so_pdtClass = Class();
    sd_apso.push_back(pso);
    return CMetaHandle(pso, Class());
  }
  CSdtObject &Object(const CMetaHandle &mh) { return *static_cast<CSdtObject *>(hdlHandleToPointer(mh.mh_ulHandle)); }
  // The pointer leads into the manager's entry array, so read it at once and look it up again
  // after anything that schedules. Null means the object has no entry.
  const CSMEntry *EntryOf(const CMetaHandle &mh) {
    const INDEX i = Manager().stm_enlEntries.Find(mh.mh_ulHandle, mh.mh_pdtType);
    return i == -1 ? nullptr : &Manager().stm_enlEntries.enl_asmeEntries[i];
  }
  static Time Seconds(FLOAT f) { return Time::FromSeconds(f); }

  // State code: a label's stack reset, a write to the object, and the
  // object's own operand with its adapter offset.
  SLONG Label(void) { return sd_w.Emit(OP_STATE_ENTER, {sd_w.Constant(SLONG(0))}); }
  void Write(SLONG slOffset, SLONG slValue) { sd_w.Emit(OP_MOV_L2L, {Member(slOffset), sd_w.Constant(slValue)}); }
  // Goes with Member(0) in the state opcodes: the object itself, then the distance to its adapter
  // region.
  Operand Adapter(void) { return sd_w.Constant(SWORD(sd_slAdapter)); }
  // A function that writes the value at the offset of its object.
  SLONG Body(SLONG slOffset, SLONG slValue) {
    // The position of this first instruction is the entry point that Function, StateFunction and
    // Latent take.
    const SLONG slPos = sd_w.Emit(OP_CALL_ENTER, {sd_w.Constant(SLONG(0)), sd_w.Constant(SLONG(-1))});
    Write(slOffset, slValue);
    sd_w.Emit(OP_RET, {});
    return slPos;
  }
  // A state "Walk" that marks 1, sleeps half a second, then marks 2.
  INDEX SleepyState(void) {
    const SLONG slFirst = Label();
    Write(sd_slMark, 1);
    // The last operand is a label's index, not a code position: 1 picks slSecond from the list
    // given to State below. The run stops here, so the second label is reached by a later step and
    // not by falling through.
    sd_w.Emit(OP_SLEEP, {Member(0), Adapter(), sd_w.Constant(0.5f), sd_w.Constant(INDEX(1))});
    const SLONG slSecond = Label();
    Write(sd_slMark, 2);
    sd_w.Emit(OP_RET, {});
    // The order in this list numbers the labels: slFirst is 0, slSecond is 1.
    return sd_pscb->State("Walk", {slFirst, slSecond});
  }
};
}  // namespace

TEST_F(StateDispatch, ASleepingObjectResumesAtItsNextLabelOnTheFirstStepAtOrAfterItsTime) {
  const INDEX iWalk = SleepyState();
  const CMetaHandle mh = NewObject();
  Manager().GotoStateNow(mh, Class(), iWalk);
  // The first step, at 0.0, runs label 0 and sets the wake time to 0.0 + 0.5. A step at 0.49 is
  // still too early, one at exactly 0.5 resumes, and by 0.75 there is nothing left to run.
  struct {
    FLOAT fTime;
    SLONG slMark;
  } aSteps[] = {{0.0f, 1}, {0.25f, 1}, {0.49f, 1}, {0.5f, 2}, {0.75f, 2}};
  for (const auto &s : aSteps) {
    SCOPED_TRACE(s.fTime);
    Manager().Step(Seconds(s.fTime));
    EXPECT_EQ(Object(mh).so_slMark, s.slMark);
    EXPECT_EQ(_vm_slSP, FP + 256);
    EXPECT_EQ(_vm_slFP, FP);
    EXPECT_EQ(_vm_pscmCurrent, &sd_scm);
    // Handle 0 means no object is running; a leftover here would make later state changes wait as
    // if the object were still in its code.
    EXPECT_EQ(Manager().stm_smeCurrentEntry.sme_mhObject.mh_ulHandle, 0u);
  }
  // The state's code ran out: nothing more is scheduled.
  EXPECT_EQ(EntryOf(mh), nullptr);
  // Running out of code removes the schedule entry but does not leave the state.
  EXPECT_EQ(Object(mh).so_iState, iWalk);
}

TEST_F(StateDispatch, StateChangesReachTheStatesOwnBeginAndEnd) {
  // The values tell who ran: 10 and 20 are the class's functions, 11 and 21 are those of "Calm".
  sd_pscb->Function("OnBegin", Body(sd_slBegin, 10));
  sd_pscb->Function("OnEnd", Body(sd_slEnd, 20));
  // "Calm" overrides both and changes to "Idle" from its code; "Idle" keeps
  // the class's and marks 5.
  const SLONG slCalm = Label();
  // Index 1 is "Idle" because it is the second state registered below; swapping the two State
  // calls would change the target.
  sd_w.Emit(OP_GOTOSTATE, {Member(0), Adapter(), sd_w.Constant(INDEX(1))});
  Write(sd_slMark, 4);
  sd_w.Emit(OP_RET, {});
  const SLONG slIdle = Label();
  Write(sd_slMark, 5);
  sd_w.Emit(OP_RET, {});
  const INDEX iCalm = sd_pscb->State("Calm", {slCalm});
  sd_pscb->StateFunction(iCalm, "OnBegin", Body(sd_slBegin, 11));
  sd_pscb->StateFunction(iCalm, "OnEnd", Body(sd_slEnd, 21));
  sd_pscb->State("Idle", {slIdle});
  const CMetaHandle mh = NewObject();
  CSdtObject &so = Object(mh);

  Manager().GotoStateNow(mh, Class(), iCalm);
  // The object had no state before, so a begin function runs but no end function.
  EXPECT_EQ(so.so_slBegin, 11);
  EXPECT_EQ(so.so_slEnd, 0);
  // The running object's change waits for the end of its code, then the
  // step applies it and runs the new state at once.
  Manager().Step(Seconds(0.0f));
  // Leaving "Calm" runs its own end (21). "Idle" has no functions of its own, so its begin is the
  // class's (10), and its code then leaves 5 as the last mark.
  EXPECT_EQ(so.so_slEnd, 21);
  EXPECT_EQ(so.so_slBegin, 10);
  EXPECT_EQ(so.so_slMark, 5);
  EXPECT_EQ(so.so_iState, 1);
  // No object is running between steps, so this change happens at once: the class's end (20) for
  // "Idle", then the begin of "Calm" (11).
  Manager().GotoStateNow(mh, Class(), iCalm);
  EXPECT_EQ(so.so_slEnd, 20);
  EXPECT_EQ(so.so_slBegin, 11);
  EXPECT_EQ(_vm_slSP, FP + 256);
  EXPECT_EQ(_vm_slFP, FP);
}

TEST_F(StateDispatch, ObjectsThatCannotResumeAreDropped) {
  const INDEX iWalk = SleepyState();
  const CMetaHandle mhGone = NewObject(), mhLost = NewObject(), mhNext = NewObject();
  Manager().GotoStateNow(mhGone, Class(), iWalk);
  Manager().Schedule(mhLost, Class(), Seconds(0.0f), 7, iWalk);  // no label 7
  // Scheduled behind the two bad entries for the same time, so its mark proves that the step goes
  // on past them.
  Manager().GotoStateNow(mhNext, Class(), iWalk);
  CSdtObject *psoGone = &Object(mhGone);
  // The deleted object was created first, so it is the first in the list; TearDown must not see it
  // again.
  sd_apso.erase(sd_apso.begin());
  memDeleteObject(psoGone);
  Manager().Step(Seconds(0.0f));
  EXPECT_EQ(Object(mhLost).so_slMark, 0);
  EXPECT_EQ(Object(mhNext).so_slMark, 1);
  EXPECT_EQ(EntryOf(mhLost), nullptr);
  EXPECT_NE(RecentWorldLog().find("cannot resume: state 0 has no label 7"), std::string::npos);
}

TEST_F(StateDispatch, LatentsRunTheirPartsAndReturnToTheStatesReturnLabel) {
  // Begin marks the part 1; Run marks it 2 and returns from the latent.
  const SLONG slBegin = Body(sd_slPart, 1);
  // The run part is written out by hand because Body ends in OP_RET, while a latent has to finish
  // with OP_RET_LATENT.
  const SLONG slRun = sd_w.Emit(OP_CALL_ENTER, {sd_w.Constant(SLONG(0)), sd_w.Constant(SLONG(-1))});
  sd_w.Emit(OP_MOV_L2L, {Member(sd_slMark), sd_w.Constant(SLONG(2))});
  sd_w.Emit(OP_RET_LATENT, {Member(0), Adapter()});
  const SLONG slFirst = Label();
  // Latent 0 is "Open", the first one registered below.
  sd_w.Emit(OP_CALL_LATENT, {Member(0), Adapter(), sd_w.Constant(INDEX(0))});
  Write(sd_slMark, 9);  // never reached: the latent suspends the state's run
  const SLONG slAfter = Label();
  Write(sd_slBegin, 3);
  sd_w.Emit(OP_RET, {});
  const INDEX iWalk = sd_pscb->State("Walk", {slFirst, slAfter});
  // The parts are begin, run and abort in that order; -1 stands for a part the latent does not
  // have.
  sd_pscb->Latent("Open", slBegin, slRun, -1);
  const CMetaHandle mh = NewObject();
  Manager().GotoStateNow(mh, Class(), iWalk);
  // Where the state goes on after its latent.
  Manager().stm_enlEntries.enl_asmeEntries[Manager().stm_enlEntries.Find(mh.mh_ulHandle, Class())].sme_iReturnLabel = 1;
  // One step covers the whole path: label 0, the begin part, the run part, then label 1, since
  // nothing on the way sleeps.
  Manager().Step(Seconds(0.0f));
  CSdtObject &so = Object(mh);
  EXPECT_EQ(so.so_slPart, 1);
  EXPECT_EQ(so.so_slMark, 2);
  // No 'OnBegin' exists in this test, so the 3 can come from label 1 alone.
  EXPECT_EQ(so.so_slBegin, 3);
  EXPECT_EQ(EntryOf(mh), nullptr);
  EXPECT_EQ(_vm_slSP, FP + 256);
  EXPECT_EQ(_vm_slFP, FP);
}

TEST_F(StateDispatch, LatentsRefuseWhatTheyCannotDo) {
  const SLONG slAbort = Body(sd_slPart, 4);
  const INDEX iWalk = SleepyState();
  sd_pscb->Latent("Open", -1, -1, slAbort);
  sd_pscb->Latent("Close", -1, -1, -1);
  const CMetaHandle mh = NewObject(), mhOther = NewObject();
  CStateManager &stm = Manager();
  EXPECT_EQ(ThrownMessage([&] { stm.EnterLatent(mh, Class(), 0); }),
            "Attempted to enter latent for non-current object");
  EXPECT_EQ(ThrownMessage([&] { stm.LeaveLatent(mhOther, Class()); }),
            "Attempted to abort latent for non-managed object");
  // Makes the object the running one by hand, already inside latent 0, to get past the first
  // check.
  stm.stm_smeCurrentEntry.sme_mhObject = mh;
  stm.stm_smeCurrentEntry.sme_iCurrentLatent = 0;
  EXPECT_EQ(ThrownMessage([&] { stm.EnterLatent(mh, Class(), 1); }),
            "Object of class \"CSdtWalker\" tried to enter latent \"Close\" while already in latent \"Open\".");
  // Out of the latent again, so the call reaches the index check: with "Open" as 0 and "Close" as
  // 1, index 2 is the first one refused.
  stm.stm_smeCurrentEntry.sme_iCurrentLatent = -1;
  EXPECT_EQ(ThrownMessage([&] { stm.EnterLatent(mh, Class(), 2); }), "Class \"CSdtWalker\" has no latent function 2.");
  // Back to no running object, so what follows is about a scheduled object that is not the current
  // one.
  stm.stm_smeCurrentEntry = CSMEntry();

  // Another object leaves its latent through 'Abort' and stays scheduled;
  // the caller's run is not stopped by the part's end.
  stm.Schedule(mhOther, Class(), Seconds(1.0f), 1, iWalk);
  stm.stm_enlEntries.enl_asmeEntries[stm.stm_enlEntries.Find(mhOther.mh_ulHandle, Class())].sme_iCurrentLatent = 0;
  // Both flags start cleared, so the checks below show whether the end of the abort part leaked
  // into the caller's run.
  _vm_bEnd = FALSE;
  _vm_bSuspend = FALSE;
  stm.LeaveLatent(mhOther, Class());
  EXPECT_EQ(Object(mhOther).so_slPart, 4);
  ASSERT_NE(EntryOf(mhOther), nullptr);
  // The entry survives with its label; just the latent is taken off it.
  EXPECT_EQ(EntryOf(mhOther)->sme_iCurrentLatent, -1);
  EXPECT_EQ(EntryOf(mhOther)->sme_iCurrentLabel, 1);
  EXPECT_FALSE(_vm_bEnd);
  EXPECT_FALSE(_vm_bSuspend);
  // Not in a latent: nothing happens.
  Object(mhOther).so_slPart = 0;
  stm.LeaveLatent(mhOther, Class());
  EXPECT_EQ(Object(mhOther).so_slPart, 0);
}

namespace {
class Simulation : public StateDispatch {
protected:
  CSimulation *sim_psim = nullptr;
  // Read when the fixture is constructed, before a test can change the global factor; TearDown
  // puts it back.
  FLOAT sim_fFactorBefore = sim_fRealTimeFactor;
  void SetUp() override {
    StateDispatch::SetUp();
    sim_psim = new (mdGetType<CSimulation>()) CSimulation;
    // The world is attached before the simulation becomes current, and the tests expect it to be
    // the current world from then on.
    sim_psim->sim_pwoWorld = wf_pwo;
    simSetCurrentSimulation(sim_psim);
  }
  void TearDown() override {
    sim_fRealTimeFactor = sim_fFactorBefore;
    memDeleteObject(sim_psim);  // the current one takes the current world along
    StateDispatch::TearDown();
  }
};
}  // namespace

TEST_F(Simulation, StepsScaleAndClampTheRealTime) {
  EXPECT_EQ(sim_psimCurrent, sim_psim);
  EXPECT_EQ(wldGetCurrentWorld(), wf_pwo);
  // A real time of 1.0 is cut to a step of 0.1, so two steps give 0.2 and not 2.
  sim_psim->Step(1.0f);
  sim_psim->Step(1.0f);
  // Added up the way the steps do it, because 0.2 converted in one go could round to a different
  // value and the comparison is exact.
  const Time tmTwoTenths = timAddTime(Seconds(0.1f), Seconds(0.1f));
  EXPECT_EQ(simGetCurrentTime().value, tmTwoTenths.value);
  EXPECT_FLOAT_EQ(simGetTimeStep(), 0.1f);
  EXPECT_EQ(anmGetCurrentTime().value, tmTwoTenths.value);
  EXPECT_EQ(Manager().stm_tmCurrentTime.value, tmTwoTenths.value);
  // Real time times factor, then the limits: 0 x 1 is raised to 0.001, 0.05 x 0.5 stays 0.025,
  // 0.05 x 4 = 0.2 is cut to 0.1, and 0.01 x 1 passes unchanged.
  struct {
    FLOAT fReal, fFactor, fStep;
  } aCases[] = {{0.0f, 1.0f, 0.001f}, {0.05f, 0.5f, 0.025f}, {0.05f, 4.0f, 0.1f}, {0.01f, 1.0f, 0.01f}};
  for (const auto &c : aCases) {
    SCOPED_TRACE(testing::Message() << c.fReal << " x " << c.fFactor);
    sim_fRealTimeFactor = c.fFactor;
    const Time tmBefore = simGetCurrentTime();
    sim_psim->Step(c.fReal);
    EXPECT_FLOAT_EQ(simGetTimeStep(), c.fStep);
    EXPECT_EQ(simGetCurrentTime().value, timAddTime(tmBefore, Seconds(c.fStep)).value);
  }
}

TEST_F(Simulation, StepsRunTheWorldsScriptsWhenTheyAreDue) {
  const INDEX iWalk = SleepyState();
  const CMetaHandle mh = NewObject();
  Manager().GotoStateNow(mh, Class(), iWalk);
  sim_psim->Step(0.1f);  // runs the first label, which sleeps half a second
  EXPECT_EQ(Object(mh).so_slMark, 1);
  // The sleep counts from the time of the step that ran it, so the wake time is taken after that
  // step.
  const Time tmWake = timAddTime(simGetCurrentTime(), Seconds(0.5f));
  for (INDEX i = 0; i < 8; i++) {
    sim_psim->Step(0.1f);
    SCOPED_TRACE(i);
    // Compares two conditions, so the mark may turn 2 neither before the wake time nor after the
    // first step that reaches it, whichever step rounding makes that.
    EXPECT_EQ(Object(mh).so_slMark == 2, simGetCurrentTime().value >= tmWake.value);
  }
  // Without this the loop would also pass if the wake time were never reached.
  EXPECT_EQ(Object(mh).so_slMark, 2);
}
