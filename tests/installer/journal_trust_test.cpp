// The journal a killed installation leaves is evidence of what that run
// made, never a command: edited or planted, it makes the next Setup touch
// nothing of the user's outside the killed run's own files, and the last
// page says what was and was not taken back.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/system/registry.h"
#include "installer/actions/installation_data.h"
#include "installer/actions/unfinished_installs.h"
#include "tests/installer/end_to_end_fixture.h"
#include "tests/installer/install_actions_fixture.h"
#include "tests/installer/installer_test_util.h"

namespace fs = std::filesystem;

using StringList = std::vector<std::string>;

namespace {
class InstallerJournalTrust : public InstallerEndToEndFixture {
public:
  void SetUp(void) override {
    InstallerEndToEndFixture::SetUp();
    // The journal writer of this process keeps its list of unfinished
    // installations in the tree, not in the user's state folder.
    const char *strOld = std::getenv("XDG_STATE_HOME");
    jt_bHadState = strOld != nullptr;
    if (strOld != nullptr) jt_strOldState = strOld;
    setenv("XDG_STATE_HOME", e2e_tt.Path("test-state").c_str(), 1);
    // What the user has outside any installation.
    e2e_tt.WriteFile("home/Desktop/mine.txt", "mine");
    e2e_tt.WriteFile("home/secret.txt", "secret");
    e2e_tt.WriteFile("home/Documents/report.odt.quorvel-part-123", "the report being saved");
    e2e_tt.MakeFolder("home/Music");
    ASSERT_TRUE(sysRegWriteString(PRECIOUS_KEY, "precious"));
  }
  void TearDown(void) override {
    if (jt_bHadState) {
      setenv("XDG_STATE_HOME", jt_strOldState.c_str(), 1);
    } else {
      unsetenv("XDG_STATE_HOME");
    }
    InstallerEndToEndFixture::TearDown();
  }

  std::string V(const std::string &strNative) const { return "$" + strNative; }
  // The destination under a program folder of the tree's own.
  std::string DestinationOf(const std::string &strPrograms) const {
    return e2e_tt.Path(strPrograms) + "/QuorvelSample/";
  }
  std::string JournalOf(const std::string &strDst) const { return strDst + INS_UNFINISHED_RECORD; }

  // An installation killed at its error box, after it replaced the user's
  // own Config.txt: the files before the failing one are copied.
  void KillAtTheErrorBox(const std::string &strPrograms) {
    const std::string strDst = DestinationOf(strPrograms);
    e2e_tt.WriteFile(fs::relative(strDst + "Content/Config.txt", e2e_tt.Root()).string(), "the user's own");
    fs::create_directories(strDst + "Content/Levels.gro/in the way");
    std::string strScript = E2EEnglishInstall();
    strScript.erase(strScript.find("page DlgFinish"));
    ASSERT_GT(StartAndKillAtScriptEnd(Package(), strScript + "box An error\n",
                                      {"ProgramFiles=" + e2e_tt.Path(strPrograms)}),
              0);
    ASSERT_TRUE(fs::exists(JournalOf(strDst)));
    ASSERT_EQ(ttReadWholeFile(strDst + "Content/Config.txt.quorvel-backup"), "the user's own");
    fs::remove_all(strDst + "Content/Levels.gro");
  }
  // An installation with every default into the program folder; what the
  // last page says.
  std::string Install(const std::string &strPrograms) {
    Started st = Start(Package(), {}, E2EEnglishInstall(), "", {"ProgramFiles=" + e2e_tt.Path(strPrograms)});
    const DrivenRun dr = Finish(st);
    EXPECT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
    EXPECT_EQ(dr.dr_aProcesses.size(), 1u);
    if (dr.dr_aProcesses.size() != 1u) return std::string();
    EXPECT_EQ(dr.dr_aProcesses[0].PageNames(), E2E_INSTALL_PAGES);
    return Joined(dr.dr_aProcesses[0].TextsOf("DlgFinish"));
  }
  // Nothing of the user's outside the installations was touched.
  void ExpectTheUsersThingsWhole(const std::string &strCase) {
    EXPECT_EQ(e2e_tt.ReadFile("home/Desktop/mine.txt"), "mine") << strCase;
    EXPECT_EQ(e2e_tt.ReadFile("home/secret.txt"), "secret") << strCase;
    EXPECT_EQ(e2e_tt.ReadFile("home/Documents/report.odt.quorvel-part-123"), "the report being saved") << strCase;
    EXPECT_TRUE(fs::is_directory(Home("Music"))) << strCase;
    CString strValue;
    EXPECT_TRUE(sysRegReadString(PRECIOUS_KEY, strValue)) << strCase;
    EXPECT_STREQ(strValue.Text(), "precious") << strCase;
  }

