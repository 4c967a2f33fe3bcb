/*
 * Keeps the records of the layer's windows and carries out their creation, destruction, placement,
 * stacking and lookup. A record sits in two arrays of the shared layer state, one in creation
 * order and one in z-order, whose end is the front. A record without a parent drives a system
 * window through the os calls, while a child is a rectangle and flags that composition draws into
 * its parent. Showing, moving, stacking or reparenting a window leads to wndRecompose, so the
 * record has to be up to date before that call. Outer and client rectangles are derived from each
 * other through the border offsets measured at creation.
 */
#include "platform/window/window.h"

#include "core/errors/code_guard.h"
#include "core/hooks.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "os/os_window.h"
#include "platform/window/key_codes.h"
#include "platform/window/message_pump.h"
#include "platform/window/system_modal.h"
#include "platform/window/window_internal.h"
#include "platform/window/window_state.h"

#include <new>

namespace {
// The two window classes, registered on first use and kept for the process.
struct WndClass {
  CString wc_strName;
};

WndClass *wndRegisterClass(const CHAR *strName) {
  WndClass *pwc = new (memAllocate(sizeof(WndClass), nullptr)) WndClass;
  pwc->wc_strName = strName;
  return pwc;
}

WndClass *wndClassFor(ULONG ulFlags) {
  static WndClass *pwcPlain = nullptr;
  static WndClass *pwcEngine = nullptr;
  // A reference to the static pointer, so that the assignment below fills the slot of the chosen
  // class and the next call finds it.
  WndClass *&pwc = (ulFlags & WCF_PLAIN) ? pwcPlain : pwcEngine;
  if (pwc == nullptr) pwc = wndRegisterClass((ulFlags & WCF_PLAIN) ? "QE Class" : "QEDP Class");
  return pwc;
}

void RemoveFrom(CStaticStackArray<COSWindow *> &apwnd, COSWindow *pwnd) {
  // Walks backwards so that removing an entry does not shift an unvisited one past the index.
  for (INDEX i = apwnd.Count() - 1; i >= 0; i--) {
    if (apwnd[i] == pwnd) apwnd.RemoveAt(i);
  }
}

// With border offsets as boxBy, whose left and top are negative, this grows a client rectangle to
// the outer one: {100, 100, 740, 580} by {-8, -30, 8, 8} gives {92, 70, 748, 588}.
Box2l Offset(const Box2l &box, const Box2l &boxBy) {
  return {box.x0 + boxBy.x0, box.y0 + boxBy.y0, box.x1 + boxBy.x1, box.y1 + boxBy.y1};
}

// Where the system keeps a child window: relative to its parent's client area.
void SetChildRect(COSWindow *pwnd, const Box2l &box) {
  const Box2l boxOld = pwnd->wnd_boxWindow;
  pwnd->wnd_boxWindow = box;
  pwnd->wnd_boxClient = box;
  if (boxOld == box) return;
  // What the system would have sent a child window of its own.
  wndNoteResize(pwnd);
  wndNotePaint(pwnd);
  wndRecompose(pwnd);
}
}  // namespace

void wndInitialize(void) {
  WindowLayerState &wls = wndState();
  if (wls.wls_bInitialized) return;
  wls.wls_bInitialized = TRUE;
  // The core's system message box counts itself in the layer's open boxes.
  sys_pfEnterSystemMessageBox = &wndEnterSystemMessageBox;
  sys_pfLeaveSystemMessageBox = &wndLeaveSystemMessageBox;
  inpBuildKeyTables();
  osVideoInitialize();
}

INDEX wndGetWindowCount(void) { return wndState().wls_apwndWindows.Count(); }
COSWindow *wndGetWindow(INDEX i) { return wndState().wls_apwndWindows[i]; }

// Compares addresses without reading through the pointer, so it can also be asked about a window
// that is already destroyed.
BOOL wndIsLayerWindow(const COSWindow *pwnd) {
  if (pwnd == nullptr) return FALSE;
  const WindowLayerState &wls = wndState();
  for (INDEX i = 0; i < wls.wls_apwndWindows.Count(); i++) {
    if (wls.wls_apwndWindows[i] == pwnd) return TRUE;
  }
  return FALSE;
}

COSWindow *wndFindBySystemID(ULONG ulID) {
  const WindowLayerState &wls = wndState();
  for (INDEX i = 0; i < wls.wls_apwndWindows.Count(); i++) {
    COSWindow *pwnd = wls.wls_apwndWindows[i];
    // Child windows have no system window and so no identifier; they are passed over before
    // osWindowID is called.
    if (pwnd->Native() != nullptr && osWindowID(pwnd->Native()) == ulID) return pwnd;
  }
  return nullptr;
}

