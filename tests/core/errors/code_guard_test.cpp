/*
 * Checks that a failed CODEGUARD_FAILS condition lets the function return a neutral value, and
 * that each place in the code reports its failure once however often it fails. Guarded and
 * OtherSite are two such places; the test calls them repeatedly and compares the log, the counter
 * and the report file.
 */
#include "core/errors/code_guard.h"
#include "core/errors/report_file.h"
#include "core/log/console.h"
#include "tests/support/code_guard_counter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
int Guarded(const int *pi) {
  if (CODEGUARD_FAILS(pi != nullptr)) return -1;
  return *pi;
}

// Has the same condition as Guarded but is a place of its own, so it still reports after Guarded
// has.
int OtherSite(const int *pi) {
  if (CODEGUARD_FAILS(pi != nullptr)) return -2;
  return *pi;
}

size_t CountOf(const std::string &str, const char *strPart) {
  size_t ct = 0;
  for (size_t pos = 0; (pos = str.find(strPart, pos)) != std::string::npos; pos++) ct++;
  return ct;
}
}  // namespace

TEST(ExceptionsCodeGuard, NeutralResultAndOneReportPerSite) {
  const std::string strReport = dbgMakeReportFileName(dbgGetExecutablePath().Text(), "_CodeGuard.rpt").Text();
  EXPECT_NE(strReport.find("/test_core_CodeGuard.rpt"), std::string::npos);
  // Reports are appended, so a file from an earlier run would make the check for a non-empty dump
  // pass by itself.
  std::remove(strReport.c_str());
  CCodeGuardCounter cgc;
  testing::internal::CaptureStdout();
  int i = 7;
  EXPECT_EQ(Guarded(&i), 7);
  for (int n = 0; n < 10; n++) EXPECT_EQ(Guarded(nullptr), -1);
  EXPECT_EQ(OtherSite(nullptr), -2);
  EXPECT_EQ(OtherSite(nullptr), -2);
  const std::string strOut = testing::internal::GetCapturedStdout();
  EXPECT_EQ(CountOf(strOut, "ERR:  Code guard was activated due to application malfunction. Please report.\n"), 2u);
  // Twelve calls failed, ten in Guarded and two in OtherSite, which makes one report for each
  // place.
  EXPECT_EQ(cgc.Count(), 2);
  // Each report appends the stack dump to the report file beside the executable.
  std::ifstream ifs(strReport);
  const std::string strDump((std::istreambuf_iterator<char>(ifs)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(strDump.empty());
}

// The suffix takes the place of the last extension only, so "Setup.tar.x" becomes "Setup.tar.rpt".
// An empty path leaves the suffix alone.
TEST(ExceptionsCodeGuard, ReportFileNames) {
  struct {
    const char *strExecutable;
    const char *strSuffix;
    const char *strExpected;
  } aCases[] = {
      {"/opt/game/Setup.exe", "_CodeGuard.rpt", "/opt/game/Setup_CodeGuard.rpt"},
      {"/opt/game.v2/Setup", "_CodeGuard.rpt", "/opt/game.v2/Setup_CodeGuard.rpt"},
      {"/opt/game.v2/Setup", ".rpt", "/opt/game.v2/Setup.rpt"},
      {"/opt/game/Setup.tar.x", ".rpt", "/opt/game/Setup.tar.rpt"},
      {"Setup.exe", ".rpt", "Setup.rpt"},
      {"", "_CodeGuard.rpt", "_CodeGuard.rpt"},
  };
  for (const auto &c : aCases) {
    EXPECT_STREQ(dbgMakeReportFileName(c.strExecutable, c.strSuffix).Text(), c.strExpected) << c.strExecutable;
  }
}
