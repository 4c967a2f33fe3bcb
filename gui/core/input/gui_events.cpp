/*
 * Keeps callback entries per GUI object and calls them when an event fires. The free functions
 * find the object's holder, report a missing one, and pass the call to the holder, whose typed
 * methods share the templates below. Unsubscribing only marks an entry and lists its holder for
 * the purge. The list and the count of running firings are shared by all holders, so marked
 * entries go away only after the outermost firing, whichever object it belongs to.
 */
#include "gui/core/input/gui_events.h"

#include "core/errors/code_guard.h"
#include "core/handles/handles.h"
#include "core/meta/types/declare.h"
#include "gui/core/nodes/gui_object.h"

namespace {
constexpr INDEX ICE_GROW_STEP = 16;

// Shared by every holder: how many firings run on the call stack, and the
// holders that have marked entries (weak handles: a holder may die first).
struct GuiEventState {
  // A callback that fires another event, on this or another object, raises this to 2. Entries may
  // be removed only at 0.
  INDEX ges_ctDispatchDepth = 0;
  // The same holder can stand here several times, once for each unsubscription since the last
  // purge.
  CStaticStackArray<ULONG> ges_aulPurge;
};

// A function-local static is built on first use, so the state is ready however early the first
// call comes.
GuiEventState &EventState(void) {
  static GuiEventState ges;
  return ges;
}

BOOL IsEmpty(IDENT id) { return id.GetText()[0] == 0; }

// One body serves every entry class: pmCallback names the field that holds the callback of that
// class. Nothing checks for duplicates, so subscribing the same triple twice makes it run twice
// per firing.
template <class ICE, class Callback>
void AddEntry(CStaticStackArray<ICE> &aice, IDENT idEvent, void *pvReceiver, Callback ICE::*pmCallback, Callback pf,
              const char *strDesc) {
  ICE &ice = aice.Push();
  ice.bice_idEvent = idEvent;
  ice.bice_bDeleted = FALSE;
  ice.bice_pvReceiver = pvReceiver;
  ice.bice_strDesc = strDesc != nullptr ? strDesc : "";
  ice.*pmCallback = pf;
}

template <class ICE, class Callback>
void MarkEntry(CICEHolder *piceh, CStaticStackArray<ICE> &aice, IDENT idEvent, void *pvReceiver,
               Callback ICE::*pmCallback, Callback pf) {
  // Listed even when nothing matches: the purge skips clean holders cheaply.
  EventState().ges_aulPurge.Push(hdlPointerToHandle(piceh));
  // Stops at the first live match, so a triple subscribed twice needs two unsubscriptions. Entries
  // already marked are passed over, which lets the second call reach the second entry.
  for (INDEX i = 0; i < aice.Count(); i++) {
    ICE &ice = aice[i];
    if (!ice.bice_bDeleted && ice.bice_idEvent == idEvent && ice.bice_pvReceiver == pvReceiver &&
        ice.*pmCallback == pf) {
      ice.bice_bDeleted = TRUE;
      return;
    }
  }
}

// Visits the list by index, re-reading count and storage before each visit,
// so that callbacks may append (visited in this firing) and mark (skipped
// from then on). Nothing moves entries while any firing runs.
template <class ICE, class Call> ULONG Dispatch(CStaticStackArray<ICE> &aice, IDENT idEvent, Call call) {
  // The depth comes down also when a callback throws, or no list would
  // ever be purged again.
  struct DepthScope {
    INDEX &ds_ct;
    explicit DepthScope(INDEX &ct) : ds_ct(ct) { ds_ct++; }
    ~DepthScope(void) { ds_ct--; }
    DepthScope(const DepthScope &) = delete;
    DepthScope &operator=(const DepthScope &) = delete;
  };
  // Every matching entry is called even after one has returned non-zero; results 1 and 4 come back
  // as 5.
  ULONG ulResult = 0;
  {
    // The inner block ends the scope before the purge below. With the depth still raised, that
    // purge would return without doing anything.
    const DepthScope ds(EventState().ges_ctDispatchDepth);
    // The holder must outlive the loop, because the list is read again after each callback.
    for (INDEX i = 0; i < aice.Count(); i++) {
      const ICE &ice = aice[i];
      if (ice.bice_bDeleted || ice.bice_idEvent != idEvent) continue;
      // The entry may move while its callback appends: pass copies.
      ulResult |= call(ice);
    }
  }
  // In a nested firing the depth is still above 0 and this does nothing; the outermost one does
  // the removal. A callback that throws skips this line, and the marks wait for the next purge.
  guiPurgeEventHolders();
  return ulResult;
}

// Runs from the end because a removal shifts the later entries down. With 1 and 2 marked, going
// forward would remove 1, move the old 2 into its place and step past it.
template <class ICE> void RemoveMarked(CStaticStackArray<ICE> &aice) {
  for (INDEX i = aice.Count() - 1; i >= 0; i--) {
    if (aice[i].bice_bDeleted) aice.RemoveAt(i);
  }
}

// Appends without clearing aidOut. If it was empty at the start, positions in it match the entry
// indices of the list.
template <class ICE> void ListIdentifiers(const CStaticStackArray<ICE> &aice, CStaticStackArray<IDENT> &aidOut) {
  for (INDEX i = 0; i < aice.Count(); i++) aidOut.Push(aice[i].bice_idEvent);
}

// The entry of a list, or null.
template <class ICE> const CBaseICE *EntryAt(const CStaticStackArray<ICE> &aice, INDEX i) {
  // The pointer leads into the list's storage, so use it before anything is added or removed.
  return i >= 0 && i < aice.Count() ? &aice[i] : nullptr;
}

// A null object gives a null holder, so the callers' single guard covers both cases.
CICEHolder *HolderOf(CGuiObject *pgo) {
  if (pgo == nullptr) return nullptr;
  return guiGetObjectEventHolder(pgo);
}
}  // namespace

