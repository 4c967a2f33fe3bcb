#include "engine/world/state_manager.h"

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/format/print.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/handles/handles.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declare.h"
#include "core/meta/script/generic_call.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/variants/variant.h"
#include "engine/script/bytecode.h"
#include "engine/script/class_functions.h"
#include "engine/script/script_module.h"
#include "engine/script/script_objects.h"
#include "engine/script/script_stack_dump.h"
#include "engine/script/script_vm.h"

BOOL dbg_bLogTransitionStack = FALSE;
BOOL dbg_bCallDebugFuncs = FALSE;

namespace {
CStateManager *stm_pstmCurrent = nullptr;

void *ResolveObject(const CMetaHandle &mh) {
  void *pv = hdlHandleToPointer(mh.mh_ulHandle);
  if (pv == nullptr) excThrowF("Access to invalid handle detected.");
  return pv;
}

// The object's state word: one pointer after its class type in the adapter
// region.
UBYTE *StateWord(void *pvObject, CDataType *pdtClass) {
  return static_cast<UBYTE *>(pvObject) + scrGetAdapterDataOffset(pdtClass) + sizeof(void *);
}

// A state function of the object by name; a class without it has nothing to
// run.
void CallStateFunction(const CMetaHandle &mh, void *pvObject, const char *strFunction) {
  vmGenericFunctionCall(mh.mh_pdtType, pvObject, strFunction, nullptr, FALSE);
}

// The object's own script is running: end and suspend the run, so that the
// machine returns to its caller instead of executing for a removed object.
void StopRunningScript(void) {
  _vm_bEnd = TRUE;
  _vm_bSuspend = TRUE;
}

// Makes room for one more element. The schedule's arrays grow by their step
// of 16, or by their size when that is larger: growing by 16 alone would move
// every entry again each 16 objects, and a world schedules thousands.
template <class T> void RoomForOneMore(CStaticStackArray<T> &a) {
  const INDEX ctStorage = a.ssa_saStorage.Count();
  if (a.Count() < ctStorage) return;
  a.Reserve(ctStorage + (ctStorage > a.ssa_ctGrowStep ? ctStorage : a.ssa_ctGrowStep));
}

BOOL SameObject(const CMetaHandle &mhA, const CMetaHandle &mhB) {
  return mhA.mh_ulHandle == mhB.mh_ulHandle && mhA.mh_pdtType == mhB.mh_pdtType;
}

const char *ClassName(const CDataType *pdtClass) { return pdtClass != nullptr ? pdtClass->GetName().GetText() : ""; }

// The latent's name, for messages; empty for an index the class lacks.
const char *LatentName(CDataType *pdtClass, INDEX iLatent) {
  const CDataType *pdt = scrGetClassLatent(pdtClass, iLatent);
  return pdt != nullptr ? pdt->GetName().GetText() : "";
}

// The code position of the state's label; -1 when the class has no such
// state or the state no such label.
SLONG LabelPosition(CDataType *pdtClass, INDEX iState, INDEX iLabel) {
  const CDataType_ScriptState *pdtst = scrGetClassState(pdtClass, iState);
  if (pdtst == nullptr || iLabel < 0 || iLabel >= pdtst->dtst_alblLabels.Count()) return -1;
  return pdtst->dtst_alblLabels[iLabel].lbl_slCodePos;
}

// The label of the state at which its code goes on after the code position:
// the one with the least position not before it; -1 when there is none.
INDEX LabelAtOrAfter(CDataType *pdtClass, INDEX iState, SLONG slCodePos) {
  const CDataType_ScriptState *pdtst = scrGetClassState(pdtClass, iState);
  if (pdtst == nullptr) return -1;
  INDEX iBest = -1;
  for (INDEX i = 0; i < pdtst->dtst_alblLabels.Count(); i++) {
    const SLONG slPos = pdtst->dtst_alblLabels[i].lbl_slCodePos;
    if (slPos < slCodePos) continue;
    if (iBest == -1 || slPos < pdtst->dtst_alblLabels[iBest].lbl_slCodePos) iBest = i;
  }
  return iBest;
}

// The machine's registers and flags, put back when a run started from outside
// the machine's own loop ends, however it ends.
class CMachineScope {
public:
  CMachineScope(void)
      : ms_slIP(_vm_slIP),
        ms_slSP(_vm_slSP),
        ms_slFP(_vm_slFP),
        ms_pscm(_vm_pscmCurrent),
        ms_bEnd(_vm_bEnd),
        ms_bSuspend(_vm_bSuspend) {}
  ~CMachineScope(void) {
    _vm_slIP = ms_slIP;
    _vm_slSP = ms_slSP;
    _vm_slFP = ms_slFP;
    _vm_pscmCurrent = ms_pscm;
    _vm_bEnd = ms_bEnd;
    _vm_bSuspend = ms_bSuspend;
  }
  CMachineScope(const CMachineScope &) = delete;
  CMachineScope &operator=(const CMachineScope &) = delete;

private:
  SLONG ms_slIP, ms_slSP, ms_slFP;
  CScriptModule *ms_pscm;
  BOOL ms_bEnd, ms_bSuspend;
};
}  // namespace

