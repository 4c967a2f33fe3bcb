// The sample installer as a user meets it, beyond the usual ways through it:
// folder names with quotes, two setups at once, no display, text typed
// without keys, damaged setups and records, runs that could not do
// everything, and the shortcuts a desktop here opens.

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "os/os_xcb.h"
#include "tests/installer/end_to_end_fixture.h"
#include "tests/support/server_keyboard.h"
#include "tests/support/x_server.h"

namespace fs = std::filesystem;

using StringList = std::vector<std::string>;

namespace {
// The English installation with the folder typed on the folder page, which
// the key given leaves.
std::string InstallInto(const std::string &strTyping, const std::string &strLeave = "Alt+N") {
  return "page DlgLanguage\n"
         "key Enter\n"
         "page DlgWelcome\n"
         "key Enter\n"
         "page DlgLicense\n"
         "key Alt+A\n"
         "key Alt+N\n"
         "page DlgFolder\n"
         "click 200 170\n"
         "key Ctrl+A\n" +
         strTyping + "key " + strLeave +
         "\n"
         "page DlgTasks\n"
         "key Enter\n"
         "page DlgReady\n"
         "key Enter\n"
         "page DlgFinish\n"
         "key Enter\n";
}

bool Holds(const std::string &str, const std::string &strPart) { return str.find(strPart) != std::string::npos; }
}  // namespace

// --- Quotes in folder names --------------------------------------------------

class InstallerQuotes : public InstallerEndToEndFixture {};

// Installed into a folder whose name holds quotes, the read-me opens as one
// path, and the uninstaller's restarted copy gets the folder whole.
TEST_F(InstallerQuotes, FolderWithQuotesInstallsOpensAndUninstalls) {
  const std::string strFolder = "My \"Qu'o\" x/";
  const std::string strDst = e2e_tt.Path(strFolder + "QuorvelSample/");
  const DrivenRun dr = Drive(Package(), {}, InstallInto("type @ROOT@" + strFolder + "QuorvelSample/\n"));
  ASSERT_EQ(dr.dr_iExitCode, 0);
  ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
  ASSERT_EQ(dr.dr_aProcesses[0].PageNames(), E2E_INSTALL_PAGES);
  EXPECT_TRUE(fs::exists(strDst + "Content/Data_001.bin"));
  EXPECT_EQ(OpenedDocuments(), (StringList{strDst + "Docs/ReadMe_ENU.txt", "https://quorvel.example/sample/"}));

  const DrivenRun drUninstall = Drive(strDst + "Bin/Uninstall.exe", {}, E2E_UNINSTALL);
  EXPECT_EQ(drUninstall.dr_iExitCode, 0);
  ASSERT_EQ(drUninstall.dr_aProcesses.size(), 2u);
  EXPECT_EQ(drUninstall.dr_aProcesses[1].dp_iExitCode, 0);
  EXPECT_EQ(drUninstall.dr_aProcesses[1].PageNames(), E2E_UNINSTALL_PAGES);
  EXPECT_FALSE(fs::exists(strDst));
  EXPECT_FALSE(fs::exists(e2e_tt.Path("My ")));
  for (const std::string &str : E2E_REGISTRY_VALUES) EXPECT_EQ(RegistryValue(str), "(none)") << str;
}

// --- Two runs at once ---------------------------------------------------------

class InstallerSingleRun : public InstallerEndToEndFixture {};

