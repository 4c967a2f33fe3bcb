#include "core/modules/app_run.h"

#include "core/errors/exception.h"
#include "core/files/file_settings.h"
#include "core/files/virtual_paths.h"
#include "core/log/console.h"
#include "core/meta/types/builtin_types.h"
#include "core/modules/command_line.h"
#include "core/modules/core_options.h"
#include "core/modules/random.h"
#include "core/modules/service.h"
#include "core/resources/resource_file_type.h"
#include "tests/core/ident/log_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "tests/support/console_capture.h"
#include "tests/support/fresh_process.h"

namespace {

std::vector<std::string> g_astrSteps;
BOOL g_bTableMatched = FALSE;

BOOL HasFileTypeFor(const char *strName) {
  const CDynamicContainer<CResourceFileType> &cft = resGetLoadFileTypes();
  for (INDEX i = 0; i < cft.Count(); i++) {
    if (cft[i]->MatchesName(CString(strName))) return TRUE;
  }
  return FALSE;
}

void RecordMain(void) {
  g_astrSteps.push_back("main");
  // Left raised on purpose: the core lowers it again after the main function.
  svcSetGroupRunLevel(IDENT::FromText("Group.Application"), 0);
  // By then the paths, the built-in types and both file types are set up.
  g_bTableMatched = !filGetBinaryName().IsEmpty() && mdGetVoidType() != nullptr && HasFileTypeFor("Bin/X.module") &&
                    resGetLoadFileTypes().Count() >= 2;
}

[[noreturn]] void ThrowingMain(void) { excThrowF("boom %1", 7); }

}  // namespace

TEST(AppRunCoreMain, StepsInOrder) {
  // The core starts once in a process, before anything else set up the paths
  // or logged: the checks look at such a start.
  ExpectInFreshProcess([] {
    static const CHAR strLine[] = "first \"two words\"";
    const SLONG slResult = corStartCore(RecordMain, strLine, 5, "NOTIMER nozips");
    EXPECT_EQ(slResult, 0);
    EXPECT_EQ(g_astrSteps, (std::vector<std::string>{"main"}));
    EXPECT_EQ(svcGetGroupRunLevel(IDENT::FromText("Group.Application")), -1);
    EXPECT_TRUE(g_bTableMatched);

    EXPECT_EQ(corGetCommandLine(), strLine);
    EXPECT_EQ(corGetShowFlag(), 5);
    EXPECT_NE(corGetExecutableFullPath()[0], 0);
    EXPECT_EQ(corGetArgumentCount(), 3);
    EXPECT_STREQ(corGetArgument(2).Text(), "two words");
    EXPECT_FALSE(corGetArgument(0).IsEmpty());
    EXPECT_TRUE(filIsCoreOptionSet("nozips"));

    const std::vector<std::string> astr = LoggedLines();
    EXPECT_EQ(CountLinesWith(astr, "Core version: $Version: Quorvel Yoq 2; 2.070.00:65824; 2006-PATCH-2-070-inc$"), 1u);
    // Argument 0 is logged before the file system knows the executable.
    EXPECT_EQ(CountLinesWith(astr, "Command:   first two words"), 1u);
    // Only the timer's own time stamp: none at the end.
    EXPECT_EQ(CountLinesWith(astr, "Timestamp: "), 1u);
    ASSERT_GE(astr.size(), 2u);
    EXPECT_EQ(astr.back(), "Core is shutting down");
  });
}

TEST(AppRunCoreMain, ClosingTimestampWithTimer) {
  std::vector<std::string> astr;
  {
    CConsoleCapture cc;
    EXPECT_EQ(corMain(nullptr, ""), 0);
    for (const CapturedLine &cl : cc.Lines()) astr.push_back(cl.cl_str);
  }
  EXPECT_EQ(CountLinesWith(astr, "Timestamp: "), 2u);
  ASSERT_GE(astr.size(), 2u);
  EXPECT_EQ(astr.back(), "Core is shutting down");
  EXPECT_EQ(astr[astr.size() - 2].rfind("Timestamp: ", 0), 0u);
}

TEST(AppRunCoreMain, EscapingExceptionIsFatal) {
  EXPECT_EXIT({ corMain(ThrowingMain, "notimer"); }, ::testing::ExitedWithCode(1), "Unhandled exception: boom 7");
}

TEST(AppRunOptions, SetWhenNamedAnywhereIgnoringCase) {
  corSetOptions("nozips ATTACHEDZIP norootdirs");
  struct Case {
    const char *strName;
    BOOL bSet;
  } const acases[] = {
      {"nozips", TRUE}, {"NoZips", TRUE},   {"attachedzip", TRUE},   {"norootdir", TRUE},
      {"zip", TRUE},    {"notimer", FALSE}, {"attached zip", FALSE},
  };
  for (const Case &c : acases) EXPECT_EQ(corIsOptionSet(c.strName), c.bSet) << c.strName;
  corSetOptions(nullptr);
  EXPECT_FALSE(corIsOptionSet("nozips"));
}
