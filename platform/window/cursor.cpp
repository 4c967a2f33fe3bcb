#include "platform/window/cursor.h"

#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "os/os_cursor.h"
#include "os/os_events.h"
#include "os/os_window.h"
#include "platform/window/window.h"
#include "platform/window/window_state.h"

Vector2l wndGetCursorPos(void) { return wndState().wls_vCursor; }

void wndSetCursorPos(const Vector2l &v) {
  wndState().wls_vCursor = v;
  if (osMouseWarp(v.x, v.y)) return;
  // Without a global pointer the move is made in our window under the
  // point, so that it still arrives as one motion event, as a warp does on
  // a desktop.
  COSWindow *pwnd = wndWindowFromPoint(v);
  while (pwnd != nullptr && pwnd->IsChild()) pwnd = pwnd->wnd_pwndParent;
  if (pwnd != nullptr) osMouseWarpInWindow(pwnd->Native(), v.x, v.y);
}

// The system keeps no display count: one call shows or hides at once.
void wndShowCursor(void) {
  osCursorShow(TRUE);
  wndState().wls_bCursorVisible = TRUE;
}

void wndHideCursor(void) {
  osCursorShow(FALSE);
  wndState().wls_bCursorVisible = FALSE;
}

BOOL wndIsCursorVisible(void) { return wndState().wls_bCursorVisible; }

void wndApplyCursor(WndCursor **ppwc) {
  if (ppwc != nullptr && *ppwc != nullptr) osCursorSet((*ppwc)->wc_pocSystem);
}

void wndSetCursor(WndCursor **ppwc) {
  wndState().wls_ppwcCurrent = ppwc;
  if (wndWindowFromPoint(wndGetCursorPos()) != nullptr) wndApplyCursor(ppwc);
}

WndCursor **wndCreateCursorFromPixels(const ULONG *pulPixels, const Vector2l &vHotSpot) {
  if (CODEGUARD_FAILS(pulPixels != nullptr)) return nullptr;
  WndCursor *pwc = static_cast<WndCursor *>(memAllocate(sizeof(WndCursor), nullptr));
  // The system's cursors know no partial transparency: below half is clear.
  for (INDEX i = 0; i < WND_CURSOR_SIZE * WND_CURSOR_SIZE; i++) {
    const ULONG ul = pulPixels[i];
    pwc->wc_aulPixels[i] = (ul >> 24) < 128 ? (ul & 0x00FFFFFFu) : (ul | 0xFF000000u);
  }
  pwc->wc_vHotSpot = vHotSpot;
  // Where the driver has no cursors the layer's record stands for one.
  pwc->wc_pocSystem = osCursorCreate(pwc->wc_aulPixels, vHotSpot.x, vHotSpot.y);
  WndCursor **ppwc = static_cast<WndCursor **>(memAllocate(sizeof(WndCursor *), nullptr));
  *ppwc = pwc;
  return ppwc;
}

void wndSetCapture(COSWindow *pwnd) {
  wndState().wls_pwndCapture = pwnd;
  osMouseCapture(pwnd != nullptr);
}

COSWindow *wndGetCapture(void) { return wndState().wls_pwndCapture; }

// Confinement works on one system window: the main one.
void wndClipCursor(const Box2l &boxScreen) {
  COSWindow *pwnd = wndGetMainWindow();
  if (pwnd == nullptr || pwnd->Native() == nullptr) return;
  const Box2l &boxClient = pwnd->wnd_boxClient;
  const SLONG aslRect[4] = {boxScreen.x0 - boxClient.x0, boxScreen.y0 - boxClient.y0, boxScreen.x1 - boxClient.x0,
                            boxScreen.y1 - boxClient.y0};
  osWindowSetMouseRect(pwnd->Native(), aslRect);
}

void wndUnclipCursor(void) {
  COSWindow *pwnd = wndGetMainWindow();
  if (pwnd == nullptr || pwnd->Native() == nullptr) return;
  osWindowSetMouseRect(pwnd->Native(), nullptr);
}

void wndAcquireMouse(void) { wndState().wls_bMouseAcquired = TRUE; }
void wndReleaseMouse(void) { wndState().wls_bMouseAcquired = FALSE; }
BOOL wndIsMouseAcquired(void) { return wndState().wls_bMouseAcquired; }

void wndProbeMouse(const Vector2l &vScreen) {
  COSWindow *pwnd = wndWindowFromPoint(vScreen);
  if (pwnd == nullptr) return;
  OsEvent oe;
  oe.oe_eType = OSE_PROBE;
  oe.oe_ulWindowID = pwnd->wnd_ulSerial;
  osEventPush(oe);
}
