// The copy of the uninstaller that runs from the temporary folder, when its
// run was killed: the next uninstaller removes it, and nothing else that
// carries such a name: not another user's file, a link, a file with a
// second name, nor the copy of a run still going.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "tests/installer/end_to_end_fixture.h"

namespace fs = std::filesystem;

namespace {
class UninstallLeftoverCopy : public InstallerEndToEndFixture {
public:
  std::string Temp(const std::string &strName) const { return e2e_tt.Path("tmp/" + strName); }
  // The names of uninstaller copies in the temporary folder.
  std::vector<std::string> Copies(void) const {
    std::vector<std::string> astr;
    for (const auto &de : fs::directory_iterator(e2e_tt.Path("tmp"))) {
      const std::string str = de.path().filename().string();
      if (str.rfind("Tmp", 0) == 0) astr.push_back(str);
    }
    std::sort(astr.begin(), astr.end());
    return astr;
  }
  void UninstallFully(const std::vector<std::string> &astrEnv = {}) {
    Started st = Start(Destination() + "Bin/Uninstall.exe", {}, E2E_UNINSTALL, "", astrEnv);
    const DrivenRun dr = Finish(st);
    EXPECT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
    ASSERT_EQ(dr.dr_aProcesses.size(), 2u) << RunLog(st);
    EXPECT_EQ(dr.dr_aProcesses[1].TitleOf("DlgUninstallDone"), "The Quorvel Sample is removed") << RunLog(st);
  }
};
}  // namespace

// Killed during the removal, the uninstaller's copy stays behind; the next
// uninstaller takes it away and leaves every name it cannot vouch for.
TEST_F(UninstallLeftoverCopy, TheNextUninstallerRemovesOnlyTheUsersOwn) {
  ASSERT_EQ(Drive(Package(), {}, E2EEnglishInstall()).dr_iExitCode, 0);
  Started st = Start(Destination() + "Bin/Uninstall.exe", {},
                     "page DlgUninstall\nkilled-when-gone @ROOT@home/Desktop/Quorvel Sample.desktop\nkey Enter\n"
                     "file @ROOT@never\n");
  ASSERT_EQ(Finish(st).dr_aProcesses.size(), 1u) << RunLog(st);
  ASSERT_EQ(Copies(), std::vector<std::string>{"Tmp0000.Uninstall.exe"});

  // Names a copy could have, made as a killed run would leave them.
  const bool bRoot = geteuid() == 0;  // only the superuser gives a file away
  fs::copy_file(Temp("Tmp0000.Uninstall.exe"), Temp("kept.exe"));
  fs::permissions(Temp("kept.exe"), fs::perms(0755));
  std::vector<std::string> astrStay = {"Tmp0002.Uninstall.exe", "Tmp0003.Uninstall.exe"};
  fs::create_symlink(Temp("kept.exe"), Temp("Tmp0002.Uninstall.exe"));
  fs::create_hard_link(Temp("kept.exe"), Temp("Tmp0003.Uninstall.exe"));
  if (bRoot) {
    fs::copy_file(Temp("kept.exe"), Temp("Tmp0001.Uninstall.exe"));
    fs::permissions(Temp("Tmp0001.Uninstall.exe"), fs::perms(0755));
    ASSERT_EQ(chown(Temp("Tmp0001.Uninstall.exe").c_str(), 65534, 65534), 0);
    astrStay.insert(astrStay.begin(), "Tmp0001.Uninstall.exe");
  }

  UninstallFully();
  // The run's own copy went at its end as well.
  EXPECT_EQ(Copies(), astrStay);
  EXPECT_TRUE(fs::is_symlink(Temp("Tmp0002.Uninstall.exe")));
  EXPECT_TRUE(fs::exists(Temp("kept.exe")));
}

// The copy of a run that is still going is not a leftover: an uninstaller
// started meanwhile leaves it, and the run goes on to its end from it.
TEST_F(UninstallLeftoverCopy, TheCopyOfARunGoingOnStays) {
  ASSERT_EQ(Drive(Package(), {}, E2EEnglishInstall()).dr_iExitCode, 0);
  ASSERT_EQ(mkfifo(e2e_tt.Path("paused").c_str(), 0600), 0);
  const int fdPaused = open(e2e_tt.Path("paused").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fdPaused, 0);
  Started st = Start(Destination() + "Bin/Uninstall.exe", {},
                     "pause-note @ROOT@paused\npaused-when-gone @ROOT@home/Desktop/Quorvel Sample.desktop\n" +
                         std::string(E2E_UNINSTALL));
  pollfd apfd[2] = {{fdPaused, POLLIN, 0}, {st.st_fdEnded, POLLIN, 0}};
  std::string strPid;
  while (strPid.find('\n') == std::string::npos && apfd[1].revents == 0 && poll(apfd, 2, -1) > 0) {
    char ach[32];
    const ssize_t ct = (apfd[0].revents & POLLIN) ? read(fdPaused, ach, sizeof(ach)) : 0;
    if (ct > 0) strPid.append(ach, size_t(ct));
  }
  close(fdPaused);
  ASSERT_NE(strPid.find('\n'), std::string::npos) << RunLog(st);
  ASSERT_EQ(Copies(), std::vector<std::string>{"Tmp0000.Uninstall.exe"});

  // Another uninstaller meanwhile is refused by the folder's lock; its own
  // start looked at the copy in use and left it.
  Started stOther = Start(Destination() + "Bin/Uninstall.exe", {},
                          "page DlgUninstall\nkey Enter\nbox is working in the folder\nkey Enter\n"
                          "page DlgFailed\nkey Enter\n",
                          "", {"XDG_RUNTIME_DIR=" + e2e_tt.Path("another-run")});
  EXPECT_EQ(Finish(stOther).dr_iExitCode, 0) << RunLog(stOther);
  EXPECT_EQ(Copies(), std::vector<std::string>{"Tmp0000.Uninstall.exe"});

  ASSERT_EQ(kill(std::stoi(strPid), SIGCONT), 0);
  const DrivenRun dr = Finish(st);
  EXPECT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
  ASSERT_EQ(dr.dr_aProcesses.size(), 2u) << RunLog(st);
  EXPECT_EQ(dr.dr_aProcesses[1].TitleOf("DlgUninstallDone"), "The Quorvel Sample is removed") << RunLog(st);
  EXPECT_EQ(Copies(), std::vector<std::string>());
}