// Serials are not reused, so a kept serial of a destroyed window finds nothing, whereas a kept
// pointer could match a new record at the same address.
COSWindow *wndFindBySerial(ULONG ulSerial) {
  const WindowLayerState &wls = wndState();
  for (INDEX i = 0; i < wls.wls_apwndWindows.Count(); i++) {
    if (wls.wls_apwndWindows[i]->wnd_ulSerial == ulSerial) return wls.wls_apwndWindows[i];
  }
  return nullptr;
}

COSWindow *wndTopLevelOf(COSWindow *pwnd) {
  while (pwnd != nullptr && pwnd->wnd_pwndParent != nullptr) pwnd = pwnd->wnd_pwndParent;
  return pwnd;
}

// Only the application's window gets a taskbar button; the popups and tool
// windows of the application stay with it.
static OsWindowRole TopLevelRole(ULONG ulFlags) {
  if (ulFlags & WCF_APPWINDOW) return OWR_APPLICATION;
  return (ulFlags & WCF_POPUP) ? OWR_POPUP : OWR_UTILITY;
}

COSWindow *wndCreateWindow(COSWindow *pwndParent, const CHAR *strTitle, const Box2l &box, ULONG ulFlags,
                           SLONG slPlacement) {
  // An application window must be a system window, so the flag and a parent exclude each other.
  if (CODEGUARD_FAILS(!((ulFlags & WCF_APPWINDOW) && pwndParent != nullptr))) return nullptr;
  if (CODEGUARD_FAILS(pwndParent == nullptr || wndIsLayerWindow(pwndParent))) return nullptr;
  wndInitialize();
  WindowLayerState &wls = wndState();
  wndClassFor(ulFlags);
  if (strTitle == nullptr) strTitle = "";

  // Placements 1 and 2 start off-screen; the window is sized right below.
  const BOOL bAtRect = slPlacement == WRM_WINDOW;
  const Box2l boxInitial = bAtRect ? box : Box2l{-128, -128, -128 + 64, -128 + 64};
  OsWindow *pow = nullptr;
  if (pwndParent == nullptr) {
    // The system takes a position and a size, not two corners. The window can be resized by the
    // user unless it is a popup or has a fixed size.
    pow = osWindowCreate(strTitle, boxInitial.x0, boxInitial.y0, boxInitial.x1 - boxInitial.x0,
                         boxInitial.y1 - boxInitial.y0, (ulFlags & WCF_POPUP) != 0,
                         !(ulFlags & (WCF_POPUP | WCF_FIXEDSIZE)), TopLevelRole(ulFlags));
    if (pow == nullptr) conFatalError("Could not create window '%1'", strTitle);
  }

  // The record is constructed in memory from memAllocate, so wndDestroyWindow has to call the
  // destructor itself and then memFree; a plain delete would not match.
  COSWindow *pwnd = new (memAllocate(sizeof(COSWindow), nullptr)) COSWindow;
  pwnd->wnd_ulFlags = ulFlags;
  pwnd->wnd_strTitle = strTitle;
  pwnd->wnd_pwndParent = pwndParent;
  pwnd->wnd_ulSerial = wls.wls_ulNextSerial++;
  pwnd->wnd_psizePrevProcedure = static_cast<size_t *>(memAllocate(sizeof(size_t), nullptr));
  *pwnd->wnd_psizePrevProcedure = 0;
  // Native() reads through this holder without a check, so it must exist before the record is
  // listed or passed to any other function. A child's holder exists too and contains null.
  pwnd->wnd_ppowNative = static_cast<OsWindow **>(memAllocate(sizeof(OsWindow *), nullptr));
  *pwnd->wnd_ppowNative = pow;
  pwnd->wnd_ppvDC = static_cast<void **>(memAllocate(sizeof(void *), nullptr));
  *pwnd->wnd_ppvDC = nullptr;
  if (pow != nullptr) {
    SLONG slLeft, slTop, slRight, slBottom;
    osWindowGetBorders(pow, slLeft, slTop, slRight, slBottom);
    // Left and top are stored negated, so adding the offsets to a client rectangle gives the outer
    // one and subtracting them goes back. A child keeps zeros, which makes its two rectangles
    // equal.
    pwnd->wnd_boxBorders = {-slLeft, -slTop, slRight, slBottom};
  }
  wls.wls_apwndWindows.Push(pwnd);
  // The end of the z-order is the front, so a new window starts above its siblings.
  wls.wls_apwndZOrder.Push(pwnd);

  if (pow == nullptr) {
    pwnd->wnd_boxWindow = boxInitial;
    pwnd->wnd_boxClient = boxInitial;
  } else {
    wndUpdateWindowRects(pwnd);
  }
  const Box2l &boxOfs = pwnd->wnd_boxBorders;
  if (slPlacement == WRM_CLIENT) {
    wndSetWindowRect(pwnd, Offset(box, boxOfs), FALSE);
  } else if (slPlacement == WRM_CLIENT_SIZE) {
    // The corner is the outer window's, but the size is the client's. With borders {-8, -30, 8, 8}
    // a box of {100, 100, 740, 580} becomes {100, 100, 756, 618}: 656 by 518 outside, 640 by 480
    // inside.
    wndSetWindowRect(pwnd, {box.x0, box.y0, box.x1 + boxOfs.x1 - boxOfs.x0, box.y1 + boxOfs.y1 - boxOfs.y0}, FALSE);
  } else if (slPlacement == WRM_WINDOW) {
    // The borders were unknown when the system window was created; setting the box again makes it
    // the outer rectangle. For a child nothing changes here.
    wndSetWindowRect(pwnd, box, FALSE);
  }

  if (ulFlags & WCF_MINIMIZED) {
    if (pow != nullptr) osWindowMinimize(pow);
  }
  if (ulFlags & WCF_MAXIMIZED) wndMaximizeWindow(pwnd);
  if (ulFlags & WCF_VISIBLE) {
    wndShowWindow(pwnd);
    wndInvalidate(pwnd);
  }
  wndRecompose(pwnd);
  return pwnd;
}

