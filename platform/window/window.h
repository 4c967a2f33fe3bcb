#pragma once
// The window layer: one record per window, and the events handed to a
// window's handler. A window without a parent is a system window; a window
// created with a parent is a child window of the layer's own: a rectangle in
// its parent's client area with a place in the z-order, composited into the
// parent's frame and clipped by it, with input routed to it.

#include "core/containers/static_array.h"
#include "core/containers/static_stack_array.h"
#include "core/math/box.h"
#include "core/strings/string.h"
#include "core/types.h"

struct OsWindow;
class COSWindow;
struct COSWindowEvent;

// Creation flags; the state bits follow the layer's show operations.
constexpr ULONG WCF_PLAIN = 0x01;
constexpr ULONG WCF_POPUP = 0x02;
constexpr ULONG WCF_MAXIMIZED = 0x04;
constexpr ULONG WCF_MINIMIZED = 0x08;
constexpr ULONG WCF_VISIBLE = 0x10;
constexpr ULONG WCF_APPWINDOW = 0x20;
constexpr ULONG WCF_FIXEDSIZE = 0x40;

// Placements of wndCreateWindow.
enum WindowRectMode : SLONG { WRM_WINDOW = 0, WRM_CLIENT = 1, WRM_CLIENT_SIZE = 2 };

// Z-order places of wndSetZOrder besides a window to go behind.
#define WND_ZORDER_BOTTOM (reinterpret_cast<COSWindow *>(size_t(1)))
#define WND_ZORDER_TOP (reinterpret_cast<COSWindow *>(size_t(2)))

enum WindowEventKind : SLONG {
  WEK_FOCUS_GAINED = 0,
  WEK_FOCUS_LOST = 1,
  WEK_RESIZED = 2,
  WEK_CLOSE = 3,
  WEK_PAINT = 4,
  WEK_APP_ACTIVATED = 5,
  WEK_APP_DEACTIVATED = 6,
  WEK_MOUSE = 7,
  WEK_KEY = 8,
  WEK_UPDATE = 9,
  WEK_PRE_IDLE = 10,
  WEK_IDLE = 11,
  WEK_TIMER = 12,
  WEK_PAINT_BEGIN = 13,
  WEK_PAINT_END = 14,
  WEK_DISPLAY_CHANGED = 15,
};

enum WindowKeyState : SLONG { WKS_RELEASED = 14, WKS_PRESSED = 15 };

enum MouseEventType : SLONG {
  MET_MOUSE_MOVE = 1,
  MET_MOUSE_PROBE = 2,
  MET_LMOUSE_UP = 3,
  MET_LMOUSE_DOWN = 4,
  MET_LMOUSE_DOWN2X = 5,
  MET_RMOUSE_UP = 6,
  MET_RMOUSE_DOWN = 7,
  MET_RMOUSE_DOWN2X = 8,
  MET_MMOUSE_UP = 9,
  MET_MMOUSE_DOWN = 10,
  MET_MMOUSE_DOWN2X = 11,
  MET_MOUSEWHEELUP = 12,
  MET_MOUSEWHEELDOWN = 13,
};

// Seven fields; fields that a kind does not name are 0. The other window is
// pointer-sized.
struct COSWindowEvent {
  SLONG we_eKind = 0;
  SLONG we_slTimerID = 0;
  SLONG we_slKey = 0;
  ULONG we_ulRepeat = 0;
  SLONG we_slKeyState = 0;
  SLONG we_eMouseEventType = 0;
  COSWindow *we_pwndOther = nullptr;
};

// Nonzero: handled.
typedef BOOL (*WindowEventHandler)(COSWindow *pwnd, const COSWindowEvent &we, void *pvUserData);

// Pixels of a window: storage of its own, or pixels another holder keeps
// (the system window's, or a composition that holds the same picture), to
// be taken into storage of its own before that holder changes them.
class CWindowPixels {
public:
  INDEX Count(void) const { return wp_ctPixels; }
  ULONG &operator[](INDEX i) { return wp_pulPixels[i]; }
  const ULONG &operator[](INDEX i) const { return wp_pulPixels[i]; }
  BOOL IsShared(void) const { return wp_bShared; }
  // Storage of its own for ct pixels; what they hold is undefined.
  ULONG *Own(INDEX ct);
  // ct pixels that another holder keeps.
  void Share(ULONG *pul, INDEX ct);
  // Copies shared pixels into storage of its own.
  void Keep(void);

private:
  CStaticArray<ULONG> wp_aulOwn;
  ULONG *wp_pulPixels = nullptr;
  INDEX wp_ctPixels = 0;
  BOOL wp_bShared = FALSE;
};

