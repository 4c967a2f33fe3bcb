/*
 * Gives the macro interpreter tests small statements, conditions and objects whose effects can be
 * followed from outside. The statements write to a shared log or act on the run_ globals, which a
 * test sets before stepping the interpreter. SetUp resets that state and makes one interpreter and
 * one program; a test then fills the program, calls Start and advances it with Step. TearDown
 * frees whatever the test has not freed, and relies on null pointers to tell the difference.
 * RegisterHoldMethod adds a method that scripts can call and that starts a latent action.
 */
#include "tests/engine/macro/macro_run_support.h"

#include <deque>

#include "core/memory/memory.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/declare.h"

std::vector<std::string> run_astrLog;
// Opens the wait statement for all threads, while run_abOpenFor opens it for single objects, by
// their index in run_apobObjects.
BOOL run_bOpen = FALSE;
std::vector<BOOL> run_abOpenFor;
INDEX run_ctCountdown = 0;
INDEX run_ctResets = 0;
std::vector<CMacroLatentID> run_amlidLatents;
CMacroLatentID *run_pmlidCompleteFirst = nullptr;
CMacroInterpreter *run_pmiDoomed = nullptr;
std::vector<CObject *> run_apobObjects;

INDEX ObjectIndex(const CVariant &vnt) {
  void *pv = hdlHandleToPointer(vnt.GetHandle().mh_ulHandle);
  for (size_t i = 0; i < run_apobObjects.size(); i++) {
    // A null pointer must not match, since a test that freed an object may have left null in its
    // slot.
    if (pv != nullptr && run_apobObjects[i] == pv) return INDEX(i);
  }
  return -1;
}

// Logs the label, followed by the index of the object held by the variable. Label "a" on the
// second object gives "a#1"; a variable that holds none of the test's objects gives plain "a".
BOOL CTestMarkStatement::Execute(BOOL) {
  std::string str = tms_strLabel.Text();
  if (tms_idVar != IDENT()) {
    CVariant vnt;
    // This is not looked up among the thread's variables but kept in a field of its own.
    if (tms_idVar == IDENT::FromText("This")) {
      vnt = mac_pmtCurrentThread->mt_vntThis;
    } else {
      mac_pmtCurrentThread->GetVariable(tms_idVar, vnt);
    }
    const INDEX i = ObjectIndex(vnt);
    if (i >= 0) str += "#" + std::to_string(i);
  }
  run_astrLog.push_back(str);
  return TRUE;
}

BOOL CTestWaitStatement::Execute(BOOL bContinued) {
  // A continued call marks the thread as blocked without looking at the open flags; the next call
  // that is not continued tests them.
  if (bContinued) {
    mac_pmtCurrentThread->mt_bBlockedByWait = TRUE;
    return FALSE;
  }
  const INDEX iThis = ObjectIndex(mac_pmtCurrentThread->mt_vntThis);
  // With run_abOpenFor set to FALSE, TRUE a thread on object 1 passes and one on object 0 waits. A
  // thread without a known object has index -1 and depends on run_bOpen alone.
  const BOOL bOpenForThis = iThis >= 0 && iThis < INDEX(run_abOpenFor.size()) && run_abOpenFor[iThis];
  if (!run_bOpen && !bOpenForThis) return FALSE;
  mac_pmtCurrentThread->mt_bBlockedByWait = FALSE;
  return TRUE;
}

BOOL CTestLatentStatement::Execute(BOOL) {
  // Comes before the new latent action begins, so the test can have an earlier one completed from
  // inside a running statement.
  if (run_pmlidCompleteFirst != nullptr) run_pmlidCompleteFirst->Complete();
  run_amlidLatents.emplace_back();
  run_amlidLatents.back().Begin();
  // Completes the action before Execute has even returned, so the interpreter meets one that is
  // over by the time it would wait.
  if (tls_bCompleteOwn) run_amlidLatents.back().Complete();
  return FALSE;
}

// The started thread inherits the This of the current one. trs_idFunction must name a function of
// the current program.
BOOL CTestRunStatement::Execute(BOOL) {
  CMacroFunction *pmf = mac_pmpCurrentProgram->FindFunction(trs_idFunction);
  mac_pmiiCurrentInterpreterImp->StartThread(mac_pmpCurrentProgram, pmf->mf_pmsbStatementBlock,
                                             mac_pmtCurrentThread->mt_vntThis, TRUE);
  return FALSE;
}

BOOL CTestDestroyStatement::Execute(BOOL) {
  memDeleteObject(run_pmiDoomed);
  // Set to null so that TearDown does not delete the interpreter a second time.
  run_pmiDoomed = nullptr;
  return TRUE;
}

CMacroStatementBlock *MainBlock(CMacroProgram &mp) {
  return static_cast<CMacroStatementBlock *>(mp.FindFunction(IDENT::FromText("Main"))->mf_pmsbStatementBlock);
}

CMacroFunction *AddFunction(CMacroProgram &mp, const char *strName) {
  CMacroFunction *pmf = new (mdGetType<CMacroFunction>()) CMacroFunction(strName);
  mp.mp_cmfFunctions.Push(pmf);
  return pmf;
}

CTestMarkStatement *AddMark(CMacroStatementBlock &msb, const char *strLabel, const char *strVar) {
  CTestMarkStatement *ptms = Add<CTestMarkStatement>(msb);
  ptms->tms_strLabel = strLabel;
  if (strVar != nullptr) ptms->tms_idVar = IDENT::FromText(strVar);
  return ptms;
}

CMacroStatementBlock *NewBody(void) {
  CMacroStatementBlock *pmsb = macNewNode<CMacroStatementBlock>();
  // Blocks that the parser makes from a lone brace allow handlers; these bodies do not.
  pmsb->mp_bCanHaveOnHandlers = FALSE;
  return pmsb;
}