void wndDestroyWindow(COSWindow *pwnd) {
  WindowLayerState &wls = wndState();
  if (CODEGUARD_FAILS(wndIsLayerWindow(pwnd))) return;
  // The main window stays until wls_bMainDestroyAllowed is set; before that the request is dropped
  // with its children untouched.
  if (pwnd == wls.wls_pwndMain && !wls.wls_bMainDestroyAllowed) return;

  // The system destroys a window's children with it.
  CStaticStackArray<COSWindow *> apwndChildren;
  // The children are collected first because each nested destroy removes entries from the array
  // being walked. They go while this window is still listed, since each of them recomposes its
  // parent at the end.
  for (INDEX i = 0; i < wls.wls_apwndWindows.Count(); i++) {
    if (wls.wls_apwndWindows[i]->wnd_pwndParent == pwnd) apwndChildren.Push(wls.wls_apwndWindows[i]);
  }
  for (INDEX i = 0; i < apwndChildren.Count(); i++) wndDestroyWindow(apwndChildren[i]);

  if (pwnd == wls.wls_pwndMain) {
    // Timers belong to the main window and die with it.
    wls.wls_pwndMain = nullptr;
    wls.wls_atmTimers.Clear();
    wls.wls_aslFiredTimers.Clear();
  }
  if (pwnd == wls.wls_pwndCapture) wls.wls_pwndCapture = nullptr;
  // Remembered before the focus is cleared, because the hand-over of the keyboard further down
  // depends on it.
  const BOOL bHadFocus = pwnd == wls.wls_pwndFocus;
  if (bHadFocus) wls.wls_pwndFocus = nullptr;
  if (pwnd == wls.wls_pwndFocusLeaving) wls.wls_pwndFocusLeaving = nullptr;
  // The layer's references to the window are dropped before its memory is freed, so nothing later
  // reaches a dead record through them.
  wndForgetPendingWindow(pwnd);
  RemoveFrom(wls.wls_apwndWindows, pwnd);
  RemoveFrom(wls.wls_apwndZOrder, pwnd);
  // Parent and kind are read out now, as the record is gone by the time the parent is recomposed.
  COSWindow *pwndParent = pwnd->wnd_pwndParent;
  const BOOL bNative = pwnd->Native() != nullptr;
  if (bNative) osWindowDestroy(pwnd->Native());
  // A popup that goes hands the keyboard back to the application's window:
  // without a window manager nothing else would, and keys would reach no one.
  if (bNative && bHadFocus && wls.wls_pwndMain != nullptr && wls.wls_pwndMain->Native() != nullptr) {
    osWindowTakeFocus(wls.wls_pwndMain->Native());
  }
  memFree(pwnd->wnd_psizePrevProcedure);
  memFree(pwnd->wnd_ppowNative);
  memFree(pwnd->wnd_ppvDC);
  pwnd->~COSWindow();
  memFree(pwnd);
  // The window has left the z-order by now, so the parent's new picture no longer contains it.
  if (pwndParent != nullptr) wndRecompose(pwndParent);
}

