#include "platform/window/message_pump.h"

#include "core/errors/code_guard.h"
#include "core/threads/mutex.h"
#include "os/os_events.h"
#include "platform/input/keyboard_mouse_device.h"
#include "platform/window/cursor.h"
#include "platform/window/keyboard_state.h"
#include "platform/window/system_modal.h"
#include "platform/window/window_internal.h"
#include "platform/window/window_procedure.h"
#include "platform/window/window_state.h"

#include <cstring>

namespace {
// The scan code of text that came without a key: no key has it.
constexpr SLONG WND_TEXT_ONLY_KEY = 0;

// Restores a guard flag on every way out of a pass.
class GuardFlag {
public:
  explicit GuardFlag(BOOL &b) : gf_pb(&b) { *gf_pb = TRUE; }
  ~GuardFlag(void) { *gf_pb = FALSE; }
  GuardFlag(const GuardFlag &) = delete;
  GuardFlag &operator=(const GuardFlag &) = delete;

private:
  BOOL *gf_pb;
};

void AddOnce(CStaticStackArray<COSWindow *> &apwnd, COSWindow *pwnd) {
  for (INDEX i = 0; i < apwnd.Count(); i++) {
    if (apwnd[i] == pwnd) return;
  }
  apwnd.Push(pwnd);
}

INDEX FindTimer(SLONG slID) {
  const CStaticStackArray<WndTimer> &atm = wndState().wls_atmTimers;
  for (INDEX i = 0; i < atm.Count(); i++) {
    if (atm[i].tm_slID == slID) return i;
  }
  return -1;
}

// The system's timer list: due timers arrive as fired identifiers, each once.
void CollectDueTimers(void) {
  WindowLayerState &wls = wndState();
  const SQUAD llNow = wndNowMs();
  for (INDEX i = 0; i < wls.wls_atmTimers.Count(); i++) {
    WndTimer &tm = wls.wls_atmTimers[i];
    if (tm.tm_llDueMs > llNow) continue;
    tm.tm_llDueMs = llNow + tm.tm_llIntervalMs;
    BOOL bListed = FALSE;
    for (INDEX j = 0; j < wls.wls_aslFiredTimers.Count(); j++) bListed |= wls.wls_aslFiredTimers[j] == tm.tm_slID;
    if (!bListed) wls.wls_aslFiredTimers.Push(tm.tm_slID);
  }
}

// Milliseconds until the next timer is due; -1 without timers.
SLONG MsToNextTimer(void) {
  const WindowLayerState &wls = wndState();
  if (wls.wls_atmTimers.Count() == 0) return -1;
  SQUAD llNext = wls.wls_atmTimers[0].tm_llDueMs;
  for (INDEX i = 1; i < wls.wls_atmTimers.Count(); i++) {
    if (wls.wls_atmTimers[i].tm_llDueMs < llNext) llNext = wls.wls_atmTimers[i].tm_llDueMs;
  }
  const SQUAD llWait = llNext - wndNowMs();
  return llWait <= 0 ? 0 : SLONG(llWait > 0x7FFFFFFF ? 0x7FFFFFFF : llWait);
}

BOOL MessageWaiting(void) { return osEventPending() || MsToNextTimer() == 0; }

BOOL Send(SLONG eKind, COSWindow *pwnd) {
  COSWindowEvent we;
  we.we_eKind = eKind;
  return wndSendEvent(we, pwnd);
}

BOOL Post(SLONG eKind, COSWindow *pwnd, SLONG slParam = 0, BOOL bRepeat = FALSE, COSWindow *pwndOther = nullptr) {
  WindowMessage wm;
  wm.wm_eKind = eKind;
  wm.wm_pwnd = pwnd;
  wm.wm_slParam = slParam;
  wm.wm_bRepeat = bRepeat;
  wm.wm_pwndOther = pwndOther;
  return wndProcedure(wm);
}

// The mouse goes to the capturing window, else to the front-most window
// under the cursor inside the system window the event came from: where our
// windows overlap, the system knows which one is on top.
COSWindow *MouseTarget(COSWindow *pwndTop, const OsEvent &oe, BOOL bHasPosition) {
  WindowLayerState &wls = wndState();
  if (bHasPosition && pwndTop != nullptr) {
    wls.wls_vCursor = {pwndTop->wnd_boxClient.x0 + oe.oe_slX, pwndTop->wnd_boxClient.y0 + oe.oe_slY};
  }
  if (wls.wls_pwndCapture != nullptr) return wls.wls_pwndCapture;
  if (pwndTop == nullptr) return wndWindowFromPoint(wls.wls_vCursor);
  const Vector2l vClient = {wls.wls_vCursor.x - pwndTop->wnd_boxClient.x0,
                            wls.wls_vCursor.y - pwndTop->wnd_boxClient.y0};
  COSWindow *pwnd = wndChildFromPoint(pwndTop, vClient);
  return pwnd != nullptr ? pwnd : pwndTop;
}

SLONG ButtonEventType(SLONG slButton, BOOL bDown, BOOL bDouble) {
  const SLONG slBase = slButton == OSB_LEFT ? MET_LMOUSE_UP : slButton == OSB_RIGHT ? MET_RMOUSE_UP : MET_MMOUSE_UP;
  return slBase + (bDown ? (bDouble ? 2 : 1) : 0);
}

// What the input devices read: keys, mouse buttons and wheel notches, each
// event once, as it is taken from the queue.
BOOL IsDeviceInput(const OsEvent &oe) {
  return oe.oe_eType == OSE_KEY_DOWN || oe.oe_eType == OSE_KEY_UP || oe.oe_eType == OSE_MOUSE_DOWN ||
         oe.oe_eType == OSE_MOUSE_UP || oe.oe_eType == OSE_MOUSE_WHEEL;
}

void Dispatch(const OsEvent &oe) {
  WindowLayerState &wls = wndState();
  COSWindow *pwndTop = wndFindBySystemID(oe.oe_ulWindowID);
  switch (oe.oe_eType) {
    case OSE_EXPOSED:
      wndRecompose(pwndTop);
      Post(WNDM_PAINT, pwndTop);
      break;
    case OSE_MOVED:
    case OSE_RESIZED: Post(WNDM_MOVESIZE, pwndTop); break;
    case OSE_CLOSE: Post(WNDM_CLOSE, pwndTop); break;
    case OSE_FOCUS_GAINED: {
      if (pwndTop == nullptr) break;
      COSWindow *pwndOld = wls.wls_pwndFocus;
      const BOOL bFromOurs = pwndOld == nullptr && wls.wls_pwndFocusLeaving != nullptr;
      if (bFromOurs) pwndOld = wls.wls_pwndFocusLeaving;
      wls.wls_pwndFocusLeaving = nullptr;
      wls.wls_pwndFocus = pwndTop;
      // Activation comes before focus.
      if (pwndOld == nullptr) Post(WNDM_ACTIVATEAPP, pwndTop, 1);
      Post(WNDM_SETFOCUS, pwndTop, 0, FALSE, pwndOld);
      break;
    }
    case OSE_FOCUS_LOST: {
      if (pwndTop == nullptr) break;
      // Focus moving to another of our windows keeps the application active,
      // also when other events come between the loss and the gain.
      OsEvent oeNext;
      COSWindow *pwndNext = nullptr;
      if (osEventFindQueued(OSE_FOCUS_GAINED, oeNext)) pwndNext = wndFindBySystemID(oeNext.oe_ulWindowID);
      wls.wls_pwndFocus = nullptr;
      wls.wls_pwndFocusLeaving = pwndNext != nullptr ? pwndTop : nullptr;
      Post(WNDM_KILLFOCUS, pwndTop, 0, FALSE, pwndNext);
      if (pwndNext == nullptr) Post(WNDM_ACTIVATEAPP, pwndTop, 0);
      break;
    }
    case OSE_DISPLAY_CHANGED: Post(WNDM_DISPLAYCHANGE, wls.wls_pwndMain); break;
    case OSE_KEY_DOWN: {
      wndNoteKey(oe.oe_slScanCode, TRUE);
      // The text this press typed follows it in the queue.
      std::memset(wls.wls_achTypedText, 0, sizeof(wls.wls_achTypedText));
      OsEvent oeText;
      if (osEventTakeIf(OSE_TEXT, oeText)) {
        std::memcpy(wls.wls_achTypedText, oeText.oe_achText, sizeof(wls.wls_achTypedText) - 1);
      }
      Post(WNDM_KEYDOWN, pwndTop, oe.oe_slScanCode, oe.oe_bRepeat);
      break;
    }
    case OSE_KEY_UP:
      wndNoteKey(oe.oe_slScanCode, FALSE);
      Post(WNDM_KEYUP, pwndTop, oe.oe_slScanCode);
      break;
    case OSE_TEXT:
      // Text that no key press carried (an input method, a tool that types)
      // reaches the focus as the press and release of no key.
      std::memset(wls.wls_achTypedText, 0, sizeof(wls.wls_achTypedText));
      std::memcpy(wls.wls_achTypedText, oe.oe_achText, sizeof(wls.wls_achTypedText) - 1);
      Post(WNDM_KEYDOWN, pwndTop, WND_TEXT_ONLY_KEY);
      std::memset(wls.wls_achTypedText, 0, sizeof(wls.wls_achTypedText));
      Post(WNDM_KEYUP, pwndTop, WND_TEXT_ONLY_KEY);
      break;
    case OSE_MOUSE_MOVE: {
      COSWindow *pwnd = MouseTarget(pwndTop, oe, TRUE);
      if (wndGetSystemMessageBoxCount() == 0) Post(WNDM_SETCURSOR, pwnd);
      Post(WNDM_MOUSE, pwnd, MET_MOUSE_MOVE);
      break;
    }
    case OSE_MOUSE_DOWN:
    case OSE_MOUSE_UP: {
      const BOOL bDown = oe.oe_eType == OSE_MOUSE_DOWN;
      wndNoteButton(oe.oe_slButton, bDown);
      COSWindow *pwnd = MouseTarget(pwndTop, oe, TRUE);
      // The side buttons have no window event: only input devices see them.
      if (oe.oe_slButton == OSB_X1 || oe.oe_slButton == OSB_X2) break;
      Post(WNDM_MOUSE, pwnd, ButtonEventType(oe.oe_slButton, bDown, oe.oe_slClicks == 2));
      break;
    }
    case OSE_MOUSE_WHEEL:
      if (oe.oe_slWheel != 0) Post(WNDM_MOUSEWHEEL, MouseTarget(pwndTop, oe, FALSE), oe.oe_slWheel);
      break;
    case OSE_PROBE: Post(WNDM_MOUSE, wndFindBySerial(oe.oe_ulWindowID), MET_MOUSE_PROBE); break;
    default: break;
  }
}

void ResizePass(void) {
  WindowLayerState &wls = wndState();
  if (wls.wls_bResizing) return;
  GuardFlag gf(wls.wls_bResizing);
  wls.wls_apwndResizeBatch = std::move(wls.wls_apwndPendingResize);
  wls.wls_apwndPendingResize.Clear();
  for (INDEX i = 0; i < wls.wls_apwndResizeBatch.Count(); i++) {
    COSWindow *pwnd = wls.wls_apwndResizeBatch[i];
    if (pwnd != nullptr) Send(WEK_RESIZED, pwnd);
  }
  wls.wls_apwndResizeBatch.Clear();
}

BOOL TimerPass(SLONG slClass) {
  WindowLayerState &wls = wndState();
  if (wls.wls_pwndMain == nullptr || wls.wls_aslFiredTimers.Count() == 0) return FALSE;
  CStaticStackArray<SLONG> aslCollected;
  for (INDEX i = wls.wls_aslFiredTimers.Count() - 1; i >= 0; i--) {
    const INDEX iTimer = FindTimer(wls.wls_aslFiredTimers[i]);
    if (iTimer < 0) continue;
    const WndTimer &tm = wls.wls_atmTimers[iTimer];
    if (tm.tm_bFiring || tm.tm_slClass != slClass) continue;
    aslCollected.Push(tm.tm_slID);
    wls.wls_aslFiredTimers.RemoveAt(i);
  }
  for (INDEX i = 0; i < aslCollected.Count(); i++) {
    const SLONG slID = aslCollected[i];
    INDEX iTimer = FindTimer(slID);
    if (iTimer < 0 || wls.wls_pwndMain == nullptr) continue;
    wls.wls_atmTimers[iTimer].tm_bFiring = TRUE;
    COSWindowEvent we;
    we.we_eKind = WEK_TIMER;
    we.we_slTimerID = slID;
    wndSendEvent(we, wls.wls_pwndMain);
    iTimer = FindTimer(slID);
    if (iTimer >= 0) wls.wls_atmTimers[iTimer].tm_bFiring = FALSE;
  }
  return aslCollected.Count() > 0;
}

BOOL PaintPass(void) {
  WindowLayerState &wls = wndState();
  if (wndGetSystemMessageBoxCount() > 0 || wls.wls_bPainting) return FALSE;
  if (wls.wls_apwndPendingPaint.Count() == 0) {
    if (wls.wls_ulInvalidations != wls.wls_ulProcessedInvalidations) {
      wls.wls_ulProcessedInvalidations = wls.wls_ulInvalidations;
      Send(WEK_UPDATE, wls.wls_pwndMain);
    }
    return FALSE;
  }
  GuardFlag gf(wls.wls_bPainting);
  wls.wls_bFirstPaintDone = TRUE;
  wls.wls_ulProcessedInvalidations = wls.wls_ulInvalidations;
  Send(WEK_UPDATE, wls.wls_pwndMain);
  wls.wls_apwndPaintBatch = std::move(wls.wls_apwndPendingPaint);
  wls.wls_apwndPendingPaint.Clear();
  Send(WEK_PAINT_BEGIN, wls.wls_pwndMain);
  for (INDEX i = 0; i < wls.wls_apwndPaintBatch.Count(); i++) {
    COSWindow *pwnd = wls.wls_apwndPaintBatch[i];
    if (pwnd != nullptr) Send(WEK_PAINT, pwnd);
  }
  Send(WEK_PAINT_END, wls.wls_pwndMain);
  wls.wls_apwndPaintBatch.Clear();
  return TRUE;
}

BOOL PaintingPossible(void) {
  const WindowLayerState &wls = wndState();
  return wndGetSystemMessageBoxCount() == 0 && !wls.wls_bPainting &&
         wls.wls_ulInvalidations != wls.wls_ulProcessedInvalidations;
}

// Takes the wakes counted since the last take: TRUE when there were any.
// Only the pump's thread takes; a wake from another thread that comes after
// the load stays counted for the next take.
BOOL TakeWakes(WindowLayerState &wls) {
  const ULONG ulCounted = wls.wls_ulWake1;
  const BOOL bAny = ulCounted != wls.wls_ulWake2;
  wls.wls_ulWake2 = ulCounted;
  return bAny;
}

}  // namespace