CEntryList::CEntryList(void) {
  enl_asmeEntries.SetGrowStep(16);
  enl_aiFreeSlots.SetGrowStep(16);
}

INDEX CEntryList::Find(ULONG ulHandle, CDataType *pdt) const {
  for (INDEX i = enl_iHead; i != -1; i = enl_asmeEntries[i].sme_iNextEntry) {
    const CSMEntry &sme = enl_asmeEntries[i];
    if (sme.sme_mhObject.mh_ulHandle == ulHandle && sme.sme_mhObject.mh_pdtType == pdt) return i;
  }
  return -1;
}

INDEX CEntryList::WalkToInsertPosition(Time tm) const {
  // From the tail: objects mostly schedule themselves at or after the others,
  // and the list is in time order, so the first entry not later than the time
  // is the last one.
  INDEX i = enl_iTail;
  while (i != -1 && enl_asmeEntries[i].sme_tmNextThink.value > tm.value) i = enl_asmeEntries[i].sme_iPrevEntry;
  return i;
}

BOOL CEntryList::IsInsertPosition(INDEX i, Time tm) const {
  const INDEX ctEntries = enl_asmeEntries.Count();
  INDEX iNext = enl_iHead;
  if (i != -1) {
    if (i < 0 || i >= ctEntries) return FALSE;
    const CSMEntry &sme = enl_asmeEntries[i];
    if (sme.sme_tmNextThink.value > tm.value) return FALSE;
    // Still linked: what is before it leads to it.
    const INDEX iPrev = sme.sme_iPrevEntry;
    if (iPrev == -1 ? enl_iHead != i : iPrev < 0 || iPrev >= ctEntries || enl_asmeEntries[iPrev].sme_iNextEntry != i) {
      return FALSE;
    }
    iNext = sme.sme_iNextEntry;
    if (iNext == -1) return enl_iTail == i;
  }
  if (iNext == -1) return TRUE;
  if (iNext < 0 || iNext >= ctEntries) return FALSE;
  const CSMEntry &smeNext = enl_asmeEntries[iNext];
  return smeNext.sme_iPrevEntry == i && smeNext.sme_tmNextThink.value > tm.value;
}

BOOL CEntryList::BuildIndex(void) {
  DropIndex();
  const INDEX ctEntries = enl_asmeEntries.Count();
  INDEX ctVisited = 0;
  for (INDEX i = enl_iHead; i != -1; i = enl_asmeEntries[i].sme_iNextEntry) {
    if (i < 0 || i >= ctEntries || ++ctVisited > ctEntries) break;
    const SQUAD slTime = enl_asmeEntries[i].sme_tmNextThink.value;
    if (!enl_mapLastOfTime.empty() && std::prev(enl_mapLastOfTime.end())->first > slTime) break;
    enl_mapLastOfTime.insert_or_assign(enl_mapLastOfTime.end(), slTime, i);
    if (i == enl_iTail) {
      enl_bIndexed = TRUE;
      return TRUE;
    }
  }
  DropIndex();
  return FALSE;
}

void CEntryList::DropIndex(void) {
  enl_mapLastOfTime.clear();
  enl_bIndexed = FALSE;
}