static BOOL wndDefaultMainHandler(COSWindow *, const COSWindowEvent &we, void *) {
  if (we.we_eKind != WEK_CLOSE) return FALSE;
  wndPostQuit();
  return TRUE;
}

void wndSetMainWindow(COSWindow *pwnd) {
  wndState().wls_pwndMain = pwnd;
  // This replaces whatever handler the window had. A caller that wants its own must set it after
  // making the window the main one, and then has to handle the close event itself.
  if (pwnd != nullptr) wndSetEventHandler(pwnd, wndDefaultMainHandler, nullptr);
}

COSWindow *wndGetMainWindow(void) { return wndState().wls_pwndMain; }

void wndSetEventHandler(COSWindow *pwnd, WindowEventHandler pfHandler, void *pvUserData) {
  if (CODEGUARD_FAILS(pwnd != nullptr)) return;
  pwnd->wnd_pfHandler = pfHandler;
  pwnd->wnd_pvUserData = pvUserData;
}

void wndSetTitle(COSWindow *pwnd, const CHAR *strTitle) {
  if (CODEGUARD_FAILS(pwnd != nullptr)) return;
  pwnd->wnd_strTitle = strTitle != nullptr ? strTitle : "";
  // Passes the stored title rather than the argument, which may be null.
  if (pwnd->Native() != nullptr) osWindowSetTitle(pwnd->Native(), pwnd->wnd_strTitle);
}

CString wndGetTitle(COSWindow *pwnd) {
  if (CODEGUARD_FAILS(pwnd != nullptr)) return CString();
  return pwnd->wnd_strTitle;
}

void wndShowWindow(COSWindow *pwnd) {
  if (CODEGUARD_FAILS(pwnd != nullptr)) return;
  // Must be read before the flag is set below, or a child would never count as newly shown.
  const BOOL bWasHidden = !(pwnd->wnd_ulFlags & WCF_VISIBLE);
  pwnd->wnd_ulFlags |= WCF_VISIBLE;
  if (pwnd->Native() != nullptr) {
    osWindowShow(pwnd->Native());
    if (pwnd->wnd_ulFlags & WCF_APPWINDOW) osWindowRaise(pwnd->Native());
  }
  wndRecompose(pwnd);
  // The system exposes a window of its own; a child of ours was not painted
  // while hidden and is painted now.
  if (bWasHidden && pwnd->Native() == nullptr) wndInvalidate(pwnd);
}

void wndHideWindow(COSWindow *pwnd) {
  if (CODEGUARD_FAILS(pwnd != nullptr)) return;
  // Composition skips windows without this flag, so clearing it is what takes a child out of its
  // parent's picture.
  pwnd->wnd_ulFlags &= ~WCF_VISIBLE;
  if (pwnd->Native() != nullptr) osWindowHide(pwnd->Native());
  wndRecompose(pwnd);
}

void wndMaximizeWindow(COSWindow *pwnd) {
  if (CODEGUARD_FAILS(pwnd != nullptr)) return;
  // Maximizing also shows the window. A child gets just the flags; its rectangle stays as it is.
  pwnd->wnd_ulFlags |= WCF_MAXIMIZED | WCF_VISIBLE;
  if (pwnd->Native() != nullptr) {
    osWindowShow(pwnd->Native());
    osWindowMaximize(pwnd->Native());
    wndUpdateWindowRects(pwnd);
  }
  wndRecompose(pwnd);
}

BOOL wndIsMaximized(COSWindow *pwnd) {
  if (CODEGUARD_FAILS(pwnd != nullptr)) return FALSE;
  // Asks the system rather than the creation flags, which are not updated here when the user
  // restores the window. A child is never maximized in this sense.
  return pwnd->Native() != nullptr && osWindowIsMaximized(pwnd->Native());
}

BOOL wndIsMinimized(COSWindow *pwnd) {
  if (CODEGUARD_FAILS(pwnd != nullptr)) return FALSE;
  return pwnd->Native() != nullptr && osWindowIsMinimized(pwnd->Native());
}

