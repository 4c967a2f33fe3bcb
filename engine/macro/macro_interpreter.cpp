#include "engine/macro/macro_interpreter.h"

#include <algorithm>
#include <unordered_map>

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_derivation.h"
#include "core/meta/types/type_registry.h"
#include "core/meta/variants/variant_imp.h"
#include "engine/macro/macro_context.h"
#include "engine/macro/macro_expression.h"
#include "engine/macro/macro_function.h"
#include "engine/macro/macro_interpreters.h"
#include "core/resources/resource.h"
#include "engine/macro/macro_program.h"
#include "engine/rcon/network_layer.h"

CMacroThread *mac_pmtCurrentThread = nullptr;
CMacroInterpreterImp *mac_pmiiCurrentInterpreterImp = nullptr;
CMacroInterpreter *mac_pmiCurrentInterpreter = nullptr;
IDENT mac_idCurrentEvent;
CObject *mac_pobCurrentEventSender = nullptr;
CObject *mac_pobLastEventSender = nullptr;
ULONG mac_hobLastEventSender = 0;
BOOL mac_bLatentStarted = FALSE;

std::vector<CStaticStackArray<CVariant> *> &mac_aArgumentFrames = *[] {
  static std::vector<CStaticStackArray<CVariant> *> aFrames;
  return &aFrames;
}();

