#include "engine/world/state_manager.h"

#include "core/meta/types/declare.h"
#include "core/meta/script/script_stack.h"

namespace {
CStateManager *stm_pstmCurrent = nullptr;

// The object's own script is running: end and suspend the run, so that the
// machine returns to its caller instead of executing for a removed object.
void StopRunningScript(void) {
  _vm_bEnd = TRUE;
  _vm_bSuspend = TRUE;
}

BOOL SameObject(const CMetaHandle &mhA, const CMetaHandle &mhB) {
  return mhA.mh_ulHandle == mhB.mh_ulHandle && mhA.mh_pdtType == mhB.mh_pdtType;
}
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

void CEntryList::Remove(INDEX iEntry) {
  CSMEntry &sme = enl_asmeEntries[iEntry];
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
  enl_aiFreeSlots.Push(iEntry);
}

// Neutral until the state machines exist: scheduling, state changes,
// latents, desired states and the debug dumps come with them.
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
  // Debug entries are matched by handle alone; the last takes the removed
  // one's place.
  for (INDEX i = 0; i < stm_asdeDebugEntries.Count(); i++) {
    if (stm_asdeDebugEntries[i].sde_mhObject.mh_ulHandle != mhObject.mh_ulHandle) continue;
    stm_asdeDebugEntries[i] = stm_asdeDebugEntries[stm_asdeDebugEntries.Count() - 1];
    stm_asdeDebugEntries.RemoveAt(stm_asdeDebugEntries.Count() - 1);
    break;
  }
  if (mhObject.mh_ulHandle != 0 && SameObject(stm_smeCurrentEntry.sme_mhObject, mhObject)) StopRunningScript();
}

CStateManager *stmGetCurrentStateManager(void) { return stm_pstmCurrent; }

void stmSetCurrentStateManager(CStateManager *pstm) { stm_pstmCurrent = pstm; }

MD_DECLARATIONS(Engine) {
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
