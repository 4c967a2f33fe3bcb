/*
 * Turns a translated system message into a window event and hands it to the handler of the window
 * it names. wndProcedure picks the event and its parameters, and wndSendEvent holds back mouse and
 * paint events that the window should not see before it calls the handler. Painting and resizing
 * take another path: they are noted for a later pass or composed at once, and report FALSE.
 */
#include "platform/window/window_procedure.h"

#include "platform/window/cursor.h"
#include "platform/window/key_codes.h"
#include "platform/window/system_modal.h"
#include "platform/window/window_internal.h"
#include "platform/window/window_state.h"

BOOL wndSendEvent(const COSWindowEvent &we, COSWindow *pwnd) {
  WindowLayerState &wls = wndState();
  if (pwnd == nullptr) return FALSE;
  if (we.we_eKind == WEK_MOUSE) {
    // TRUE without a handler call: the event counts as taken, so a hidden window or an acquired
    // mouse swallows it.
    if (!(pwnd->wnd_ulFlags & WCF_VISIBLE) || wls.wls_bMouseAcquired) return TRUE;
    if (we.we_eMouseEventType == MET_MOUSE_MOVE) {
      if (wndGetSystemMessageBoxCount() > 0) return TRUE;
      const Vector2l v = wndGetCursorPos();
      // The stored position starts at -0x7FFFFFFF in both axes, so the first real move counts as a
      // change.
      const BOOL bSame = v == wls.wls_vLastMouse;
      wls.wls_vLastMouse = v;
      if (bSame) {
        wndProbeMouse(v);
        return TRUE;
      }
    }
  } else if (we.we_eKind == WEK_PAINT) {
    if (wndGetSystemMessageBoxCount() > 0 || !(pwnd->wnd_ulFlags & WCF_VISIBLE)) return TRUE;
  }
  if (pwnd->wnd_pfHandler == nullptr) return FALSE;
  return pwnd->wnd_pfHandler(pwnd, we, pwnd->wnd_pvUserData) != 0;
}

BOOL wndProcedure(const WindowMessage &wm) {
  WindowLayerState &wls = wndState();
  COSWindow *pwnd = wm.wm_pwnd;
  if (wm.wm_eKind == WNDM_KEYDOWN) {
    // Recorded before the window check, so a key press counts even when its window is not one of
    // the layer's.
    wls.wls_bHasKeyDown = TRUE;
    wls.wls_slLastKeyDownScanCode = wm.wm_slParam;
  }
  if (!wndIsLayerWindow(pwnd)) return FALSE;

  COSWindowEvent we;
  ULONG ctRepeat = 1;
  switch (wm.wm_eKind) {
    case WNDM_SETFOCUS: we.we_eKind = WEK_FOCUS_GAINED; break;
    case WNDM_KILLFOCUS:
      we.we_eKind = WEK_FOCUS_LOST;
      we.we_pwndOther = wndIsLayerWindow(wm.wm_pwndOther) ? wm.wm_pwndOther : nullptr;
      break;
    case WNDM_CLOSE: we.we_eKind = WEK_CLOSE; break;
    case WNDM_ACTIVATEAPP: we.we_eKind = wm.wm_slParam ? WEK_APP_ACTIVATED : WEK_APP_DEACTIVATED; break;
    case WNDM_KEYDOWN:
    case WNDM_KEYUP:
      we.we_eKind = WEK_KEY;
      we.we_slKey = inpScanCodeToKey(wm.wm_slParam);
      we.we_ulRepeat = wm.wm_bRepeat ? 1 : 0;
      we.we_slKeyState = wm.wm_eKind == WNDM_KEYDOWN ? WKS_PRESSED : WKS_RELEASED;
      break;
    case WNDM_MOUSE:
      we.we_eKind = WEK_MOUSE;
      we.we_eMouseEventType = wm.wm_slParam;
      break;
    case WNDM_MOUSEWHEEL:
      we.we_eKind = WEK_MOUSE;
      we.we_eMouseEventType = wm.wm_slParam > 0 ? MET_MOUSEWHEELUP : MET_MOUSEWHEELDOWN;
      // One event per notch: -3 sends three MET_MOUSEWHEELDOWN events, and 0 sends none and
      // returns FALSE.
      ctRepeat = ULONG(wm.wm_slParam < 0 ? -wm.wm_slParam : wm.wm_slParam);
      break;
    case WNDM_PAINT:
      // Plain windows are painted by the layer alone.
      if (pwnd->wnd_ulFlags & WCF_PLAIN) {
        wndRecompose(pwnd);
      } else {
        wndNotePaint(pwnd);
      }
      return FALSE;
    case WNDM_MOVESIZE:
      wndUpdateWindowRects(pwnd);
      wndNoteResize(pwnd);
      wndRecompose(pwnd);
      return FALSE;
    case WNDM_SETCURSOR: {
      WndCursor **ppwc = wls.wls_ppwcCurrent;
      if (ppwc != nullptr && wndWindowFromPoint(wndGetCursorPos()) != nullptr) {
        wndApplyCursor(ppwc);
        return TRUE;
      }
      return FALSE;
    }
    case WNDM_DISPLAYCHANGE:
      // Other windows ignore the change, so only the main window's handler hears of it.
      if (pwnd != wls.wls_pwndMain) return FALSE;
      we.we_eKind = WEK_DISPLAY_CHANGED;
      break;
    default: return FALSE;
  }
  BOOL bHandled = FALSE;
  for (ULONG i = 0; i < ctRepeat; i++) {
    // A handler may destroy the window.
    if (!wndIsLayerWindow(pwnd)) break;
    // Or-ing keeps an earlier TRUE when a later repeat goes unhandled.
    bHandled |= wndSendEvent(we, pwnd);
  }
  return bHandled;
}