namespace {
// Every interpreter implementation alive, in the order they were made.
std::vector<CMacroInterpreterImp *> &Interpreters(void) {
  static std::vector<CMacroInterpreterImp *> apmii;
  return apmii;
}

// Executions under way, nested; latent completions that could not run
// inside one wait here for the outermost to return.
INDEX _ctExecutionDepth = 0;
struct PendingCompletion {
  Handle<CMacroThread> pc_hThread;
  INDEX pc_ctLatentBlock;
};
std::vector<PendingCompletion> &PendingCompletions(void) {
  static std::vector<PendingCompletion> apc;
  return apc;
}
BOOL _bRunningPending = FALSE;

void RunPendingCompletions(void) {
  if (_bRunningPending) return;
  _bRunningPending = TRUE;
  std::vector<PendingCompletion> &apc = PendingCompletions();
  while (!apc.empty()) {
    const PendingCompletion pc = apc.front();
    apc.erase(apc.begin());
    CMacroLatentID mlid;
    mlid.mlid_hThread = pc.pc_hThread;
    mlid.mlid_ctLatentBlock = pc.pc_ctLatentBlock;
    // A completion that went stale meanwhile does nothing.
    mlid.Complete();
  }
  _bRunningPending = FALSE;
}

// Ends the thread: whoever waits for it resumes.
void EndThreadOf(CMacroThread *pmt) {
  CMacroLatentID &mlid = pmt->mt_mlidCaller;
  if (mlid.IsArmed()) {
    CMacroThread *pmtCaller = mlid.mlid_hThread.Get();
    if (pmtCaller->mt_ctLatentBlock == mlid.mlid_ctLatentBlock && pmtCaller->mt_ctJoinedThreads > 1) {
      // Others started with this one still run: the last to end resumes
      // the caller.
      pmtCaller->mt_ctJoinedThreads--;
      mlid.Clear();
    } else {
      mlid.Complete();
    }
  }
  pmt->mt_bDeleted = TRUE;
}

void DeleteInterpreterImp(CMacroInterpreterImp *pmii) { memDeleteObject(pmii); }

// A variable takes a value of the kind it holds in place, without a new
// implementation: an assignment in a loop then allocates nothing. A list may
// hold the value assigned to it, so a list is copied whole.
// The kind is told by the data type, which mirrors the class exactly and is
// cheaper to compare than the class's run-time type.
void AssignValue(CVariant &vntVariable, const CVariant &vntValue) {
  CVariantImp *pviHeld = vntVariable.vnt_pviVariantImp;
  const CVariantImp *pviNew = vntValue.vnt_pviVariantImp;
  if (pviHeld == nullptr || pviNew == nullptr || pviHeld == pviNew) {
    vntVariable = vntValue;
    return;
  }
  CDataType *pdtKind = pviHeld->mdGetDataType();
  if (pdtKind == pviNew->mdGetDataType() && pdtKind != mdGetType<CVariantImpVariantList>()) {
    pviHeld->CopyFrom(*pviNew);
    return;
  }
  vntVariable = vntValue;
}

CString InstanceTypeName(CDataType *pdtNode) { return CString(pdtNode->GetName().GetText()) + "Instance"; }

// The class of the state records of a node class: the one named after it.
// Nodes are entered and left all the time, so the name is looked up once per
// class while the registry stays as it is.
CDataType *InstanceTypeOf(CDataType *pdtNode) {
  struct Found {
    CDataType *f_pdtInstance;
    ULONG f_ulGeneration;
  };
  static std::unordered_map<CDataType *, Found> mapFound;
  const ULONG ulGeneration = mdGetTypeRegistryGeneration();
  const auto it = mapFound.find(pdtNode);
  if (it != mapFound.end() && it->second.f_ulGeneration == ulGeneration) return it->second.f_pdtInstance;
  CDataType *pdt = mdFindDataTypeByName(InstanceTypeName(pdtNode));
  if (pdt != nullptr) mapFound[pdtNode] = Found{pdt, ulGeneration};
  return pdt;
}

// A record that left its thread is kept there for the next record of its
// class, up to this many: a thread that enters and leaves a wait in a loop
// then makes and frees nothing.
const INDEX _ctSpareRecords = 4;

template <class Instance> Instance *TakeSpare(CDynamicContainer<Instance> *pcSpare, CDataType *pdt) {
  if (pcSpare == nullptr) return nullptr;
  for (INDEX i = pcSpare->Count() - 1; i >= 0; i--) {
    Instance *pinst = (*pcSpare)[i];
    if (pinst->mdGetDataType() != pdt) continue;
    pcSpare->RemoveSlot(i);
    return pinst;
  }
  return nullptr;
}

// The executing thread's state record of a node, found by the node's ID, else
// a spare one of the class named after the node's, else made of that class.
template <class Instance, class Node>
Instance *GetInstance(CDynamicContainer<Instance> &cInstances, INDEX Instance::*piID, Node *pn, BOOL &bCreated,
                      const char *strNoType, const char *strNoCreate, CDynamicContainer<Instance> *pcSpare = nullptr) {
  bCreated = FALSE;
  const INDEX iID = pn->mcs_iID;
  for (INDEX i = 0; i < cInstances.Count(); i++) {
    if (cInstances[i]->*piID == iID) return cInstances[i];
  }
  CDataType *pdt = InstanceTypeOf(pn->mdGetDataType());
  if (pdt == nullptr) {
    conWarning(strNoType, InstanceTypeName(pn->mdGetDataType()));
    return nullptr;
  }
  if (!CDataType::IsDerivedFrom(pdt, mdGetType<Instance>())) return nullptr;
  Instance *pinst = TakeSpare(pcSpare, pdt);
  if (pinst == nullptr) {
    try {
      pinst = static_cast<Instance *>(static_cast<CObject *>(mdCreateObject(pdt).mp_pvObject));
    } catch (const QuorvelEngine::CException &) {
      conWarning(strNoCreate, InstanceTypeName(pn->mdGetDataType()));
      return nullptr;
    }
  }
  if (pinst == nullptr) return nullptr;
  pinst->*piID = iID;
  cInstances.Push(pinst);
  bCreated = TRUE;
  return pinst;
}

BOOL Renew(CMacroExpressionInstance *pmei) { return pmei->Renew(); }
BOOL Renew(CMacroStatementInstance *) { return FALSE; }

// Takes the record of the ID out of the thread's records; it is kept as a
// spare when it can be put back as new, and freed otherwise.
template <class Instance>
void RemoveInstance(CDynamicContainer<Instance> &cInstances, INDEX Instance::*piID, INDEX iID,
                    CDynamicContainer<Instance> *pcSpare = nullptr) {
  for (INDEX i = 0; i < cInstances.Count(); i++) {
    Instance *pinst = cInstances[i];
    if (pinst->*piID != iID) continue;
    cInstances.RemoveSlot(i);
    if (pcSpare != nullptr && pcSpare->Count() < _ctSpareRecords && Renew(pinst)) {
      pinst->*piID = -1;
      pcSpare->Push(pinst);
    } else {
      memDeleteObject(pinst);
    }
    return;
  }
}

template <class T> void DeleteAll(CDynamicContainer<T> &c) {
  // Deleting may reach the list again (instances leaving their domains), so
  // each element leaves the list before it is deleted.
  while (c.Count() > 0) {
    T *pt = c[c.Count() - 1];
    c.RemoveAt(c.Count() - 1);
    memDeleteObject(pt);
  }
}
}  // namespace

