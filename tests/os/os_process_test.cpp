/*
 * Checks starting, waiting for and listing processes, using real programs such as sh, echo and
 * sleep. A successful start gives a positive process number, which the wait turns into an exit
 * code; a failed start gives -1 and an error text. The list test looks for its own child in the
 * system's list, both whole and filtered, and then swaps in a fixed list to check the filter by
 * itself.
 */
#include "os/os_process.h"
#include "os/os_process_list.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <fstream>

TEST(OsUtilsProcess, StartAndWait) {
  struct Case {
    std::vector<const char *> aArgs;
    SLONG slExit;
  } const acases[] = {
      {{"true", nullptr}, 0},
      {{"false", nullptr}, 1},
      {{"sh", "-c", "exit 42", nullptr}, 42},
      // Arguments are passed as they are, never through a shell.
      {{"test", "a b; exit 9", "=", "a b; exit 9", nullptr}, 0},
      {{"sh", "-c", "kill -9 $$", nullptr}, 128 + 9},
  };
  for (const Case &c : acases) {
    std::string strError;
    const SQUAD slProcess = osStartProcess(c.aArgs[0], c.aArgs.data(), strError);
    ASSERT_GT(slProcess, 0) << c.aArgs[0] << ": " << strError;
    // A program ended by a signal has no exit code, so 128 plus the signal number is expected: the
    // shell that kills itself with signal 9 gives 137.
    EXPECT_EQ(osWaitForProcess(slProcess), c.slExit) << c.aArgs[0];
    // A process is waited for once.
    EXPECT_EQ(osWaitForProcess(slProcess), -1);
  }
}

TEST(OsUtilsProcess, MissingProgram) {
  const char *const apstrArgs[] = {"quorvel-no-such-program", nullptr};
  std::string strError;
  EXPECT_EQ(osStartProcess(apstrArgs[0], apstrArgs, strError), -1);
  EXPECT_EQ(strError, "No such file or directory");
  EXPECT_FALSE(osStartDetachedProcess(apstrArgs[0], apstrArgs));
  EXPECT_EQ(osWaitForProcess(-1), -1);
  EXPECT_EQ(osWaitForProcess(0), -1);
}

// EXPECT_EXIT runs the call in a child process, so the test program itself goes on.
TEST(OsUtilsProcess, ExitCode) { EXPECT_EXIT(osExitProcess(3), testing::ExitedWithCode(3), ""); }

TEST(OsUtilsProcess, OutputToFile) {
  const std::string strFile = testing::TempDir() + "quorvel-process-output.txt";
  const char *const apstrArgs[] = {"echo", "one", "two", nullptr};
  std::string strError;
  const SQUAD slProcess = osStartProcess("echo", apstrArgs, strError, strFile.c_str());
  ASSERT_GT(slProcess, 0);
  EXPECT_EQ(osWaitForProcess(slProcess), 0);
  std::ifstream file(strFile);
  std::string strLine;
  std::getline(file, strLine);
  EXPECT_EQ(strLine, "one two");
}

namespace {
BOOL EndsInSleep(const char *strExecutable, void *pvData) {
  ++*static_cast<INDEX *>(pvData);
  const std::string str = strExecutable;
  // The length is checked first because size() - 6 would wrap around for a shorter path.
  // "/bin/sleep" has 10 characters and is compared from position 4; the slash in the pattern keeps
  // a name like "nosleep" out.
  return str.size() >= 6 && str.compare(str.size() - 6, 6, "/sleep") == 0;
}

void ListThree(std::vector<OSRunningProcess> &arp) {
  arp = {{5, "/bin/sleep", "nap"}, {6, "/bin/cat", "cat"}, {7, "/opt/sleep", "doze"}};
}
}  // namespace

TEST(OsProcessList, TheFilterPicksProcessesByExecutable) {
  // The system's list: a child of ours is there with its command name,
  // whether the filter asks for it or it is listed whole.
  const char *const apstrArgs[] = {"sleep", "30", nullptr};
  std::string strError;
  const SQUAD slProcess = osStartProcess(apstrArgs[0], apstrArgs, strError);
  ASSERT_GT(slProcess, 0) << strError;
  auto FindChild = [&](const std::vector<OSRunningProcess> &arp) -> const OSRunningProcess * {
    for (const OSRunningProcess &rp : arp) {
      if (rp.rp_slProcess == slProcess) return &rp;
    }
    return nullptr;
  };
  std::vector<OSRunningProcess> arpAll, arpWanted;
  osListRunningProcesses(arpAll);
  INDEX ctAsked = 0;
  osListRunningProcesses(arpWanted, EndsInSleep, &ctAsked);
  // The child must live until both lists are taken. It is killed and waited for before the
  // assertions below, so a failing one does not leave it running.
  kill(pid_t(slProcess), SIGKILL);
  osWaitForProcess(slProcess);
  for (const auto *parp : {&arpAll, &arpWanted}) {
    const OSRunningProcess *prp = FindChild(*parp);
    ASSERT_NE(prp, nullptr);
    EXPECT_EQ(prp->rp_strTitle, "sleep");
    EXPECT_TRUE(EndsInSleep(prp->rp_strExecutable.c_str(), &ctAsked)) << prp->rp_strExecutable;
  }
  EXPECT_GE(ctAsked, INDEX(arpWanted.size()));
  for (const OSRunningProcess &rp : arpWanted) EXPECT_TRUE(EndsInSleep(rp.rp_strExecutable.c_str(), &ctAsked));
  EXPECT_LT(arpWanted.size(), arpAll.size());

  // A list put in place of the system's is filtered the same way, in order.
  osSetProcessListProvider(ListThree);
  // arpWanted still holds the earlier results, so the expected size of 2 also shows that the call
  // replaces the contents rather than adding to them.
  osListRunningProcesses(arpWanted, EndsInSleep, &ctAsked);
  // Reset before the assertions, so a failing one cannot leave the fixed list in place for later
  // tests.
  osSetProcessListProvider(nullptr);
  ASSERT_EQ(arpWanted.size(), 2u);
  EXPECT_EQ(arpWanted[0].rp_strTitle, "nap");
  EXPECT_EQ(arpWanted[1].rp_strTitle, "doze");
}
