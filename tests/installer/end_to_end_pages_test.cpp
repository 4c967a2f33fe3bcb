// The sample installer's pages as a user sees them: after a failure, around
// the folder chooser, and the pages that say what is going to happen.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/installer/end_to_end_fixture.h"

namespace {
// The body of a header page: below the 60-pixel header, above the 45-pixel
// button bar.
constexpr int BODY_X0 = 10, BODY_X1 = 490, BODY_Y0 = 62, BODY_Y1 = 328;
}  // namespace

class InstallerAfterFailure : public InstallerEndToEndFixture {};

// An installation that left out its documents ends on a last page whose
// read-me box is no longer ticked: Finish opens only the web site.
TEST_F(InstallerAfterFailure, TheLastPageOffersNothingLeftOut) {
  e2e_tt.WriteFile("programs/QuorvelSample/Docs", "in the way");
  std::string strScript = E2EEnglishInstall();
  strScript.insert(strScript.find("page DlgFinish"),
                   "box An error occurred\nkey Alt+I\nbox An error occurred\nkey Alt+I\n");
  const DrivenRun dr = Drive(Package(), {}, strScript);
  ASSERT_EQ(dr.dr_iExitCode, 0);
  ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
  EXPECT_EQ(dr.dr_aProcesses[0].PageNames(), E2E_INSTALL_PAGES);
  EXPECT_EQ(dr.dr_aProcesses[0].dp_astrBoxes.size(), 2u);
  EXPECT_EQ(OpenedDocuments(), std::vector<std::string>{"https://quorvel.example/sample/"});
}

// The uninstallation takes the sample's registry key with its last value.
TEST_F(InstallerAfterFailure, UninstallLeavesNoEmptyKey) {
  const DrivenRun drInstall = Drive(Package(), {}, E2EEnglishInstall());
  ASSERT_EQ(drInstall.dr_iExitCode, 0);
  ASSERT_NE(e2e_tt.ReadFile("registry/HKEY_CURRENT_USER.reg").find("Quorvel\\Sample]"), std::string::npos);
  const DrivenRun dr = Drive(Destination() + "Bin/Uninstall.exe", {}, E2E_UNINSTALL);
  ASSERT_EQ(dr.dr_aProcesses.size(), 2u);
  EXPECT_EQ(dr.dr_aProcesses[1].dp_iExitCode, 0);
  EXPECT_EQ(e2e_tt.ReadFile("registry/HKEY_CURRENT_USER.reg").find("Quorvel"), std::string::npos)
      << e2e_tt.ReadFile("registry/HKEY_CURRENT_USER.reg");
}

class InstallerBrowse : public InstallerEndToEndFixture {};

// Opening the folder chooser reports no malfunction (the driver ends the
// run from inside the chooser's modal run).
TEST_F(InstallerBrowse, BrowseRaisesNoCodeGuard) {
  const DrivenRun dr = Drive(Package(), {},
                             "page DlgLanguage\n"
                             "key Enter\n"
                             "page DlgWelcome\n"
                             "key Enter\n"
                             "page DlgLicense\n"
                             "key Alt+A\n"
                             "key Alt+N\n"
                             "page DlgFolder\n"
                             "click 440 171\n"
                             "quit\n");
  ASSERT_EQ(dr.dr_iExitCode, 0);
  EXPECT_EQ(FindInTree("CodeGuard"), std::vector<std::string>());
}

class InstallerSamplePages : public InstallerEndToEndFixture {};

