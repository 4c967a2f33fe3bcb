#include "engine/macro/macro_domain.h"

#include <vector>

#include "core/errors/code_guard.h"
#include "core/handles/handles.h"
#include "core/meta/types/declare.h"
#include "engine/macro/macro_event_expression.h"
#include "engine/macro/macro_interpreter.h"
#include "engine/world/world.h"

CMacroDomain::CMacroDomain(void) { md_ateEvents.SetGrowStep(16); }

namespace {
CMacroDomain *CurrentDomain(void) {
  CWorld *pwo = wldGetCurrentWorld();
  return pwo != nullptr ? pwo->wo_pmdMacro : nullptr;
}
}  // namespace

namespace {
// Indexes every record; with two of one ID the index stays empty, and the
// records are scanned as long as that lasts.
BOOL IndexWaits(CMacroDomain &md) {
  md.md_wpPositionOfID.Clear();
  const CStaticStackArray<CThreadEvent> &ate = md.md_ateEvents;
  for (INDEX i = 0; i < ate.Count(); i++) {
    if (!md.md_wpPositionOfID.Insert(ate[i].te_ulEventID, i)) {
      md.md_wpPositionOfID.Clear();
      return FALSE;
    }
  }
  return TRUE;
}

BOOL IsIndexed(const CMacroDomain &md) { return md.md_wpPositionOfID.Count() == md.md_ateEvents.Count(); }

BOOL IsWait(const CThreadEvent &te, CMacroThread *pmtThread, IDENT idEvent, ULONG ulEventID) {
  // The ID first: it is the cheapest test and tells the records apart.
  return te.te_ulEventID == ulEventID && te.te_idEvent == idEvent && te.te_hThread.Get() == pmtThread;
}

// The position of the first record of the wait; -1 when there is none.
INDEX FindWait(CMacroDomain &md, CMacroThread *pmtThread, IDENT idEvent, ULONG ulEventID) {
  const CStaticStackArray<CThreadEvent> &ate = md.md_ateEvents;
  const BOOL bIndexed = IsIndexed(md) || IndexWaits(md);
  if (bIndexed) {
    // The IDs are unique: the one record of the ID is the first.
    const INDEX i = md.md_wpPositionOfID.Find(ulEventID);
    if (i >= 0 && i < ate.Count() && ate[i].te_ulEventID == ulEventID) {
      return IsWait(ate[i], pmtThread, idEvent, ulEventID) ? i : -1;
    }
  }
  for (INDEX i = 0; i < ate.Count(); i++) {
    if (!IsWait(ate[i], pmtThread, idEvent, ulEventID)) continue;
    // Not where the index has it: the records changed behind its back, and
    // it is built again at the next use.
    if (bIndexed) md.md_wpPositionOfID.Clear();
    return i;
  }
  return -1;
}
}  // namespace

ULONG macRegisterEventWait(CObject *pobObject, CMacroThread *pmtThread, IDENT idEvent) {
  return macRegisterEventWait(Handle<CObject>(pobObject), Handle<CMacroThread>(pmtThread), idEvent);
}

ULONG macRegisterEventWait(Handle<CObject> hobObject, Handle<CMacroThread> hThread, IDENT idEvent) {
  CMacroDomain *pmd = CurrentDomain();
  if (CODEGUARD_FAILS(pmd != nullptr)) return ULONG(-1);
  const BOOL bIndexed = IsIndexed(*pmd);
  // Thousands of threads may wait at once: the records grow by half.
  CThreadEvent &te = pmd->md_ateEvents.PushGrowing();
  te.te_hobObject = hobObject;
  te.te_hThread = hThread;
  te.te_idEvent = idEvent;
  te.te_ulEventID = ++pmd->md_ulUniqueEventID;
  if (bIndexed && !pmd->md_wpPositionOfID.Insert(te.te_ulEventID, pmd->md_ateEvents.Count() - 1)) {
    pmd->md_wpPositionOfID.Clear();
  }
  return te.te_ulEventID;
}

void macUnregisterEventWait(CMacroThread *pmtThread, IDENT idEvent, ULONG ulEventID) {
  CMacroDomain *pmd = CurrentDomain();
  if (CODEGUARD_FAILS(pmd != nullptr)) return;
  CStaticStackArray<CThreadEvent> &ate = pmd->md_ateEvents;
  const INDEX i = FindWait(*pmd, pmtThread, idEvent, ulEventID);
  if (i == -1) return;
  // The last record takes the place of the removed one.
  const BOOL bIndexed = IsIndexed(*pmd);
  const INDEX iLast = ate.Count() - 1;
  ate[i] = ate[iLast];
  ate.RemoveAt(iLast);
  if (!bIndexed) return;
  pmd->md_wpPositionOfID.Erase(ulEventID);
  if (i != iLast) pmd->md_wpPositionOfID.Set(ate[i].te_ulEventID, i);
}

