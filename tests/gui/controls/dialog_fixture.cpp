/*
 * Gives the root node a real main window and feeds it key events through the system queue.
 * WindowedRoot comes first, because QueueKey addresses its events to the main window. TearDown
 * stops the GUI before it destroys the windows that are left.
 */
#include "tests/gui/controls/dialog_fixture.h"

#include "gui/core/nodes/node_layout.h"
#include "gui/core/drawing/window_augment.h"
#include "os/os_events.h"
#include "os/os_window.h"
#include "platform/window/message_pump.h"
#include "platform/window/window.h"

namespace {
void DropQueuedEvents(void) {
  OsEvent oe;
  while (osEventPending() && osEventPoll(oe)) {}
}
}  // namespace

void DialogFixture::TearDown(void) {
  ControlFixture::TearDown();
  if (!df_bWindowed) return;
  DropQueuedEvents();
  if (wndGetMainWindow() != nullptr) wndDestroyMainWindow();
  while (wndGetWindowCount() > 0) wndDestroyWindow(wndGetWindow(wndGetWindowCount() - 1));
}

void DialogFixture::WindowedRoot(void) {
  DropQueuedEvents();
  IWindowAugment *piwa = guiAddWindowAugment(af_pgnRoot);
  ASSERT_NE(piwa, nullptr);
  COSWindow *pwnd = IWindowAugment::CreateWindow(piwa, WCF_POPUP | WCF_VISIBLE, "Root", TRUE);
  ASSERT_NE(pwnd, nullptr);
  // Set only once the window exists, so TearDown leaves queue and windows alone in tests that
  // never got one.
  df_bWindowed = TRUE;
  wndSetMainWindow(pwnd);
  IWindowAugment::InstallEventHandler(piwa);
  guiRunResizePass();
}

void DialogFixture::QueueKey(SLONG slScanCode) {
  for (BOOL bDown : {TRUE, FALSE}) {
    OsEvent oe;
    oe.oe_eType = bDown ? OSE_KEY_DOWN : OSE_KEY_UP;
    oe.oe_slScanCode = slScanCode;
    oe.oe_ulWindowID = osWindowID(wndGetMainWindow()->Native());
    ASSERT_TRUE(osEventPush(oe));
  }
}
