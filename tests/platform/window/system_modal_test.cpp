/*
 * Checks that wndInitialize hooks the core's message box, so the layer's count is one higher while
 * a box is shown and drops back afterwards.
 */
#include "platform/window/system_modal.h"

#include "core/hooks.h"
#include "core/system/message_box.h"
#include "os/os_message_box.h"
#include "platform/window/window.h"
#include "tests/support/scoped_hook.h"

#include <gtest/gtest.h>

// Once the window layer is up, the core's message box counts itself in the
// layer's open boxes.
TEST(OsUtilsSystemModal, CountWhileTheBoxIsShown) {
  wndInitialize();
  EXPECT_EQ(sys_pfEnterSystemMessageBox, &wndEnterSystemMessageBox);
  EXPECT_EQ(sys_pfLeaveSystemMessageBox, &wndLeaveSystemMessageBox);
  // Static because the hook is a lambda without captures, which could not reach an ordinary local.
  static SLONG slDuring = -1;
  CScopedHook shBox(os_pfMessageBoxHook, [](const char *, const char *) { slDuring = wndGetSystemMessageBoxCount(); });
  EXPECT_EQ(wndGetSystemMessageBoxCount(), 0);
  sysShowMessageBox("x");
  EXPECT_EQ(slDuring, 1);
  EXPECT_EQ(wndGetSystemMessageBoxCount(), 0);

  wndEnterSystemMessageBox();
  sysShowMessageBox("nested");
  // One from the call above and one from the box itself.
  EXPECT_EQ(slDuring, 2);
  wndLeaveSystemMessageBox();
  EXPECT_EQ(wndGetSystemMessageBoxCount(), 0);
}
