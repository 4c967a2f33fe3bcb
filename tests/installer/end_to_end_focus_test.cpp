// Keys on the folder page after a box or the folder chooser closed: the
// control that had the keyboard has it again, the page's keys work, and the
// folder typed before stays.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/installer/end_to_end_fixture.h"
#include "tests/support/server_keyboard.h"
#include "tests/support/x_server.h"

namespace fs = std::filesystem;

namespace {
// The folder page with a folder typed that is no full path.
std::string FocusTypedRelative(void) {
  return E2EEnglishInstallUpTo("DlgFolder") + "click 200 170\nkey Ctrl+A\ntype relative\n";
}

// What closes on the folder page: the box that refuses a folder that is no
// full path, closed with Enter (the folder box had the keyboard), and the
// folder chooser, closed with Escape (the Browse button had it, and
// Shift+Tab goes from there to the folder box).
const char *const FOCUS_BOX = "key Enter\nbox Please enter a full folder path\nkey Enter\n";
const char *const FOCUS_CHOOSER = "click 440 171\nkey Escape\nkey Shift+Tab\n";

// Makes the typed folder a full one and installs there: the typing reaches
// the folder box only if it has the keyboard.
const char *const FOCUS_INSTALL =
    "key Home\n"
    "type @ROOT@\n"
    "key Alt+N\n"
    "page DlgTasks\n"
    "key Enter\n"
    "page DlgReady\n"
    "key Enter\n"
    "page DlgFinish\n"
    "key Enter\n";
}  // namespace

class InstallerFocusAfterBox : public InstallerEndToEndFixture {};

// After each, Tab moves the keyboard on and back, Escape asks whether to
// cancel, Alt+B goes back and Alt+N on: the installation then goes into the
// folder typed before the box.
TEST_F(InstallerFocusAfterBox, KeysWorkAndTheTypedFolderStays) {
  const struct {
    const char *strKeys;
    const char *strFolder;  // under the tree
  } acase[] = {
      {"key Tab\nkey Shift+Tab\nkey End\ntype /tabbed\n", "relative/tabbed/"},
      {"key Escape\nbox Are you sure you want to cancel\nkey Alt+N\n", "relative/"},
      {"key Alt+B\npage DlgLicense\nkey Alt+N\npage DlgFolder\nclick 200 170\nkey Ctrl+A\ntype relative\n",
       "relative/"},
  };
  for (const char *strClosing : {FOCUS_BOX, FOCUS_CHOOSER}) {
    for (const auto &c : acase) {
      const DrivenRun dr = Drive(Package(), {}, FocusTypedRelative() + strClosing + c.strKeys + FOCUS_INSTALL);
      ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
      EXPECT_EQ(dr.dr_iExitCode, 0) << strClosing << c.strKeys;
      EXPECT_EQ(RegistryValue("InstallPath"), e2e_tt.Path(c.strFolder)) << strClosing << c.strKeys;
    }
  }
}

namespace {
// X key symbols of the keys the user presses.
constexpr unsigned long FOCUS_XK_ESCAPE = 0xFF1B, FOCUS_XK_ALT = 0xFFE9, FOCUS_XK_B = 0x62, FOCUS_XK_N = 0x6E;
}  // namespace

// The same on a real X server, each key typed on the keyboard once the box
// or the chooser has closed: Escape asks whether to cancel, Alt+B goes back,
// and Alt+N goes on with the folder typed before (made full first).
TEST_F(InstallerFocusAfterBox, OnAnXServer) {
  const std::string strXvfb = FindOnPath("Xvfb");
  if (strXvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): keys on X go untested";
  XServer xs;
  const std::string strDisplay = xs.Start(strXvfb);
  ASSERT_FALSE(strDisplay.empty()) << "Xvfb did not start";
  ServerKeyboard sk(strDisplay);
  if (!sk.IsOpen()) GTEST_SKIP() << "libX11 or libXtst is missing: keys on X go untested";
  const struct {
    const char *strBefore;  // driven before the key
    std::vector<unsigned long> aulChord;
    const char *strAfter;  // what the key does
  } acase[] = {
      {"", {FOCUS_XK_ESCAPE}, "box Are you sure you want to cancel\n"},
      {"", {FOCUS_XK_ALT, FOCUS_XK_B}, "page DlgLicense\n"},
      {"key Home\ntype @ROOT@\n", {FOCUS_XK_ALT, FOCUS_XK_N}, "page DlgTasks\n"},
  };
  for (const char *strClosing : {FOCUS_BOX, FOCUS_CHOOSER}) {
    for (const auto &c : acase) {
      const std::string strUp = e2e_tt.Path("up");
      fs::remove(strUp);
      ASSERT_EQ(mkfifo(strUp.c_str(), 0600), 0);
      // Read and written here too, so that it never reads as ended.
      const int fdUp = open(strUp.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(fdUp, 0);
      Started st = Start(Package(), {},
                         FocusTypedRelative() + strClosing + c.strBefore + "note @ROOT@up\n" + c.strAfter +
                             "quit\n",
                         "",
                         {"SDL_VIDEODRIVER=x11", "DISPLAY=" + strDisplay});
      pollfd apfd[2] = {{fdUp, POLLIN, 0}, {st.st_fdEnded, POLLIN, 0}};
      const bool bUp = poll(apfd, 2, -1) > 0 && (apfd[0].revents & POLLIN) != 0;
      if (bUp) sk.PressChord(c.aulChord);
      close(fdUp);
      const DrivenRun dr = Finish(st);
      EXPECT_TRUE(bUp) << strClosing << c.strAfter << RunLog(st);
      EXPECT_EQ(dr.dr_iExitCode, 0) << strClosing << c.strAfter << RunLog(st);
    }
  }
}
