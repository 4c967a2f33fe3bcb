#include "core/crash/crash_handler.h"
#include "core/hooks.h"
#include "core/log/console.h"
#include "core/log/console_hold.h"
#include "os/os_message_box.h"
#include "os/os_process_id.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// The held line's writer waits until it is let go, as the system report's
// waits for the processor clock.
std::atomic<bool> hold_bLetGo{true};
void WriteHeldLine(void) {
  while (!hold_bLetGo.load()) std::this_thread::yield();
  conInfo("first\n");
}

void CountLine(void *pv) { (*static_cast<INDEX *>(pv))++; }

class ConsoleHold : public testing::Test {
protected:
  void SetUp() override {
    // A death test's child writes into its parent's folder.
    const bool bChild = !GTEST_FLAG_GET(internal_run_death_test).empty();
    const long iOwner = bChild ? long(getppid()) : long(osGetProcessID());
    ch_path = std::filesystem::temp_directory_path() / ("quorvel_hold_" + std::to_string(iOwner) + "_" +
                                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    if (bChild) return;
    // A line an earlier test left open (a warning without a line end, as
    // some are) would be closed into this test's log file.
    conLog("\n");
    std::filesystem::remove_all(ch_path);
    std::filesystem::create_directories(ch_path);
  }
  void TearDown() override {
    conCloseLogFile(3);
    std::filesystem::remove_all(ch_path);
  }
  CString LogPath(void) const { return CString((ch_path / "held.log").string().c_str()); }
  std::string ReadLog(void) const {
    std::ifstream ifs(ch_path / "held.log", std::ios::binary);
    std::stringstream ss;
    ss << ifs.rdbuf();
    return ss.str();
  }
  std::filesystem::path ch_path;
};

const std::string _strBOM = "\xEF\xBB\xBF";

// Lines of information as every channel writes them.
std::string InfoLines(std::initializer_list<const char *> astr) {
  std::string str;
  for (const char *strLine : astr) str += std::string(conGetTypePrefix(CMT_INFO)) + strLine + "\n";
  return str;
}

}  // namespace

TEST_F(ConsoleHold, KeepsTheOrderOfEveryThreadAndWritesTheHeldLineFirst) {
  conOpenLogFile(3, LogPath(), "w");
  conInfo("before\n");
  INDEX ctLines = 0;
  conAddLineHandler(CountLine, &ctLines);
  testing::internal::CaptureStdout();
  conHoldForLine(WriteHeldLine);
  conInfo("a\n");
  std::thread([] { conInfo("b\n"); }).join();
  conInfo("c");
  conInfo("\n");
  // Nothing reached standard output, the file or the line handlers yet.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(ReadLog(), _strBOM + InfoLines({"before"}));
  EXPECT_EQ(ctLines, 0);

  testing::internal::CaptureStdout();
  conReleaseHeld();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), InfoLines({"first", "a", "b", "c"}));
  EXPECT_EQ(ReadLog(), _strBOM + InfoLines({"before", "first", "a", "b", "c"}));
  EXPECT_EQ(ctLines, 4);
  conRemoveLineHandler(CountLine, &ctLines);
  const char *const astrNewestFirst[] = {"c\n", "b\n", "a\n", "first\n", "before\n"};
  for (INDEX i = 0; i < 5; i++) {
    ULONG ulType = 0;
    CString strText;
    conGetHistoryLine(i, ulType, strText);
    EXPECT_EQ(ulType, CMT_INFO);
    EXPECT_STREQ(strText.Text(), astrNewestFirst[i]);
  }
  // Released, the console writes at once again.
  testing::internal::CaptureStdout();
  conInfo("later\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), InfoLines({"later"}));
}

TEST_F(ConsoleHold, WhatReadsOrChangesTheOutputWaitsAndWritesEverythingFirst) {
  struct Case {
    const char *strWhat;
    void (*pfEnd)(void);
  } const acases[] = {
      {"close of the log file", [] { conCloseLogFile(3); }},
      {"read of the history",
       [] {
         ULONG ulType = 0;
         CString strText;
         conGetHistoryLine(0, ulType, strText);
         EXPECT_STREQ(strText.Text(), "held\n");
       }},
      {"change of a channel", [] { conSetChannelMask(4, conGetChannelMask(4)); }},
  };
  for (const Case &c : acases) {
    conOpenLogFile(3, LogPath(), "w");
    hold_bLetGo = false;
    conHoldForLine(WriteHeldLine);
    conInfo("held\n");
    std::thread thLetGo([] { hold_bLetGo = true; });
    c.pfEnd();
    EXPECT_EQ(ReadLog(), _strBOM + InfoLines({"first", "held"})) << c.strWhat;
    thLetGo.join();
    conCloseLogFile(3);
  }
}

