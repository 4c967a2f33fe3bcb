// Configuration files in the real start-up: once the script interface's
// service runs, their sections are commands of the script machine, so any
// expression the language knows may stand on the right.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/hooks.h"
#include "core/modules/config.h"
#include "engine/core/engine_startup.h"
#include "engine/script/config_commands.h"
#include "engine/world/simulation.h"
#include "tests/support/temp_tree.h"

namespace {
std::vector<std::string> g_astrFailures;
CTempTree *g_ptt = nullptr;

void Check(bool bHolds, const std::string &strWhat) {
  if (!bHolds) g_astrFailures.push_back(strWhat);
}

void ApplicationMain(void) {
  Check(cfg_pfExecuteConsoleCommand == &scrExecuteConfigurationCommand, "the execute hook is filled");
  Check(cfg_pfResetConsoleModule == &scrResetConfigurationModule, "the reset hook is filled");
  g_ptt->WriteFile("Script.cfg", "[Global]\nsim_fStepMax = 0.125*2;\n");
  cfgExecuteConfigFile(("$" + g_ptt->Path("Script.cfg")).c_str());
  Check(sim_fStepMax == 0.25f, "the expression was computed: " + std::to_string(sim_fStepMax));
  // Plain constants, the direct path's whole language, still assign.
  g_ptt->WriteFile("Plain.cfg", "[Global]\nsim_fStepMax = 0.5;\n");
  cfgExecuteConfigFile(("$" + g_ptt->Path("Plain.cfg")).c_str());
  Check(sim_fStepMax == 0.5f, "the constant was assigned: " + std::to_string(sim_fStepMax));
}

// Exits with 0 when everything held, else prints what failed and exits with 1.
void RunStartup(void) {
  CTempTree tt;
  g_ptt = &tt;
  Check(engRunApplication(&ApplicationMain, "", 0, "notimer nozips") == 0, "the application ran");
  Check(cfg_pfExecuteConsoleCommand == nullptr && cfg_pfResetConsoleModule == nullptr,
        "the hooks are empty once the service stopped");
  g_ptt = nullptr;
  for (const std::string &str : g_astrFailures) std::fprintf(stderr, "failed: %s\n", str.c_str());
  std::exit(g_astrFailures.empty() ? 0 : 1);
}
}  // namespace

TEST(ConfigThroughScript, SectionsRunOnTheMachineOnceTheInterfaceStarted) {
  const std::string strStyle = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunStartup(), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, strStyle);
}