void wndNotePaint(COSWindow *pwnd) { AddOnce(wndState().wls_apwndPendingPaint, pwnd); }
void wndNoteResize(COSWindow *pwnd) { AddOnce(wndState().wls_apwndPendingResize, pwnd); }

void wndForgetPendingWindow(COSWindow *pwnd) {
  WindowLayerState &wls = wndState();
  CStaticStackArray<COSWindow *> *apapwndSets[2] = {&wls.wls_apwndPendingPaint, &wls.wls_apwndPendingResize};
  for (CStaticStackArray<COSWindow *> *papwnd : apapwndSets) {
    for (INDEX i = papwnd->Count() - 1; i >= 0; i--) {
      if ((*papwnd)[i] == pwnd) papwnd->RemoveAt(i);
    }
  }
  CStaticStackArray<COSWindow *> *apapwndBatches[2] = {&wls.wls_apwndPaintBatch, &wls.wls_apwndResizeBatch};
  for (CStaticStackArray<COSWindow *> *papwnd : apapwndBatches) {
    for (INDEX i = 0; i < papwnd->Count(); i++) {
      if ((*papwnd)[i] == pwnd) (*papwnd)[i] = nullptr;
    }
  }
}

void wndInvalidate(COSWindow *pwnd) {
  if (CODEGUARD_FAILS(pwnd != nullptr)) return;
  wndState().wls_ulInvalidations++;
  // What the system sends for an invalidated client area.
  Post(WNDM_PAINT, pwnd);
}

