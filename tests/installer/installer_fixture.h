#pragma once
// The installer as Setup runs it, inside one test: the installer's module
// and the GUI module registered and linked as start-up does, a root folder
// with the test's ini files and the skin the build made, one instance, and
// a script of steps that the GUI's idle runs one at a time while a page or a
// message box waits for the user.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/math/box.h"
#include "installer/installer_instance.h"
#include "tests/support/temp_tree.h"

class CBaseControl;
class CGuiNode;

// What a message box showed.
struct ShownBox {
  std::string sb_strCaption;
  std::string sb_strText;
  std::vector<std::string> sb_astrButtons;
  Box2l sb_boxOnDesktop;  // the host, in the root's (the desktop's) space
};

// Registers the metadata of the core, the engine, the installer and the GUI
// module once, in the order start-up does.
void InstallerRegisterMetadata(void);

class InstallerFixture : public ::testing::Test {
public:
  void SetUp(void) override;
  void TearDown(void) override;

  // An ini file "<name>" in the root folder holding the lines.
  void WriteIni(const std::string &strName, const std::string &strText);
  // SetupWindow, as the run begins it.
  void StartWindow(void);
  // The whole run, from the settings to the window's end.
  void RunInstaller(void);
  // Appends a step, run at a later idle of the GUI (one step an idle).
  void Step(std::function<void()> pf);
  // A step choosing the button of the message box on the screen.
  void AnswerBox(INDEX iButton);
  // Chooses the button of the message box on the screen now; FALSE when no
  // box is shown (for steps that wait for a box among progress idles).
  BOOL AnswerBoxNow(INDEX iButton);
  // A step executing the current page's control.
  void Press(CBaseControl *(*pfControl)(CInstallerDialog *));
  // Queues a key press and release for the main window.
  static void QueueKey(SLONG slScanCode);

  CTempTree if_tt;
  CInstallerInstance *if_pins = nullptr;
  std::vector<ShownBox> if_asbBoxes;  // every message box shown
  BOOL if_bWindow = FALSE;
};

// A page that runs without a window: each run appends its name to the
// setting "Visited" and ends with the result and target of its settings
// "Result<n>" and "Target<n>" for its n-th run (counted from 1).
class CInsDlgTestPage : public CInstallerDialog {
public:
  MD_DECLARE_TYPE()
  void Run(void) override;
};

// Set-1 scan codes.
constexpr SLONG SC_ESCAPE = 0x01;
constexpr SLONG SC_ENTER = 0x1C;
constexpr SLONG SC_N = 0x31;
constexpr SLONG SC_Y = 0x15;