TEST_F(ConsoleHold, ProcessEndWritesWhatIsHeld) {
  struct Case {
    const char *strWhat;
    void (*pfEnd)(void);
    const char *strFatal;
  } const acases[] = {
      {"exit", [] { std::exit(1); }, ""},
      {"fatal error", [] { conFatalError("%1\n", "broken"); }, "broken\n"},
  };
  for (const Case &c : acases) {
    EXPECT_EXIT(
        {
          os_pfMessageBoxHook = [](const char *, const char *) {};
          sys_pfEnterSystemMessageBox = [] {};
          sys_pfLeaveSystemMessageBox = [] {};
          conOpenLogFile(3, LogPath(), "w");
          hold_bLetGo = false;
          conHoldForLine(WriteHeldLine);
          conInfo("held\n");
          std::thread([] { hold_bLetGo = true; }).detach();
          c.pfEnd();
        },
        testing::ExitedWithCode(1), "")
        << c.strWhat;
    std::string strExpected = _strBOM + InfoLines({"first", "held"});
    if (*c.strFatal != 0) strExpected += std::string(conGetTypePrefix(CMT_FATAL)) + c.strFatal;
    EXPECT_EQ(ReadLog(), strExpected) << c.strWhat;
  }
}

namespace {
// Standard output into one end of a socket that keeps every write a message
// of its own: what a release writes, write by write.
class CStdoutWrites {
public:
  CStdoutWrites() {
    std::fflush(stdout);
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sw_ah), 0);
    sw_hStdout = dup(1);
    dup2(sw_ah[0], 1);
  }
  ~CStdoutWrites() {
    dup2(sw_hStdout, 1);
    close(sw_hStdout);
    close(sw_ah[0]);
    close(sw_ah[1]);
  }
  std::vector<std::string> Writes(void) {
    std::vector<std::string> astr;
    static char _ach[1 << 17];
    for (;;) {
      const ssize_t ct = recv(sw_ah[1], _ach, sizeof(_ach), MSG_DONTWAIT);
      if (ct <= 0) return astr;
      astr.emplace_back(_ach, size_t(ct));
    }
  }

private:
  int sw_ah[2] = {-1, -1};
  int sw_hStdout = -1;
};
}  // namespace

// A release writes the standard output at once, not a write per line; what
// the buffer cannot take leaves in more writes, every line whole and in order.
TEST_F(ConsoleHold, AReleaseWritesTheStandardOutputAtOnce) {
  const std::string strLong(999, 'x');
  struct Case {
    INDEX ctLines;
    size_t ctWritesAtMost;
  } const acases[] = {{3, 1}, {100, 4}};
  for (const Case &c : acases) {
    std::string strExpected = InfoLines({"first"});
    std::vector<std::string> astrWrites;
    {
      CStdoutWrites sw;
      conHoldForLine(WriteHeldLine);
      for (INDEX i = 0; i < c.ctLines; i++) {
        const std::string strLine = std::to_string(i) + strLong;
        conInfo("%1\n", strLine.c_str());
        strExpected += InfoLines({strLine.c_str()});
      }
      conReleaseHeld();
      astrWrites = sw.Writes();
    }
    std::string strWritten;
    for (const std::string &str : astrWrites) strWritten += str;
    EXPECT_EQ(strWritten, strExpected) << c.ctLines;
    EXPECT_GE(astrWrites.size(), 1u);
    EXPECT_LE(astrWrites.size(), c.ctWritesAtMost) << c.ctLines;
  }
}

// A crash in the middle of a release still leaves on the standard output
// every line released before it, as each line's own write would have.
TEST_F(ConsoleHold, ACrashInAReleaseKeepsWhatWasReleased) {
  const std::string strOut = (ch_path / "stdout.txt").string();
  EXPECT_EXIT(
      {
        crhInstallCrashHandler();
        crhSetReportFileName((ch_path / "crash.rpt").string().c_str());
        std::fflush(stdout);
        const int hOut = open(strOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(hOut, 1);
        // The third line released, "b", is the last.
        static INDEX _ctLines = 0;
        conAddLineHandler(
            [](void *) {
              if (++_ctLines == 3) dbgMakeAccessViolation(0);
            },
            nullptr);
        conHoldForLine(WriteHeldLine);
        conInfo("a\n");
        conInfo("b\n");
        conInfo("c\n");
        conReleaseHeld();
      },
      [](int iStatus) { return iStatus != 0; }, "Crashed");
  std::ifstream ifs(strOut, std::ios::binary);
  std::stringstream ss;
  ss << ifs.rdbuf();
  EXPECT_EQ(ss.str(), InfoLines({"first", "a", "b"}));
}
