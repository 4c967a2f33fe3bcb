// Two users' setups in one destination at once: the folder is locked for the
// whole of a run, so the second says another setup works there and changes
// nothing, while the first completes and its uninstallation leaves nothing.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/installer/end_to_end_fixture.h"
#include "tests/support/temp_tree.h"

namespace fs = std::filesystem;

namespace {


class InstallerSharedFolder : public InstallerEndToEndFixture {
protected:
  // Every file under the destination with its content; the log, which the
  // paused run may still write to, by name only.
  std::map<std::string, std::string> DestinationState(void) const {
    std::map<std::string, std::string> map;
    for (const std::string &str : FilesUnder(Destination())) {
      map[str] = str == "Installation.log" ? "" : ttReadWholeFile(Destination() + str);
    }
    return map;
  }
  // Waits until the run writes to the named pipe (or ends).
  bool WaitForNote(const std::string &strPipe, const Started &st) {
    const int fd = open(strPipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    pollfd apfd[2] = {{fd, POLLIN, 0}, {st.st_fdEnded, POLLIN, 0}};
    bool bUp = false;
    while (!bUp && apfd[1].revents == 0) {
      if (poll(apfd, 2, -1) <= 0) break;
      char ach[16];
      bUp = (apfd[0].revents & POLLIN) && read(fd, ach, sizeof(ach)) > 0;
    }
    close(fd);
    return bUp;
  }
};
}  // namespace

TEST_F(InstallerSharedFolder, TheSecondSetupChangesNothing) {
  // The first user's run installs and waits on its last page, still
  // holding the folder; it ends once the second run is over.
  const std::string strUp = e2e_tt.Path("first-waits");
  ASSERT_EQ(mkfifo(strUp.c_str(), 0600), 0);
  const std::string strFirst =
      E2EInstallUntilTheLastPage("page DlgFinish\nnote @ROOT@first-waits\nfile @ROOT@second-done\nkey Enter\n");
  Started stFirst = Start(Package(), {}, strFirst);
  ASSERT_TRUE(WaitForNote(strUp, stFirst)) << RunLog(stFirst);
  ASSERT_TRUE(fs::exists(Destination() + "Installation.lock"));
  const auto mapBefore = DestinationState();

  // Another user: a home, temporary folder and registry of their own.
  for (const char *strFolder : {"home2/Desktop", "home2/.local/share/applications", "tmp2", "registry2"}) {
    e2e_tt.MakeFolder(strFolder);
  }
  Started stSecond = Start(Package(), {}, E2EInstallUntilTheLastPage("box Another setup\nkey Enter\npage DlgFailed\nkey Enter\n"),
                           "",
                           {"HOME=" + e2e_tt.Path("home2"), "TEMP=" + e2e_tt.Path("tmp2"),
                            "QUORVEL_REGISTRY_DIR=" + e2e_tt.Path("registry2")});
  const DrivenRun drSecond = Finish(stSecond);
  EXPECT_EQ(drSecond.dr_iExitCode, 0);
  ASSERT_EQ(drSecond.dr_aProcesses.size(), 1u);
  const DrivenProcess &dpSecond = drSecond.dr_aProcesses[0];
  EXPECT_EQ(dpSecond.PageNames().back(), "DlgFailed") << RunLog(stSecond);
  ASSERT_EQ(dpSecond.dp_astrBoxes.size(), 1u) << RunLog(stSecond);
  EXPECT_NE(E2ESqueezed(dpSecond.dp_astrBoxes[0]).find(E2ESqueezed(Destination())), std::string::npos)
      << dpSecond.dp_astrBoxes[0];
  EXPECT_EQ(DestinationState(), mapBefore);
  EXPECT_EQ(FilesUnder(e2e_tt.Path("home2/Desktop")), std::vector<std::string>());
  EXPECT_EQ(FilesUnder(e2e_tt.Path("home2/.local/share/applications")), std::vector<std::string>());
  EXPECT_FALSE(fs::exists(e2e_tt.Path("home2/.local/state/quorvel/Setup_CodeGuard.rpt")));
  EXPECT_EQ(FilesUnder(e2e_tt.Path("registry2")), std::vector<std::string>());

  e2e_tt.WriteFile("second-done", "");
  const DrivenRun drFirst = Finish(stFirst);
  EXPECT_EQ(drFirst.dr_iExitCode, 0);
  ASSERT_EQ(drFirst.dr_aProcesses.size(), 1u);
  EXPECT_EQ(drFirst.dr_aProcesses[0].PageNames(), E2E_INSTALL_PAGES) << RunLog(stFirst);
  EXPECT_TRUE(fs::exists(Destination() + "Installation.dat"));
  EXPECT_TRUE(fs::exists(Destination() + "Bin/Uninstall.exe"));
  EXPECT_FALSE(fs::exists(Destination() + "Installation.lock"));

  const DrivenRun drUninstall = Drive(Destination() + "Bin/Uninstall.exe", {}, E2E_UNINSTALL);
  EXPECT_EQ(drUninstall.dr_iExitCode, 0);
  EXPECT_EQ(fs::exists(Destination()) ? FilesUnder(Destination()) : std::vector<std::string>{"(gone)"},
            std::vector<std::string>{"(gone)"});
  EXPECT_EQ(RegistryValue("InstallPath"), "(none)");
}