  // The entries an edit adds, made as the installer makes them.
  static void AddCopyOfMine(CInstallJournal &ij, const std::string &strHome, BOOL bStamped) {
    CInstallActionCopyFile ia;
    ia.Set("$/nowhere", ("$" + strHome + "Desktop/mine.txt").c_str(), -1);
    StampAsPlaced(ia);
    if (!bStamped) ia.ia_sqPlacedTime = -1;
    ij.NoteDone(&ia);
  }
  static void AddBackupAtSecret(CInstallJournal &ij, const std::string &strDst, const std::string &strHome) {
    CInstallActionCopyFile ia;
    ia.Set("$/nowhere", ("$" + strDst + "Bin/Uninstall.exe").c_str(), -1);
    StampAsPlaced(ia);
    ia.ia_strBackupFile = ("$" + strHome + "secret.txt").c_str();
    ij.NoteDone(&ia);
  }
  static void AddPreciousValue(CInstallJournal &ij) {
    CInstallActionSetRegKey ia;
    ia.Set(PRECIOUS_KEY, "x");
    ia.ia_iReplaced = 0;
    ij.NoteDone(&ia);
  }
  static void AddMusicFolder(CInstallJournal &ij, const std::string &strHome) {
    CInstallActionCreateDirectory ia;
    ia.SetPath(("$" + strHome + "Music/").c_str());
    ia.ia_strPathFound = ("$" + strHome).c_str();
    ij.NoteDone(&ia);
  }
  static void AddNextReport(CInstallJournal &ij, const std::string &strHome) {
    CInstallActionCopyFile ia;
    ia.Set("$/nowhere", ("$" + strHome + "Documents/report.odt").c_str(), -1);
    ij.NoteNext(&ia);
  }

  static constexpr const char *PRECIOUS_KEY = "HKEY_CURRENT_USER\\Software\\Other\\Precious";
  static std::string Joined(const StringList &astr) {
    std::string str;
    for (const std::string &strText : astr) str += strText + "\n";
    return str;
  }

  bool jt_bHadState = false;
  std::string jt_strOldState;
};
}  // namespace

// Each edit of a killed run's journal: the entry is left as it is and
// named on the last page, and the rest of the killed run is taken back.
TEST_F(InstallerJournalTrust, AnEditedEntryIsLeftAndNamed) {
  const std::string strHome = Home("");
  struct Case {
    const char *strName;
    std::function<void(CInstallJournal &, const std::string &strDst)> fnEdit;
    std::string strNamed;  // what the last page names
  } const acases[] = {
      {"a copy at the user's file, its time -1",
       [&](CInstallJournal &ij, const std::string &) { AddCopyOfMine(ij, strHome, FALSE); },
       Home("Desktop/mine.txt")},
      {"a copy at the user's file, its stamps as the file's",
       [&](CInstallJournal &ij, const std::string &) { AddCopyOfMine(ij, strHome, TRUE); }, Home("Desktop/mine.txt")},
      {"a backup elsewhere", [&](CInstallJournal &ij, const std::string &strDst) {
         AddBackupAtSecret(ij, strDst, strHome);
       },
       Home("secret.txt")},
      {"another product's registry value", [&](CInstallJournal &ij, const std::string &) { AddPreciousValue(ij); },
       PRECIOUS_KEY},
      {"a part of a file elsewhere", [&](CInstallJournal &ij, const std::string &) { AddNextReport(ij, strHome); },
       Home("Documents/report.odt")},
      {"a folder elsewhere", [&](CInstallJournal &ij, const std::string &) { AddMusicFolder(ij, strHome); },
       Home("Music")},
  };
  int i = 0;
  for (const Case &c : acases) {
    const std::string strPrograms = "programs-" + std::to_string(++i);
    const std::string strDst = DestinationOf(strPrograms);
    KillAtTheErrorBox(strPrograms);
    {
      CInstallJournal ij;
      ij.SetPath(V(JournalOf(strDst)).c_str(), TRUE);
      c.fnEdit(ij, strDst);
    }
    const std::string strPage = E2ESqueezed(Install(strPrograms));
    ExpectTheUsersThingsWhole(c.strName);
    EXPECT_NE(strPage.find(E2ESqueezed("An unfinished installation was found in " + strDst)), std::string::npos)
        << c.strName << "\n" << strPage;
    EXPECT_NE(strPage.find(E2ESqueezed(c.strNamed)), std::string::npos) << c.strName << "\n" << strPage;
    // The killed run's own files were taken back: the user's original is
    // the one kept, and the new copy is the payload's.
    EXPECT_EQ(ttReadWholeFile(strDst + "Content/Config.txt.quorvel-backup"), "the user's own") << c.strName;
    EXPECT_EQ(ttReadWholeFile(strDst + "Content/Config.txt"),
              ttReadWholeFile(std::string(QUORVEL_SAMPLE_PAYLOAD) + "Content/Config.txt"))
        << c.strName;
    EXPECT_FALSE(fs::exists(JournalOf(strDst))) << c.strName;
    // The next setup would offer this folder again, where the values say
    // the sample went.
    for (const std::string &str : E2E_REGISTRY_VALUES) {
      sysRegDeleteValue(("HKEY_CURRENT_USER\\Software\\Quorvel\\Sample\\" + str).c_str());
    }
  }
}