// The Ready page lists the folder and each entry chosen, every line in the
// room its text has; the uninstaller's first page says what it removes.
TEST_F(InstallerSamplePages, ReadyAndUninstallPagesHaveTheirTexts) {
  const std::string strPictures = e2e_tt.Path("pictures");
  const DrivenRun dr = Drive(Package(), {}, E2EEnglishInstall(), strPictures);
  ASSERT_EQ(dr.dr_iExitCode, 0);
  const E2EPicture picReady = E2ELoadPicture(strPictures + "/06-DlgReady.bmp");
  ASSERT_EQ(picReady.pic_iWidth, 500);
  // "The setup copies ...", the folder, "and creates these entries:" and
  // the four entries.
  EXPECT_EQ(picReady.TextLines(BODY_X0, BODY_Y0, BODY_X1, BODY_Y1), 7);
  // The folder as the user typed it, not in the installer's own form.
  ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
  const std::vector<std::string> astrReady = dr.dr_aProcesses[0].TextsOf("DlgReady");
  const std::string strFolderLine = "into this folder: |     " + Destination() + " | and creates these entries:";
  EXPECT_EQ(std::count_if(astrReady.begin(), astrReady.end(),
                          [&](const std::string &str) { return str.find(strFolderLine) != std::string::npos; }),
            1);
  for (const std::string &str : astrReady) EXPECT_EQ(str.find("$/"), std::string::npos) << str;

  const std::string strUninstallPictures = e2e_tt.Path("uninstall-pictures");
  const DrivenRun drUninstall = Drive(Destination() + "Bin/Uninstall.exe", {}, E2E_UNINSTALL, strUninstallPictures);
  ASSERT_EQ(drUninstall.dr_aProcesses.size(), 2u);
  const E2EPicture picUninstall = E2ELoadPicture(strUninstallPictures + "/01-DlgUninstall.bmp");
  ASSERT_EQ(picUninstall.pic_iWidth, 500);
  EXPECT_GE(picUninstall.TextLines(BODY_X0, BODY_Y0, BODY_X1, BODY_Y1), 3);

  // Without the menu entry, one line fewer.
  const std::string strUnticked = e2e_tt.Path("unticked");
  std::string strScript = E2EEnglishInstall();
  strScript.replace(strScript.find("page DlgTasks\nkey Enter\n"), std::string("page DlgTasks\nkey Enter\n").size(),
                    "page DlgTasks\nclick 50 187\nkey Alt+N\n");
  strScript.replace(strScript.find("page DlgReady\n"), std::string::npos, "page DlgReady\nquit\n");
  ASSERT_EQ(Drive(Package(), {}, strScript, strUnticked).dr_iExitCode, 0);
  const E2EPicture picUnticked = E2ELoadPicture(strUnticked + "/06-DlgReady.bmp");
  ASSERT_EQ(picUnticked.pic_iWidth, 500);
  EXPECT_EQ(picUnticked.TextLines(BODY_X0, BODY_Y0, BODY_X1, BODY_Y1), 6);
}

// In German the header's explanation of the Ready page stays left of the
// small logo: right of the explanation's edge the header is the same as on
// the folder page, whose explanation is short.
TEST_F(InstallerSamplePages, GermanReadyTextLeavesTheLogoFree) {
  const std::string strPictures = e2e_tt.Path("pictures");
  const DrivenRun dr = Drive(Package(), {},
                             "page DlgLanguage\n"
                             "key Down\n"
                             "key Enter\n"
                             "page DlgWelcome\n"
                             "key Enter\n"
                             "page DlgLicense\n"
                             "key Alt+S\n"
                             "key Alt+W\n"
                             "page DlgFolder\n"
                             "key Enter\n"
                             "page DlgTasks\n"
                             "key Enter\n"
                             "page DlgReady\n"
                             "quit\n",
                             strPictures);
  ASSERT_EQ(dr.dr_iExitCode, 0);
  const E2EPicture picFolder = E2ELoadPicture(strPictures + "/04-DlgFolder.bmp");
  const E2EPicture picReady = E2ELoadPicture(strPictures + "/06-DlgReady.bmp");
  ASSERT_EQ(picFolder.pic_iWidth, 500);
  ASSERT_EQ(picReady.pic_iWidth, 500);
  int ctDifferent = 0;
  for (int y = 0; y < 58; y++) {
    for (int x = 395; x < 500; x++) ctDifferent += picFolder.At(x, y) != picReady.At(x, y) ? 1 : 0;
  }
  EXPECT_EQ(ctDifferent, 0);
}
