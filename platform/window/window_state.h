#pragma once
// The window layer's state: one instance, on the window-loop thread, except
// for the waiting flag and the wake counters (under the layer's mutex).

#include "core/containers/static_stack_array.h"
#include "core/math/vector.h"
#include "core/threads/mutex.h"
#include "platform/window/window.h"

#include <atomic>

struct WndTimer {
  SLONG tm_slID;
  BOOL tm_bFiring;
  SLONG tm_slClass;
  SQUAD tm_llIntervalMs;  // the system's own timer list
  SQUAD tm_llDueMs;
};

struct WndCursor;

struct WindowLayerState {
  COSWindow *wls_pwndMain = nullptr;
  CStaticStackArray<COSWindow *> wls_apwndWindows;  // creation order
  CStaticStackArray<COSWindow *> wls_apwndZOrder;   // back to front
  ULONG wls_ulNextSerial = 1;
  BOOL wls_bInitialized = FALSE;

  // Deferred passes.
  CStaticStackArray<COSWindow *> wls_apwndPendingPaint;
  CStaticStackArray<COSWindow *> wls_apwndPaintBatch;
  CStaticStackArray<COSWindow *> wls_apwndPendingResize;
  CStaticStackArray<COSWindow *> wls_apwndResizeBatch;
  CStaticStackArray<SLONG> wls_aslFiredTimers;
  CStaticStackArray<WndTimer> wls_atmTimers;
  SLONG wls_slLastTimerID = 0;
  ULONG wls_ulInvalidations = 0;
  ULONG wls_ulProcessedInvalidations = 0;
  BOOL wls_bPainting = FALSE;
  BOOL wls_bResizing = FALSE;
  BOOL wls_bFirstPaintDone = FALSE;
  Vector2l wls_vLastMouse = {-0x7FFFFFFF, -0x7FFFFFFF};
  BOOL wls_bMainDestroyAllowed = FALSE;
  // Pumps running on the stack, and the one asked to return after the event
  // it dispatches (0: none).
  INDEX wls_ctPumpDepth = 0;
  INDEX wls_iLeavingPump = 0;
  // Loop runs ended so far: a wait whose own idle step ended one returns
  // instead of sleeping, and nothing is left over for the next wait.
  ULONG wls_ulRunEnds = 0;

  // Waking the loop from other threads.
  CMutex wls_mxLayer;
  BOOL wls_bWaiting = FALSE;
  std::atomic<ULONG> wls_ulWake1{0};
  std::atomic<ULONG> wls_ulWake2{0};

  // Cursor, capture, keyboard.
  Vector2l wls_vCursor = {0, 0};
  BOOL wls_bCursorVisible = TRUE;
  WndCursor **wls_ppwcCurrent = nullptr;
  BOOL wls_bMouseAcquired = FALSE;
  COSWindow *wls_pwndCapture = nullptr;
  COSWindow *wls_pwndFocus = nullptr;
  // The window whose focus goes to another of ours, until that one gains it.
  COSWindow *wls_pwndFocusLeaving = nullptr;
  BOOL wls_bHasKeyDown = FALSE;
  SLONG wls_slLastKeyDownScanCode = -1;
  CHAR wls_achTypedText[32] = {};
  ULONG wls_ulKeysDown = 0;  // WND_KEYBIT_* below
};

WindowLayerState &wndState(void);

// Keys and buttons whose state makes the modifier bits.
constexpr ULONG WND_KEYBIT_LCONTROL = 0x001, WND_KEYBIT_RCONTROL = 0x002;
constexpr ULONG WND_KEYBIT_LALT = 0x004, WND_KEYBIT_RALT = 0x008;
constexpr ULONG WND_KEYBIT_LSHIFT = 0x010, WND_KEYBIT_RSHIFT = 0x020;
constexpr ULONG WND_KEYBIT_SPACE = 0x040;
constexpr ULONG WND_KEYBIT_LBUTTON = 0x080, WND_KEYBIT_RBUTTON = 0x100, WND_KEYBIT_MBUTTON = 0x200;

// Milliseconds of a steady clock.
SQUAD wndNowMs(void);
