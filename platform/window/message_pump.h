#pragma once
// The engine's side of the message loop: the pump with its deferred resize,
// timer and paint passes, the idle wait, waking from other threads, timers
// on the main window and the system-modal state.

#include "core/types.h"

class COSWindow;

// 0 when the quit message was taken, 1 when the loop is idle.
BOOL wndPumpMessages(void);
void wndWaitForMessages(BOOL bBlock);
// The one call of this layer that other threads may make.
void wndWakeMessageLoop(void);
// A loop's run ended. The innermost running pump returns once the event it
// dispatches is done, leaving what is still queued to the loop around it (a
// modal run that ended inside the pump must not take the input meant for the
// run outside); a wait whose idle step ended the run returns instead of
// sleeping.
void wndLeavePump(void);
void wndPostQuit(void);
// The longest timer interval; longer ones are cut to it.
constexpr SQUAD WND_MAX_TIMER_MS = 0x7FFFFFFF;
// -1 without a main window. The timers die with the main window.
SLONG wndSetTimer(FLOAT fSeconds, SLONG slTimerClass);
void wndKillTimer(SLONG slTimerID);
// Whether a timer record exists (for those who keep timer identifiers).
BOOL wndHasTimer(SLONG slTimerID);
// The stop of the window-system service: destroys the main window.
void wndDestroyMainWindow(void);
