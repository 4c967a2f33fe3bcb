// An installation killed at each of its changes, the moment the change was
// made: Setup run again and then the uninstaller leave exactly the user's
// own files, byte for byte, and nothing of the product anywhere else.

#include <filesystem>
#include <map>

#include "installer/actions/installation_data.h"
#include "tests/installer/end_to_end_fixture.h"

namespace fs = std::filesystem;

namespace {
using KillList = std::vector<std::string>;

class InstallerKillMatrix : public InstallerEndToEndFixture {
public:
  // The files under the program folder, with what they hold.
  std::map<std::string, std::string> FilesIn(const std::string &strPrograms) const {
    std::map<std::string, std::string> m;
    for (const std::string &str : FilesUnder(e2e_tt.Path(strPrograms))) {
      m[str] = e2e_tt.ReadFile(strPrograms + "/" + str);
    }
    return m;
  }
  // Exactly those files, byte for byte; named, not shown, when they differ.
  static void ExpectTheSame(const std::map<std::string, std::string> &mNow,
                            const std::map<std::string, std::string> &mBefore) {
    KillList astrNow, astrBefore;
    for (const auto &[strName, strBytes] : mNow) astrNow.push_back(strName);
    for (const auto &[strName, strBytes] : mBefore) astrBefore.push_back(strName);
    EXPECT_EQ(astrNow, astrBefore);
    for (const auto &[strName, strBytes] : mBefore) {
      const auto it = mNow.find(strName);
      EXPECT_TRUE(it == mNow.end() || it->second == strBytes) << strName << " changed";
    }
  }
  // Setup with every default into the program folder, killed at the
  // change the script line names; the exit code.
  int KilledAt(const std::string &strPrograms, const std::string &strKill) {
    std::string strScript = E2EEnglishInstall();
    strScript.erase(strScript.find("page DlgFinish"));
    strScript.insert(strScript.find("page DlgReady"), strKill + "\n");
    Started st =
        Start(Package(), {}, strScript + "file @ROOT@never\n", "", {"ProgramFiles=" + e2e_tt.Path(strPrograms)});
    const DrivenRun dr = Finish(st);
    EXPECT_EQ(dr.dr_iExitCode, 128 + 9) << RunLog(st);
    return dr.dr_iExitCode;
  }
  void UninstallFrom(const std::string &strDst) {
    Started st = Start(strDst + "Bin/Uninstall.exe", {}, E2E_UNINSTALL);
    const DrivenRun dr = Finish(st);
    EXPECT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
    ASSERT_EQ(dr.dr_aProcesses.size(), 2u) << RunLog(st);
    EXPECT_EQ(dr.dr_aProcesses[1].TitleOf("DlgUninstallDone"), "The Quorvel Sample is removed") << RunLog(st);
  }
  void ExpectNothingOfTheProductOutside(const std::string &strCase) {
    for (const char *str : {"Desktop/Quorvel Sample.desktop", "Desktop/Quorvel Sample on the web.desktop",
                            ".local/share/applications/Quorvel Sample.desktop"}) {
      EXPECT_FALSE(fs::exists(Home(str))) << strCase << ": " << str;
    }
    for (const std::string &str : E2E_REGISTRY_VALUES)
      EXPECT_EQ(RegistryValue(str), "(none)") << strCase << ": " << str;
    for (const char *str : {"quorvel-part", "quorvel-backup", INS_UNFINISHED_RECORD, "Installation.lock"}) {
      EXPECT_EQ(FindInTree(str), KillList()) << strCase;
    }
    EXPECT_EQ(FilesUnder(e2e_tt.Path("tmp")), KillList()) << strCase;
  }
};
}  // namespace

TEST_F(InstallerKillMatrix, SetupAgainAndTheUninstallLeaveOnlyTheUsersFiles) {
  struct Case {
    const char *strPoint;
    const char *strKill;  // "@DST@" stands for the destination, "@ROOT@" for the tree
    bool bUsersFolder;    // the destination holds the user's files; else it is made
    bool bFinished;       // the killed run had finished: nothing is taken back, nor said to be
  } const acases[] = {
      {"the lock of a folder the run made", "killed-when-made @DST@Installation.lock", false, false},
      {"the log", "killed-when-made @DST@Installation.log", true, false},
      {"the first registry value", "killed-when-made @ROOT@registry/HKEY_CURRENT_USER.reg", true, false},
      {"a payload file renamed into place", "killed-when-made @DST@Docs/ReadMe_ENU.txt", true, false},
      {"the uninstaller renamed into place", "killed-when-made @DST@Bin/Uninstall.exe", false, false},
      {"a desktop entry renamed into place", "killed-when-made @ROOT@home/Desktop/Quorvel Sample.desktop", true,
       false},
      {"the record in place", "killed-when-moved @DST@Installation.dat.tmp~", true, true},
  };
  int i = 0;
  for (const Case &c : acases) {
    SCOPED_TRACE(c.strPoint);
    const std::string strPrograms = "programs-" + std::to_string(++i);
    const std::string strDst = e2e_tt.Path(strPrograms) + "/QuorvelSample/";
    e2e_tt.WriteFile(strPrograms + "/Other/Notes.txt", "the user's notes\n");
    if (c.bUsersFolder) {
      e2e_tt.WriteFile(strPrograms + "/QuorvelSample/Content/Config.txt", "the user's own config\n");
      e2e_tt.WriteFile(strPrograms + "/QuorvelSample/Saves/slot1.sav", std::string("\0\1\2the user's save", 18));
    }
    const std::map<std::string, std::string> mBefore = FilesIn(strPrograms);
    std::string strKill = c.strKill;
    const size_t iDst = strKill.find("@DST@");
    if (iDst != std::string::npos) strKill.replace(iDst, 5, "@ROOT@" + strPrograms + "/QuorvelSample/");
    // The store's file is made anew by the first value written.
    fs::remove(e2e_tt.Path("registry/HKEY_CURRENT_USER.reg"));
    if (KilledAt(strPrograms, strKill) != 128 + 9) continue;

    std::string strPage;
    for (const std::string &strText : InstallInEnglishInto(strPrograms)) strPage += E2ESqueezed(strText);
    EXPECT_EQ(strPage.find(E2ESqueezed("what it had done was taken back")) == std::string::npos, c.bFinished)
        << strPage;
    UninstallFrom(strDst);
    ExpectTheSame(FilesIn(strPrograms), mBefore);
    EXPECT_EQ(fs::exists(strDst), c.bUsersFolder);
    ExpectNothingOfTheProductOutside(c.strPoint);
  }
}