INDEX CEntryList::IndexedInsertPosition(Time tm, std::map<SQUAD, INDEX>::const_iterator &itNext) const {
  itNext = enl_mapLastOfTime.end();
  if (!enl_bIndexed) return -2;
  itNext = enl_mapLastOfTime.upper_bound(tm.value);
  const INDEX i = itNext == enl_mapLastOfTime.begin() ? -1 : std::prev(itNext)->second;
  return IsInsertPosition(i, tm) ? i : -2;
}

INDEX CEntryList::FindInsertPosition(Time tm) const {
  if (enl_iTail == -1 || enl_asmeEntries[enl_iTail].sme_tmNextThink.value <= tm.value) return enl_iTail;
  std::map<SQUAD, INDEX>::const_iterator itNext;
  const INDEX i = IndexedInsertPosition(tm, itNext);
  return i != -2 ? i : WalkToInsertPosition(tm);
}

INDEX CEntryList::Insert(const CSMEntry &sme) {
  if (enl_iHead == -1) {
    DropIndex();
    enl_aiFreeSlots.Clear();
    enl_aiFreeSlots.Reserve(enl_asmeEntries.Count());
    for (INDEX i = 0; i < enl_asmeEntries.Count(); i++) enl_aiFreeSlots.Push(i);
  }
  const Time tm = sme.sme_tmNextThink;
  // Where the new time goes in the index: after all others at the tail.
  std::map<SQUAD, INDEX>::const_iterator itNext = enl_mapLastOfTime.end();
  INDEX iAfter = enl_iTail;
  if (iAfter != -1 && enl_asmeEntries[iAfter].sme_tmNextThink.value > tm.value) {
    // Before the tail the index finds the place; one that no longer fits
    // the list is built again, and a list out of time order is walked.
    iAfter = IndexedInsertPosition(tm, itNext);
    if (iAfter == -2 && BuildIndex()) iAfter = IndexedInsertPosition(tm, itNext);
    if (iAfter == -2) iAfter = WalkToInsertPosition(tm);
  }
  INDEX iSlot;
  if (enl_aiFreeSlots.Count() > 0) {
    iSlot = enl_aiFreeSlots[enl_aiFreeSlots.Count() - 1];
    enl_aiFreeSlots.RemoveAt(enl_aiFreeSlots.Count() - 1);
  } else {
    iSlot = enl_asmeEntries.Count();
    RoomForOneMore(enl_asmeEntries);
    enl_asmeEntries.Push();
  }
  CSMEntry &smeNew = enl_asmeEntries[iSlot];
  smeNew = sme;
  smeNew.sme_iPrevEntry = iAfter;
  smeNew.sme_iNextEntry = iAfter != -1 ? enl_asmeEntries[iAfter].sme_iNextEntry : enl_iHead;
  if (iAfter != -1) {
    enl_asmeEntries[iAfter].sme_iNextEntry = iSlot;
  } else {
    enl_iHead = iSlot;
  }
  if (smeNew.sme_iNextEntry != -1) {
    enl_asmeEntries[smeNew.sme_iNextEntry].sme_iPrevEntry = iSlot;
  } else {
    enl_iTail = iSlot;
  }
  // The new entry goes after the others of its time. The place found above
  // spares the index a second search.
  if (enl_bIndexed) enl_mapLastOfTime.insert_or_assign(itNext, tm.value, iSlot);
  return iSlot;
}

void CEntryList::Remove(INDEX iEntry) {
  CSMEntry &sme = enl_asmeEntries[iEntry];
  if (enl_bIndexed) {
    // The entry before it becomes the last of its time, or the time goes.
    // The head, which dispatch removes, has the earliest time.
    auto it = enl_mapLastOfTime.begin();
    if (iEntry != enl_iHead || it == enl_mapLastOfTime.end() || it->first != sme.sme_tmNextThink.value) {
      it = enl_mapLastOfTime.find(sme.sme_tmNextThink.value);
    }
    if (it != enl_mapLastOfTime.end() && it->second == iEntry) {
      const INDEX iPrev = sme.sme_iPrevEntry;
      if (iPrev != -1 && enl_asmeEntries[iPrev].sme_tmNextThink.value == it->first) {
        it->second = iPrev;
      } else {
        enl_mapLastOfTime.erase(it);
      }
    }
  }
  if (sme.sme_iPrevEntry != -1) {
    enl_asmeEntries[sme.sme_iPrevEntry].sme_iNextEntry = sme.sme_iNextEntry;
  } else {
    enl_iHead = sme.sme_iNextEntry;
  }
  if (sme.sme_iNextEntry != -1) {
    enl_asmeEntries[sme.sme_iNextEntry].sme_iPrevEntry = sme.sme_iPrevEntry;
  } else {
    enl_iTail = sme.sme_iPrevEntry;
  }
  sme = CSMEntry();
  RoomForOneMore(enl_aiFreeSlots);
  enl_aiFreeSlots.Push(iEntry);
  if (enl_iHead == -1) DropIndex();
}

