#include "core/errors/error_codes.h"
#include "core/hooks.h"
#include "core/log/console.h"
#include "os/os_message_box.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {
// Answers at once, as a user who closes the box would; the window layer's
// count of open boxes is not there to bracket it.
void AnswerBox(const char *, const char *strText) { std::fprintf(stderr, "[box:%s]", strText); }
void NoWindowLayer(void) {}
void InstallBoxAnswer(OsMessageBoxHook pfAnswer) {
  os_pfMessageBoxHook = pfAnswer;
  sys_pfEnterSystemMessageBox = NoWindowLayer;
  sys_pfLeaveSystemMessageBox = NoWindowLayer;
}

void AnswerBoxAndFailAgain(const char *strCaption, const char *strText) {
  AnswerBox(strCaption, strText);
  errFatalErrorOnce("second %1", 2);
  std::fprintf(stderr, "[returned]");
}

// Shows which line the console ended.
void ReportLine(void *) {
  ULONG ulType;
  CString strText;
  conGetHistoryLine(0, ulType, strText);
  std::fprintf(stderr, "[line:%u:%s]", unsigned(ulType), strText.Text());
}
}  // namespace

// The child of a death test is a fresh run of this test alone: forked from a
// process whose earlier tests left a thread running, its leak check at exit
// adds a warning to the output the tests match whole.
class ConsoleFatal : public ::testing::Test {
protected:
  void SetUp(void) override {
    cf_strStyle = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
  void TearDown(void) override { GTEST_FLAG_SET(death_test_style, cf_strStyle); }
  std::string cf_strStyle;
};

TEST_F(ConsoleFatal, FormattedErrorLogsShowsTheBoxAndExitsWithOne) {
  EXPECT_EXIT(
      {
        InstallBoxAnswer(AnswerBox);
        conAddLineHandler(ReportLine, nullptr);
        conFatalError("broken %1\n", 7);
      },
      testing::ExitedWithCode(1), "^\\[line:64:broken 7\n\\]\\[box:broken 7\n\\]$");
}

TEST_F(ConsoleFatal, TextErrorClosesTheOpenLineAndShowsTheBox) {
  EXPECT_EXIT(
      {
        InstallBoxAnswer(AnswerBox);
        conAddLineHandler(ReportLine, nullptr);
        conInfo("open line");
        conFatalErrorText("out of %1 memory\n");
      },
      testing::ExitedWithCode(1),
      "^\\[line:4:open line\n\\]\\[line:64:out of %1 memory\n\\]\\[box:out of %1 memory\n\\]$");
}

TEST_F(ConsoleFatal, FatalErrorOnceShowsOneBox) {
  EXPECT_EXIT(
      {
        InstallBoxAnswer(AnswerBoxAndFailAgain);
        errFatalErrorOnce("first %1", 1);
      },
      testing::ExitedWithCode(1), "^\\[box:first 1\\]\\[returned\\]$");
}
