#include "platform/window/system_modal.h"

#include <atomic>

// Message boxes may open on any thread (a fatal error, a crash report).
static std::atomic<SLONG> wnd_ctSystemMessageBoxes{0};

void wndEnterSystemMessageBox(void) { wnd_ctSystemMessageBoxes.fetch_add(1); }

void wndLeaveSystemMessageBox(void) { wnd_ctSystemMessageBoxes.fetch_sub(1); }

SLONG wndGetSystemMessageBoxCount(void) { return wnd_ctSystemMessageBoxes.load(); }
