// A symbolic link planted at one of the installer's own names in the
// destination (journal, log, record and its temporary file, the lock, the
// uninstaller and its kept original) before an installation or an
// uninstallation: the run refuses it, names it on screen and in its log, and
// what the link leads to stays byte for byte as it was.

#include <filesystem>
#include <string>
#include <vector>

#include "tests/installer/end_to_end_fixture.h"

namespace fs = std::filesystem;

namespace {
bool Contains(const std::string &str, const std::string &strPart) { return str.find(strPart) != std::string::npos; }



const char *const VICTIM_TEXT = "the user's own words\n";

class InstallerLinkedNames : public InstallerEndToEndFixture {
protected:
  // A file of the user's outside the destination, and a link to it at the
  // name (relative to the destination).
  std::string PlantLink(const std::string &strName, const std::string &strVictim) {
    e2e_tt.WriteFile(strVictim, VICTIM_TEXT);
    const std::string strLink = Destination() + strName;
    fs::create_directories(fs::path(strLink).parent_path());
    fs::create_symlink(e2e_tt.Path(strVictim), strLink);
    return strLink;
  }
  // The run showed one box that names the link, logged it as an error, and
  // left the link and its target alone.
  void ExpectRefused(const DrivenProcess &dp, const std::string &strLog, const std::string &strLink,
                     const std::string &strVictim) {
    ASSERT_EQ(dp.dp_astrBoxes.size(), 1u) << strLink << "\n" << strLog;
    EXPECT_TRUE(Contains(E2ESqueezed(dp.dp_astrBoxes[0]), E2ESqueezed("symbolic link"))) << dp.dp_astrBoxes[0];
    EXPECT_TRUE(Contains(E2ESqueezed(dp.dp_astrBoxes[0]), E2ESqueezed(strLink))) << dp.dp_astrBoxes[0];
    EXPECT_TRUE(Contains(strLog, "ERR:")) << strLog;
    EXPECT_TRUE(Contains(strLog, strLink)) << strLog;
    EXPECT_TRUE(fs::is_symlink(strLink)) << strLink;
    EXPECT_EQ(e2e_tt.ReadFile(strVictim), VICTIM_TEXT) << strLink;
  }
};
}  // namespace

// Every default, into a destination where one name holds a link: the run
// stops at the link with a box naming it, is abandoned there, and nothing
// behind the link changes.
TEST_F(InstallerLinkedNames, RefusedBeforeAnInstallation) {
  const struct {
    const char *strName;
    const char *strAnswer;  // to the box: abort the installation, or Ok
    bool bOldUninstaller;   // an uninstaller of an earlier installation is there
  } acase[] = {
      {"Installation.unfinished.dat", "key Alt+A", false},
      {"Installation.log", "key Alt+A", false},
      {"Installation.dat", "key Alt+A", false},
      {"Installation.dat.tmp~", "key Alt+A", false},
      {"Installation.lock", "key Enter", false},
      {"Bin/Uninstall.exe", "key Alt+A", false},
      {"Bin/Uninstall.exe.quorvel-backup", "key Alt+A", true},
  };
  int iCase = 0;
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strName);
    fs::remove_all(Destination());
    fs::create_directories(Destination());
    if (c.bOldUninstaller) e2e_tt.WriteFile("programs/QuorvelSample/Bin/Uninstall.exe", "old uninstaller");
    const std::string strVictim = "home/victim-" + std::to_string(iCase++) + ".txt";
    const std::string strLink = PlantLink(c.strName, strVictim);
    Started st = Start(Package(), {},
                       E2EInstallUntilTheLastPage("box symbolic link\n" + std::string(c.strAnswer) +
                                               "\npage DlgFailed\nkey Enter\n"));
    const DrivenRun dr = Finish(st);
    EXPECT_EQ(dr.dr_iExitCode, 0);
    ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
    EXPECT_EQ(dr.dr_aProcesses[0].PageNames().back(), "DlgFailed");
    ExpectRefused(dr.dr_aProcesses[0], RunLog(st), strLink, strVictim);
    if (c.bOldUninstaller) {
      EXPECT_EQ(e2e_tt.ReadFile("programs/QuorvelSample/Bin/Uninstall.exe"), "old uninstaller");
    }
  }
}

// After an installation, links at the names the uninstaller writes: the log
// it appends to is not opened through one (logged), and a link at the lock's
// name stops the uninstallation before it removes anything.
TEST_F(InstallerLinkedNames, RefusedBeforeAnUninstallation) {
  ASSERT_EQ(Drive(Package(), {}, E2EEnglishInstall()).dr_iExitCode, 0);
  ASSERT_TRUE(fs::exists(Destination() + "Bin/Uninstall.exe"));

  const std::string strLockLink = PlantLink("Installation.lock", "home/victim-lock.txt");
  const std::vector<std::string> astrInstalled = FilesUnder(Destination());
  Started st = Start(Destination() + "Bin/Uninstall.exe", {},
                     "page DlgUninstall\nkey Enter\nbox symbolic link\nkey Enter\n");
  DrivenRun dr = Finish(st);
  EXPECT_EQ(dr.dr_iExitCode, 0);
  ASSERT_EQ(dr.dr_aProcesses.size(), 2u);
  ExpectRefused(dr.dr_aProcesses[1], RunLog(st), strLockLink, "home/victim-lock.txt");
  EXPECT_EQ(FilesUnder(Destination()), astrInstalled);
  fs::remove(strLockLink);

  fs::remove(Destination() + "Installation.log");
  const std::string strLogLink = PlantLink("Installation.log", "home/victim-log.txt");
  Started stLog = Start(Destination() + "Bin/Uninstall.exe", {}, E2E_UNINSTALL);
  dr = Finish(stLog);
  EXPECT_EQ(dr.dr_iExitCode, 0);
  EXPECT_EQ(e2e_tt.ReadFile("home/victim-log.txt"), VICTIM_TEXT);
  EXPECT_TRUE(RunLog(stLog).find(strLogLink) != std::string::npos) << RunLog(stLog);
  EXPECT_FALSE(fs::exists(Destination() + "Installation.dat"));
  EXPECT_FALSE(fs::exists(Destination() + "Bin/Uninstall.exe"));
}