BOOL wndPumpMessages(void) {
  WindowLayerState &wls = wndState();
  // Counts this pump on the stack; a request to leave it ends with it.
  struct PumpScope {
    WindowLayerState &ps_wls;
    INDEX ps_iDepth;
    explicit PumpScope(WindowLayerState &wls) : ps_wls(wls), ps_iDepth(++wls.wls_ctPumpDepth) {}
    ~PumpScope(void) {
      if (ps_wls.wls_iLeavingPump >= ps_iDepth) ps_wls.wls_iLeavingPump = 0;
      ps_wls.wls_ctPumpDepth--;
    }
    BOOL Leaving(void) const { return ps_wls.wls_iLeavingPump == ps_iDepth; }
    PumpScope(const PumpScope &) = delete;
    PumpScope &operator=(const PumpScope &) = delete;
  } ps(wls);
  for (;;) {
    OsEvent oe;
    while (osEventPending()) {
      if (!osEventPoll(oe)) break;
      if (oe.oe_eType == OSE_QUIT) return FALSE;
      if (IsDeviceInput(oe)) inpTakeSystemInput(oe);
      Dispatch(oe);
      if (ps.Leaving()) return TRUE;
    }
    CollectDueTimers();
    ResizePass();
    TimerPass(2);
    PaintPass();
    if (ps.Leaving()) return TRUE;
    if (!osEventPending() && (wndGetSystemMessageBoxCount() > 0 || wls.wls_bPainting ||
                              wls.wls_ulInvalidations == wls.wls_ulProcessedInvalidations)) {
      return TRUE;
    }
  }
}