CStateManager::CStateManager(void) {
  stm_asdeDebugEntries.SetGrowStep(16);
  stm_adesDesiredStates.SetGrowStep(16);
}

CStateManager::~CStateManager() {
  if (stm_pstmCurrent == this) stm_pstmCurrent = nullptr;
}

void CStateManager::RemoveObject(const CMetaHandle &mhObject) {
  const INDEX iEntry = stm_enlEntries.Find(mhObject.mh_ulHandle, mhObject.mh_pdtType);
  if (iEntry != -1) stm_enlEntries.Remove(iEntry);
  RemoveDebugEntry(mhObject);
  if (mhObject.mh_ulHandle != 0 && SameObject(stm_smeCurrentEntry.sme_mhObject, mhObject)) StopRunningScript();
}

INDEX CStateManager::Schedule(const CMetaHandle &mhObject, CDataType *pdtClass, Time tm, INDEX iLabel, INDEX iState) {
  const INDEX iOld = stm_enlEntries.Find(mhObject.mh_ulHandle, mhObject.mh_pdtType);
  if (iOld != -1) stm_enlEntries.Remove(iOld);
  CSMEntry sme;
  sme.sme_mhObject = mhObject;
  sme.sme_tmNextThink = tm;
  sme.sme_iCurrentLabel = iLabel;
  sme.sme_iCurrentState = iState;
  sme.sme_slTypeOffset = scrGetAdapterDataOffset(pdtClass);
  return stm_enlEntries.Insert(sme);
}

INDEX CStateManager::ScheduleIn(const CMetaHandle &mhObject, CDataType *pdtClass, FLOAT fSeconds, INDEX iLabel,
                                INDEX iState) {
  return Schedule(mhObject, pdtClass, timAddTime(stm_tmCurrentTime, Time::FromSeconds(fSeconds)), iLabel, iState);
}

void CStateManager::GotoStateNow(const CMetaHandle &mhObject, CDataType *pdtClass, INDEX iState) {
  void *pvObject = ResolveObject(mhObject);
  SetDesiredState(mhObject, iState);
  const INDEX ctStates = scrGetStateCount(pdtClass);
  UBYTE *pubState = StateWord(pvObject, pdtClass);
  const INDEX iOld = vmLoad<INDEX>(pubState);
  if (iOld != -1) {
    // A state word outside the class's states would name no state to end.
    if (iOld < 0 || iOld >= ctStates) {
      excThrowF("Invalid state for class: %1", strFmt(pdtClass->GetName().GetText(), "q"));
    }
    CallStateFunction(mhObject, pvObject, "OnEnd");
    if (dbg_bCallDebugFuncs) CallStateFunction(mhObject, pvObject, "OnDebugEnd");
  }
  // Refused before it is stored, so that the state word always names a state
  // of the class or none.
  const INDEX iNew = GetDesiredState(mhObject);
  if (iNew < -1 || iNew >= ctStates) {
    excThrowF("Invalid state transition for class: %1", strFmt(pdtClass->GetName().GetText(), "q"));
  }
  vmStore(pubState, iNew);
  CallStateFunction(mhObject, pvObject, "OnBegin");
  if (dbg_bCallDebugFuncs) CallStateFunction(mhObject, pvObject, "OnDebugBegin");
  Schedule(mhObject, pdtClass, stm_tmCurrentTime, 0, iNew);
  if (dbg_bLogTransitionStack) SetDebugEntry(mhObject, scrGetScriptStackDump());
}

