#include "engine/macro/macro_domain.h"

#include <vector>

#include "core/errors/code_guard.h"
#include "core/handles/handles.h"
#include "core/meta/types/declare.h"
#include "engine/macro/macro_interpreter.h"
#include "engine/world/world.h"

CMacroDomain::CMacroDomain(void) { md_ateEvents.SetGrowStep(16); }

namespace {
CMacroDomain *CurrentDomain(void) {
  CWorld *pwo = wldGetCurrentWorld();
  return pwo != nullptr ? pwo->wo_pmdMacro : nullptr;
}
}  // namespace

ULONG macRegisterEventWait(CObject *pobObject, CMacroThread *pmtThread, IDENT idEvent) {
  CMacroDomain *pmd = CurrentDomain();
  if (CODEGUARD_FAILS(pmd != nullptr)) return ULONG(-1);
  CThreadEvent &te = pmd->md_ateEvents.Push();
  te.te_hobObject = pobObject;
  te.te_hThread = pmtThread;
  te.te_idEvent = idEvent;
  te.te_ulEventID = ++pmd->md_ulUniqueEventID;
  return te.te_ulEventID;
}

void macUnregisterEventWait(CMacroThread *pmtThread, IDENT idEvent, ULONG ulEventID) {
  CMacroDomain *pmd = CurrentDomain();
  if (CODEGUARD_FAILS(pmd != nullptr)) return;
  CStaticStackArray<CThreadEvent> &ate = pmd->md_ateEvents;
  for (INDEX i = 0; i < ate.Count(); i++) {
    const CThreadEvent &te = ate[i];
    if (te.te_hThread.Get() != pmtThread || te.te_idEvent != idEvent || te.te_ulEventID != ulEventID) continue;
    ate[i] = ate[ate.Count() - 1];
    ate.RemoveAt(ate.Count() - 1);
    return;
  }
}

void macDeliverEvent(CObject *pobSender, IDENT idEvent) {
  if (macIsClientSide()) return;
  const IDENT idEventBefore = mac_idCurrentEvent;
  CObject *pobSenderBefore = mac_pobCurrentEventSender;
  mac_idCurrentEvent = idEvent;
  mac_pobCurrentEventSender = pobSender;
  mac_pobLastEventSender = pobSender;
  mac_hobLastEventSender = hdlPointerToHandle(pobSender);
  CMacroDomain *pmd = CurrentDomain();
  if (!CODEGUARD_FAILS(pmd != nullptr)) {
    // The list is made first: waits registered while the threads run are
    // not part of this delivery.
    std::vector<Handle<CMacroThread>> ahThreads;
    for (INDEX i = 0; i < pmd->md_ateEvents.Count(); i++) {
      const CThreadEvent &te = pmd->md_ateEvents[i];
      if (te.te_idEvent != idEvent || te.te_hobObject.Get() != pobSender || pobSender == nullptr) continue;
      CMacroThread *pmt = te.te_hThread.Get();
      if (pmt == nullptr) continue;
      BOOL bListed = FALSE;
      for (const Handle<CMacroThread> &h : ahThreads) bListed |= h.GetHandle() == te.te_hThread.GetHandle();
      if (!bListed) ahThreads.push_back(te.te_hThread);
    }
    for (const Handle<CMacroThread> &h : ahThreads) {
      CMacroThread *pmt = h.Get();
      if (pmt != nullptr) pmt->Execute();
    }
  }
  mac_idCurrentEvent = idEventBefore;
  mac_pobCurrentEventSender = pobSenderBefore;
}

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CThreadEvent, 1)
    MD_MEMBER(Handle<CObject>, te_hobObject, 1, 0)
    MD_MEMBER(Handle<CMacroThread>, te_hThread, 2, 0)
    MD_MEMBER(IDENT, te_idEvent, 3, 0)
    MD_MEMBER(ULONG, te_ulEventID, 4, 0)
  MD_END_CLASS()
  MD_STRUCT(CMacroDomain, 1)
    MD_MEMBER(CStaticStackArray<CThreadEvent>, md_ateEvents, 1, 0)
    MD_MEMBER(ULONG, md_ulUniqueEventID, 2, 0)
  MD_END_CLASS()
}
