// The console's views of the state machines: an entity's state, and the
// state of every scheduled object.

#include "core/format/print.h"
#include "core/handles/handles.h"
#include "core/log/console.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/objects/object.h"
#include "engine/script/bytecode.h"
#include "engine/script/class_functions.h"
#include "engine/world/state_manager.h"

namespace {
// The name of the class's state, quoted; the empty text when it has none.
CString StateName(CDataType *pdtClass, INDEX iState) {
  const CDataType *pdtState = scrGetClassState(pdtClass, iState);
  return strPrintF("%1", strFmt(pdtState != nullptr ? pdtState->GetName().GetText() : "", "q"));
}
}  // namespace

void dbgDumpEntityState(ULONG henEntity) {
  CObject *pobj = static_cast<CObject *>(hdlHandleToPointer(henEntity));
  if (pobj == nullptr) {
    conDebug("Access to invalid handle detected.\n");
    return;
  }
  CDataType *pdtClass = pobj->mdGetDataType();
  // The state word lies one pointer past the start of the class's adapter data, the same place
  // GotoStateNow writes it.
  const UBYTE *pubState = reinterpret_cast<const UBYTE *>(pobj) + scrGetAdapterDataOffset(pdtClass) + sizeof(void *);
  const INDEX iState = vmLoad<INDEX>(pubState);
  // -1 is the regular mark for no state, so it is sorted out before the range check, which would
  // call it invalid.
  if (iState == -1) {
    conDebug("Entity %1 is not in a state.\n", henEntity);
    return;
  }
  if (iState < 0 || iState >= scrGetStateCount(pdtClass)) {
    conDebug("Entity %1 is in an invalid state.\n", henEntity);
    return;
  }
  CStateManager *pstm = stmGetCurrentStateManager();
  const char *strActive = "";
  if (pstm != nullptr) {
    // Active means that the schedule holds an entry for this handle and class. The manager's Step
    // takes an entry out before dispatching it, so an object dumped from its own running script
    // shows as inactive unless it has been scheduled again.
    strActive = pstm->stm_enlEntries.Find(henEntity, pdtClass) != -1 ? "(Active)" : "(Inactive)";
  }
  conDebug("Entity %1 (class: %2) is in state: %3  %4.\n", henEntity, strFmt(pdtClass->GetName().GetText(), "q"),
           StateName(pdtClass, iState), strActive);
}

void dbgDumpStates(void) {
  CStateManager *pstm = stmGetCurrentStateManager();
  if (pstm == nullptr) return;
  const CEntryList &enl = pstm->stm_enlEntries;
  // Follows the links from the head, which gives the order of the next think times and passes over
  // free slots in the array.
  for (INDEX i = enl.enl_iHead; i != -1; i = enl.enl_asmeEntries[i].sme_iNextEntry) {
    const CSMEntry &sme = enl.enl_asmeEntries[i];
    CDataType *pdtClass = sme.sme_mhObject.mh_pdtType;
    const CString strClass = strPrintF("%1", strFmt(pdtClass != nullptr ? pdtClass->GetName().GetText() : "", "q"));
    // Taken from the schedule entry, not from the object's state word, so the object need not be
    // resolved. Here -1 also counts as invalid.
    const INDEX iState = sme.sme_iCurrentState;
    if (iState < 0 || iState >= scrGetStateCount(pdtClass)) {
      conDebug("Entity of class: %1, handle: %2 is in an invalid state.\n", strClass,
               strFmt(sme.sme_mhObject.mh_ulHandle, "#08X"));
    } else {
      conDebug("Entity of class: %1, handle: %2 is in state: %3 (Active).\n", strClass,
               strFmt(sme.sme_mhObject.mh_ulHandle, "#08X"), StateName(pdtClass, iState));
    }
  }
}
