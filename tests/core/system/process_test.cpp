/*
 * Checks starting programs, waiting for them and collecting their exit codes and output, along
 * with reading the environment and exiting. Real programs such as sh, echo and test do the work,
 * so the expected numbers are their own exit codes. Argument lists are built by one helper and go
 * to the program as separate arguments, with no shell reading them.
 */
#include "core/log/console.h"
#include "core/system/process.h"

#include <gtest/gtest.h>
#include "tests/support/scoped_channel_mask.h"

#include <cstdlib>
#include <fstream>

namespace {
CStaticStackArray<CString> Args(std::initializer_list<const char *> ilstr) {
  CStaticStackArray<CString> astr;
  for (const char *str : ilstr) astr.Push() = str;
  return astr;
}
}  // namespace

TEST(OsUtilsProcess, StartAndWait) {
  const SQUAD hProcess = sysStartProcess("sh", Args({"-c", "exit 5"}));
  ASSERT_GT(hProcess, 0);
  EXPECT_EQ(sysWaitForProcess(hProcess), 5);
  // Waiting on -1, the handle a failed start returns, gives -1 again instead of blocking.
  EXPECT_EQ(sysWaitForProcess(-1), -1);
}

TEST(OsUtilsProcess, MissingProgramLogsTheError) {
  CScopedChannelMask scm(0, CMT_ERROR);
  testing::internal::CaptureStdout();
  EXPECT_EQ(sysStartProcess("quorvel-missing-program", Args({})), -1);
  const std::string strOut = testing::internal::GetCapturedStdout();
  EXPECT_NE(strOut.find("sysStartProcess(\"quorvel-missing-program\") - 'No such file or directory'\n"),
            std::string::npos)
      << strOut;
}

TEST(OsUtilsProcess, RunCommandFromArguments) {
  // The second command compares two equal texts and exits with 0. Had a shell parsed the line,
  // "exit 7" would have run and the result would be 7.
  EXPECT_EQ(sysRunShellCommand(Args({"sh", "-c", "exit 3"})), 3);
  // A file name full of shell syntax is one argument and nothing more.
  EXPECT_EQ(sysRunShellCommand(Args({"test", "x; exit 7 #", "=", "x; exit 7 #"})), 0);
  // With no program to run the result is -1, as for a program that is not found, which keeps
  // failure apart from exit codes such as 3.
  EXPECT_EQ(sysRunShellCommand(Args({})), -1);
  EXPECT_EQ(sysRunShellCommand(Args({"quorvel-missing-program"})), -1);

  const std::string strFile = testing::TempDir() + "quorvel-run-output.txt";
  EXPECT_EQ(sysRunShellCommand(Args({"echo", "result $HOME"}), strFile.c_str()), 0);
  std::string strLine;
  // getline drops the line feed that echo adds, and $HOME is still literal because nothing
  // expanded it.
  std::getline(std::ifstream(strFile) >> std::noskipws, strLine);
  EXPECT_EQ(strLine, "result $HOME");
}

TEST(OsUtilsProcess, RunCommandWaitsOnNoTerminal) {
  // Input reads as empty and error lines land in the output file beside the
  // output, in the order written.
  const std::string strFile = testing::TempDir() + "quorvel-run-no-terminal.txt";
  // readlink prints what standard input is attached to, hence /dev/null as the first line.
  EXPECT_EQ(sysRunShellCommand(Args({"sh", "-c", "readlink /proc/self/fd/0; echo problem >&2; echo done"}),
                               strFile.c_str()),
            0);
  std::ifstream ifs(strFile);
  const std::string strOut((std::istreambuf_iterator<char>(ifs)), std::istreambuf_iterator<char>());
  EXPECT_EQ(strOut, "/dev/null\nproblem\ndone\n");
}

TEST(OsUtilsEnvironment, GetEnv) {
  setenv("QUORVEL_SOME_VARIABLE", "value", 1);
  unsetenv("QUORVEL_UNSET_VARIABLE");
  EXPECT_STREQ(sysGetEnv("QUORVEL_SOME_VARIABLE").Text(), "value");
  EXPECT_STREQ(sysGetEnv("QUORVEL_UNSET_VARIABLE").Text(), "");
  EXPECT_STREQ(sysGetEnv(nullptr).Text(), "");
}

// sysExit ends its process, so it runs in a child of the test.
TEST(OsUtilsProcess, Exit) { EXPECT_EXIT(sysExit(4), testing::ExitedWithCode(4), ""); }