void wndSetZOrder(COSWindow *pwnd, COSWindow *pwndAfter) {
  WindowLayerState &wls = wndState();
  if (CODEGUARD_FAILS(wndIsLayerWindow(pwnd))) return;
  CStaticStackArray<COSWindow *> &apwnd = wls.wls_apwndZOrder;
  // Taken out first, so the position looked up below is already right for the array without this
  // window.
  RemoveFrom(apwnd, pwnd);
  if (pwndAfter == WND_ZORDER_TOP) {
    apwnd.Push(pwnd);
    if (pwnd->Native() != nullptr) osWindowRaise(pwnd->Native());
  } else {
    // Bottom, or just behind a given window.
    INDEX iAt = 0;
    // A window that is not in the z-order leaves iAt at 0, which is the bottom.
    if (pwndAfter != WND_ZORDER_BOTTOM) {
      for (INDEX i = 0; i < apwnd.Count(); i++) {
        if (apwnd[i] == pwndAfter) iAt = i;
      }
    }
    // Grows the array by one and shifts the entries from iAt upwards. Placing D behind C in A, B,
    // C finds iAt 2 and gives A, B, D, C, with C still in front of D.
    apwnd.Push(nullptr);
    for (INDEX i = apwnd.Count() - 1; i > iAt; i--) apwnd[i] = apwnd[i - 1];
    apwnd[iAt] = pwnd;
  }
  wndRecompose(pwnd);
}

void wndSetParent(COSWindow *pwnd, COSWindow *pwndParent) {
  if (CODEGUARD_FAILS(wndIsLayerWindow(pwnd))) return;
  // A child window of the layer's own cannot become a system window or the
  // other way round; it moves between parents.
  if (CODEGUARD_FAILS((pwnd->Native() == nullptr) == (pwndParent != nullptr))) return;
  if (CODEGUARD_FAILS(pwndParent == nullptr || wndIsLayerWindow(pwndParent))) return;
  // Refuses a parent that is the window itself or one of its descendants. Such a ring would keep
  // the walks up the parents, as in wndTopLevelOf, from ending.
  for (COSWindow *pwndUp = pwndParent; pwndUp != nullptr; pwndUp = pwndUp->wnd_pwndParent) {
    if (CODEGUARD_FAILS(pwndUp != pwnd)) return;
  }
  COSWindow *pwndOld = pwnd->wnd_pwndParent;
  pwnd->wnd_pwndParent = pwndParent;
  // The old parent is recomposed after the link has changed, so the child is gone from its
  // picture.
  if (pwndOld != nullptr) wndRecompose(pwndOld);
  wndRecompose(pwnd);
}

Box2l wndGetRect(COSWindow *pwnd) {
  if (CODEGUARD_FAILS(pwnd != nullptr)) return {0, 0, 0, 0};
  return pwnd->wnd_boxClient;
}

Box2l wndGetWindowRect(COSWindow *pwnd) {
  if (CODEGUARD_FAILS(pwnd != nullptr)) return {0, 0, 0, 0};
  return pwnd->wnd_boxWindow;
}

void wndSetWindowRect(COSWindow *pwnd, const Box2l &box, BOOL bClient) {
  if (CODEGUARD_FAILS(pwnd != nullptr)) return;
  const Box2l boxWindow = bClient ? Offset(box, pwnd->wnd_boxBorders) : box;
  if (pwnd->Native() == nullptr) {
    SetChildRect(pwnd, boxWindow);
    return;
  }
  const Box2l boxClient = {boxWindow.x0 - pwnd->wnd_boxBorders.x0, boxWindow.y0 - pwnd->wnd_boxBorders.y0,
                           boxWindow.x1 - pwnd->wnd_boxBorders.x1, boxWindow.y1 - pwnd->wnd_boxBorders.y1};
  // A copy, not a reference, because the update below overwrites the record's rectangle.
  const Box2l boxOld = pwnd->wnd_boxWindow;
  osWindowSetClientRect(pwnd->Native(), boxClient.x0, boxClient.y0, boxClient.x1 - boxClient.x0,
                        boxClient.y1 - boxClient.y0);
  wndUpdateWindowRects(pwnd);
  // Compares with what the system reports after the call, not with what was asked for, so a
  // request that had no effect causes no resize.
  if (!(boxOld == pwnd->wnd_boxWindow)) {
    wndNoteResize(pwnd);
    wndRecompose(pwnd);
  }
}

