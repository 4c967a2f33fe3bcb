// The keyboard focus on a real X server without a window manager: when a
// popup that had the keyboard goes, nothing but the program itself hands the
// keyboard back to its main window. The test starts its own Xvfb and runs
// the window layer in a child process of this executable on it, since the
// test processes themselves run on the off-screen driver.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "os/os_events.h"
#include "os/os_window.h"
#include "platform/window/message_pump.h"
#include "platform/window/window.h"
#include "platform/window/window_state.h"

extern char **environ;

namespace {
const char *const CHILD_MARK = "QUORVEL_X_FOCUS_CHILD";

std::string FindOnPath(const char *strName) {
  const char *strPath = std::getenv("PATH");
  std::string strAll = strPath != nullptr ? strPath : "/usr/bin:/bin";
  size_t iStart = 0;
  while (iStart <= strAll.size()) {
    const size_t iEnd = std::min(strAll.find(':', iStart), strAll.size());
    const std::string strFile = strAll.substr(iStart, iEnd - iStart) + "/" + strName;
    if (iEnd > iStart && access(strFile.c_str(), X_OK) == 0) return strFile;
    iStart = iEnd + 1;
  }
  return "";
}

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

// The Xvfb of one test, on a display it chose itself among the free ones.
class XServer {
public:
  ~XServer(void) {
    if (xs_pid <= 0) return;
    kill(xs_pid, SIGTERM);
    int iStatus = 0;
    waitpid(xs_pid, &iStatus, 0);
  }
  // The display's name (":N"), or empty when the server did not start.
  std::string Start(const std::string &strXvfb) {
    int afd[2];
    if (pipe(afd) != 0) return "";
    const std::string strFd = std::to_string(afd[1]);
    xs_pid = fork();
    if (xs_pid == 0) {
      close(afd[0]);
      execl(strXvfb.c_str(), "Xvfb", "-displayfd", strFd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
            static_cast<char *>(nullptr));
      _exit(127);
    }
    close(afd[1]);
    // The server writes the display's number once it accepts clients.
    std::string strNumber;
    pollfd pfd = {afd[0], POLLIN, 0};
    while (strNumber.find('\n') == std::string::npos && poll(&pfd, 1, 30000) > 0) {
      char ach[16];
      const ssize_t ct = read(afd[0], ach, sizeof(ach));
      if (ct <= 0) break;
      strNumber.append(ach, size_t(ct));
    }
    close(afd[0]);
    if (strNumber.find('\n') == std::string::npos) return "";
    return ":" + strNumber.substr(0, strNumber.find('\n'));
  }

private:
  pid_t xs_pid = -1;
};

// The system's desktop bus library that SDL starts on X keeps a buffer for
// the process's life: the leak checker is told so, and nothing else.
class LeakSuppressions {
public:
  LeakSuppressions(void) {
    char achPath[] = "/tmp/quorvel-x-focus-XXXXXX";
    const int fd = mkstemp(achPath);
    if (fd < 0) return;
    const char strRules[] = "leak:libdbus-1.so\n";
    const BOOL bWritten = write(fd, strRules, sizeof(strRules) - 1) == ssize_t(sizeof(strRules) - 1);
    close(fd);
    if (bWritten) ls_strPath = achPath;
  }
  ~LeakSuppressions(void) {
    if (!ls_strPath.empty()) unlink(ls_strPath.c_str());
  }
  std::string ls_strPath;
};

// This executable again, with only the child's test, on the display.
int RunChild(const std::string &strDisplay) {
  const LeakSuppressions ls;
  std::vector<std::string> astrEnv;
  for (char **pstr = environ; *pstr != nullptr; pstr++) {
    const std::string str = *pstr;
    if (str.rfind("DISPLAY=", 0) == 0 || str.rfind("SDL_VIDEODRIVER=", 0) == 0 ||
        str.rfind("WAYLAND_DISPLAY=", 0) == 0 || str.rfind("LSAN_OPTIONS=", 0) == 0) {
      continue;
    }
    astrEnv.push_back(str);
  }
  astrEnv.push_back("DISPLAY=" + strDisplay);
  astrEnv.push_back("SDL_VIDEODRIVER=x11");
  astrEnv.push_back(std::string(CHILD_MARK) + "=1");
  if (!ls.ls_strPath.empty()) astrEnv.push_back("LSAN_OPTIONS=suppressions=" + ls.ls_strPath);
  std::vector<char *> apchEnv;
  for (std::string &str : astrEnv) apchEnv.push_back(str.data());
  apchEnv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execle("/proc/self/exe", "window-focus-child", "--gtest_filter=WindowFocusOnXChild.*", static_cast<char *>(nullptr),
           apchEnv.data());
    _exit(127);
  }
  int iStatus = 0;
  if (pid < 0 || waitpid(pid, &iStatus, 0) != pid) return -1;
  return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : 128 + WTERMSIG(iStatus);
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
  EXPECT_EQ(RunChild(strDisplay), 0);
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
