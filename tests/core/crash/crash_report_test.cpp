/*
 * Makes real faults happen and checks what the crash handler leaves behind. A death test picks a
 * report name and then runs CrashWith in a child process, which installs the handler, sets the
 * name and calls a faulting function. The parent survives, matches the child's error output and
 * reads the report file back. What the parent sets before EXPECT_EXIT reaches the child, while
 * what the child sets is gone with it. The tests that do not crash run in this process, so global
 * state they change stays changed until it is put back.
 */
#include "core/crash/crash_handler.h"
#include "core/errors/code_guard.h"
#include "core/log/console.h"
#include "core/threads/thread.h"
#include "core/threads/win_event.h"

#include <gtest/gtest.h>
#include "tests/support/fresh_process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include "tests/support/console_capture.h"

namespace {

// A fresh report file for one test: the death-test child appends to it.
std::string FreshReportName(const char *strTest) {
  // The random number keeps runs that share a temporary folder from writing to the same file.
  std::string str =
      testing::TempDir() + "quorvel_crash_" + strTest + "_" + std::to_string(std::random_device()()) + ".rpt";
  // Reports are appended, so an old file of this name would add its lines to the counts. Removing
  // a file that is not there does no harm.
  std::remove(str.c_str());
  return str;
}

// A file that cannot be opened gives an empty string, so a report that was not written shows up as
// a failed search.
std::string ReadFile(const std::string &strName) {
  std::ifstream in(strName, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
size_t CountOf(const std::string &str, const std::string &strPart) {
  size_t ct = 0;
  for (size_t pos = str.find(strPart); pos != std::string::npos; pos = str.find(strPart, pos + 1)) ct++;
  return ct;
}

// The lines between the walk's begin and end marks.
size_t CountFrameLines(const std::string &strReport) {
  // The end mark is searched with its leading newline, which leaves that newline outside the
  // counted span. A report without either mark counts as 0 frames.
  size_t posBegin = strReport.find("manual stack frame walk begin:\n\n");
  size_t posEnd = strReport.find("\nmanual stack frame walk end:");
  if (posBegin == std::string::npos || posEnd == std::string::npos) return 0;
  posBegin += std::strlen("manual stack frame walk begin:\n\n");
  return CountOf(strReport.substr(posBegin, posEnd - posBegin), "\n");
}

// The child ends abnormally: with ASan its handler (which ours hands the fault
// on to) exits with 1, without ASan the default action kills it.
bool EndedAbnormally(int iStatus) { return iStatus != 0; }

// Volatile, so the compiler cannot know the divisor is zero and must do the division when the
// program runs.
volatile int g_iZero = 0;
volatile int g_iSink = 0;

// Without no_sanitize, a build with the undefined behaviour sanitizer would check the divisor
// itself before the processor could raise the fault.
__attribute__((noinline, no_sanitize("undefined"))) void DivideByZero(void) { g_iSink = 7 / g_iZero; }
// The int3 instruction raises SIGTRAP.
__attribute__((noinline)) void Breakpoint(void) { __asm__ volatile("int3"); }
__attribute__((noinline)) void IllegalInstruction(void) { __builtin_trap(); }

// Calls the function under that many frames of its own; the store after each
// call keeps the compiler from turning the recursion into a loop.
__attribute__((noinline)) void Deep(int iDepth, void (*pf)(void)) {
  // Deep(3, pf) runs at depths 3, 2, 1 and 0, and the innermost calls pf, so four frames of Deep
  // lie between the test and the fault.
  if (iDepth == 0) {
    pf();
  } else {
    Deep(iDepth - 1, pf);
  }
  g_iSink = iDepth;
}

// The argument 0 asks for the crash; with other values the command just warns. The wrapper gives
// it the signature that Deep takes.
void NullDereference(void) { dbgMakeAccessViolation(0); }

// Overflows the stack of a started thread, which has its own signal stack.
void OverflowOnWorker(void) {
  // The overflow must happen on the new thread, so the calling thread does nothing more than wait.
  thrCreateThread(nullptr, [](void *) { dbgMakeStackOverflow(0); });
  // Nothing signals this event. Without the wait, the child could return from CrashWith and end
  // before the worker has overflowed its stack.
  CWinEvent weNever;
  weNever.Create(0);
  weNever.Wait();
}

// Compares whole lines, so the text asked for must include the newline that ends it.
bool InHistory(const std::string &strLine) {
  for (const std::string &str : ConsoleHistory(100)) {
    if (str == strLine) return true;
  }
  return false;
}

// Recurses like Deep, but the innermost call writes a dump and returns, so the process goes on.
// The store after the call keeps one frame per level for the dump to list.
__attribute__((noinline)) void DumpAtDepth(int iDepth, const char *strReport) {
  if (iDepth == 0) {
    crhDumpStack(strReport);
  } else {
    DumpAtDepth(iDepth - 1, strReport);
  }
  g_iSink = iDepth;
}

// Runs in the child. The name is set after the install because installing derives a name from the
// executable's path, which would replace one set earlier.
void CrashWith(const std::string &strReport, void (*pfCrash)(void)) {
  crhInstallCrashHandler();
  crhSetReportFileName(strReport.c_str());
  pfCrash();
}

}  // namespace

// The last extension is exchanged for ".rpt", and a dot counts only after the last slash. A path
// that ends without a file name gives plain "Crash.rpt".
TEST(CrashReport, NameFromExecutablePath) {
  struct Case {
    const char *strExecutable;
    const char *strReport;
  } acs[] = {
      {"/opt/game/Setup.exe", "/opt/game/Setup.rpt"},
      {"/opt/game/Setup.exec", "/opt/game/Setup.rpt"},
      {"/opt/game/Setup.x", "/opt/game/Setup.rpt"},
      {"/opt/game.v2/Setup", "/opt/game.v2/Setup.rpt"},  // a folder's dot is no extension
      {"/opt/game.v2/Setup.exe", "/opt/game.v2/Setup.rpt"},
      {"/opt/game/Setup", "/opt/game/Setup.rpt"},          // no extension: appended
      {"/opt/game/Setup.rpt", "/opt/game/Setup.rpt.rpt"},  // never the executable itself
      {"Setup.exe", "Setup.rpt"},
      {"/opt/game/", "Crash.rpt"},
      {"", "Crash.rpt"},
  };
  for (const Case &cs : acs) {
    char strReport[CRH_NAME_SIZE];
    crhMakeReportFileName(cs.strExecutable, strReport);
    EXPECT_STREQ(strReport, cs.strReport) << cs.strExecutable;
  }
  // The slash and the letters make CRH_NAME_SIZE + 1 characters, more than the buffer holds even
  // without ".rpt". Such a path gives the fixed name, not a cut one.
  std::string strLong = "/" + std::string(CRH_NAME_SIZE, 'a');
  char strReport[CRH_NAME_SIZE];
  crhMakeReportFileName(strLong.c_str(), strReport);
  EXPECT_STREQ(strReport, "Crash.rpt");
}

TEST(CrashReport, NameIsCrashRptUntilInstalled) {
  // Once installed, the name stays for the whole process.
  ExpectInFreshProcess([] {
    EXPECT_STREQ(crhGetReportFileName(), "Crash.rpt");
    crhInstallCrashHandler();
    // Appending ".rpt" gives the right name as long as the test executable has no extension;
    // otherwise the handler would exchange it.
    std::string strExpected = std::filesystem::read_symlink("/proc/self/exe").string() + ".rpt";
    EXPECT_EQ(crhGetReportFileName(), strExpected);
    crhRestoreExceptionFilter();
  });
}

TEST(CrashReport, ModuleOfAddress) {
  char strName[CRH_NAME_SIZE];
  ULONG ulSection = 99;
  UQUAD uqOffset = 99;
  const std::string strExe = std::filesystem::read_symlink("/proc/self/exe").string();
  // Code of this executable: its file and a loadable segment.
  ASSERT_TRUE(crhGetModuleOfAddress(reinterpret_cast<const void *>(&DivideByZero), strName, ulSection, uqOffset));
  EXPECT_EQ(strName, strExe);
  // A segment that was found has a number from 1 up; 0 stands for the fallback answer checked
  // further down.
  EXPECT_GE(ulSection, 1u);
  // Code of a shared library.
  ASSERT_TRUE(crhGetModuleOfAddress(reinterpret_cast<const void *>(&std::fputs), strName, ulSection, uqOffset));
  EXPECT_NE(std::string(strName).find(".so"), std::string::npos) << strName;
  EXPECT_GE(ulSection, 1u);
  // Memory that belongs to no mapping answers with the executable.
  ASSERT_TRUE(crhGetModuleOfAddress(reinterpret_cast<const void *>(16), strName, ulSection, uqOffset));
  EXPECT_EQ(strName, strExe);
  EXPECT_EQ(ulSection, 0u);
  EXPECT_EQ(uqOffset, 0u);
  // A stack variable lies in memory that no module file backs.
  int iLocal = 0;
  // Unlike address 16, the stack is mapped, so the fallback to the executable does not apply and
  // the call reports failure.
  EXPECT_FALSE(crhGetModuleOfAddress(&iLocal, strName, ulSection, uqOffset));
}

TEST(CrashReportDeath, NullDereferenceWritesReport) {
  const std::string strReport = FreshReportName("null");
  // Set in the parent before the child starts, so the child has the text when it writes its
  // report.
  crhSetVersionText("$Version: Test; 1.001.00:1; label$");
  // The pattern is matched against the child's error output. Its middle part spans line ends, so
  // the log line has to come before the message to the user.
  EXPECT_EXIT(CrashWith(strReport, [] { Deep(3, NullDereference); }), EndedAbnormally,
              "Crashed\\. \\(free memory: [0-9]+\\.[0-9][0-9] MB\\)(.|\n)*The application has malfunctioned");
  const std::string str = ReadFile(strReport);
  const std::string strExe = std::filesystem::read_symlink("/proc/self/exe").string();
  // Searching backwards from position 0 can match only at the very start, so this checks what the
  // file begins with.
  EXPECT_EQ(str.rfind("//=====================================================\nCrashed at: ", 0), 0u) << str;
  EXPECT_NE(str.find("Version: $Version: Test; 1.001.00:1; label$\n"), std::string::npos);
  // The fault arrives as a signal, but the report names it by the matching Windows exception code.
  EXPECT_NE(str.find("Exception code: C0000005 ACCESS_VIOLATION\n"), std::string::npos) << str;
  EXPECT_NE(str.find("\"" + strExe + "\"\n"), std::string::npos) << str;
  for (const char *strRegister :
       {"\nRegisters:\nRAX:", "\nRBX:", "\nR15:", "\nCS:RIP:", "\nSS:RSP:", "  RBP:", "\nDS:", "\nFlags:"}) {
    EXPECT_NE(str.find(strRegister), std::string::npos) << strRegister;
  }
  // The walk reaches from the faulting function back through this test.
  EXPECT_GE(CountFrameLines(str), 3u) << str;
  // The quote after the path makes the whole module name match, and the zeros begin the padded
  // section number that follows it.
  EXPECT_GE(CountOf(str, "$adr: \"" + strExe + "\" 000"), 3u) << str;
  // With no script stack hook set, nothing follows the end mark of the walk but a blank line.
  EXPECT_EQ(str.substr(str.size() - 3), ":\n\n");
  std::remove(strReport.c_str());
}

// Each row crashes a child of its own and looks for one line in its report. The two overflow rows
// expect the same code from the main thread and from a worker: in both, the handler needs a
// separate signal stack, since the overflowed one has no room left to run it.
TEST(CrashReportDeath, ExceptionNamesOfFaults) {
  struct Case {
    const char *strTest;
    void (*pfCrash)(void);
    const char *strLine;
  } acs[] = {
      {"divide", [] { DivideByZero(); }, "Exception code: C0000094 INT_DIVIDE_BY_ZERO\n"},
      {"breakpoint", [] { Breakpoint(); }, "Exception code: 80000003 BREAKPOINT\n"},
      {"illegal", [] { IllegalInstruction(); }, "Exception code: C000001D ILLEGAL_INSTRUCTION\n"},
      {"abort", [] { std::abort(); }, "Exception code: 40000015 Aborted\n"},
      {"overflow", [] { dbgMakeStackOverflow(0); }, "Exception code: C00000FD STACK_OVERFLOW\n"},
      {"workeroverflow", OverflowOnWorker, "Exception code: C00000FD STACK_OVERFLOW\n"},
  };
  for (const Case &cs : acs) {
    const std::string strReport = FreshReportName(cs.strTest);
    EXPECT_EXIT(CrashWith(strReport, cs.pfCrash), EndedAbnormally, "Crashed\\.") << cs.strTest;
    const std::string str = ReadFile(strReport);
    EXPECT_NE(str.find(cs.strLine), std::string::npos) << cs.strTest << "\n" << str;
    EXPECT_GE(CountFrameLines(str), 1u) << cs.strTest;
    std::remove(strReport.c_str());
  }
}

// Deep(150) alone puts 151 frames on the stack, so it is the limit of 100 that ends the walk and
// not the end of the frame chain.
TEST(CrashReportDeath, WalkStopsAtHundredFrames) {
  const std::string strReport = FreshReportName("deep");
  EXPECT_EXIT(CrashWith(strReport, [] { Deep(150, NullDereference); }), EndedAbnormally, "Crashed\\.");
  EXPECT_EQ(CountFrameLines(ReadFile(strReport)), 100u);
  std::remove(strReport.c_str());
}

TEST(CrashReportDeath, NoReportStillLogsAndTellsUser) {
  struct Case {
    const char *strTest;
    BOOL bStealth;
    std::string strReport;
  } acs[] = {
      {"stealth", TRUE, FreshReportName("stealth")},
      {"unopenable", FALSE, FreshReportName("missing") + "/folder/Crash.rpt"},
  };
  // Neither row can produce a file: one turns on stealth mode, the other names a folder that does
  // not exist. The flag is set inside the death statement, so it changes in the child and stays as
  // it was here.
  for (const Case &cs : acs) {
    EXPECT_EXIT(
        {
          dbg_bStealthMode = cs.bStealth;
          CrashWith(cs.strReport, [] { dbgMakeAccessViolation(0); });
        },
        EndedAbnormally, "Crashed\\.(.|\n)*The application has malfunctioned")
        << cs.strTest;
    EXPECT_FALSE(std::filesystem::exists(cs.strReport)) << cs.strTest;
  }
}

TEST(CrashReportDeath, ScriptStackHookAppendsToReport) {
  const std::string strReport = FreshReportName("script");
  EXPECT_EXIT(
      {
        crhSetScriptStackHook([](CrhReportWriter *pfWriter) {
          pfWriter("\nScript stack begin:\n%s\nScript stack end.\n", "main() line 3");
        });
        CrashWith(strReport, [] { dbgMakeAccessViolation(0); });
      },
      EndedAbnormally, "Crashed\\.");
  const std::string str = ReadFile(strReport);
  // The first two newlines after "walk end:" belong to the report and the third is the hook's own.
  // After the hook's last line the report adds one more, which leaves a blank line at the end.
  EXPECT_NE(str.find("walk end:\n\n\nScript stack begin:\nmain() line 3\nScript stack end.\n\n"), std::string::npos)
      << str;
  std::remove(strReport.c_str());
}

// Two children crash one after the other with the same report name, and the file is not removed in
// between, so both reports must be in it.
TEST(CrashReportDeath, ReportsAppend) {
  const std::string strReport = FreshReportName("append");
  for (int i = 0; i < 2; i++) {
    EXPECT_EXIT(CrashWith(strReport, [] { dbgMakeAccessViolation(0); }), EndedAbnormally, "Crashed\\.");
  }
  EXPECT_EQ(CountOf(ReadFile(strReport), "Exception code: C0000005"), 2u);
  std::remove(strReport.c_str());
}

// This command ends the process with exit code 1 and its own message, so the exact code can be
// asked for here.
TEST(CrashReportDeath, FatalErrorCommand) {
  EXPECT_EXIT(dbgMakeFatalError(0), ::testing::ExitedWithCode(1), "dbgMakeFatalError\\(\\)");
}

// These calls run in the test process itself: a command that crashed on a nonzero argument would
// take the whole test run with it.
TEST(CrashReport, CommandsOnlyWarnWithNonZero) {
  testing::internal::CaptureStdout();
  dbgMakeAccessViolation(1);
  dbgMakeStackOverflow(2);
  dbgMakeFatalError(-1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "WRN:  dbgMakeAccessViolation(0) will crash the application!\n"
            "WRN:  dbgMakeStackOverflow(0) will crash the application!\n"
            "WRN:  dbgMakeFatalError(0) will crash the application!\n");
}

TEST(CrashReport, StackDumpListsCallers) {
  struct Case {
    int iDepth;
    size_t ctMinLines, ctMaxLines;
  } acs[] = {
      {2, 3, 63},     // the frames of this test, up to the end of the frame chain
      {100, 64, 64},  // deeper than 64: cut at 64
  };
  // Depth 2 gives three frames of DumpAtDepth, hence at least 3 lines, and fewer than 64 show that
  // the chain ended by itself. Depth 100 gives 101 frames, more than the dump lists.
  for (const Case &cs : acs) {
    const std::string strReport = FreshReportName("dump");
    crhSetVersionText("$Version: Test; 1.001.00:1; label$");
    DumpAtDepth(cs.iDepth, strReport.c_str());
    EXPECT_TRUE(InHistory("Dumping stack to '" + strReport + "'.\n"));
    std::string str = ReadFile(strReport);
    // A new log file starts with the byte-order mark.
    if (str.rfind("\xEF\xBB\xBF", 0) == 0) str = str.substr(3);
    const std::string strRule = "-----------------------------------------------------------\n";
    EXPECT_EQ(str.rfind("\n" + strRule + "Dumping stack at: ", 0), 0u) << str;
    EXPECT_NE(str.find("\nVersion: $Version: Test; 1.001.00:1; label$\n" + strRule), std::string::npos) << str;
    const std::string strExe = std::filesystem::read_symlink("/proc/self/exe").string();
    const size_t ctLines = CountOf(str, "\n $adr: \"");
    EXPECT_GE(ctLines, cs.ctMinLines) << str;
    EXPECT_LE(ctLines, cs.ctMaxLines) << str;
    // For depth 100 the minimum equals the maximum, so all 64 lines must lie in section 2 of the
    // executable.
    EXPECT_GE(CountOf(str, "\n $adr: \"" + strExe + "\" 00000002:"), cs.ctMinLines) << str;
    EXPECT_EQ(str.substr(str.size() - 2), "\n\n");
    std::remove(strReport.c_str());
  }
}

TEST(CrashReport, StealthModeWritesNoDump) {
  const std::string strReport = FreshReportName("stealthdump");
  dbg_bStealthMode = TRUE;
  testing::internal::CaptureStdout();
  crhDumpStack(strReport.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(std::filesystem::exists(strReport));
  // The flag is global and was set in this process, so leaving it on would silence the dumps of
  // later tests.
  dbg_bStealthMode = FALSE;
}

// The log line and the user's message reach the open log file too.
TEST(CrashReportDeath, CrashLineGoesToTheOpenLogFile) {
  const std::string strReport = FreshReportName("logged");
  const std::string strLog = FreshReportName("logged_log") + ".log";
  EXPECT_EXIT(
      {
        conOpenLogFile(3, strLog.c_str(), "w");
        CrashWith(strReport, [] { dbgMakeAccessViolation(0); });
      },
      EndedAbnormally, "Crashed\\.");
  // The child dies without closing its log, so finding these lines shows they were written out
  // before the process ended.
  const std::string str = ReadFile(strLog);
  EXPECT_NE(str.find(": Crashed. (free memory: "), std::string::npos) << str;
  EXPECT_NE(str.find("Message: The application has malfunctioned and it will now close."), std::string::npos) << str;
  std::remove(strReport.c_str());
  std::remove(strLog.c_str());
}
