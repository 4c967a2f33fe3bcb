#include "os/os_process.h"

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