// While one setup runs, a second one of the same product refuses to start
// and says why; the first one installs undisturbed.
TEST_F(InstallerSingleRun, ASecondSetupRefusesWhileTheFirstRuns) {
  const std::string strUp = e2e_tt.Path("first-up");
  ASSERT_EQ(mkfifo(strUp.c_str(), 0600), 0);
  std::string strFirst = E2EEnglishInstall();
  const std::string strFirstPage = "page DlgLanguage\n";
  ASSERT_NE(strFirst.find(strFirstPage), std::string::npos);
  strFirst.insert(strFirst.find(strFirstPage) + strFirstPage.size(), "note @ROOT@first-up\nfile @ROOT@second-done\n");
  Started stFirst = Start(Package(), {}, strFirst);

  // The first run is on its first page once it writes into the pipe; should
  // it end before, the pipe of its end says so.
  const int fdUp = open(strUp.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fdUp, 0);
  pollfd apfd[2] = {{fdUp, POLLIN, 0}, {stFirst.st_fdEnded, POLLIN, 0}};
  bool bUp = false;
  while (!bUp && apfd[1].revents == 0) {
    ASSERT_GT(poll(apfd, 2, -1), 0);
    char ach[16];
    bUp = (apfd[0].revents & POLLIN) && read(fdUp, ach, sizeof(ach)) > 0;
  }
  close(fdUp);
  ASSERT_TRUE(bUp) << RunLog(stFirst);

  const DrivenRun drSecond = Drive(Package(), {}, "box is running\nkey Enter\n");
  e2e_tt.WriteFile("second-done", "");
  const DrivenRun drFirst = Finish(stFirst);

  EXPECT_EQ(drSecond.dr_iExitCode, 0);
  ASSERT_EQ(drSecond.dr_aProcesses.size(), 1u);
  EXPECT_TRUE(drSecond.dr_aProcesses[0].dp_aPages.empty());
  ASSERT_EQ(drSecond.dr_aProcesses[0].dp_astrBoxes.size(), 1u);
  EXPECT_TRUE(Holds(drSecond.dr_aProcesses[0].dp_astrBoxes[0], "Another setup or uninstaller of Quorvel Sample"))
      << drSecond.dr_aProcesses[0].dp_astrBoxes[0];

  EXPECT_EQ(drFirst.dr_iExitCode, 0);
  ASSERT_EQ(drFirst.dr_aProcesses.size(), 1u);
  EXPECT_EQ(drFirst.dr_aProcesses[0].PageNames(), E2E_INSTALL_PAGES);
  EXPECT_TRUE(fs::exists(Destination() + "Bin/Uninstall.exe"));
  EXPECT_EQ(FindInTree("quorvel-part"), StringList());
  EXPECT_EQ(FindInTree("quorvel-backup"), StringList());
}

// --- No display ---------------------------------------------------------------

class InstallerNoDisplay : public InstallerEndToEndFixture {};