BOOL macIsClientSide(void) { return netIsClientSide(); }

void macResolveProgram(Ptr<CMacroProgram> &pmp) {
  CMacroProgram *pmpHeld = pmp.Get();
  if (pmpHeld == nullptr || !(pmpHeld->so_ulFlags & RSF_RESOLVE)) return;
  CMacroProgram *pmpResolved = dynamic_cast<CMacroProgram *>(pmpHeld->Resolve());
  if (pmpResolved != nullptr && pmpResolved != pmpHeld) pmp = pmpResolved;
}

// ---- execution context

CMacroExecutionScope::CMacroExecutionScope(CMacroThread *pmt)
    : mes_pmtThread(mac_pmtCurrentThread),
      mes_pmiiInterpreterImp(mac_pmiiCurrentInterpreterImp),
      mes_pmiInterpreter(mac_pmiCurrentInterpreter),
      mes_pmpProgram(mac_pmpCurrentProgram) {
  CMacroInterpreterImp *pmii = pmt->mt_pmiiMacroInterpreterImp.Get();
  mac_pmtCurrentThread = pmt;
  mac_pmiiCurrentInterpreterImp = pmii;
  mac_pmiCurrentInterpreter = pmii != nullptr ? pmii->mi_pmiMacroInterpreter.Get() : nullptr;
  macResolveProgram(pmt->mt_pmpMacro);
  mac_pmpCurrentProgram = pmt->mt_pmpMacro;
  if (pmii != nullptr) {
    pmii->mi_ctRecursionPass++;
    mes_hmiiEntered = pmt->mt_pmiiMacroInterpreterImp;
  }
  _ctExecutionDepth++;
}

CMacroExecutionScope::~CMacroExecutionScope(void) {
  mac_pmtCurrentThread = mes_pmtThread;
  mac_pmiiCurrentInterpreterImp = mes_pmiiInterpreterImp;
  mac_pmiCurrentInterpreter = mes_pmiInterpreter;
  mac_pmpCurrentProgram = mes_pmpProgram;
  mes_pmpProgram = nullptr;
  CMacroInterpreterImp *pmii = mes_hmiiEntered.Get();
  if (pmii != nullptr && --pmii->mi_ctRecursionPass <= 0 && pmii->mi_bDeleteSelf) DeleteInterpreterImp(pmii);
  if (--_ctExecutionDepth == 0) RunPendingCompletions();
}

// ---- threads

CMacroThread::CMacroThread(void) {
  mt_ceiExpressions.SetGrowStep(16);
  mt_ceiSpare.SetGrowStep(4);
  mt_csiStatements.SetGrowStep(16);
  mt_cVariables.SetGrowStep(16);
}

CMacroThread::~CMacroThread() {
  // Instances see their thread as the current one while they go.
  CMacroThread *pmtBefore = mac_pmtCurrentThread;
  mac_pmtCurrentThread = this;
  DeleteAll(mt_ceiExpressions);
  DeleteAll(mt_ceiSpare);
  DeleteAll(mt_csiStatements);
  DeleteAll(mt_cVariables);
  mac_pmtCurrentThread = pmtBefore;
}

