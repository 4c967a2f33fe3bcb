#include "core/errors/error_codes.h"
#include "core/log/console.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {
// Answers at once, as a user who closes the box would.
void AnswerBox(const char *strText) { std::fprintf(stderr, "[box:%s]", strText); }

void AnswerBoxAndFailAgain(const char *strText) {
  AnswerBox(strText);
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

TEST(ConsoleFatal, FormattedErrorLogsShowsTheBoxAndExitsWithOne) {
  con_pfFatalMessageBox = AnswerBox;
  conAddLineHandler(ReportLine, nullptr);
  EXPECT_EXIT(conFatalError("broken %1\n", 7), testing::ExitedWithCode(1),
              "^\\[line:64:broken 7\n\\]\\[box:broken 7\n\\]$");
}

TEST(ConsoleFatal, TextErrorClosesTheOpenLineWithoutABox) {
  con_pfFatalMessageBox = nullptr;
  conAddLineHandler(ReportLine, nullptr);
  EXPECT_EXIT(
      {
        conInfo("open line");
        conFatalErrorText("out of %1 memory\n");
      },
      testing::ExitedWithCode(1), "^\\[line:4:open line\n\\]\\[line:64:out of %1 memory\n\\]$");
}

TEST(ConsoleFatal, FatalErrorOnceShowsOneBox) {
  con_pfFatalMessageBox = AnswerBoxAndFailAgain;
  EXPECT_EXIT(errFatalErrorOnce("first %1", 1), testing::ExitedWithCode(1), "^\\[box:first 1\\]\\[returned\\]$");
}
