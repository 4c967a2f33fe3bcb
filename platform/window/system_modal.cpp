#include "platform/window/system_modal.h"

#include "core/hooks.h"
#include "core/system/message_box.h"

#include <atomic>

// Message boxes may open on any thread (a fatal error, a crash report).
static std::atomic<SLONG> wnd_ctSystemMessageBoxes{0};

void wndBeginSystemModal(void) { wnd_ctSystemMessageBoxes.fetch_add(1); }

void wndEndSystemModal(void) { wnd_ctSystemMessageBoxes.fetch_sub(1); }

SLONG wndGetSystemMessageBoxCount(void) { return wnd_ctSystemMessageBoxes.load(); }

// The core's message box brackets itself with the count.
static const bool wnd_bBracketInstalled = [] {
  sys_pfEnterSystemMessageBox = wndBeginSystemModal;
  sys_pfLeaveSystemMessageBox = wndEndSystemModal;
  return true;
}();