void wndWaitForMessages(BOOL bBlock) {
  WindowLayerState &wls = wndState();
  const ULONG ulRunEnds = wls.wls_ulRunEnds;
  if (wls.wls_pwndMain != nullptr) {
    Send(WEK_PRE_IDLE, wls.wls_pwndMain);
    TimerPass(1);
    if (MessageWaiting() || PaintingPossible() || wls.wls_ulRunEnds != ulRunEnds) return;
  }
  // The wakes seen so far are taken here, not wiped: one that came after the
  // last idle step (while the pre-idle handlers ran, say) still ends this
  // wait, and one that comes from now on leaves the counters different.
  const BOOL bWokenBefore = TakeWakes(wls);
  Send(WEK_IDLE, wls.wls_pwndMain);
  TimerPass(0);
  // The wakes that came during the idle step are taken as well: the pass
  // after this return answers them, and left counted they would end the next
  // wait too, which would then return without blocking.
  const BOOL bWokenLate = TakeWakes(wls);
  // A run ended here goes back to its loop's end, not to sleep.
  if (MessageWaiting() || PaintingPossible() || wls.wls_ulRunEnds != ulRunEnds) return;
  if (bWokenBefore || bWokenLate || !bBlock) return;
  {
    CMutexLocker ml(&wls.wls_mxLayer, TRUE);
    if (TakeWakes(wls)) return;
    wls.wls_bWaiting = TRUE;
  }
  osEventWait(MsToNextTimer());
  CMutexLocker ml(&wls.wls_mxLayer, TRUE);
  wls.wls_bWaiting = FALSE;
  // The wakes that ended the sleep are answered by the pass that follows it,
  // not by one more idle pass at the next wait.
  TakeWakes(wls);
}