void CStateManager::GotoState(const CMetaHandle &mhObject, CDataType *pdtClass, INDEX iState) {
  SetDesiredState(mhObject, iState);
  if (mhObject.mh_ulHandle != 0 && SameObject(stm_smeCurrentEntry.sme_mhObject, mhObject)) {
    stm_smeCurrentEntry.sme_iCurrentState = iState;
    stm_bCurrentEntityStateChanged = TRUE;
    return;
  }
  GotoStateNow(mhObject, pdtClass, iState);
}

void CStateManager::CheckState(const CMetaHandle &mhObject, CDataType *pdtClass) {
  if (!stm_bCurrentEntityStateChanged) return;
  GotoStateNow(mhObject, pdtClass, stm_smeCurrentEntry.sme_iCurrentState);
  _vm_bSuspend = TRUE;
}

void CStateManager::Reschedule(const CMetaHandle &mhObject, CDataType *pdtClass, Time tmAt, INDEX iLabel) {
  ResolveObject(mhObject);
  CSMEntry smeCopy;
  if (mhObject.mh_ulHandle != 0 && SameObject(stm_smeCurrentEntry.sme_mhObject, mhObject)) {
    smeCopy = stm_smeCurrentEntry;
  } else {
    const INDEX iEntry = stm_enlEntries.Find(mhObject.mh_ulHandle, mhObject.mh_pdtType);
    if (iEntry != -1) smeCopy = stm_enlEntries.enl_asmeEntries[iEntry];
  }
  if (smeCopy.sme_iCurrentLatent != -1) iLabel = smeCopy.sme_iReturnLabel;
  const INDEX iNew = Schedule(mhObject, pdtClass, tmAt, iLabel, -1);
  CSMEntry &sme = stm_enlEntries.enl_asmeEntries[iNew];
  sme.sme_iCurrentLatent = smeCopy.sme_iCurrentLatent;
  sme.sme_iCurrentState = smeCopy.sme_iCurrentState;
  sme.sme_slBasePointer = smeCopy.sme_slBasePointer;
  sme.sme_iReturnLabel = smeCopy.sme_iReturnLabel;
}

void CStateManager::Sleep(const CMetaHandle &mhObject, CDataType *pdtClass, FLOAT fSeconds, INDEX iLabel) {
  Reschedule(mhObject, pdtClass, timAddTime(stm_tmCurrentTime, Time::FromSeconds(fSeconds)), iLabel);
}

void CStateManager::Yield(const CMetaHandle &mhObject, CDataType *pdtClass, INDEX iLabel) {
  Reschedule(mhObject, pdtClass, timAddTime(stm_tmCurrentTime, Time(1)), iLabel);
}

void CStateManager::RunLatentPart(void *pvObject, const CMetaGlobal *pmgPart) {
  vmCheckCallable(pmgPart);
  // A part that ends on its own returns to position 0, whose OP_END ends the
  // nested run; the frame pointer is put back also after a part that failed
  // inside its frame.
  const SLONG slFP = _vm_slFP;
  CScriptModule *pscm = _vm_pscmCurrent;
  scrRunScriptFunction(const_cast<CMetaGlobal *>(pmgPart), pvObject);
  _vm_slFP = slFP;
  _vm_pscmCurrent = pscm;
}

void CStateManager::EnterLatent(const CMetaHandle &mhObject, CDataType *pdtClass, INDEX iLatent) {
  void *pvObject = ResolveObject(mhObject);
  if (mhObject.mh_ulHandle == 0 || !SameObject(stm_smeCurrentEntry.sme_mhObject, mhObject)) {
    excThrowF("Attempted to enter latent for non-current object");
  }
  const CDataType_ScriptLatent *pdtsl = scrGetClassLatent(pdtClass, iLatent);
  // Latent indices come from code read from disk.
  if (pdtsl == nullptr) {
    excThrowF(strTranslate("ZODUScript.NoLatent=Class %1 has no latent function %2."), strFmt(ClassName(pdtClass), "q"),
              iLatent);
  }
  if (stm_smeCurrentEntry.sme_iCurrentLatent != -1) {
    excThrowF("Object of class %1 tried to enter latent %2 while already in latent %3.",
              strFmt(ClassName(pdtClass), "q"), strFmt(LatentName(pdtClass, iLatent), "q"),
              strFmt(LatentName(pdtClass, stm_smeCurrentEntry.sme_iCurrentLatent), "q"));
  }
  stm_smeCurrentEntry.sme_iCurrentLatent = iLatent;
  stm_smeCurrentEntry.sme_slBasePointer = _vm_slFP;
  // The state's code resumes after the call, at the label the compiler put
  // behind it.
  stm_smeCurrentEntry.sme_iReturnLabel = LabelAtOrAfter(pdtClass, stm_smeCurrentEntry.sme_iCurrentState, _vm_slIP);
  if (pdtsl->dtsl_pmgBegin != nullptr) {
    const INDEX iEntry = stm_enlEntries.Find(mhObject.mh_ulHandle, mhObject.mh_pdtType);
    if (iEntry != -1) stm_enlEntries.Remove(iEntry);
    RunLatentPart(pvObject, pdtsl->dtsl_pmgBegin);
  }
  _vm_bEnd = FALSE;
  _vm_bSuspend = FALSE;
  if (pdtsl->dtsl_pmgRun != nullptr) RunLatentPart(pvObject, pdtsl->dtsl_pmgRun);
  _vm_bEnd = FALSE;
  _vm_bSuspend = TRUE;
}