class COSWindow {
public:
  ULONG wnd_ulFlags = 0;
  Box2l wnd_boxClient = {0, 0, 0, 0};
  Box2l wnd_boxWindow = {0, 0, 0, 0};
  Box2l wnd_boxBorders = {0, 0, 0, 0};  // left, top, right, bottom offsets
  CString wnd_strTitle;
  COSWindow *wnd_pwndParent = nullptr;
  size_t *wnd_psizePrevProcedure = nullptr;  // holder, always 0
  OsWindow **wnd_ppowNative = nullptr;       // holder; 0 for child windows
  void **wnd_ppvDC = nullptr;                // holder, set between wndGetDC and wndReleaseDC
  WindowEventHandler wnd_pfHandler = nullptr;
  void *wnd_pvUserData = nullptr;

  ULONG wnd_ulSerial = 0;  // the layer's own name of the window, never reused

  // The last frame copied into the client area (none yet: background). A
  // system window's frame that is its whole composition shares its pixels.
  CWindowPixels wnd_aulFrame;
  SLONG wnd_slFrameWidth = 0;
  SLONG wnd_slFrameHeight = 0;
  BOOL wnd_bHasFrame = FALSE;
  // System windows: the client area as composed from the window and its
  // children, as last shown: the system window's own pixels where they take
  // ours as they are.
  CWindowPixels wnd_aulComposed;
  SLONG wnd_slComposedWidth = 0;
  SLONG wnd_slComposedHeight = 0;

  OsWindow *Native(void) const { return *wnd_ppowNative; }
  BOOL IsChild(void) const { return wnd_pwndParent != nullptr; }
};

// Background of windows with nothing presented yet and of plain windows.
constexpr ULONG WND_BACKGROUND_COLOR = 0xFF404040;

// Builds the key tables and starts the system's video. Once, before any window.
void wndInitialize(void);

COSWindow *wndCreateWindow(COSWindow *pwndParent, const CHAR *strTitle, const Box2l &box, ULONG ulFlags,
                           SLONG slPlacement);
void wndDestroyWindow(COSWindow *pwnd);
void wndSetMainWindow(COSWindow *pwnd);
COSWindow *wndGetMainWindow(void);
void wndSetEventHandler(COSWindow *pwnd, WindowEventHandler pfHandler, void *pvUserData);
void wndSetTitle(COSWindow *pwnd, const CHAR *strTitle);
CString wndGetTitle(COSWindow *pwnd);
void wndShowWindow(COSWindow *pwnd);
void wndHideWindow(COSWindow *pwnd);
void wndMaximizeWindow(COSWindow *pwnd);
BOOL wndIsMaximized(COSWindow *pwnd);
BOOL wndIsMinimized(COSWindow *pwnd);
void wndInvalidate(COSWindow *pwnd);
void wndSetZOrder(COSWindow *pwnd, COSWindow *pwndAfter);
void wndSetParent(COSWindow *pwnd, COSWindow *pwndParent);
Box2l wndGetRect(COSWindow *pwnd);
Box2l wndGetWindowRect(COSWindow *pwnd);
void wndSetWindowRect(COSWindow *pwnd, const Box2l &box, BOOL bClient);
void wndUpdateWindowRects(COSWindow *pwnd);
void **wndGetDC(COSWindow *pwnd);
void wndReleaseDC(COSWindow *pwnd);
// Copies a 32-bit 0xAARRGGBB frame into the client area, between wndGetDC
// and wndReleaseDC, and shows the system window it belongs to anew.
void wndCopyFrame(COSWindow *pwnd, const ULONG *pulPixels, SLONG slWidth, SLONG slHeight);
void wndEnumChildWindows(COSWindow *pwnd, CStaticStackArray<COSWindow *> &apwnd);
COSWindow *wndWindowFromPoint(const Vector2l &vScreen);
// The front-most visible descendant of a window under a point of its client
// area; null when none of its children is there.
COSWindow *wndChildFromPoint(COSWindow *pwndParent, const Vector2l &vClient);

// The single path of every event to a handler.
BOOL wndSendEvent(const COSWindowEvent &we, COSWindow *pwnd);

// The layer's windows, in creation order.
INDEX wndGetWindowCount(void);
COSWindow *wndGetWindow(INDEX i);
BOOL wndIsLayerWindow(const COSWindow *pwnd);
// The screen position of a window's client origin.
Vector2l wndClientOriginOnScreen(COSWindow *pwnd);