void wndWakeMessageLoop(void) {
  WindowLayerState &wls = wndState();
  wls.wls_ulWake1 = wls.wls_ulWake2 + 1;
  CMutexLocker ml(&wls.wls_mxLayer, TRUE);
  if (wls.wls_bWaiting && wls.wls_pwndMain != nullptr) {
    OsEvent oe;
    oe.oe_eType = OSE_WAKE;
    osEventPush(oe);
  }
}

void wndLeavePump(void) {
  WindowLayerState &wls = wndState();
  wls.wls_iLeavingPump = wls.wls_ctPumpDepth;
  wls.wls_ulRunEnds++;
}

void wndPostQuit(void) {
  OsEvent oe;
  oe.oe_eType = OSE_QUIT;
  osEventPush(oe);
}

SLONG wndSetTimer(FLOAT fSeconds, SLONG slTimerClass) {
  WindowLayerState &wls = wndState();
  if (CODEGUARD_FAILS(wls.wls_pwndMain != nullptr)) return -1;
  WndTimer &tm = wls.wls_atmTimers.Push();
  tm.tm_slID = ++wls.wls_slLastTimerID;
  tm.tm_bFiring = FALSE;
  tm.tm_slClass = slTimerClass;
  // Between the system's shortest and longest timer intervals.
  const DOUBLE dMs = fSeconds > 0 ? DOUBLE(fSeconds) * 1000.0 : 0.0;
  tm.tm_llIntervalMs = dMs < 10.0 ? 10 : dMs > DOUBLE(WND_MAX_TIMER_MS) ? WND_MAX_TIMER_MS : SQUAD(dMs);
  tm.tm_llDueMs = wndNowMs() + tm.tm_llIntervalMs;
  return tm.tm_slID;
}

