// The installer's run as Setup makes it: ini files in the root folder, the
// window, the pre-actions, the check for running applications and the loop
// of pages chosen by each page's result.

#include <cstring>
#include <string>
#include <vector>

#include "core/log/console.h"
#include "gui/augments/panels/work_panel.h"
#include "gui/core/nodes/node_functions.h"
#include "installer/dialogs/installer_message.h"
#include "os/os_process_list.h"
#include "tests/installer/installer_fixture.h"
#include "tests/support/console_capture.h"

namespace {
// The programs the fake process list shows.
std::vector<OSRunningProcess> _arpRunning;

void FakeProcesses(std::vector<OSRunningProcess> &arp) { arp = _arpRunning; }

class DialogLoop : public InstallerFixture {
protected:
  void SetUp(void) override {
    InstallerFixture::SetUp();
    _arpRunning.clear();
    osSetProcessListProvider(&FakeProcesses);
  }
  void TearDown(void) override {
    osSetProcessListProvider(nullptr);
    InstallerFixture::TearDown();
  }
  // "Setup.ini" with the header and the lines.
  void Ini(const std::string &strLines) { WriteIni("Setup.ini", "[[Setup]]\n" + strLines); }
  std::string Visited(void) { return if_pins->GetSetting("Visited").Text(); }
};

const char *const TWO_PAGES =
    "InstallMode.FirstDialog=A\n"
    "[A]\nClass=CInsDlgTestPage\n"
    "[B]\nClass=CInsDlgTestPage\n"
    "[Err]\nClass=CInsDlgTestPage\n"
    "[ExitAction07]\nSetVar=Exited\nSetValue=yes\n";
}  // namespace

TEST_F(DialogLoop, NextAndBackThenFinishRunsTheHundredExitActions) {
  Ini(std::string(TWO_PAGES) +
      "[A]\nResult1=1\nTarget1=B\nResult2=3\n"
      "[B]\nResult1=2\nTarget1=A\n");
  CConsoleCapture cc;
  RunInstaller();
  EXPECT_EQ(Visited(), "A,B,A,");
  EXPECT_EQ(std::string(if_pins->GetSetting("Exited").Text()), "yes");
  const std::string strLog = cc.Text();
  EXPECT_NE(strLog.find("Executing action ExitAction00."), std::string::npos);
  EXPECT_NE(strLog.find("Executing action ExitAction99."), std::string::npos);
  // The window is gone with the run.
  EXPECT_EQ(guiGetMainWorkPanel(), nullptr);
  EXPECT_EQ(if_pins->GetDialog(), nullptr);
}

TEST_F(DialogLoop, ErrorPages) {
  struct Case {
    const char *strGlobal;
    const char *strLines;
    const char *strVisited;
  } const acases[] = {
      // The page's own "None" hides the global error page: no exit actions.
      {"OnErrorDialog=Err\n", "[A]\nResult1=5\nOnErrorDialog=none\n", "A,"},
      // The error page is shown once; failing itself, it ends the run.
      {"OnErrorDialog=Err\n", "[A]\nResult1=4\n[Err]\nResult1=5\n", "A,Err,"},
      // The page's own error page beats the global one; no target needed.
      {"OnErrorDialog=A\n", "[A]\nResult1=5\nOnErrorDialog=B\n[B]\nResult1=3\n", "A,B,"},
      {"", "[A]\nResult1=5\n", "A,"},
  };
  for (const Case &c : acases) {
    InstallerFixture::TearDown();
    InstallerFixture::SetUp();
    Ini(std::string(c.strGlobal) + TWO_PAGES + c.strLines);
    RunInstaller();
    EXPECT_EQ(Visited(), c.strVisited) << c.strLines;
    EXPECT_EQ(std::string(if_pins->GetSetting("Exited").Text()), strcmp(c.strVisited, "A,B,") == 0 ? "yes" : "")
        << c.strLines;
  }
}

TEST_F(DialogLoop, APageOfAnUnknownClassIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Ini(std::string(TWO_PAGES) + "[A]\nResult1=1\nTarget1=Nowhere\n[Nowhere]\nClass=CString\n");
  EXPECT_EXIT(RunInstaller(), ::testing::ExitedWithCode(1),
              "CString is not a class derived from CInstallerDialog \\(Nowhere\\)");
}

TEST_F(DialogLoop, QuitEndsTheRun) {
  // The page is asked to close, ends cancelled, and nothing follows it.
  Ini("InstallMode.FirstDialog=W\nPreAction00=Stop\n"
      "[Stop]\nConditionVar=Always\nQuit=1\n"
      "[W]\nClass=CInstallerDialog\n");
  RunInstaller();
  EXPECT_EQ(guiGetMainWorkPanel(), nullptr);
  EXPECT_EQ(if_pins->GetDialog(), nullptr);
}