namespace {
// The threads waiting for the sender's event, each once, in the order of
// their first record.
std::vector<Handle<CMacroThread>> ListWaitingThreads(const CMacroDomain &md, ULONG ulSender, IDENT idEvent) {
  std::vector<Handle<CMacroThread>> ahThreads;
  // The sender is compared by its handle: a record's handle names the sender
  // exactly when it resolves to it. A thread that went is left out when its
  // turn comes.
  const CStaticStackArray<CThreadEvent> &ate = md.md_ateEvents;
  if (ulSender == 0) return ahThreads;
  ahThreads.reserve(size_t(ate.Count()));
  for (INDEX i = 0; i < ate.Count(); i++) {
    const CThreadEvent &te = ate[i];
    if (te.te_hobObject.GetHandle() == ulSender && te.te_idEvent == idEvent && !te.te_hThread.IsNull()) {
      ahThreads.push_back(te.te_hThread);
    }
  }
  if (ahThreads.size() < 2) return ahThreads;
  // A thread with several waits for the event is listed at its first: the
  // handles seen so far sit in an open-addressed table twice the list's size.
  size_t ctSlots = 4;
  while (ctSlots < ahThreads.size() * 2) ctSlots *= 2;
  std::vector<ULONG> aulSeen(ctSlots, 0);
  size_t ctKept = 0;
  for (size_t i = 0; i < ahThreads.size(); i++) {
    const ULONG ulThread = ahThreads[i].GetHandle();
    size_t iSlot = hdlHashHandle(ulThread) & (ctSlots - 1);
    while (aulSeen[iSlot] != 0 && aulSeen[iSlot] != ulThread) iSlot = (iSlot + 1) & (ctSlots - 1);
    if (aulSeen[iSlot] == ulThread) continue;
    aulSeen[iSlot] = ulThread;
    ahThreads[ctKept++] = ahThreads[i];
  }
  ahThreads.resize(ctKept);
  return ahThreads;
}

// A delivery to many waiting threads runs each once, and their state lies
// all over the heap. While one thread runs, the state of those next in turn
// is fetched into the cache, in four stages a thread apart, each reading
// what the stage before brought in: the thread, its lists, what they hold,
// and what that holds in turn (the variables' values, the waits of its event
// conditions).
const size_t _ctListedFetched = 4;

template <class T> void FetchList(const CDynamicContainer<T> &c) {
  if (c.Count() > 0) __builtin_prefetch(&c[0]);
}

template <class T> void FetchListed(const CDynamicContainer<T> &c) {
  for (INDEX i = 0; i < c.Count() && size_t(i) < _ctListedFetched; i++) __builtin_prefetch(c[i]);
}

void FetchHeld(const CMacroThread &mt) {
  const CDynamicContainer<CMacroVariableInstance> &cVariables = mt.mt_cVariables;
  for (INDEX i = 0; i < cVariables.Count() && size_t(i) < _ctListedFetched; i++) {
    __builtin_prefetch(cVariables[i]->mvi_vntValue.vnt_pviVariantImp);
  }
  const CDynamicContainer<CMacroExpressionInstance> &cExpressions = mt.mt_ceiExpressions;
  CDataType *pdtEvent = mdGetType<CEventBoolExpressionInstance>();
  for (INDEX i = 0; i < cExpressions.Count() && size_t(i) < _ctListedFetched; i++) {
    if (cExpressions[i]->mdGetDataType() != pdtEvent) continue;
    const CEventBoolExpressionInstance &ebei = *static_cast<const CEventBoolExpressionInstance *>(cExpressions[i]);
    __builtin_prefetch(ebei.ebei_cArrrayMemberFulfillment.ssa_saStorage.sa_pArray);
  }
}

void FetchAhead(const std::vector<Handle<CMacroThread>> &ahThreads, size_t iNext) {
  const size_t ct = ahThreads.size();
  if (iNext + 3 < ct) {
    const char *pch = reinterpret_cast<const char *>(ahThreads[iNext + 3].Get());
    for (size_t i = 0; pch != nullptr && i < sizeof(CMacroThread); i += 64) __builtin_prefetch(pch + i);
  }
  if (iNext + 2 < ct) {
    if (const CMacroThread *pmt = ahThreads[iNext + 2].Get()) {
      FetchList(pmt->mt_cVariables);
      FetchList(pmt->mt_ceiExpressions);
    }
  }
  if (iNext + 1 < ct) {
    if (const CMacroThread *pmt = ahThreads[iNext + 1].Get()) {
      FetchListed(pmt->mt_cVariables);
      FetchListed(pmt->mt_ceiExpressions);
    }
  }
  if (iNext < ct) {
    if (const CMacroThread *pmt = ahThreads[iNext].Get()) FetchHeld(*pmt);
  }
}
}  // namespace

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
    const std::vector<Handle<CMacroThread>> ahThreads = ListWaitingThreads(*pmd, mac_hobLastEventSender, idEvent);
    for (size_t i = 0; i < ahThreads.size(); i++) {
      FetchAhead(ahThreads, i + 1);
      CMacroThread *pmt = ahThreads[i].Get();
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
