/*
 * Routes elapsed window-layer timers to timer objects through one table of records. guiSetTimer
 * obtains a system timer and files its ID with the object, and guiOnSystemTimer finds the record
 * by that ID and calls OnElapsed. A record stays after its timer elapses, so the timer runs until
 * it is killed. Starting and finding go by identifier and owner, killing by identifier and timer
 * object. A second table lists the callback timers that are deleted here rather than by whoever
 * set them.
 */
#include "gui/core/gui_timers.h"

#include "core/containers/static_stack_array.h"
#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "gui/core/gui_loop.h"
#include "gui/core/nodes/gui_object.h"
#include "platform/window/message_pump.h"

namespace {
// The window layer's class of plain timers.
constexpr SLONG TIMER_CLASS = 0;

struct TimerTables {
  CStaticStackArray<CTimerRecord> tt_atr;
  CStaticStackArray<CCallbackTimer *> tt_apctCallbacks;
  TimerTables(void) {
    tt_atr.SetGrowStep(16);
    tt_apctCallbacks.SetGrowStep(16);
  }
};

TimerTables &Tables(void) {
  static TimerTables tt;
  return tt;
}

INDEX FindByKey(IDENT idTimer, void *pvOwner) {
  CStaticStackArray<CTimerRecord> &atr = Tables().tt_atr;
  for (INDEX i = 0; i < atr.Count(); i++) {
    if (atr[i].tr_idOwnerID == idTimer && atr[i].tr_pvOwner == pvOwner) return i;
  }
  return -1;
}

// Fills the gap with the last record, so removal shifts nothing but changes the order: removing 1
// of 4 moves record 3 to index 1. Indices and references to records held across this call no
// longer hold.
void RemoveRecord(INDEX i) {
  CStaticStackArray<CTimerRecord> &atr = Tables().tt_atr;
  atr[i] = atr[atr.Count() - 1];
  atr.RemoveAt(atr.Count() - 1);
}
}  // namespace

CBaseTimer::~CBaseTimer(void) {}

SLONG CCallbackTimer::OnElapsed(IDENT idTimer) {
  if (CODEGUARD_FAILS(ct_pfCallback != nullptr)) return 0;
  // The callback may end this very timer through guiKillCallbackTimer, which deletes the object,
  // so no member is read after the call.
  ct_pfCallback(idTimer, ct_pvContext);
  return 1;
}

void guiSetTimer(CBaseTimer *pbt, FLOAT fInterval, IDENT idTimer, void *pvOwner) {
  if (guiGetWindowlessMode()) return;
  // A key already running is refused, not restarted; kill it first to change its interval. The
  // checks come before wndSetTimer, so a refused call leaves no system timer without a record.
  if (CODEGUARD_FAILS(pbt != nullptr && fInterval > 0.0f && idTimer != IDENT() && FindByKey(idTimer, pvOwner) < 0)) {
    return;
  }
  const SLONG slSystemID = wndSetTimer(fInterval, TIMER_CLASS);
  // Without a main window the layer has no timer to give (and says so).
  if (slSystemID < 0) return;
  CTimerRecord &tr = Tables().tt_atr.Push();
  tr.tr_fInterval = fInterval;
  tr.tr_idOwnerID = idTimer;
  tr.tr_ulSystemID = ULONG(slSystemID);
  tr.tr_pbtOwner = pbt;
  tr.tr_pvOwner = pvOwner;
}

void guiKillTimer(CBaseTimer *pbt, IDENT idTimer) {
  CStaticStackArray<CTimerRecord> &atr = Tables().tt_atr;
  INDEX iFound = -1;
  for (INDEX i = 0; i < atr.Count() && iFound < 0; i++) {
    // The owner takes no part here: if one object runs the same identifier for two owners, one
    // call stops just the first record found.
    if (atr[i].tr_idOwnerID == idTimer && atr[i].tr_pbtOwner == pbt) iFound = i;
  }
  // A timer set while windowed still stops; windowless, no timer was set.
  if (iFound < 0 && guiGetWindowlessMode()) return;
  if (CODEGUARD_FAILS(idTimer != IDENT() && iFound >= 0)) return;
  wndKillTimer(SLONG(atr[iFound].tr_ulSystemID));
  RemoveRecord(iFound);
}

