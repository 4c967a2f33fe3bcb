// Installations that a kill left unfinished, met by the next run of the
// product in another folder, or by the uninstaller of a run killed once its
// record was written: the user hears of them, and nothing of them stays.

#include <filesystem>

#include "installer/actions/installation_data.h"
#include "tests/installer/end_to_end_fixture.h"
#include "tests/support/temp_tree.h"

namespace fs = std::filesystem;

namespace {
using UnfinishedList = std::vector<std::string>;

std::string UnfinishedJoined(const UnfinishedList &astr) {
  std::string str;
  for (const std::string &strText : astr) str += strText + "\n";
  return str;
}
}  // namespace

class InstallerUnfinishedElsewhere : public InstallerEndToEndFixture {
public:
  std::string DestinationIn(const std::string &strPrograms) const {
    return e2e_tt.Path(strPrograms) + "/QuorvelSample/";
  }
  // What its last page says.
  std::string UninstallFrom(const std::string &strDst) {
    Started st = Start(strDst + "Bin/Uninstall.exe", {}, E2E_UNINSTALL);
    const DrivenRun dr = Finish(st);
    EXPECT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
    EXPECT_EQ(dr.dr_aProcesses.size(), 2u) << RunLog(st);
    if (dr.dr_aProcesses.size() != 2u) return std::string();
    EXPECT_EQ(dr.dr_aProcesses[1].TitleOf("DlgUninstallDone"), "The Quorvel Sample is removed") << RunLog(st);
    return UnfinishedJoined(dr.dr_aProcesses[1].TextsOf("DlgUninstallDone"));
  }
  void ExpectNothingOfTheProductOutside(void) {
    for (const char *str : {"Desktop/Quorvel Sample.desktop", "Desktop/Quorvel Sample on the web.desktop",
                            ".local/share/applications/Quorvel Sample.desktop"}) {
      EXPECT_FALSE(fs::exists(Home(str))) << str;
    }
    for (const std::string &str : E2E_REGISTRY_VALUES) EXPECT_EQ(RegistryValue(str), "(none)") << str;
    EXPECT_EQ(FindInTree("quorvel-part"), UnfinishedList());
    EXPECT_EQ(FindInTree("quorvel-backup"), UnfinishedList());
    EXPECT_EQ(FindInTree(INS_UNFINISHED_RECORD), UnfinishedList());
  }
};

// Killed at an error box into one folder after it replaced a file of the
// user's there; the next installation, into another folder, says so on its
// last page and takes the killed run back: the first folder holds only the
// user's original again, and after the uninstallation nothing is left.
TEST_F(InstallerUnfinishedElsewhere, TheNextInstallElsewhereTellsAndTakesItBack) {
  const std::string strFirst = DestinationIn("programs-first");
  e2e_tt.WriteFile("programs-first/QuorvelSample/Content/Config.txt", "the user's own");
  // A folder where a payload file goes stops the run at an error box.
  fs::create_directories(strFirst + "Content/Levels.gro/in the way");
  std::string strScript = E2EEnglishInstall();
  strScript.erase(strScript.find("page DlgFinish"));
  ASSERT_GT(StartAndKillAtScriptEnd(Package(), strScript + "box An error occurred\n",
                                    {"ProgramFiles=" + e2e_tt.Path("programs-first")}),
            0);
  ASSERT_TRUE(fs::exists(strFirst + INS_UNFINISHED_RECORD));
  ASSERT_TRUE(fs::exists(strFirst + "Bin/Uninstall.exe"));
  fs::remove_all(strFirst + "Content/Levels.gro");

  const std::string strPage = E2ESqueezed(UnfinishedJoined(InstallInEnglishInto("programs-second")));
  EXPECT_NE(strPage.find(E2ESqueezed("An unfinished installation was found in " + strFirst)), std::string::npos)
      << strPage;
  EXPECT_EQ(FilesUnder(strFirst), UnfinishedList{"Content/Config.txt"});
  EXPECT_EQ(e2e_tt.ReadFile("programs-first/QuorvelSample/Content/Config.txt"), "the user's own");

  UninstallFrom(DestinationIn("programs-second"));
  EXPECT_FALSE(fs::exists(DestinationIn("programs-second")));
  ExpectNothingOfTheProductOutside();
}

// Killed the moment its record took its place, before the run could end
// its journal: the uninstaller run then removes everything, the journal
// with it, and brings the user's original back, without a word of taking
// anything back.
TEST_F(InstallerUnfinishedElsewhere, AnUninstallAfterAKillPastTheRecordLeavesNoJournal) {
  e2e_tt.WriteFile("programs/QuorvelSample/Content/Config.txt", "the user's own");
  std::string strScript = E2EEnglishInstall();
  strScript.erase(strScript.find("page DlgFinish"));
  const std::string strKill =
      "killed-when-moved @ROOT@programs/QuorvelSample/Installation.dat.tmp~\n";
  strScript.insert(strScript.find("page DlgReady"), strKill);
  Started st = Start(Package(), {}, strScript + "file @ROOT@never\n");
  const DrivenRun dr = Finish(st);
  ASSERT_EQ(dr.dr_iExitCode, 128 + 9) << RunLog(st);
  ASSERT_TRUE(fs::exists(Destination() + "Installation.dat"));
  ASSERT_TRUE(fs::exists(Destination() + INS_UNFINISHED_RECORD));

  // Nothing was taken back: the run had finished, and the page says
  // nothing of it.
  const std::string strPage = UninstallFrom(Destination());
  EXPECT_EQ(strPage.find("taken back"), std::string::npos) << strPage;
  EXPECT_EQ(FilesUnder(Destination()), UnfinishedList{"Content/Config.txt"});
  EXPECT_EQ(e2e_tt.ReadFile("programs/QuorvelSample/Content/Config.txt"), "the user's own");
  ExpectNothingOfTheProductOutside();
}

// Killed the moment its log was made in the folder it made, then installed
// again into that folder and uninstalled: the folder goes with the rest.
TEST_F(InstallerUnfinishedElsewhere, AKillAsTheLogOpensLeavesNoFolderBehind) {
  std::string strScript = E2EEnglishInstall();
  strScript.erase(strScript.find("page DlgFinish"));
  strScript.insert(strScript.find("page DlgReady"), "killed-when-made @ROOT@programs/QuorvelSample/Installation.log\n");
  Started st = Start(Package(), {}, strScript + "file @ROOT@never\n");
  ASSERT_EQ(Finish(st).dr_iExitCode, 128 + 9) << RunLog(st);
  ASSERT_TRUE(fs::exists(Destination()));

  InstallInEnglishInto("programs");
  UninstallFrom(Destination());
  EXPECT_FALSE(fs::exists(Destination())) << UnfinishedJoined(FilesUnder(Destination()));
  EXPECT_TRUE(fs::exists(e2e_tt.Path("programs")));
  ExpectNothingOfTheProductOutside();
}
