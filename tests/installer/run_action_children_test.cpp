// Programs that an action starts without waiting: they run on their own,
// and once they end nothing of them is left in the process table.

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "tests/installer/installer_fixture.h"

namespace {
class RunActionChildren : public InstallerFixture {};
}  // namespace

// The started program tells its process id through a pipe and ends; the
// test then waits until the id is gone, which only a wait for the child
// brings about: an unreaped child would stay a zombie for ever, and the
// test would run into its time limit.
TEST_F(RunActionChildren, AChildNobodyWaitsForIsReaped) {
  const std::string strFifo = if_tt.Path("pid");
  ASSERT_EQ(mkfifo(strFifo.c_str(), 0600), 0);
  if_tt.WriteFile("child.sh", "#!/bin/sh\necho $$ > '" + strFifo + "'\n");
  ASSERT_EQ(chmod(if_tt.Path("child.sh").c_str(), 0755), 0);
  if_pins->SetSetting("Act.Run", "child.sh");
  if_pins->RunAction("Act", FALSE);

  std::string strPid;
  std::ifstream(strFifo) >> strPid;
  const pid_t pid = pid_t(std::atoi(strPid.c_str()));
  ASSERT_GT(pid, 0);
  while (kill(pid, 0) == 0) std::this_thread::yield();
  EXPECT_EQ(errno, ESRCH);
}