void CMacroThread::Execute(void) {
  if (macIsClientSide() || mt_bDeleted || !mt_bAllowExecution) return;
  // The scope may free this thread's interpreter, and with it this thread,
  // when it ends: nothing follows it.
  const CMacroExecutionScope mes(this);
  if (!mt_bExecutedAtLeastOnce) {
    CMacroStatement *pmsStart = GetCurrentStatement();
    if (pmsStart != nullptr) pmsStart->Activate();
    mt_bExecutedAtLeastOnce = TRUE;
  }
  CMacroStatement *pms = GetCurrentStatement();
  if (pms == nullptr) return;
  pms->PollHandlers();
  if (mac_idCurrentEvent == IDENT()) {
    if (mt_bBlockedByLatent) return;
  } else if (!mt_bBlockedByWait) {
    return;
  }
  pms = GetCurrentStatement();
  if (pms == nullptr || !pms->Execute(FALSE)) return;
  for (;;) {
    if (mac_pmtCurrentThread->mt_bDeleted || !mac_pmtCurrentThread->mt_bAllowExecution) return;
    pms = GetCurrentStatement();
    if (pms == nullptr) return;
    if (!pms->Advance()) {
      EndThreadOf(mac_pmtCurrentThread);
      return;
    }
    pms = GetCurrentStatement();
    if (pms == nullptr || !pms->Execute(TRUE)) return;
  }
}

void CMacroThread::EvaluateObjectExpression(CObjectExpression *poe, CVariant &vntResult) {
  if (poe == nullptr) {
    vntResult = CVariant();
    return;
  }
  poe->Evaluate(vntResult);
}

CMacroVariableInstance *CMacroThread::FindVariable(IDENT idName) {
  for (INDEX i = 0; i < mt_cVariables.Count(); i++) {
    if (mt_cVariables[i]->mvi_idName == idName) return mt_cVariables[i];
  }
  CMacroInterpreterImp *pmii = mt_pmiiMacroInterpreterImp.Get();
  return pmii != nullptr ? pmii->FindGlobalVariable(idName) : nullptr;
}

void CMacroThread::GetVariable(IDENT idName, CVariant &vntResult) {
  // Assigned straight from the variable: a conditional expression would
  // copy the value once more.
  CMacroVariableInstance *pmvi = FindVariable(idName);
  if (pmvi != nullptr) {
    vntResult = pmvi->mvi_vntValue;
  } else {
    vntResult = CVariant();
  }
}

void CMacroThread::SetVariable(IDENT idName, const CVariant &vntValue) {
  CMacroVariableInstance *pmvi = FindVariable(idName);
  if (pmvi == nullptr) {
    pmvi = new (mdGetType<CMacroVariableInstance>()) CMacroVariableInstance;
    pmvi->mvi_idName = idName;
    CMacroInterpreterImp *pmii = mt_pmiiMacroInterpreterImp.Get();
    pmvi->mvi_iID = pmii != nullptr ? pmii->mi_ctIDCounter++ : -1;
    mt_cVariables.Push(pmvi);
  }
  AssignValue(pmvi->mvi_vntValue, vntValue);
}

// ---- latent blocks

void CMacroLatentID::Begin(void) {
  if (macIsClientSide()) return;
  Complete();
  CMacroThread *pmt = mac_pmtCurrentThread;
  if (CODEGUARD_FAILS(pmt != nullptr)) return;
  mlid_hThread = pmt;
  mlid_ctLatentBlock = ++pmt->mt_ctLatentBlock;
  pmt->mt_bBlockedByLatent = TRUE;
  mac_bLatentStarted = TRUE;
}

void CMacroLatentID::Complete(void) {
  if (macIsClientSide()) return;
  CMacroThread *pmt = mlid_hThread.Get();
  if (pmt == nullptr || mlid_ctLatentBlock < 0 || !pmt->mt_bBlockedByLatent ||
      mlid_ctLatentBlock != pmt->mt_ctLatentBlock || pmt->GetCurrentStatement() == nullptr) {
    return;
  }
  // A thread standing on the same statement is inside that statement's
  // execution: resuming the target now would run the statement again inside
  // itself. The completion runs when the outermost execution returns.
  if (mac_pmtCurrentThread != nullptr &&
      mac_pmtCurrentThread->mt_hmsCurrentStatement.GetHandle() == pmt->mt_hmsCurrentStatement.GetHandle()) {
    PendingCompletions().push_back({mlid_hThread, mlid_ctLatentBlock});
    return;
  }
  const CMacroExecutionScope mes(pmt);
  pmt->mt_bBlockedByLatent = FALSE;
  Clear();
  CMacroStatement *pms = pmt->GetCurrentStatement();
  if (pms != nullptr && pms->Advance()) {
    pmt->Execute();
  } else {
    EndThreadOf(pmt);
  }
}