COnHandler *AddHandler(CMacroStatementBlock &msb, CBoolMacroExpression *pbme) {
  COnHandler *poh = macNewNode<COnHandler>();
  poh->oh_pbmeExpression = pbme;
  msb.mp_cOnHandlers.Push(poh);
  return poh;
}

// Entries are joined by single spaces, so a run can be compared with one string such as "a b#1".
std::string Log(void) {
  std::string str;
  for (const std::string &s : run_astrLog) str += (str.empty() ? "" : " ") + s;
  return str;
}

void ExitAllOf(CMacroInterpreterImp &mii) { mii.ExitAllThreads(); }

void MacroRunTest::SetUp() {
  MacroTest::SetUp();
  run_astrLog.clear();
  run_bOpen = FALSE;
  run_abOpenFor.clear();
  run_ctCountdown = 0;
  run_ctResets = 0;
  run_amlidLatents.clear();
  // Growing the vector would move its elements, and run_pmlidCompleteFirst may point at one of
  // them. The addresses hold for up to 64 latent actions in a test.
  run_amlidLatents.reserve(64);
  run_pmlidCompleteFirst = nullptr;
  mrt_pmi = new (mdGetType<CMacroInterpreter>()) CMacroInterpreter;
  mrt_pmp = NewProgram();
}

void MacroRunTest::TearDown() {
  mac_idCurrentEvent = IDENT();
  // The interpreters go first, while the latent actions, objects and program that their threads
  // use still exist. A test that deleted its interpreter must have set the pointer to null.
  if (mrt_pmi != nullptr) memDeleteObject(mrt_pmi);
  mrt_pmi = nullptr;
  if (run_pmiDoomed != nullptr) memDeleteObject(run_pmiDoomed);
  run_pmiDoomed = nullptr;
  run_amlidLatents.clear();
  for (CObject *pobj : run_apobObjects) {
    if (pobj != nullptr) memDeleteObject(pobj);
  }
  run_apobObjects.clear();
  mrt_pmp = nullptr;
  MacroTest::TearDown();
}

void MacroRunTest::Start(const char *strFunction) {
  // The current program is set just for the numbering and cleared again before the macro starts.
  mac_pmpCurrentProgram = mrt_pmp;
  mrt_pmp->AssignIDs();
  mac_pmpCurrentProgram = nullptr;
  Imp().StartMacro(mrt_pmp, IDENT::FromText(strFunction), CVariant());
}

void MacroRunTest::Step(INDEX ctSteps) {
  for (INDEX i = 0; i < ctSteps; i++) macExecuteInterpreters();
}

CVariant MacroRunTest::Group(INDEX ct) {
  // Objects are kept between calls: Group(2) followed by Group(3) makes one more and reuses the
  // first two, so the indices in the log stay the same.
  while (INDEX(run_apobObjects.size()) < ct) {
    run_apobObjects.push_back(new (mdGetType<CTestMacroObject>()) CTestMacroObject);
  }
  CStaticStackArray<CObject *> apobj;
  for (INDEX i = 0; i < ct; i++) apobj.Push(run_apobObjects[i]);
  return CVariant::FromObjects(apobj);
}

namespace {
// The frame of a method without arguments or result: the object on top.
void StubHold(void) {
  run_amlidLatents.emplace_back();
  run_amlidLatents.back().Begin();
  // Takes the object's slot off the stack; with no arguments and no result there is nothing else
  // to remove.
  _vm_slSP -= VM_SLOT_SIZE;
}
}  // namespace

void RegisterHoldMethod(void) {
  // Static, so the entry outlives the test that registers it, and a second call finds it there and
  // returns.
  static std::deque<CMetaGlobal> amg;
  if (!amg.empty()) return;
  // Hold is found by position, so it has to stay the first method declared for CTestMacroObject.
  CDataType_Struct *pdts = static_cast<CDataType_Struct *>(mdGetType<CTestMacroObject>());
  amg.emplace_back("CTestMacroObject::Hold", reinterpret_cast<void *>(&StubHold), -1,
                   CDataTypeRef(pdts->dts_adtrMemberFunctions[0].Resolve()), nullptr, 0UL, nullptr);
  mdRegisterMetaGlobal(&amg.back());
}

// clang-format off
MD_DECLARATIONS(MacroTest) {
  MD_CLASS(CTestMarkStatement, CMacroStatement, 1)
    MD_MEMBER(CString, tms_strLabel, 1, 0)
    MD_MEMBER(IDENT, tms_idVar, 2, 0)
  MD_END_CLASS()
  MD_CLASS(CTestWaitStatement, CMacroStatement, 1)
  MD_END_CLASS()
  MD_CLASS(CTestLatentStatement, CMacroStatement, 1)
    MD_MEMBER(BOOL, tls_bCompleteOwn, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CTestRunStatement, CMacroStatement, 1)
    MD_MEMBER(IDENT, trs_idFunction, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CTestDestroyStatement, CMacroStatement, 1)
  MD_END_CLASS()
  MD_CLASS(CTestTrueCondition, CBoolMacroExpression, 1)
  MD_END_CLASS()
  MD_CLASS(CTestCountdownCondition, CBoolMacroExpression, 1)
  MD_END_CLASS()
  MD_CLASS(CTestResetCountingCondition, CBoolMacroExpression, 1)
  MD_END_CLASS()
  MD_CLASS(CTestOpenCondition, CBoolMacroExpression, 1)
  MD_END_CLASS()
  MD_CLASS(CTestMacroObject, CObject, 1)
    MD_METHOD(void, Hold)
    MD_END_METHOD()
  MD_END_CLASS()
}
// clang-format on
