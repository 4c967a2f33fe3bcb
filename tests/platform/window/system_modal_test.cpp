#include "platform/window/system_modal.h"
#include "core/system/message_box.h"
#include "os/os_message_box.h"

#include <gtest/gtest.h>

TEST(OsUtilsSystemModal, CountWhileTheBoxIsShown) {
  static SLONG slDuring = -1;
  os_pfMessageBoxHook = [](const char *, const char *) { slDuring = wndGetSystemMessageBoxCount(); };
  EXPECT_EQ(wndGetSystemMessageBoxCount(), 0);
  sysShowMessageBox("x");
  EXPECT_EQ(slDuring, 1);
  EXPECT_EQ(wndGetSystemMessageBoxCount(), 0);

  wndBeginSystemModal();
  sysShowMessageBox("nested");
  EXPECT_EQ(slDuring, 2);
  wndEndSystemModal();
  EXPECT_EQ(wndGetSystemMessageBoxCount(), 0);
}