// ---- interpreters

CMacroInterpreterImp::CMacroInterpreterImp(void) {
  mi_cVariables.SetGrowStep(16);
  mi_cThreads.SetGrowStep(16);
  Interpreters().push_back(this);
}

CMacroInterpreterImp::~CMacroInterpreterImp() {
  std::vector<CMacroInterpreterImp *> &apmii = Interpreters();
  apmii.erase(std::remove(apmii.begin(), apmii.end(), this), apmii.end());
  DeleteAll(mi_cThreads);
  DeleteAll(mi_cVariables);
}

void CMacroInterpreterImp::StartThread(const Ptr<CMacroProgram> &pmpProgram, CMacroStatement *pmsStart,
                                       const CVariant &vntThis, BOOL bWaitForEnd) {
  if (macIsClientSide() || pmsStart == nullptr) return;
  CMacroThread *pmt = new (mdGetType<CMacroThread>()) CMacroThread;
  pmt->mt_hmsThreadStartStatement = pmsStart;
  pmt->mt_hmsCurrentStatement = pmsStart;
  pmt->mt_iCurrentStatement = pmsStart->mcs_iID;
  if (bWaitForEnd) {
    pmt->mt_mlidCaller.Begin();
    if (mac_pmtCurrentThread != nullptr) mac_pmtCurrentThread->mt_ctJoinedThreads = 1;
  }
  pmt->mt_vntThis = vntThis;
  pmt->mt_pmiiMacroInterpreterImp = this;
  pmt->mt_pmpMacro = pmpProgram;
  mi_cThreads.PushGrowing(pmt);  // an interpreter may run thousands
}

void CMacroInterpreterImp::StartThreads(const Ptr<CMacroProgram> &pmpProgram, CMacroStatement *pmsStart,
                                        const CStaticStackArray<CVariant> &avntThis) {
  if (macIsClientSide() || pmsStart == nullptr || avntThis.Count() == 0) return;
  CMacroThread *pmtCaller = mac_pmtCurrentThread;
  StartThread(pmpProgram, pmsStart, avntThis[0], TRUE);
  const CMacroLatentID &mlidShared = mi_cThreads[mi_cThreads.Count() - 1]->mt_mlidCaller;
  for (INDEX i = 1; i < avntThis.Count(); i++) {
    StartThread(pmpProgram, pmsStart, avntThis[i], FALSE);
    CMacroLatentID &mlid = mi_cThreads[mi_cThreads.Count() - 1]->mt_mlidCaller;
    mlid.mlid_hThread = mlidShared.mlid_hThread;
    mlid.mlid_ctLatentBlock = mlidShared.mlid_ctLatentBlock;
    if (pmtCaller != nullptr) pmtCaller->mt_ctJoinedThreads++;
  }
}

void CMacroInterpreterImp::StartMacro(const Ptr<CMacroProgram> &pmpProgram, IDENT idFunction, const CVariant &vntThis) {
  if (macIsClientSide() || pmpProgram.Get() == nullptr) return;
  CMacroFunction *pmf = pmpProgram->FindFunction(idFunction);
  if (pmf == nullptr) return;
  StartThread(pmpProgram, pmf->mf_pmsbStatementBlock, vntThis, FALSE);
}

void CMacroInterpreterImp::EndThread(CMacroThread *pmt) {
  if (macIsClientSide() || CODEGUARD_FAILS(pmt != nullptr)) return;
  EndThreadOf(pmt);
}

void CMacroInterpreterImp::ExitAllThreads(void) {
  if (macIsClientSide()) return;
  // Ending a thread may resume others, which may start threads: the list is
  // read afresh at each step.
  for (INDEX i = 0; i < mi_cThreads.Count(); i++) EndThreadOf(mi_cThreads[i]);
}

CMacroVariableInstance *CMacroInterpreterImp::FindGlobalVariable(IDENT idName) {
  for (INDEX i = 0; i < mi_cVariables.Count(); i++) {
    if (mi_cVariables[i]->mvi_idName == idName) return mi_cVariables[i];
  }
  return nullptr;
}