// The destructor is pure virtual, yet derived destructors still call it, so it needs a body.
CBaseICE::~CBaseICE(void) {}

CICEHolder::CICEHolder(void) {
  iceh_csice.SetGrowStep(ICE_GROW_STEP);
  iceh_cpice.SetGrowStep(ICE_GROW_STEP);
  iceh_cmice.SetGrowStep(ICE_GROW_STEP);
  iceh_ckice.SetGrowStep(ICE_GROW_STEP);
}

// CODEGUARD_FAILS takes the condition that must hold and is true when it does not, so a bad
// argument leaves the list untouched.
void CICEHolder::AddSimple(IDENT idEvent, void *pvReceiver, GuiSimpleCallback pf, const char *strDesc) {
  if (CODEGUARD_FAILS(!IsEmpty(idEvent) && pf != nullptr)) return;
  AddEntry(iceh_csice, idEvent, pvReceiver, &CSimpleICE::sice_pfCallback, pf, strDesc);
}

void CICEHolder::AddPaint(IDENT idEvent, void *pvReceiver, GuiPaintCallback pf, const char *strDesc) {
  if (CODEGUARD_FAILS(!IsEmpty(idEvent) && pf != nullptr)) return;
  AddEntry(iceh_cpice, idEvent, pvReceiver, &CPaintICE::pice_pfCallback, pf, strDesc);
}

void CICEHolder::AddMouse(IDENT idEvent, void *pvReceiver, GuiMouseCallback pf, const char *strDesc) {
  if (CODEGUARD_FAILS(!IsEmpty(idEvent) && pf != nullptr)) return;
  AddEntry(iceh_cmice, idEvent, pvReceiver, &CMouseICE::mice_pfCallback, pf, strDesc);
}

void CICEHolder::RemoveSimple(IDENT idEvent, void *pvReceiver, GuiSimpleCallback pf) {
  if (CODEGUARD_FAILS(!IsEmpty(idEvent) && pf != nullptr)) return;
  // The entry stops being called at once, even in a firing under way, but keeps its place in the
  // list until a purge.
  MarkEntry(this, iceh_csice, idEvent, pvReceiver, &CSimpleICE::sice_pfCallback, pf);
}

void CICEHolder::RemoveMouse(IDENT idEvent, void *pvReceiver, GuiMouseCallback pf) {
  if (CODEGUARD_FAILS(!IsEmpty(idEvent) && pf != nullptr)) return;
  MarkEntry(this, iceh_cmice, idEvent, pvReceiver, &CMouseICE::mice_pfCallback, pf);
}

ULONG CICEHolder::DispatchSimple(IDENT idEvent, CGuiObject *pgo) {
  // The callback and receiver are read out of the entry before the call is made. Nothing may touch
  // ice after that, since a subscription made inside the callback can move the storage.
  return Dispatch(iceh_csice, idEvent, [&](const CSimpleICE &ice) {
    const GuiSimpleCallback pf = ice.sice_pfCallback;
    return pf(ice.bice_pvReceiver, pgo);
  });
}

ULONG CICEHolder::DispatchPaint(IDENT idEvent, CGuiObject *pgo, CDrawPort *pdp) {
  return Dispatch(iceh_cpice, idEvent, [&](const CPaintICE &ice) {
    const GuiPaintCallback pf = ice.pice_pfCallback;
    return pf(ice.bice_pvReceiver, pgo, pdp);
  });
}