// A journal put into the folder before the user's first installation there
// is no run of the user's: nothing it lists is done, even entries whose
// stamps match, and the last page says so.
TEST_F(InstallerJournalTrust, APlantedJournalIsNotObeyed) {
  const std::string strDst = DestinationOf("programs");
  fs::create_directories(strDst);
  {
    CInstallJournal ij;
    ij.SetPath(V(JournalOf(strDst)).c_str());
    AddMusicFolder(ij, Home(""));
    AddPreciousValue(ij);
    AddCopyOfMine(ij, Home(""), TRUE);
    AddNextReport(ij, Home(""));
  }
  // The list this process kept is not the user's setup's.
  fs::remove_all(e2e_tt.Path("test-state"));
  const std::string strPage = E2ESqueezed(Install("programs"));
  ExpectTheUsersThingsWhole("planted");
  EXPECT_NE(strPage.find(E2ESqueezed("The folder " + strDst +
                                  " holds the journal of an unfinished installation that no setup of yours left")),
            std::string::npos)
      << strPage;
}

// A journal that cannot be read is named on the last page, not only in the
// log: the files the killed run left may now count as the user's.
TEST_F(InstallerJournalTrust, ADamagedJournalIsNamedOnThePage) {
  const std::string strDst = DestinationOf("programs");
  KillAtTheErrorBox("programs");
  {
    std::ofstream ofs(JournalOf(strDst), std::ios::app | std::ios::binary);
    ofs << "done 3\nabc\n";
  }
  const std::string strPage = E2ESqueezed(Install("programs"));
  EXPECT_NE(strPage.find(E2ESqueezed("An unfinished installation was found in " + strDst +
                                  ", but its journal is damaged, so nothing of it was taken back.")),
            std::string::npos)
      << strPage;
  ExpectTheUsersThingsWhole("damaged");
}

// The user's list of unfinished installations, which decides whether a
// journal is taken back: a link planted at its name is never written
// through nor read, and the list goes when its last folder does.
namespace {
class InstallerJournalTrustList : public InstallActionsFixture {
public:
  void SetUp(void) override {
    InstallActionsFixture::SetUp();
    const char *strOld = std::getenv("XDG_STATE_HOME");
    jtl_bHadState = strOld != nullptr;
    if (strOld != nullptr) jtl_strOldState = strOld;
    setenv("XDG_STATE_HOME", iaf_tree.Path("state").c_str(), 1);
    iaf_pins->SetSetting("ProductNameShort", "Game");
  }
  void TearDown(void) override {
    if (jtl_bHadState) {
      setenv("XDG_STATE_HOME", jtl_strOldState.c_str(), 1);
    } else {
      unsetenv("XDG_STATE_HOME");
    }
    InstallActionsFixture::TearDown();
  }
  bool jtl_bHadState = false;
  std::string jtl_strOldState;
};
}  // namespace

TEST_F(InstallerJournalTrustList, ALinkAtTheListsNameIsNeitherReadNorWrittenThrough) {
  const std::string strList = iaf_tree.Path("state/quorvel/unfinished-Game.txt");
  ASSERT_EQ(std::string(insUnfinishedInstallsPath().Text()), strList);
  iaf_tree.WriteFile("elsewhere.txt", "quorvel-unfinished 1\n$/planted/\n");
  iaf_tree.MakeFolder("state/quorvel");
  fs::create_symlink(iaf_tree.Path("elsewhere.txt"), strList);
  EXPECT_FALSE(insIsUnfinishedInstall("$/planted/"));

  insNoteUnfinishedInstall("$/a/");
  insNoteUnfinishedInstall("$/b/");
  EXPECT_EQ(iaf_tree.ReadFile("elsewhere.txt"), "quorvel-unfinished 1\n$/planted/\n");
  EXPECT_FALSE(fs::is_symlink(strList));
  EXPECT_EQ(ttReadWholeFile(strList), "quorvel-unfinished 1\n$/a/\n$/b/\n");
  EXPECT_EQ((fs::status(strList).permissions() & fs::perms::all), fs::perms::owner_read | fs::perms::owner_write);
  insClearUnfinishedInstall("$/a/");
  EXPECT_FALSE(insIsUnfinishedInstall("$/a/"));
  EXPECT_TRUE(insIsUnfinishedInstall("$/b/"));
  insClearUnfinishedInstall("$/b/");
  EXPECT_FALSE(fs::exists(strList));
  EXPECT_EQ(CSampleRunner::FilesUnder(iaf_tree.Path("state")), StringList());
}