BOOL CMacroInterpreterImp::HasGlobalVariable(IDENT idName) { return FindGlobalVariable(idName) != nullptr; }

void CMacroInterpreterImp::SetGlobalVariable(IDENT idName, const CVariant &vntValue) {
  CMacroVariableInstance *pmvi = FindGlobalVariable(idName);
  if (pmvi == nullptr) {
    pmvi = new (mdGetType<CMacroVariableInstance>()) CMacroVariableInstance;
    pmvi->mvi_idName = idName;
    pmvi->mvi_iID = mi_ctIDCounter++;
    mi_cVariables.Push(pmvi);
  }
  AssignValue(pmvi->mvi_vntValue, vntValue);
}

void CMacroInterpreterImp::ExecuteThreads(void) {
  // Threads started during the pass first run at the next one.
  const INDEX ctThreads = mi_cThreads.Count();
  for (INDEX i = 0; i < ctThreads && i < mi_cThreads.Count(); i++) {
    CMacroThread *pmt = mi_cThreads[i];
    if (!pmt->mt_bDeleted) pmt->Execute();
  }
}

void CMacroInterpreterImp::RemoveEndedThreads(void) {
  if (CODEGUARD_FAILS(mi_ctRecursionPass <= 0)) return;
  for (INDEX i = 0; i < mi_cThreads.Count();) {
    CMacroThread *pmt = mi_cThreads[i];
    if (!pmt->mt_bDeleted) {
      i++;
      continue;
    }
    mi_cThreads.RemoveAt(i);
    memDeleteObject(pmt);
  }
}

CMacroInterpreter::CMacroInterpreter(void) {
  mi_pmii = new (mdGetType<CMacroInterpreterImp>()) CMacroInterpreterImp;
  mi_pmii->mi_pmiMacroInterpreter = this;
}

CMacroInterpreter::~CMacroInterpreter() {
  CMacroInterpreterImp *pmii = mi_pmii;
  mi_pmii = nullptr;
  if (pmii == nullptr) return;
  pmii->mi_bDeleteSelf = TRUE;
  pmii->mi_pmiMacroInterpreter = nullptr;
  if (pmii->mi_ctRecursionPass <= 0) DeleteInterpreterImp(pmii);
}

void macExecuteInterpreters(void) {
  if (macIsClientSide()) return;
  // An execution may free interpreters or make new ones: each of those that
  // lived at the start runs if it still lives when its turn comes.
  const std::vector<CMacroInterpreterImp *> apmii = Interpreters();
  for (CMacroInterpreterImp *pmii : apmii) {
    const std::vector<CMacroInterpreterImp *> &apmiiLive = Interpreters();
    if (std::find(apmiiLive.begin(), apmiiLive.end(), pmii) == apmiiLive.end()) continue;
    pmii->mi_ctRecursionPass++;
    pmii->ExecuteThreads();
    if (--pmii->mi_ctRecursionPass > 0) continue;
    if (pmii->mi_bDeleteSelf) {
      DeleteInterpreterImp(pmii);
    } else {
      pmii->RemoveEndedThreads();
    }
  }
}

// ---- moving and per-thread state

void macSetCurrentStatement(CMacroStatement *pms) {
  CMacroThread *pmt = mac_pmtCurrentThread;
  if (CODEGUARD_FAILS(pmt != nullptr && pms != nullptr)) return;
  CMacroStatement *pmsOld = pmt->GetCurrentStatement();
  if (pmsOld != nullptr) pmsOld->Deactivate();
  pms->Activate();
  pmt->mt_hmsCurrentStatement = pms->GetOwnHandle();
  pmt->mt_iCurrentStatement = pms->mcs_iID;
}

CMacroExpressionInstance *macGetExpressionInstance(CMacroExpression *pme, BOOL &bCreated) {
  bCreated = FALSE;
  if (CODEGUARD_FAILS(pme != nullptr && pme->mcs_iID != -1 && mac_pmtCurrentThread != nullptr)) return nullptr;
  CMacroThread &mt = *mac_pmtCurrentThread;
  return GetInstance(mt.mt_ceiExpressions, &CMacroExpressionInstance::mei_iID, pme, bCreated,
                     "Can't find data type for expression instance class: %1.\n",
                     "Can't create macro expressison instance of class %1.\n", &mt.mt_ceiSpare);
}