ULONG CICEHolder::DispatchMouse(IDENT idEvent, CGuiObject *pgo, MouseEventType met, Vector2l *pvPoint) {
  return Dispatch(iceh_cmice, idEvent, [&](const CMouseICE &ice) {
    const GuiMouseCallback pf = ice.mice_pfCallback;
    // All callbacks get the same pvPoint, so a change one makes to the point is seen by those
    // after it.
    return pf(ice.bice_pvReceiver, pgo, met, pvPoint);
  });
}

ULONG CICEHolder::DispatchKeyboard(IDENT idEvent, CGuiObject *pgo, KeyboardEventType ket, SLONG slKey, SLONG slRepeat) {
  return Dispatch(iceh_ckice, idEvent, [&](const CKeyboardICE &ice) {
    const GuiKeyboardCallback pf = ice.kice_pfCallback;
    return pf(ice.bice_pvReceiver, pgo, ket, slKey, slRepeat);
  });
}

// Must not run during a firing: removals shift the indices that Dispatch is walking.
// guiPurgeEventHolders checks the depth before calling it.
void CICEHolder::RemoveDeleted(void) {
  RemoveMarked(iceh_csice);
  RemoveMarked(iceh_cpice);
  RemoveMarked(iceh_cmice);
  RemoveMarked(iceh_ckice);
}

void guiSubscribeEvent(CGuiObject *pgo, IDENT idEvent, void *pvReceiver, GuiSimpleCallback pf, const char *strDesc) {
  CICEHolder *piceh = HolderOf(pgo);
  if (CODEGUARD_FAILS(piceh != nullptr)) return;
  piceh->AddSimple(idEvent, pvReceiver, pf, strDesc);
}

void guiSubscribeObjectEvent(CGuiObject *pgo, IDENT idEvent, void *pvReceiver, GuiSimpleCallback pf,
                             const char *strDesc) {
  guiSubscribeEvent(pgo, idEvent, pvReceiver, pf, strDesc);
}

void guiSubscribePaintEvent(CGuiObject *pgo, IDENT idEvent, void *pvReceiver, GuiPaintCallback pf,
                            const char *strDesc) {
  CICEHolder *piceh = HolderOf(pgo);
  if (CODEGUARD_FAILS(piceh != nullptr)) return;
  piceh->AddPaint(idEvent, pvReceiver, pf, strDesc);
}

void guiSubscribeMouseEvent(CGuiObject *pgo, IDENT idEvent, void *pvReceiver, GuiMouseCallback pf,
                            const char *strDesc) {
  CICEHolder *piceh = HolderOf(pgo);
  if (CODEGUARD_FAILS(piceh != nullptr)) return;
  piceh->AddMouse(idEvent, pvReceiver, pf, strDesc);
}

// The identifier, receiver and callback must equal those given when subscribing; the description
// plays no part.
void guiUnsubscribeEvent(CGuiObject *pgo, IDENT idEvent, void *pvReceiver, GuiSimpleCallback pf) {
  CICEHolder *piceh = HolderOf(pgo);
  if (CODEGUARD_FAILS(piceh != nullptr)) return;
  piceh->RemoveSimple(idEvent, pvReceiver, pf);
}

void guiUnsubscribeObjectEvent(CGuiObject *pgo, IDENT idEvent, void *pvReceiver, GuiSimpleCallback pf) {
  guiUnsubscribeEvent(pgo, idEvent, pvReceiver, pf);
}

void guiUnsubscribeMouseEvent(CGuiObject *pgo, IDENT idEvent, void *pvReceiver, GuiMouseCallback pf) {
  CICEHolder *piceh = HolderOf(pgo);
  if (CODEGUARD_FAILS(piceh != nullptr)) return;
  piceh->RemoveMouse(idEvent, pvReceiver, pf);
}

ULONG guiFireEvent(CGuiObject *pgo, IDENT idEvent) {
  CICEHolder *piceh = HolderOf(pgo);
  // The 0 for a missing holder looks the same to the caller as an event nobody handled.
  if (CODEGUARD_FAILS(piceh != nullptr)) return 0;
  return piceh->DispatchSimple(idEvent, pgo);
}

ULONG guiFireEventImpl(CGuiObject *pgo, IDENT idEvent) { return guiFireEvent(pgo, idEvent); }

ULONG guiFirePaintEvent(CGuiObject *pgo, IDENT idEvent, CDrawPort *pdp) {
  CICEHolder *piceh = HolderOf(pgo);
  if (CODEGUARD_FAILS(piceh != nullptr)) return 0;
  return piceh->DispatchPaint(idEvent, pgo, pdp);
}

ULONG guiFireMouseEvent(CGuiObject *pgo, IDENT idEvent, MouseEventType met, Vector2l *pvPoint) {
  CICEHolder *piceh = HolderOf(pgo);
  if (CODEGUARD_FAILS(piceh != nullptr)) return 0;
  return piceh->DispatchMouse(idEvent, pgo, met, pvPoint);
}