void CStateManager::LeaveLatent(const CMetaHandle &mhObject, CDataType *pdtClass) {
  void *pvObject = ResolveObject(mhObject);
  const BOOL bRunning = mhObject.mh_ulHandle != 0 && SameObject(stm_smeCurrentEntry.sme_mhObject, mhObject);
  if (!bRunning) {
    // Another object only leaves its latent; its entry resumes as scheduled.
    const INDEX iEntry = stm_enlEntries.Find(mhObject.mh_ulHandle, mhObject.mh_pdtType);
    if (iEntry == -1) excThrowF("Attempted to abort latent for non-managed object");
    const INDEX iLatent = stm_enlEntries.enl_asmeEntries[iEntry].sme_iCurrentLatent;
    if (iLatent == -1) return;
    stm_enlEntries.enl_asmeEntries[iEntry].sme_iCurrentLatent = -1;
    const CDataType_ScriptLatent *pdtsl = scrGetClassLatent(pdtClass, iLatent);
    if (pdtsl == nullptr || pdtsl->dtsl_pmgAbort == nullptr) return;
    // The caller's run goes on after the part.
    const BOOL bEnd = _vm_bEnd;
    const BOOL bSuspend = _vm_bSuspend;
    RunLatentPart(pvObject, pdtsl->dtsl_pmgAbort);
    _vm_bEnd = bEnd;
    _vm_bSuspend = bSuspend;
    return;
  }
  const INDEX iLatent = stm_smeCurrentEntry.sme_iCurrentLatent;
  if (iLatent == -1) return;
  stm_smeCurrentEntry.sme_iCurrentLatent = -1;
  const CDataType_ScriptLatent *pdtsl = scrGetClassLatent(pdtClass, iLatent);
  if (pdtsl != nullptr && pdtsl->dtsl_pmgAbort != nullptr) {
    const INDEX iEntry = stm_enlEntries.Find(mhObject.mh_ulHandle, mhObject.mh_pdtType);
    if (iEntry != -1) stm_enlEntries.Remove(iEntry);
    RunLatentPart(pvObject, pdtsl->dtsl_pmgAbort);
  }
  const SLONG slBase = stm_smeCurrentEntry.sme_slBasePointer;
  vmCheckStackRange(slBase, 0);
  _vm_slFP = slBase;
  const INDEX iState = stm_smeCurrentEntry.sme_iCurrentState;
  const INDEX iReturn = stm_smeCurrentEntry.sme_iReturnLabel;
  const SLONG slReturn = LabelPosition(pdtClass, iState, iReturn);
  if (slReturn >= 0) _vm_slIP = slReturn;
  _vm_bEnd = FALSE;
  _vm_bSuspend = TRUE;
  const INDEX iNew = Schedule(mhObject, pdtClass, stm_tmCurrentTime, iReturn, iState);
  CSMEntry &sme = stm_enlEntries.enl_asmeEntries[iNew];
  sme.sme_iCurrentLatent = -1;
  sme.sme_iCurrentState = iState;
  sme.sme_slBasePointer = -1;
  sme.sme_iReturnLabel = -1;
}