void macRemoveExpressionInstance(CMacroExpression *pme) {
  if (pme == nullptr || mac_pmtCurrentThread == nullptr) return;
  CMacroThread &mt = *mac_pmtCurrentThread;
  RemoveInstance(mt.mt_ceiExpressions, &CMacroExpressionInstance::mei_iID, pme->mcs_iID, &mt.mt_ceiSpare);
}

CMacroExpressionInstance *macRenewExpressionInstance(CMacroExpression *pme) {
  if (pme == nullptr || mac_pmtCurrentThread == nullptr) return nullptr;
  CDynamicContainer<CMacroExpressionInstance> &c = mac_pmtCurrentThread->mt_ceiExpressions;
  for (INDEX i = 0; i < c.Count(); i++) {
    CMacroExpressionInstance *pinst = c[i];
    if (pinst->mei_iID != pme->mcs_iID) continue;
    // Removal moves the last record into the place; the new one is pushed.
    const INDEX iLast = c.Count() - 1;
    c[i] = c[iLast];
    c[iLast] = pinst;
    return pinst;
  }
  return nullptr;
}

CMacroStatementInstance *macGetStatementInstance(CMacroStatement *pms, BOOL &bCreated) {
  bCreated = FALSE;
  if (CODEGUARD_FAILS(pms != nullptr && pms->mcs_iID != -1 && mac_pmtCurrentThread != nullptr)) return nullptr;
  return GetInstance(mac_pmtCurrentThread->mt_csiStatements, &CMacroStatementInstance::msi_iID, pms, bCreated,
                     "Can't find data type for statement instance class: %1.\n",
                     "Can't create macro statement instance of class %1.\n");
}

void macRemoveStatementInstance(CMacroStatement *pms) {
  if (pms == nullptr || mac_pmtCurrentThread == nullptr) return;
  RemoveInstance(mac_pmtCurrentThread->mt_csiStatements, &CMacroStatementInstance::msi_iID, pms->mcs_iID);
}

INDEX macPushArguments(const CStaticStackArray<CVariant> &avntArguments) {
  CStaticStackArray<CVariant> *pavnt = new CStaticStackArray<CVariant>;
  pavnt->SetGrowStep(16);
  for (INDEX i = 0; i < avntArguments.Count(); i++) pavnt->Push(avntArguments[i]);
  mac_aArgumentFrames.push_back(pavnt);
  return avntArguments.Count();
}

void macPopArguments(void) {
  if (CODEGUARD_FAILS(!mac_aArgumentFrames.empty())) return;
  delete mac_aArgumentFrames.back();
  mac_aArgumentFrames.pop_back();
}

namespace {
// A variable stored as an object gets the object's handle as its value.
void PostReadVariable(CDataType *, void *pv) {
  CMacroVariableInstance &mvi = *static_cast<CMacroVariableInstance *>(pv);
  if (mvi.mvi_vntValue.IsVoid() && mvi.mvi_pobObject != nullptr) {
    mvi.mvi_vntValue = CVariant::FromHandle(CMetaHandle(mvi.mvi_pobObject, mvi.mvi_pobObject->mdGetDataType()));
  }
  mvi.mvi_pobObject = nullptr;
}

class CFindStatementByID : public CMacroCodeSegmentVisitor {
public:
  INDEX fs_iID;
  CMacroStatement *fs_pmsFound = nullptr;
  explicit CFindStatementByID(INDEX iID) : fs_iID(iID) {}
  void Visit(CMacroCodeSegment *pmcs) override {
    if (fs_pmsFound != nullptr || pmcs->mcs_iID != fs_iID) return;
    if (CDataType::IsDerivedFrom(pmcs->mdGetDataType(), mdGetType<CMacroStatement>())) {
      fs_pmsFound = static_cast<CMacroStatement *>(pmcs);
    }
  }
};

// Statement handles are not stored: the current statement is found again by
// its ID in the program's tree.
void PostReadThread(CDataType *, void *pv) {
  CMacroThread &mt = *static_cast<CMacroThread *>(pv);
  mt.mt_hmsCurrentStatement = nullptr;
  macResolveProgram(mt.mt_pmpMacro);
  CMacroProgram *pmp = mt.mt_pmpMacro.Get();
  if (pmp == nullptr) return;
  CFindStatementByID fs(mt.mt_iCurrentStatement);
  pmp->Accept(fs);
  mt.mt_hmsCurrentStatement = fs.fs_pmsFound;
}
}  // namespace

