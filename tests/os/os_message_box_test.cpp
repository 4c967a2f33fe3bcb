/*
 * Checks where an error message goes: to the hook alone if one is set, otherwise, with
 * QUORVEL_TEST set, to standard error.
 */
#include "os/os_message_box.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(OsUtilsMessageBox, HookAnswersInstead) {
  static std::string strSeen;
  os_pfMessageBoxHook = [](const char *strCaption, const char *strText) {
    strSeen = std::string(strCaption) + "|" + strText;
  };
  testing::internal::CaptureStderr();
  osShowErrorMessageBox("Message", "Out of memory.");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(strSeen, "Message|Out of memory.");
  os_pfMessageBoxHook = nullptr;
}

TEST(OsUtilsMessageBox, StandardErrorWithoutDisplay) {
  setenv("QUORVEL_TEST", "1", 1);
  testing::internal::CaptureStderr();
  osShowErrorMessageBox("Message", "First line\n");
  // A line feed is added only where the text does not end in one, so both messages take one line.
  osShowErrorMessageBox("Message", "No line feed");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Message: First line\nMessage: No line feed\n");
}