ULONG guiFireKeyboardEvent(CGuiObject *pgo, IDENT idEvent, KeyboardEventType ket, SLONG slKey, SLONG slRepeat) {
  CICEHolder *piceh = HolderOf(pgo);
  if (CODEGUARD_FAILS(piceh != nullptr)) return 0;
  return piceh->DispatchKeyboard(idEvent, pgo, ket, slKey, slRepeat);
}

void guiPurgeEventHolders(void) {
  GuiEventState &ges = EventState();
  // Returns with the list intact, so the holders stay queued for the outermost firing.
  if (ges.ges_ctDispatchDepth > 0) return;
  for (INDEX i = 0; i < ges.ges_aulPurge.Count(); i++) {
    // Resolving the handle gives null for a holder that died after it was listed. One listed twice
    // is harmless: the second pass finds no marks.
    CICEHolder *piceh = static_cast<CICEHolder *>(hdlHandleToPointer(ges.ges_aulPurge[i]));
    if (piceh != nullptr) piceh->RemoveDeleted();
  }
  // Emptied only after the whole walk, since every listed holder has now been dealt with.
  ges.ges_aulPurge.ssa_ctUsed = 0;
}

void guiListSubscribedEvents(const CICEHolder *piceh, GuiEventList gel, CStaticStackArray<IDENT> &aidOut) {
  if (CODEGUARD_FAILS(piceh != nullptr)) return;
  // A value outside the enum matches no case and leaves aidOut as it was.
  switch (gel) {
    case GEL_SIMPLE: return ListIdentifiers(piceh->iceh_csice, aidOut);
    case GEL_PAINT: return ListIdentifiers(piceh->iceh_cpice, aidOut);
    case GEL_MOUSE: return ListIdentifiers(piceh->iceh_cmice, aidOut);
    case GEL_KEYBOARD: return ListIdentifiers(piceh->iceh_ckice, aidOut);
  }
}

// iEntry counts marked entries too, as guiListSubscribedEvents does, so an index taken from there
// holds until a purge or removal.
CString guiGetEventDescription(const CICEHolder *piceh, GuiEventList gel, INDEX iEntry) {
  if (CODEGUARD_FAILS(piceh != nullptr)) return CString();
  // Stays null for an unknown list as well as for a bad index, so one guard below reports both.
  const CBaseICE *pice = nullptr;
  switch (gel) {
    case GEL_SIMPLE: pice = EntryAt(piceh->iceh_csice, iEntry); break;
    case GEL_PAINT: pice = EntryAt(piceh->iceh_cpice, iEntry); break;
    case GEL_MOUSE: pice = EntryAt(piceh->iceh_cmice, iEntry); break;
    case GEL_KEYBOARD: pice = EntryAt(piceh->iceh_ckice, iEntry); break;
  }
  if (CODEGUARD_FAILS(pice != nullptr)) return CString();
  return pice->bice_strDesc;
}

INDEX guiGetEventDispatchDepth(void) { return EventState().ges_ctDispatchDepth; }

// Counts list items, not distinct holders: two unsubscriptions from one object outside a firing
// give 2.
INDEX guiGetEventPurgeCount(void) { return EventState().ges_aulPurge.Count(); }

// Marked entries stay in their lists, still skipped, until their holder is listed and purged
// again.
void guiResetEventPurgeList(void) { EventState().ges_aulPurge.ssa_ctUsed = 0; }

// The receiver and callback pointers are not registered as members; they are addresses that mean
// something only in the running process. The four lists carry SMF_DONTSAVE.
MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CBaseICE, CObject, 1)
    MD_MEMBER(IDENT, bice_idEvent, 1, 0)
    MD_MEMBER(BOOL, bice_bDeleted, 2, 0)
    MD_MEMBER(CString, bice_strDesc, 3, 0)
  MD_END_CLASS()
  MD_CLASS(CSimpleICE, CBaseICE, 1)
  MD_END_CLASS()
  MD_CLASS(CPaintICE, CBaseICE, 1)
  MD_END_CLASS()
  MD_CLASS(CMouseICE, CBaseICE, 1)
  MD_END_CLASS()
  MD_CLASS(CKeyboardICE, CBaseICE, 1)
  MD_END_CLASS()
  MD_STRUCT(CICEHolder, 1)
    MD_MEMBER(CStaticStackArray<CSimpleICE>, iceh_csice, 1, SMF_DONTSAVE)
    MD_MEMBER(CStaticStackArray<CPaintICE>, iceh_cpice, 2, SMF_DONTSAVE)
    MD_MEMBER(CStaticStackArray<CMouseICE>, iceh_cmice, 3, SMF_DONTSAVE)
    MD_MEMBER(CStaticStackArray<CKeyboardICE>, iceh_ckice, 4, SMF_DONTSAVE)
  MD_END_CLASS()
}
