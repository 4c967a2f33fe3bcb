// The lock of a folder holds for as long as a run changes anything there:
// a run stopped at such a moment is met by another user's setup or
// uninstaller, which is refused in words and changes nothing.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "installer/actions/installation_data.h"
#include "tests/installer/end_to_end_fixture.h"

namespace fs = std::filesystem;

namespace {
using LockList = std::vector<std::string>;

class InstallerLockHeldMeanwhile : public InstallerEndToEndFixture {
public:
  std::string DestinationIn(const std::string &strPrograms) const {
    return e2e_tt.Path(strPrograms) + "/QuorvelSample/";
  }
  // Another user's run: its own lock of the product's runs, which this
  // user's runs do not hold.
  std::vector<std::string> AnotherUser(const std::string &strPrograms) const {
    return {"ProgramFiles=" + e2e_tt.Path(strPrograms), "XDG_RUNTIME_DIR=" + e2e_tt.Path("another-user")};
  }
  // The script with a pause at the change the line names put before its
  // first page, and the run started.
  Started StartPaused(const std::string &strExecutable, const std::string &strScript, const std::string &strPause,
                      const std::vector<std::string> &astrEnv = {}) {
    EXPECT_EQ(mkfifo(e2e_tt.Path("paused").c_str(), 0600), 0);
    e2e_fdPaused = open(e2e_tt.Path("paused").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(e2e_fdPaused, 0);
    return Start(strExecutable, {}, "pause-note @ROOT@paused\n" + strPause + "\n" + strScript, "", astrEnv);
  }
  // The id of the process stopped at the pause; -1 when the run ended first.
  int PausedProcess(const Started &st) {
    pollfd apfd[2] = {{e2e_fdPaused, POLLIN, 0}, {st.st_fdEnded, POLLIN, 0}};
    std::string str;
    while (str.find('\n') == std::string::npos && apfd[1].revents == 0) {
      if (poll(apfd, 2, -1) <= 0) break;
      char ach[32];
      const ssize_t ct = (apfd[0].revents & POLLIN) ? read(e2e_fdPaused, ach, sizeof(ach)) : 0;
      if (ct > 0) str.append(ach, size_t(ct));
    }
    close(e2e_fdPaused);
    e2e_fdPaused = -1;
    EXPECT_NE(str.find('\n'), std::string::npos) << RunLog(st);
    return str.find('\n') == std::string::npos ? -1 : std::stoi(str);
  }
  // Another user's setup into the folder, refused for the lock.
  void ExpectAnotherSetupRefused(const std::string &strPrograms) {
    Started st =
        Start(Package(), {},
              E2EInstallUntilTheLastPage("box is working in the folder\nkey Enter\npage DlgFailed\nkey Enter\n"), "",
              AnotherUser(strPrograms));
    const DrivenRun dr = Finish(st);
    EXPECT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
    ASSERT_EQ(dr.dr_aProcesses.size(), 1u) << RunLog(st);
    ASSERT_EQ(dr.dr_aProcesses[0].dp_astrBoxes.size(), 1u) << RunLog(st);
    EXPECT_NE(
        E2ESqueezed(dr.dr_aProcesses[0].dp_astrBoxes[0])
            .find(E2ESqueezed("Another setup or uninstaller is working in the folder " + DestinationIn(strPrograms))),
        std::string::npos)
        << dr.dr_aProcesses[0].dp_astrBoxes[0];
  }
  int e2e_fdPaused = -1;
};
}  // namespace

// A setup taking back a killed run in another folder holds that folder's
// lock the whole time: another user's setup there meanwhile is refused,
// and the take-back leaves only the user's own file.
TEST_F(InstallerLockHeldMeanwhile, ATakeBackElsewhereRefusesASetupThere) {
  const std::string strFirst = DestinationIn("programs-first");
  e2e_tt.WriteFile("programs-first/QuorvelSample/Content/Config.txt", "the user's own");
  // A folder where a payload file goes stops the run at an error box.
  fs::create_directories(strFirst + "Content/Levels.gro/in the way");
  ASSERT_GT(StartAndKillAtScriptEnd(Package(), E2EInstallUntilTheLastPage("box An error occurred\n"),
                                    {"ProgramFiles=" + e2e_tt.Path("programs-first")}),
            0);
  ASSERT_TRUE(fs::exists(strFirst + "Bin/Uninstall.exe"));
  fs::remove_all(strFirst + "Content/Levels.gro");

  Started st = StartPaused(Package(), E2EEnglishInstall(),
                           "paused-when-gone @ROOT@programs-first/QuorvelSample/Bin/Uninstall.exe",
                           {"ProgramFiles=" + e2e_tt.Path("programs-second")});
  const int pid = PausedProcess(st);
  ASSERT_GT(pid, 0);
  ExpectAnotherSetupRefused("programs-first");
  ASSERT_EQ(kill(pid, SIGCONT), 0);
  const DrivenRun dr = Finish(st);
  EXPECT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
  ASSERT_EQ(dr.dr_aProcesses.size(), 1u) << RunLog(st);
  EXPECT_EQ(dr.dr_aProcesses[0].PageNames(), E2E_INSTALL_PAGES) << RunLog(st);
  EXPECT_EQ(FilesUnder(strFirst), LockList{"Content/Config.txt"});
  EXPECT_EQ(e2e_tt.ReadFile("programs-first/QuorvelSample/Content/Config.txt"), "the user's own");
}

// The uninstaller holds the lock until its last folder is gone: another
// user's setup started as the log goes is refused, and the folder goes.
TEST_F(InstallerLockHeldMeanwhile, TheUninstallerHoldsItThroughItsLastSteps) {
  ASSERT_EQ(Drive(Package(), {}, E2EEnglishInstall()).dr_iExitCode, 0);
  Started st = StartPaused(Destination() + "Bin/Uninstall.exe", E2E_UNINSTALL,
                           "paused-when-gone @ROOT@programs/QuorvelSample/Installation.log");
  const int pid = PausedProcess(st);
  ASSERT_GT(pid, 0);
  ExpectAnotherSetupRefused("programs");
  ASSERT_EQ(kill(pid, SIGCONT), 0);
  const DrivenRun dr = Finish(st);
  EXPECT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
  ASSERT_EQ(dr.dr_aProcesses.size(), 2u) << RunLog(st);
  EXPECT_EQ(dr.dr_aProcesses[1].TitleOf("DlgUninstallDone"), "The Quorvel Sample is removed") << RunLog(st);
  EXPECT_FALSE(fs::exists(Destination())) << RunLog(st);
}

// The uninstaller's copy writes to the installation's log only under the
// folder's lock: started while a setup works in the folder, it is refused
// and the log stays as it was.
TEST_F(InstallerLockHeldMeanwhile, AnUninstallerMeanwhileLeavesTheLogAlone) {
  ASSERT_EQ(Drive(Package(), {}, E2EEnglishInstall()).dr_iExitCode, 0);
  const std::string strLog = e2e_tt.ReadFile("programs/QuorvelSample/Installation.log");
  Started st = StartPaused(Package(), E2EEnglishInstall(),
                           "paused-when-made @ROOT@programs/QuorvelSample/" + std::string(INS_UNFINISHED_RECORD));
  const int pid = PausedProcess(st);
  ASSERT_GT(pid, 0);
  Started stUninstall = Start(Destination() + "Bin/Uninstall.exe", {},
                              "page DlgUninstall\nkey Enter\nbox is working in the folder\nkey Enter\n"
                              "page DlgFailed\nkey Enter\n",
                              "", AnotherUser("programs"));
  const DrivenRun drUninstall = Finish(stUninstall);
  EXPECT_EQ(drUninstall.dr_iExitCode, 0) << RunLog(stUninstall);
  EXPECT_EQ(e2e_tt.ReadFile("programs/QuorvelSample/Installation.log"), strLog);
  ASSERT_EQ(kill(pid, SIGCONT), 0);
  const DrivenRun dr = Finish(st);
  EXPECT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
  ASSERT_EQ(dr.dr_aProcesses.size(), 1u) << RunLog(st);
  EXPECT_EQ(dr.dr_aProcesses[0].PageNames(), E2E_INSTALL_PAGES) << RunLog(st);
  EXPECT_TRUE(fs::exists(Destination() + "Installation.dat"));
}

// A folder the user's list names without a journal of a killed run in it:
// the file named like a lock there is not the run's to delete.
TEST_F(InstallerLockHeldMeanwhile, OnlyAKilledRunsOwnLockFileGoes) {
  const std::string strFirst = DestinationIn("programs-first");
  e2e_tt.WriteFile("programs-first/QuorvelSample/Content/Config.txt", "the user's own");
  std::string strScript = E2EEnglishInstall();
  strScript.erase(strScript.find("page DlgFinish"));
  strScript.insert(strScript.find("page DlgReady"),
                   "killed-when-made @ROOT@programs-first/QuorvelSample/" + std::string(INS_UNFINISHED_RECORD) + "\n");
  Started stKilled =
      Start(Package(), {}, strScript + "file @ROOT@never\n", "", {"ProgramFiles=" + e2e_tt.Path("programs-first")});
  ASSERT_EQ(Finish(stKilled).dr_iExitCode, 128 + 9) << RunLog(stKilled);
  fs::remove(strFirst + INS_UNFINISHED_RECORD);
  e2e_tt.WriteFile("programs-first/QuorvelSample/Installation.lock", "the user's own lock file");

  Started st = Start(Package(), {}, E2EEnglishInstall(), "", {"ProgramFiles=" + e2e_tt.Path("programs-second")});
  const DrivenRun dr = Finish(st);
  EXPECT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
  EXPECT_EQ(e2e_tt.ReadFile("programs-first/QuorvelSample/Installation.lock"), "the user's own lock file");
  EXPECT_EQ(e2e_tt.ReadFile("programs-first/QuorvelSample/Content/Config.txt"), "the user's own");
}
