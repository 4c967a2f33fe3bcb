/*
 * Checks that a system message box runs between the enter and leave hooks, still appears when both
 * are null, and also carries fatal error texts. The replacement hooks capture nothing and report
 * through the two variables of the unnamed namespace.
 */
#include "core/hooks.h"
#include "core/log/fatal.h"
#include "core/system/message_box.h"
#include "os/os_message_box.h"
#include "tests/support/scoped_hook.h"

#include <gtest/gtest.h>

namespace {
int ctOpen = 0;
std::string strShown;
}  // namespace

TEST(OsUtilsMessageBox, BracketedByTheWindowCount) {
  CScopedHook shEnter(sys_pfEnterSystemMessageBox, [] { ctOpen++; });
  CScopedHook shLeave(sys_pfLeaveSystemMessageBox, [] { ctOpen--; });
  CScopedHook shBox(os_pfMessageBoxHook, [](const char *strCaption, const char *strText) {
    // The count is read while the box is up, so the trailing 1 proves that enter has run and leave
    // has not.
    strShown = std::string(strCaption) + "|" + strText + "|" + std::to_string(ctOpen);
  });
  sysShowMessageBox("Something failed.");
  EXPECT_EQ(strShown, "Message|Something failed.|1");
  EXPECT_EQ(ctOpen, 0);
}

TEST(OsUtilsMessageBox, WithoutWindowLayer) {
  CScopedHook shEnter(sys_pfEnterSystemMessageBox, nullptr);
  CScopedHook shLeave(sys_pfLeaveSystemMessageBox, nullptr);
  CScopedHook shBox(os_pfMessageBoxHook, [](const char *, const char *strText) { strShown = strText; });
  testing::internal::CaptureStderr();
  sysShowMessageBox("Still shown.");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(strShown, "Still shown.");
}

// The death test runs the call in a child process, so its exit with code 1 does not end the test
// run.
TEST(OsUtilsMessageBox, FatalErrorsUseIt) {
  // Under test the box writes to standard error instead of blocking.
  EXPECT_EXIT(conFatalErrorText("Cannot go on."), testing::ExitedWithCode(1), "Message: Cannot go on.");
}
