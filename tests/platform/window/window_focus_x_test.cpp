// The keyboard focus on a real X server without a window manager: when a
// popup that had the keyboard goes, nothing but the program itself hands the
// keyboard back to its main window. The test starts its own Xvfb and runs
// the window layer in a child process of this executable on it, since the
// test processes themselves run on the off-screen driver.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "os/os_events.h"
#include "os/os_window.h"
#include "platform/window/message_pump.h"
#include "platform/window/window.h"
#include "platform/window/window_state.h"
#include "tests/support/x_server.h"

namespace {
const char *const CHILD_MARK = "QUORVEL_X_FOCUS_CHILD";

// Pumps until the layer's focus is on the window; FALSE when the system
// gave no such event within a generous bound (a missing event, not a slow one).
BOOL PumpUntilFocused(COSWindow *pwnd) {
  const auto tmEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (wndState().wls_pwndFocus != pwnd) {
    if (std::chrono::steady_clock::now() > tmEnd) return FALSE;
    osEventWait(100);
    wndPumpMessages();
  }
  return TRUE;
}
}  // namespace

TEST(WindowFocusOnX, APopupThatGoesHandsTheKeyboardBackToTheMainWindow) {
  const std::string strXvfb = FindOnPath("Xvfb");
  if (strXvfb.empty()) {
    GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): the focus on a real X server goes untested";
  }
  XServer xs;
  const std::string strDisplay = xs.Start(strXvfb);
  ASSERT_FALSE(strDisplay.empty()) << "Xvfb did not start";
  EXPECT_EQ(RunOnXServer(strDisplay, CHILD_MARK, "WindowFocusOnXChild.*"), 0);
}

// Run only by the test above, on its server.
TEST(WindowFocusOnXChild, OnTheServer) {
  if (std::getenv(CHILD_MARK) == nullptr) GTEST_SKIP() << "runs inside WindowFocusOnX, on its own X server";
  ASSERT_TRUE(osVideoHasDisplay());
  wndInitialize();
  COSWindow *pwndMain = wndCreateWindow(nullptr, "Wizard", {0, 0, 320, 240}, WCF_APPWINDOW | WCF_VISIBLE, WRM_CLIENT);
  ASSERT_NE(pwndMain, nullptr);
  wndSetMainWindow(pwndMain);
  ASSERT_NE(pwndMain->Native(), nullptr);
  osWindowTakeFocus(pwndMain->Native());
  ASSERT_TRUE(PumpUntilFocused(pwndMain));

  COSWindow *pwndPopup = wndCreateWindow(nullptr, "Popup", {40, 40, 200, 160}, WCF_POPUP | WCF_VISIBLE, WRM_CLIENT);
  ASSERT_NE(pwndPopup, nullptr);
  ASSERT_NE(pwndPopup->Native(), nullptr);
  osWindowTakeFocus(pwndPopup->Native());
  ASSERT_TRUE(PumpUntilFocused(pwndPopup));

  wndDestroyWindow(pwndPopup);
  EXPECT_TRUE(PumpUntilFocused(pwndMain));
  wndDestroyMainWindow();
}