CBaseTimer *guiFindTimer(IDENT idTimer, void *pvOwner) {
  const INDEX i = FindByKey(idTimer, pvOwner);
  return i >= 0 ? Tables().tt_atr[i].tr_pbtOwner : nullptr;
}

CBaseTimer *guiFindOwnerTimer(void *pvOwner, CDataType *pdtTimer, IDENT &idTimer) {
  CStaticStackArray<CTimerRecord> &atr = Tables().tt_atr;
  for (INDEX i = 0; i < atr.Count(); i++) {
    if (atr[i].tr_pvOwner != pvOwner || !guiIsObjectOfType(atr[i].tr_pbtOwner, pdtTimer)) continue;
    // Written only on a match; when null is returned the caller's identifier is unchanged.
    idTimer = atr[i].tr_idOwnerID;
    return atr[i].tr_pbtOwner;
  }
  return nullptr;
}

SLONG guiOnSystemTimer(ULONG ulSystemID) {
  CStaticStackArray<CTimerRecord> &atr = Tables().tt_atr;
  for (INDEX i = 0; i < atr.Count(); i++) {
    if (atr[i].tr_ulSystemID != ulSystemID) continue;
    // Copies: the timer object may kill timers and move the records.
    CBaseTimer *pbt = atr[i].tr_pbtOwner;
    const IDENT idTimer = atr[i].tr_idOwnerID;
    return pbt->OnElapsed(idTimer);
  }
  return 0;
}

void guiKillCallbackTimer(IDENT idTimer, GuiTimerCallback pfCallback, void *pvOwner) {
  CBaseTimer *pbt = guiFindTimer(idTimer, pvOwner);
  // Nothing runs under the key: the caller tears down without a timer,
  // which is no fault.
  if (pbt == nullptr) return;
  const BOOL bCallbackTimer = guiIsObjectOfType(pbt, mdGetType<CCallbackTimer>());
  // The type is tested first, since the cast to read the callback is valid only for a
  // CCallbackTimer.
  if (CODEGUARD_FAILS(bCallbackTimer && static_cast<CCallbackTimer *>(pbt)->ct_pfCallback == pfCallback)) return;
  CCallbackTimer *pct = static_cast<CCallbackTimer *>(pbt);
  CStaticStackArray<CCallbackTimer *> &apct = Tables().tt_apctCallbacks;
  for (INDEX i = 0; i < apct.Count(); i++) {
    if (apct[i] != pct) continue;
    // Off the list before it is deleted, or guiFreeTimers would delete it a second time.
    apct.RemoveAt(i);
    break;
  }
  guiKillTimer(pct, idTimer);
  memDeleteObject(pct);
}

void guiFreeTimers(void) {
  TimerTables &tt = Tables();
  // The system timers stop before the records holding their IDs are cleared. Timer objects outside
  // the callback list are left to their owners.
  for (INDEX i = 0; i < tt.tt_atr.Count(); i++) wndKillTimer(SLONG(tt.tt_atr[i].tr_ulSystemID));
  tt.tt_atr.Clear();
  for (INDEX i = 0; i < tt.tt_apctCallbacks.Count(); i++) memDeleteObject(tt.tt_apctCallbacks[i]);
  tt.tt_apctCallbacks.Clear();
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CBaseTimer, CObject, 1)
  MD_END_CLASS()
  MD_CLASS(CCallbackTimer, CBaseTimer, 1)
  MD_END_CLASS()
  MD_STRUCT(CTimerRecord, 1)
    MD_MEMBER(FLOAT, tr_fInterval, 1, 0)
    MD_MEMBER(IDENT, tr_idOwnerID, 2, 0)
    MD_MEMBER(ULONG, tr_ulSystemID, 3, SMF_DONTSAVE)
    MD_MEMBER(CBaseTimer *, tr_pbtOwner, 4, SMF_DONTSAVE)
  MD_END_CLASS()
}