MD_DECLARATIONS(Engine) {
  MD_CLASS(CMacroVariableInstance, CObject, 1)
    MD_MEMBER(IDENT, mvi_idName, 1, 0)
    MD_MEMBER(INDEX, mvi_iID, 2, 0)
    MD_MEMBER(CObject *, mvi_pobObject, 3, 0)
    MD_MEMBER(CVariant, mvi_vntValue, 4, 0)
    MD_OPERATION(MDF_AFTERREAD, &PostReadVariable)
  MD_END_CLASS()

  MD_CLASS(CMacroLatentID, CObject, 1)
    MD_MEMBER(Handle<CMacroThread>, mlid_hThread, 1, 0)
    MD_MEMBER(INDEX, mlid_ctLatentBlock, 2, 0)
  MD_END_CLASS()

  MD_CLASS(CMacroExpressionInstance, CObject, 1)
    MD_TYPE_FLAGS(DTF_ABSTRACT)
    MD_MEMBER(INDEX, mei_iID, 1, 0)
  MD_END_CLASS()

  MD_CLASS(CMacroStatementInstance, CObject, 1)
    MD_TYPE_FLAGS(DTF_ABSTRACT)
    MD_MEMBER(INDEX, msi_iID, 1, 0)
  MD_END_CLASS()

  MD_CLASS(CMacroThread, CObject, 1)
    MD_MEMBER(CDynamicContainer<CMacroExpressionInstance>, mt_ceiExpressions, 1, SMF_OWNED)
    MD_MEMBER(CDynamicContainer<CMacroStatementInstance>, mt_csiStatements, 2, SMF_OWNED)
    MD_MEMBER(CDynamicContainer<CMacroVariableInstance>, mt_cVariables, 3, SMF_OWNED)
    MD_MEMBER(Ptr<CMacroProgram>, mt_pmpMacro, 4, 0)
    MD_MEMBER(INDEX, mt_iCurrentStatement, 5, 0)
    MD_MEMBER(BOOL, mt_bDeleted, 6, 0)
    MD_MEMBER(BOOL, mt_bBlockedByLatent, 7, 0)
    MD_MEMBER(INDEX, mt_ctLatentBlock, 8, 0)
    MD_MEMBER(Handle<CMacroInterpreterImp>, mt_pmiiMacroInterpreterImp, 9, 0)
    MD_MEMBER(BOOL, mt_bBlockedByWait, 10, 0)
    MD_MEMBER(CVariant, mt_vntThis, 11, 0)
    MD_MEMBER(BOOL, mt_bAllowExecution, 12, 0)
    MD_MEMBER(BOOL, mt_bExecutedAtLeastOnce, 13, 0)
    MD_OPERATION(MDF_AFTERREAD, &PostReadThread)
  MD_END_CLASS()

  MD_CLASS(CMacroInterpreterImp, CObject, 1)
    MD_MEMBER(CDynamicContainer<CMacroVariableInstance>, mi_cVariables, 1, SMF_OWNED)
    MD_MEMBER(CDynamicContainer<CMacroThread>, mi_cThreads, 2, SMF_OWNED)
    MD_MEMBER(INDEX, mi_ctIDCounter, 3, 0)
    MD_MEMBER(INDEX, mi_ctRecursionPass, 4, SMF_DONTSAVE)
    MD_MEMBER(BOOL, mi_bDeleteSelf, 5, SMF_DONTSAVE)
    MD_MEMBER(Handle<CMacroInterpreter>, mi_pmiMacroInterpreter, 6, 0)
  MD_END_CLASS()

  MD_CLASS(CMacroInterpreter, CObject, 1)
    MD_MEMBER(CMacroInterpreterImp *, mi_pmii, 1, SMF_OWNED)
  MD_END_CLASS()
}