void CStateManager::Step(Time tmNew) {
  stm_tmCurrentTime = tmNew;
  CEntryList &enl = stm_enlEntries;
  while (enl.enl_iHead != -1 && enl.enl_asmeEntries[enl.enl_iHead].sme_tmNextThink.value <= tmNew.value) {
    stm_smeCurrentEntry = enl.enl_asmeEntries[enl.enl_iHead];
    enl.Remove(enl.enl_iHead);
    stm_bCurrentEntityStateChanged = FALSE;
    Dispatch();
  }
  stm_smeCurrentEntry = CSMEntry();
  stm_bCurrentEntityStateChanged = FALSE;
}

void CStateManager::Dispatch(void) {
  const CMetaHandle mh = stm_smeCurrentEntry.sme_mhObject;
  void *pvObject = hdlHandleToPointer(mh.mh_ulHandle);
  // An object deleted since it was scheduled has nothing left to run.
  if (pvObject == nullptr) return;
  CDataType *pdtClass = mh.mh_pdtType;
  const INDEX iState = stm_smeCurrentEntry.sme_iCurrentState;
  const SLONG slLabel = LabelPosition(pdtClass, iState, stm_smeCurrentEntry.sme_iCurrentLabel);
  if (slLabel < 0) {
    conError(strTranslate("ZODUScript.NoResumeLabel=Object of class %1 cannot resume: state %2 has no label %3.\n"),
             strFmt(ClassName(pdtClass), "q"), iState, stm_smeCurrentEntry.sme_iCurrentLabel);
    return;
  }
  const CMetaGlobal *pmgState = static_cast<CDataType_Struct *>(pdtClass)->dts_apmgStateTable[iState];
  CMachineScope ms;
  try {
    // The state's code sees the object as this, in a frame at the stack top;
    // in a latent, the frame where the latent was entered when it lies above.
    SLONG slBase = _vm_slSP + 3 * VM_SLOT_SIZE;
    if (stm_smeCurrentEntry.sme_iCurrentLatent != -1 && stm_smeCurrentEntry.sme_slBasePointer > slBase) {
      slBase = stm_smeCurrentEntry.sme_slBasePointer;
    }
    vmCheckStackRange(slBase, 0);
    _vm_slSP = slBase - 3 * VM_SLOT_SIZE;
    vmPushPointer(pvObject);
    vmPushValue(SQUAD(0));
    vmEnterFrame(0);
    _vm_pscmCurrent = reinterpret_cast<CScriptModule *>(pmgState->mg_pmodModule);
    _vm_slIP = slLabel;
    vmGetScriptVM()->Run();
    if (stm_bCurrentEntityStateChanged) CheckState(mh, pdtClass);
  } catch (const QuorvelEngine::CException &ex) {
    conError("%1\n", ex.GetMessage());
  }
}

void CStateManager::SetDesiredState(const CMetaHandle &mhObject, INDEX iState) {
  for (INDEX i = 0; i < stm_adesDesiredStates.Count(); i++) {
    if (stm_adesDesiredStates[i].des_mhObject.mh_ulHandle != mhObject.mh_ulHandle) continue;
    stm_adesDesiredStates[i].des_iDesiredState = iState;
    return;
  }
  CDesiredState &des = stm_adesDesiredStates.Push();
  des.des_mhObject = mhObject;
  des.des_iDesiredState = iState;
}

INDEX CStateManager::GetDesiredState(const CMetaHandle &mhObject) {
  for (INDEX i = 0; i < stm_adesDesiredStates.Count(); i++) {
    if (stm_adesDesiredStates[i].des_mhObject.mh_ulHandle == mhObject.mh_ulHandle) {
      return stm_adesDesiredStates[i].des_iDesiredState;
    }
  }
  CODEGUARD_FAILS(FALSE);
  return -2;
}

void CStateManager::SetDebugEntry(const CMetaHandle &mhObject, const CString &strText) {
  RemoveDebugEntry(mhObject);
  CStateDebugEntry &sde = stm_asdeDebugEntries.Push();
  sde.sde_mhObject = mhObject;
  sde.sde_strStackTrace = strText;
}

