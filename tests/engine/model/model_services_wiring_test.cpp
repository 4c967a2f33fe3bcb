// The model resource services as Setup starts them: the engine's own start-up,
// run in a process of its own (the core and the engine register once per
// process).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/resources/browse_info.h"
#include "engine/core/engine_startup.h"

namespace {
std::vector<std::string> g_astrFailures;

void Check(bool bHolds, const std::string &strWhat) {
  if (!bHolds) g_astrFailures.push_back(strWhat);
}

// The five texts of a registered file type, or "" when none is registered.
std::string FileType(const char *strClass) {
  CResourceBrowseInfo rbi;
  if (!resFindFileType(strClass, rbi, FALSE)) return "";
  return std::string(rbi.rbi_strDescription.Text()) + "|" + rbi.rbi_strPatterns.Text() + "|" +
         rbi.rbi_strDisplayName.Text();
}

void ApplicationMain(void) {
  Check(FileType("CSkeleton") == "Skeleton|*.skl|Skeleton",
        "Service.Skeleton registered '" + FileType("CSkeleton") + "'");
  Check(FileType("CDestructionHolder") == "Destruction|*.dtn|Destruction",
        "Service.Destruction registered '" + FileType("CDestructionHolder") + "'");
}

void RunSetupStartup(void) {
  Check(engRunApplication(&ApplicationMain, "", 0, "notimer nozips") == 0, "the application ran");
  Check(FileType("CSkeleton").empty(), "Service.Skeleton removed its file type");
  Check(FileType("CDestructionHolder").empty(), "Service.Destruction removed its file type");
  for (const std::string &str : g_astrFailures) std::fprintf(stderr, "failed: %s\n", str.c_str());
  std::exit(g_astrFailures.empty() ? 0 : 1);
}
}  // namespace

TEST(SkeletonWiring, TheApplicationGroupRegistersSkeletonAndDestructionFiles) {
  const std::string strStyle = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunSetupStartup(), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, strStyle);
}