void wndUpdateWindowRects(COSWindow *pwnd) {
  if (CODEGUARD_FAILS(pwnd != nullptr)) return;
  if (pwnd->Native() == nullptr) {
    pwnd->wnd_boxClient = pwnd->wnd_boxWindow;
    return;
  }
  SLONG slX, slY, slW, slH;
  osWindowGetClientRect(pwnd->Native(), slX, slY, slW, slH);
  const Box2l &boxOfs = pwnd->wnd_boxBorders;
  // The system reports the client area alone. A client at x 100 and 640 wide with side borders of
  // 8 gives an outer span of 92 to 748, and taking the offsets off again gives 100 to 740.
  pwnd->wnd_boxWindow = {slX + boxOfs.x0, slY + boxOfs.y0, slX + slW + boxOfs.x1, slY + slH + boxOfs.y1};
  const Box2l &boxW = pwnd->wnd_boxWindow;
  pwnd->wnd_boxClient = {boxW.x0 - boxOfs.x0, boxW.y0 - boxOfs.y0, boxW.x1 - boxOfs.x1, boxW.y1 - boxOfs.y1};
}

void wndEnumChildWindows(COSWindow *pwnd, CStaticStackArray<COSWindow *> &apwnd) {
  if (CODEGUARD_FAILS(pwnd != nullptr)) return;
  const WindowLayerState &wls = wndState();
  for (INDEX i = 0; i < wls.wls_apwndWindows.Count(); i++) {
    COSWindow *pwndChild = wls.wls_apwndWindows[i];
    if (pwndChild->wnd_pwndParent == pwnd) {
      // Each child is followed directly by its own descendants. The caller's array is added to,
      // not cleared.
      apwnd.Push(pwndChild);
      wndEnumChildWindows(pwndChild, apwnd);
    }
  }
}

Vector2l wndClientOriginOnScreen(COSWindow *pwnd) {
  Vector2l v = {0, 0};
  // A child's rectangle is relative to its parent's client area, so the origins add up: 10 within
  // 20 within a system window at 100 gives 130.
  for (; pwnd != nullptr; pwnd = pwnd->wnd_pwndParent) {
    v.x += pwnd->wnd_boxClient.x0;
    v.y += pwnd->wnd_boxClient.y0;
  }
  return v;
}

// The front-most visible window (z-order) under a point in the client area
// of a window, descending into its children.
static COSWindow *FrontMostChildAt(COSWindow *pwndParent, Vector2l vClient) {
  const CStaticStackArray<COSWindow *> &apwnd = wndState().wls_apwndZOrder;
  // Runs from the front, and the first window hit decides; those behind it are not tried. Right
  // and bottom edges lie outside, so neighbours that touch do not both claim a pixel.
  for (INDEX i = apwnd.Count() - 1; i >= 0; i--) {
    COSWindow *pwnd = apwnd[i];
    if (pwnd->wnd_pwndParent != pwndParent || !(pwnd->wnd_ulFlags & WCF_VISIBLE)) continue;
    const Box2l &box = pwnd->wnd_boxWindow;
    if (vClient.x < box.x0 || vClient.x >= box.x1 || vClient.y < box.y0 || vClient.y >= box.y1) continue;
    // Children are placed relative to the client origin, so the point is moved there before
    // descending.
    const Vector2l vInside = {vClient.x - pwnd->wnd_boxClient.x0, vClient.y - pwnd->wnd_boxClient.y0};
    COSWindow *pwndChild = FrontMostChildAt(pwnd, vInside);
    return pwndChild != nullptr ? pwndChild : pwnd;
  }
  return nullptr;
}

COSWindow *wndChildFromPoint(COSWindow *pwndParent, const Vector2l &vClient) {
  if (CODEGUARD_FAILS(pwndParent != nullptr)) return nullptr;
  return FrontMostChildAt(pwndParent, vClient);
}

COSWindow *wndWindowFromPoint(const Vector2l &vScreen) {
  // Without a parent the search starts at the system windows, whose rectangles are in screen
  // coordinates.
  COSWindow *pwnd = FrontMostChildAt(nullptr, vScreen);
  if (pwnd == nullptr) return nullptr;
  const Vector2l vOrigin = wndClientOriginOnScreen(pwnd);
  const SLONG slX = vScreen.x - vOrigin.x, slY = vScreen.y - vOrigin.y;
  const Box2l &box = pwnd->wnd_boxClient;
  // The search goes by outer rectangles, so a point on a title bar or border does find the window;
  // it is rejected here because it lies outside the client area.
  if (slX < 0 || slY < 0 || slX >= box.x1 - box.x0 || slY >= box.y1 - box.y0) return nullptr;
  return pwnd;
}