void wndKillTimer(SLONG slTimerID) {
  WindowLayerState &wls = wndState();
  if (CODEGUARD_FAILS(wls.wls_pwndMain != nullptr)) return;
  const INDEX i = FindTimer(slTimerID);
  if (i >= 0) {
    const INDEX iLast = wls.wls_atmTimers.Count() - 1;
    if (i != iLast) wls.wls_atmTimers[i] = wls.wls_atmTimers[iLast];
    wls.wls_atmTimers.ssa_ctUsed--;
  }
  for (INDEX j = wls.wls_aslFiredTimers.Count() - 1; j >= 0; j--) {
    if (wls.wls_aslFiredTimers[j] == slTimerID) wls.wls_aslFiredTimers.RemoveAt(j);
  }
}

BOOL wndHasTimer(SLONG slTimerID) { return FindTimer(slTimerID) >= 0; }

void wndDestroyMainWindow(void) {
  WindowLayerState &wls = wndState();
  const BOOL bOld = wls.wls_bMainDestroyAllowed;
  wls.wls_bMainDestroyAllowed = TRUE;
  struct Restore {
    BOOL &r_b;
    BOOL r_bOld;
    ~Restore(void) { r_b = r_bOld; }
  } rs{wls.wls_bMainDestroyAllowed, bOld};
  if (wls.wls_pwndMain != nullptr) wndDestroyWindow(wls.wls_pwndMain);
}