// With no display to show it on, the setup says so and ends at once instead
// of running where nobody sees it.
TEST_F(InstallerNoDisplay, EndsAtOnceWithAMessage) {
  for (const char *strDisplay : {"DISPLAY", "DISPLAY=:97"}) {
    Started st = Start(Package(), {}, "page DlgLanguage\nbox (never shown)\n", "",
                       {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", strDisplay});
    const DrivenRun dr = Finish(st);
    EXPECT_EQ(dr.dr_iExitCode, 1) << strDisplay;
    ASSERT_EQ(dr.dr_aProcesses.size(), 1u) << strDisplay;
    EXPECT_TRUE(dr.dr_aProcesses[0].dp_aPages.empty()) << strDisplay;
    EXPECT_TRUE(Holds(RunLog(st), "Setup needs a graphical desktop")) << RunLog(st);
  }
  EXPECT_EQ(FilesUnder(e2e_tt.Path("tmp")), StringList());
  EXPECT_FALSE(fs::exists(Destination()));
}

// --- Text typed without keys --------------------------------------------------

class InstallerTextInput : public InstallerEndToEndFixture {};

// Text from an input method arrives without key presses; text holding an
// invisible mark is refused whole.
TEST_F(InstallerTextInput, TextWithoutKeysReachesTheFolderBox) {
  std::string strScript = InstallInto(
      "type @ROOT@\n"
      "text Ünïcødé/\n"
      "text x\u200B\n"
      "text Quorvel Sample/\n");
  const DrivenRun dr = Drive(Package(), {}, strScript);
  ASSERT_EQ(dr.dr_iExitCode, 0);
  ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
  EXPECT_EQ(dr.dr_aProcesses[0].PageNames(), E2E_INSTALL_PAGES);
  const std::string strDst = e2e_tt.Path("Ünïcødé/Quorvel Sample/");
  EXPECT_TRUE(fs::exists(strDst + "Content/Data_001.bin")) << RegistryValue("InstallPath");
  EXPECT_EQ(RegistryValue("InstallPath"), strDst);
}

// Enter in the folder box leaves the page as Next does, with the folder typed.
TEST_F(InstallerTextInput, EnterInTheFolderBoxIsNext) {
  const DrivenRun dr = Drive(Package(), {}, InstallInto("type @ROOT@Entered/\n", "Enter"));
  ASSERT_EQ(dr.dr_iExitCode, 0);
  ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
  EXPECT_EQ(dr.dr_aProcesses[0].PageNames(), E2E_INSTALL_PAGES);
  EXPECT_EQ(RegistryValue("InstallPath"), e2e_tt.Path("Entered/"));
}

// --- Damaged setups and records -----------------------------------------------

class InstallerDamagedSetup : public InstallerEndToEndFixture {};

// A setup cut short says it is damaged, in words, and leaves nothing behind.
TEST_F(InstallerDamagedSetup, ACutSetupSaysSoAndLeavesNothing) {
  const std::string strCut = e2e_tt.Path("pkg/Setup");
  fs::resize_file(strCut, fs::file_size(strCut) - 1000);
  Started st = Start(strCut, {}, "page DlgLanguage\n");
  const DrivenRun dr = Finish(st);
  EXPECT_EQ(dr.dr_iExitCode, 1);
  ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
  EXPECT_TRUE(dr.dr_aProcesses[0].dp_aPages.empty());
  EXPECT_TRUE(Holds(RunLog(st), "The setup file is damaged or incomplete.")) << RunLog(st);
  EXPECT_EQ(FilesUnder(e2e_tt.Path("tmp")), StringList());
  EXPECT_EQ(FindInTree("CodeGuard"), StringList());
}

// An uninstaller whose record was damaged says so in a box that Enter or
// Escape closes, removes nothing, and its copy in the temporary folder goes
// with it.
TEST_F(InstallerDamagedSetup, ADamagedRecordSaysSoAndTheCopyGoes) {
  InstallInEnglish();
  const std::string strRecord = Destination() + "Installation.dat";
  fs::resize_file(strRecord, fs::file_size(strRecord) / 2);
  for (const char *strKey : {"Enter", "Escape"}) {
    // Should the box stay, the wait for a page that never comes ends the run.
    Started st = Start(Destination() + "Bin/Uninstall.exe", {},
                       std::string("box The installation record is damaged\nkey ") + strKey + "\npage (none)\n");
    const DrivenRun dr = Finish(st);
    ASSERT_EQ(dr.dr_aProcesses.size(), 2u) << strKey;
    EXPECT_EQ(dr.dr_aProcesses[1].dp_iExitCode, 1) << strKey << "\n" << RunLog(st);
    EXPECT_TRUE(dr.dr_aProcesses[1].dp_aPages.empty()) << strKey;
    ASSERT_EQ(dr.dr_aProcesses[1].dp_astrBoxes.size(), 1u) << strKey << "\n" << RunLog(st);
    // The box's lines, joined again.
    std::string strBox = dr.dr_aProcesses[1].dp_astrBoxes[0];
    for (size_t i = strBox.find(" | "); i != std::string::npos; i = strBox.find(" | ", i)) strBox.replace(i, 3, " ");
    EXPECT_EQ(strBox, "The installation record is damaged or incomplete. Nothing was removed.") << strKey;
    EXPECT_TRUE(Holds(RunLog(st), "The installation record is damaged or incomplete.")) << RunLog(st);
    EXPECT_EQ(FilesUnder(e2e_tt.Path("tmp")), StringList()) << strKey;
    EXPECT_TRUE(fs::exists(Destination() + "Content/Data_001.bin")) << strKey;
  }
  EXPECT_EQ(FindInTree("CodeGuard"), StringList());
}

namespace {
constexpr unsigned long KEYSYM_RETURN = 0xFF0D, KEYSYM_ESCAPE = 0xFF1B;
}  // namespace

// On a real X server without a window manager the box gets the keys the
// keyboard types, also with the pointer away from the window: Return and
// Escape close it.
TEST_F(InstallerDamagedSetup, TheBoxGetsTheKeyboardOnAnXServer) {
  const std::string strXvfb = FindOnPath("Xvfb");
  if (strXvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): the box on X goes untested";
  InstallInEnglish();
  const std::string strRecord = Destination() + "Installation.dat";
  fs::resize_file(strRecord, fs::file_size(strRecord) / 2);
  XServer xs;
  const std::string strDisplay = xs.Start(strXvfb);
  ASSERT_FALSE(strDisplay.empty()) << "Xvfb did not start";
  ServerKeyboard sk(strDisplay);
  if (!sk.IsOpen()) GTEST_SKIP() << "libX11 or libXtst is missing: the box on X goes untested";
  for (const unsigned long ulKey : {KEYSYM_RETURN, KEYSYM_ESCAPE}) {
    const std::string strUp = e2e_tt.Path("box-up");
    fs::remove(strUp);
    ASSERT_EQ(mkfifo(strUp.c_str(), 0600), 0);
    // Should the key not reach the box, the wait for a page that never
    // comes ends the run.
    Started st = Start(Destination() + "Bin/Uninstall.exe", {},
                       "box The installation record is damaged\nnote @ROOT@box-up\npage (none)\n", "",
                       {"SDL_VIDEODRIVER=x11", "DISPLAY=" + strDisplay});
    const int fdUp = open(strUp.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fdUp, 0);
    pollfd apfd[2] = {{fdUp, POLLIN, 0}, {st.st_fdEnded, POLLIN, 0}};
    bool bUp = false;
    while (!bUp && apfd[1].revents == 0) {
      ASSERT_GT(poll(apfd, 2, -1), 0);
      char ach[16];
      bUp = (apfd[0].revents & POLLIN) && read(fdUp, ach, sizeof(ach)) > 0;
    }
    close(fdUp);
    if (bUp) {
      sk.MovePointer(639, 479);
      sk.Press(ulKey);
    }
    const DrivenRun dr = Finish(st);
    ASSERT_TRUE(bUp) << RunLog(st);
    ASSERT_EQ(dr.dr_aProcesses.size(), 2u) << RunLog(st);
    EXPECT_EQ(dr.dr_aProcesses[1].dp_iExitCode, 1) << ulKey << "\n" << RunLog(st);
    EXPECT_EQ(dr.dr_aProcesses[1].dp_astrBoxes.size(), 1u) << ulKey;
  }
  EXPECT_TRUE(fs::exists(Destination() + "Content/Data_001.bin"));
}

namespace {
// What a real X server shows: the windows that appear on the screen and
// which of them has the keyboard. It listens to the server's news rather
// than asking again and again.
class ServerWindows {
public:
  explicit ServerWindows(const std::string &strDisplay) {
    if (!sw_x.Load()) return;
    int iScreen = 0;
    sw_pc = sw_x.xcb_connect(strDisplay.c_str(), &iScreen);
    if (sw_x.xcb_connection_has_error(sw_pc)) return;
    xcb_screen_iterator_t it = sw_x.xcb_setup_roots_iterator(sw_x.xcb_get_setup(sw_pc));
    for (int i = 0; i < iScreen && it.rem > 1; i++) sw_x.xcb_screen_next(&it);
    sw_winRoot = it.data->root;
    // Windows shown are news of the root; so is the keyboard leaving it.
    const uint32_t ulMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_generic_error_t *pe = sw_x.xcb_request_check(
        sw_pc, sw_x.xcb_change_window_attributes_checked(sw_pc, sw_winRoot, XCB_CW_EVENT_MASK, &ulMask));
    sw_bOpen = pe == nullptr;
    free(pe);
  }
  ~ServerWindows(void) {
    if (sw_pc != nullptr) sw_x.xcb_disconnect(sw_pc);
    sw_x.Unload();
  }
  ServerWindows(const ServerWindows &) = delete;
  ServerWindows &operator=(const ServerWindows &) = delete;

  bool IsOpen(void) const { return sw_bOpen; }

  // The first window shown with the title; XCB_NONE when the readable end
  // reads as ended first.
  xcb_window_t WaitForShown(const std::string &strTitle, int fdEnded) {
    for (;;) {
      for (xcb_generic_event_t *pev; (pev = sw_x.xcb_poll_for_event(sw_pc)) != nullptr; free(pev)) {
        if ((pev->response_type & 0x7F) != XCB_MAP_NOTIFY) continue;
        const xcb_window_t win = reinterpret_cast<xcb_map_notify_event_t *>(pev)->window;
        if (Title(win) == strTitle) {
          free(pev);
          return win;
        }
      }
      pollfd apfd[2] = {{sw_x.xcb_get_file_descriptor(sw_pc), POLLIN, 0}, {fdEnded, POLLIN, 0}};
      if (poll(apfd, 2, -1) < 0 || apfd[1].revents != 0 || sw_x.xcb_connection_has_error(sw_pc)) return XCB_NONE;
    }
  }

  // TRUE once the window has the keyboard. Where nothing gives it, the wait
  // ends after a bound far beyond any run's, so that a fault fails the test
  // instead of hanging it.
  bool WaitForKeyboard(xcb_window_t win) {
    const auto tmEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      for (xcb_generic_event_t *pev; (pev = sw_x.xcb_poll_for_event(sw_pc)) != nullptr;) free(pev);
      xcb_get_input_focus_reply_t *pr = sw_x.xcb_get_input_focus_reply(sw_pc, sw_x.xcb_get_input_focus(sw_pc), nullptr);
      const bool bHas = pr != nullptr && pr->focus == win;
      free(pr);
      if (bHas) return true;
      const auto msLeft =
          std::chrono::duration_cast<std::chrono::milliseconds>(tmEnd - std::chrono::steady_clock::now()).count();
      if (msLeft <= 0) return false;
      pollfd pfd = {sw_x.xcb_get_file_descriptor(sw_pc), POLLIN, 0};
      poll(&pfd, 1, int(msLeft));
    }
  }

  // The middle of the window on the screen.
  std::pair<int, int> Middle(xcb_window_t win) {
    xcb_get_geometry_reply_t *pr = sw_x.xcb_get_geometry_reply(sw_pc, sw_x.xcb_get_geometry(sw_pc, win), nullptr);
    std::pair<int, int> pt(0, 0);
    if (pr != nullptr) pt = {pr->x + pr->width / 2, pr->y + pr->height / 2};
    free(pr);
    return pt;
  }

private:
  std::string Title(xcb_window_t win) {
    xcb_get_property_reply_t *pr = sw_x.xcb_get_property_reply(
        sw_pc, sw_x.xcb_get_property(sw_pc, 0, win, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
    std::string str;
    if (pr != nullptr && pr->format == 8) {
      str.assign(static_cast<const char *>(sw_x.xcb_get_property_value(pr)),
                 size_t(sw_x.xcb_get_property_value_length(pr)));
    }
    free(pr);
    return str;
  }

  OsXcb sw_x;
  xcb_connection_t *sw_pc = nullptr;
  xcb_window_t sw_winRoot = XCB_NONE;
  bool sw_bOpen = false;
};
}  // namespace

// A setup whose data archive is missing has no skin and no font for a box
// of its own, so its error shows in the system's box. On a real X server
// without a window manager that box gets the keys the keyboard types, also
// with the pointer away from it: Return and Escape close it, and Setup ends
// with its error code.
TEST_F(InstallerDamagedSetup, TheSystemBoxGetsTheKeyboardOnAnXServer) {
  const std::string strXvfb = FindOnPath("Xvfb");
  if (strXvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): the box on X goes untested";
  const std::string strCut = e2e_tt.Path("pkg/Setup");
  fs::resize_file(strCut, fs::file_size(strCut) - 1000);
  XServer xs;
  const std::string strDisplay = xs.Start(strXvfb);
  ASSERT_FALSE(strDisplay.empty()) << "Xvfb did not start";
  ServerKeyboard sk(strDisplay);
  ServerWindows sw(strDisplay);
  if (!sk.IsOpen() || !sw.IsOpen()) GTEST_SKIP() << "libX11, libXtst or libxcb is missing: the box on X goes untested";
  for (const unsigned long ulKey : {KEYSYM_RETURN, KEYSYM_ESCAPE}) {
    Started st = Start(
        strCut, {}, "page DlgLanguage\n", "",
        {"SDL_VIDEODRIVER=x11", "DISPLAY=" + strDisplay});
    const xcb_window_t win = sw.WaitForShown("Message", st.st_fdEnded);
    bool bKeyboard = false;
    if (win != XCB_NONE) {
      sk.MovePointer(639, 479);
      bKeyboard = sw.WaitForKeyboard(win);
      sk.Press(ulKey);
      if (!bKeyboard) {
        // The key went astray: the pointer over the box lets the run end.
        const std::pair<int, int> pt = sw.Middle(win);
        sk.MovePointer(pt.first, pt.second);
        sk.Press(ulKey);
      }
    }
    const DrivenRun dr = Finish(st);
    ASSERT_NE(win, XCB_NONE) << "the box did not appear (it needs the server's core fonts, Debian package "
                                "xfonts-base, which tools/bootstrap installs)\n"
                             << RunLog(st);
    EXPECT_TRUE(bKeyboard) << ulKey << ": the box did not get the keyboard";
    EXPECT_EQ(dr.dr_iExitCode, 1) << ulKey << "\n" << RunLog(st);
    EXPECT_TRUE(Holds(RunLog(st), "The setup file is damaged or incomplete.")) << RunLog(st);
  }
  EXPECT_EQ(FilesUnder(e2e_tt.Path("tmp")), StringList());
}

// --- The uninstaller on a real X server --------------------------------------

class UninstallOnAnXServer : public InstallerEndToEndFixture {};

// The uninstaller goes on as a copy of itself, and both runs end as they
// say, also where no desktop bus runs for the video to find (the bus library
// then drops a block of its own): a checked build reports no leak.
TEST_F(UninstallOnAnXServer, TheRestartedCopyAndItsStarterEndCleanly) {
  const std::string strXvfb = FindOnPath("Xvfb");
  if (strXvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): the uninstaller on X goes untested";
  InstallInEnglish();
  XServer xs;
  const std::string strDisplay = xs.Start(strXvfb);
  ASSERT_FALSE(strDisplay.empty()) << "Xvfb did not start";
  fs::create_directories(e2e_tt.Path("run"));
  Started st = Start(Destination() + "Bin/Uninstall.exe", {}, E2E_UNINSTALL, "",
                     {"SDL_VIDEODRIVER=x11", "DISPLAY=" + strDisplay, "DBUS_SESSION_BUS_ADDRESS",
                      "XDG_RUNTIME_DIR=" + e2e_tt.Path("run")});
  const DrivenRun dr = Finish(st);
  EXPECT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
  ASSERT_EQ(dr.dr_aProcesses.size(), 2u) << RunLog(st);
  EXPECT_EQ(dr.dr_aProcesses[1].dp_iExitCode, 0);
  EXPECT_EQ(dr.dr_aProcesses[1].PageNames(), E2E_UNINSTALL_PAGES);
  EXPECT_FALSE(Holds(RunLog(st), "LeakSanitizer")) << RunLog(st);
  EXPECT_FALSE(fs::exists(Destination()));
}

// --- Honest results -----------------------------------------------------------

class InstallerHonestResults : public InstallerEndToEndFixture {};

// Every file fails and the user ignores each error: the last page says that
// nothing was installed, and nothing points into the folder without an
// uninstaller to take it away again.
TEST_F(InstallerHonestResults, IgnoredErrorsAreNamedOnTheLastPage) {
  // Names the installation needs are taken by things it cannot replace.
  for (const char *strFile : {"Bin", "Content", "Docs"}) {
    e2e_tt.WriteFile(std::string("programs/QuorvelSample/") + strFile, "in the way");
  }
  for (const char *strFolder : {"Installation.log", "Installation.dat"}) {
    e2e_tt.MakeFolder(std::string("programs/QuorvelSample/") + strFolder + "/x");
  }
  std::string strScript = E2EEnglishInstall();
  std::string strIgnoring;
  for (int i = 0; i < 8; i++) strIgnoring += "box An error occurred\nkey Alt+I\n";
  strScript.insert(strScript.find("page DlgFinish"), strIgnoring);
  Started st = Start(Package(), {}, strScript);
  const DrivenRun dr = Finish(st);
  ASSERT_EQ(dr.dr_iExitCode, 0);
  ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
  const DrivenProcess &dp = dr.dr_aProcesses[0];
  EXPECT_EQ(dp.PageNames(), E2E_INSTALL_PAGES);
  EXPECT_EQ(dp.dp_astrBoxes.size(), 8u);
  // The paths in the messages are the ones the user knows.
  for (const std::string &strBox : dp.dp_astrBoxes) {
    EXPECT_FALSE(Holds(strBox, "$/")) << strBox;
  }
  // Not one file, entry or record could be put in place.
  EXPECT_EQ(dp.TitleOf("DlgFinish"), "Nothing was installed");
  EXPECT_TRUE(
      Holds(RunLog(st), "None of the installation's steps could be done; nothing is installed on this computer."))
      << RunLog(st);
  for (const char *strShortcut : {"Desktop/Quorvel Sample.desktop", "Desktop/Quorvel Sample on the web.desktop",
                                  ".local/share/applications/Quorvel Sample.desktop"}) {
    EXPECT_FALSE(fs::exists(Home(strShortcut))) << strShortcut;
  }
  for (const std::string &str : E2E_REGISTRY_VALUES) EXPECT_EQ(RegistryValue(str), "(none)") << str;
}

// An uninstallation that could not remove everything says so on its last
// page and keeps the log that names what is left.
TEST_F(InstallerHonestResults, AnIncompleteUninstallSaysSo) {
  InstallInEnglish();
  e2e_tt.WriteFile("programs/QuorvelSample/Content/Mine.txt", "the user's own");
  const DrivenRun dr = Drive(Destination() + "Bin/Uninstall.exe", {}, E2E_UNINSTALL);
  ASSERT_EQ(dr.dr_aProcesses.size(), 2u);
  const DrivenProcess &dp = dr.dr_aProcesses[1];
  EXPECT_EQ(dp.PageNames(), E2E_UNINSTALL_PAGES);
  EXPECT_EQ(dp.TitleOf("DlgUninstallDone"), "Not everything could be removed");
  EXPECT_EQ(FilesUnder(Destination()), (StringList{"Content/Mine.txt", "Installation.log"}));
  const std::string strLog = e2e_tt.ReadFile("programs/QuorvelSample/Installation.log");
  EXPECT_TRUE(Holds(strLog, "items could not be removed; this log stays.")) << strLog;
  for (const std::string &str : E2E_REGISTRY_VALUES) EXPECT_EQ(RegistryValue(str), "(none)") << str;
}

// --- Shortcuts ------------------------------------------------------------------

class InstallerLinuxShortcuts : public InstallerEndToEndFixture {};

// The read-me link and the web link, named as shell link and internet
// shortcut in the ini files, are written as desktop entries a desktop here
// opens.
TEST_F(InstallerLinuxShortcuts, LinksAreDesktopEntries) {
  InstallInEnglish();
  const std::string strWeb = Home("Desktop/Quorvel Sample on the web.desktop");
  const std::string strReadMe = Destination() + "Read me.desktop";
  EXPECT_FALSE(fs::exists(Home("Desktop/Quorvel Sample on the web.url")));
  EXPECT_FALSE(fs::exists(Destination() + "Read me.lnk"));
  EXPECT_EQ(e2e_tt.ReadFile(fs::relative(strWeb, e2e_tt.Root()).string()),
            "[Desktop Entry]\nVersion=1.0\nType=Link\nName=Quorvel Sample on the web\n"
            "URL=https://quorvel.example/sample/\n");
  EXPECT_EQ(e2e_tt.ReadFile(fs::relative(strReadMe, e2e_tt.Root()).string()),
            "[Desktop Entry]\nVersion=1.0\nType=Link\nName=Read me\nComment=The sample's read-me\nURL=file://" +
                Destination() + "Docs/ReadMe_ENU.txt\n");
  for (const std::string &str : {strWeb, strReadMe}) {
    struct stat st;
    ASSERT_EQ(stat(str.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u) << str;
  }
}
