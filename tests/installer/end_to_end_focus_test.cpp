// Keys on the folder page after a box or the folder chooser closed: the
// control that had the keyboard has it again, the page's keys work, and the
// folder typed before stays.

#include <string>
#include <vector>

#include "tests/installer/end_to_end_fixture.h"

namespace {
const char *const FOCUS_TO_FOLDER =
    "page DlgLanguage\n"
    "key Enter\n"
    "page DlgWelcome\n"
    "key Enter\n"
    "page DlgLicense\n"
    "key Alt+A\n"
    "key Alt+N\n"
    "page DlgFolder\n"
    "click 200 170\n"
    "key Ctrl+A\n"
    "type relative\n";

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
      const DrivenRun dr = Drive(Package(), {}, std::string(FOCUS_TO_FOLDER) + strClosing + c.strKeys + FOCUS_INSTALL);
      ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
      EXPECT_EQ(dr.dr_iExitCode, 0) << strClosing << c.strKeys;
      EXPECT_EQ(RegistryValue("InstallPath"), e2e_tt.Path(c.strFolder)) << strClosing << c.strKeys;
    }
  }
}