void CStateManager::RemoveDebugEntry(const CMetaHandle &mhObject) {
  // The last entry takes the removed one's place.
  for (INDEX i = 0; i < stm_asdeDebugEntries.Count(); i++) {
    if (stm_asdeDebugEntries[i].sde_mhObject.mh_ulHandle != mhObject.mh_ulHandle) continue;
    stm_asdeDebugEntries[i] = stm_asdeDebugEntries[stm_asdeDebugEntries.Count() - 1];
    stm_asdeDebugEntries.RemoveAt(stm_asdeDebugEntries.Count() - 1);
    return;
  }
}

CString dbgGetThinker(ULONG henEntity) {
  CStateManager *pstm = stmGetCurrentStateManager();
  if (pstm == nullptr) return CString("No state manager.");
  const CEntryList &enl = pstm->stm_enlEntries;
  for (INDEX i = enl.enl_iHead; i != -1; i = enl.enl_asmeEntries[i].sme_iNextEntry) {
    const CSMEntry &sme = enl.enl_asmeEntries[i];
    if (sme.sme_mhObject.mh_ulHandle != henEntity) continue;
    const DOUBLE dSeconds = timTimeToSeconds(timSubTime(sme.sme_tmNextThink, pstm->stm_tmCurrentTime));
    return strPrintF("%1 in %2s", sme.sme_idNextThinker.GetText(), strFmt(dSeconds, ".2f"));
  }
  return CString("No thinker");
}

CStateManager *stmGetCurrentStateManager(void) { return stm_pstmCurrent; }

void stmSetCurrentStateManager(CStateManager *pstm) { stm_pstmCurrent = pstm; }

MD_DECLARATIONS(Engine) {
  MD_VARIABLE(BOOL, dbg_bLogTransitionStack, MGF_COMPLETION)
  MD_VARIABLE(BOOL, dbg_bCallDebugFuncs, MGF_COMPLETION)
  MD_STRUCT(CSMEntry, 6)
    MD_MEMBER(CMetaHandle, sme_mhObject, 1, 0)
    MD_MEMBER(Time, sme_tmNextThink, 2, 0)
    MD_MEMBER(INDEX, sme_iCurrentState, 3, 0)
    MD_MEMBER(INDEX, sme_iCurrentLabel, 10, 0)
    MD_MEMBER(INDEX, sme_iCurrentLatent, 5, 0)
    MD_MEMBER(SLONG, sme_slBasePointer, 6, 0)
    MD_MEMBER(SLONG, sme_iReturnLabel, 7, 0)
    MD_MEMBER(INDEX, sme_iNextEntry, 8, 0)
    MD_MEMBER(INDEX, sme_iPrevEntry, 9, 0)
    MD_MEMBER(SLONG, sme_slTypeOffset, 11, 0)
    MD_MEMBER(IDENT, sme_idNextThinker, 12, 0)
  MD_END_CLASS()
  MD_STRUCT(CEntryList, 1)
    MD_MEMBER(CStaticStackArray<CSMEntry>, enl_asmeEntries, 1, 0)
    MD_MEMBER(CStaticStackArray<INDEX>, enl_aiFreeSlots, 2, 0)
    MD_MEMBER(INDEX, enl_iHead, 3, 0)
    MD_MEMBER(INDEX, enl_iTail, 4, 0)
  MD_END_CLASS()
  MD_STRUCT(CStateDebugEntry, 1)
    MD_MEMBER(CMetaHandle, sde_mhObject, 1, 0)
    MD_MEMBER(CString, sde_strStackTrace, 2, 0)
  MD_END_CLASS()
  MD_STRUCT(CDesiredState, 1)
    MD_MEMBER(CMetaHandle, des_mhObject, 1, 0)
    MD_MEMBER(INDEX, des_iDesiredState, 2, 0)
  MD_END_CLASS()
  MD_STRUCT(CStateManager, 7)
    MD_MEMBER(Time, stm_tmCurrentTime, 1, 0)
    MD_MEMBER(CSMEntry, stm_smeCurrentEntry, 9, 0)
    MD_MEMBER(BOOL, stm_bCurrentEntityStateChanged, 12, 0)
    MD_MEMBER(CEntryList, stm_enlEntries, 10, 0)
    MD_MEMBER(CStaticStackArray<CStateDebugEntry>, stm_asdeDebugEntries, 13, 0)
    MD_MEMBER(CStaticStackArray<CDesiredState>, stm_adesDesiredStates, 14, 0)
  MD_END_CLASS()
}