TEST_F(DialogLoop, RunningApplicationsAreRetriedOrCancelled) {
  _arpRunning = {{17, "/opt/games/Game.exe", "Game"}, {18, "/usr/bin/editor", "Level Editor"}};
  Ini("ApplicationsThatMustBeClosed=*Game.exe:*\\nnot a pattern\n" + std::string(TWO_PAGES) + "[A]\nResult1=3\n");
  AnswerBox(0);  // Retry: still running
  AnswerBox(1);  // Cancel
  RunInstaller();
  EXPECT_EQ(Visited(), "");
  ASSERT_EQ(if_asbBoxes.size(), 2u);
  EXPECT_NE(if_asbBoxes[0].sb_strText.find("running:\nGame\nPlease close"), std::string::npos);
  EXPECT_EQ(if_asbBoxes[0].sb_astrButtons, (std::vector<std::string>{"&Retry", "&Cancel"}));
  EXPECT_EQ(guiGetMainWorkPanel(), nullptr);

  // Closed once asked: the run goes on to the pages.
  InstallerFixture::TearDown();
  InstallerFixture::SetUp();
  Ini("ApplicationsThatMustBeClosed=*Game.exe:*\n" + std::string(TWO_PAGES) + "[A]\nResult1=3\n");
  Step([] { _arpRunning.clear(); });
  AnswerBox(0);
  RunInstaller();
  EXPECT_EQ(Visited(), "A,");
  EXPECT_EQ(if_asbBoxes.size(), 1u);

  // Not to be asked: the run ends at once, cleanly.
  InstallerFixture::TearDown();
  InstallerFixture::SetUp();
  _arpRunning = {{17, "/opt/games/Game.exe", "Game"}};
  Ini("ApplicationsThatMustBeClosed=*Game.exe:*\nAskUserToCloseApplications=0\n" + std::string(TWO_PAGES));
  RunInstaller();
  EXPECT_EQ(Visited(), "");
  EXPECT_TRUE(if_asbBoxes.empty());
  EXPECT_EQ(guiGetMainWorkPanel(), nullptr);
}

TEST_F(DialogLoop, TheDiskPromptPassesOnceTheMarkerReadsRight) {
  StartWindow();
  if_pins->SetSetting("SourceFolder", "Source/");
  if_pins->SetSetting("ProductNameShort", "QP");
  if_tt.WriteFile("Source/Disk2/Disk2.txt", "QP-Disk1\n");
  Step([this] { if_tt.WriteFile("Source/Disk2/Disk2.txt", "  qp-disk2  \nmore\n"); });
  AnswerBox(0);
  EXPECT_TRUE(if_pins->AskForDisk(2));
  ASSERT_EQ(if_asbBoxes.size(), 1u);
  EXPECT_EQ(if_asbBoxes[0].sb_strText, "Please insert disk 2 and press Ok.");
  // Present at once: no question.
  EXPECT_TRUE(if_pins->AskForDisk(2));
  EXPECT_EQ(if_asbBoxes.size(), 1u);

  // Cancel rejects the current page.
  if_pins->SetSetting("Page.Class", "CInstallerDialog");
  if_pins->CreateDialog("Page");
  AnswerBox(1);
  EXPECT_FALSE(if_pins->AskForDisk(3));
  EXPECT_EQ(if_pins->GetDialog()->dlg_iResult, IDR_CANCEL);
}

TEST_F(DialogLoop, EveryMessageFitsTheWindow) {
  // Many long titles, one long word and a long disk text.
  for (INDEX i = 0; i < 60; i++) {
    _arpRunning.push_back(
        {100 + i, "/opt/games/Game.exe", "A running game with a rather long window title number " + std::to_string(i)});
  }
  _arpRunning.push_back({99, "/opt/games/Game.exe", std::string(300, 'W')});
  StartWindow();
  AnswerBox(1);
  EXPECT_FALSE(if_pins->CheckApplicationsClosed("*Game.exe:*"));
  if_pins->SetSetting("SourceFolder", "Source/");
  if_pins->SetSetting("Page.Class", "CInstallerDialog");
  if_pins->CreateDialog("Page");
  AnswerBox(1);
  EXPECT_FALSE(if_pins->AskForDisk(123456789));
  ASSERT_EQ(if_asbBoxes.size(), 2u);
  // The window's client area and the boxes, all on the desktop: the window
  // is centred there, away from the desktop's origin.
  CGuiNode *pgnPanel = guiGetMainWorkPanel();
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, pgnPanel);
  Vector2l vClient;
  guiNodeToRoot(vClient, pgnPanel, Vector2l(boxClient.x0, boxClient.y0));
  EXPECT_GT(vClient.x, 0);
  EXPECT_GT(vClient.y, 0);
  const Box2l boxWindow(vClient.x, vClient.y, vClient.x + boxClient.x1 - boxClient.x0,
                        vClient.y + boxClient.y1 - boxClient.y0);
  for (const ShownBox &sb : if_asbBoxes) {
    EXPECT_GE(sb.sb_boxOnDesktop.x0, boxWindow.x0);
    EXPECT_GE(sb.sb_boxOnDesktop.y0, boxWindow.y0);
    EXPECT_LE(sb.sb_boxOnDesktop.x1, boxWindow.x1);
    EXPECT_LE(sb.sb_boxOnDesktop.y1, boxWindow.y1);
  }
  // The long list was cut, and says so.
  EXPECT_NE(if_asbBoxes[0].sb_strText.find("\n..."), std::string::npos);
}
