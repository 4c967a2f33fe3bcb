// The sound library as Setup starts it: the engine's own start-up, run in a
// process of its own (the core and the engine register once per process).

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/hooks.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/script/script_stack.h"
#include "engine/core/engine_startup.h"
#include "engine/sound/sfx_library.h"
#include "tests/engine/sound/sound_test_support.h"

namespace {
std::vector<std::string> g_astrFailures;
std::string g_strInfoText;

void Check(bool bHolds, const std::string &strWhat) {
  if (!bHolds) g_astrFailures.push_back(strWhat);
}

// Runs the console's sfxInfo as the console does: through its binding stub.
void CallConsoleSfxInfo(void) {
  CMetaGlobal *pmg = mdFindMetaGlobal("sfxInfo");
  Check(pmg != nullptr, "sfxInfo is a meta-function");
  if (pmg == nullptr) return;
  vmInitStack();
  const SLONG slSP = _vm_slSP;
  vmPushPointer(nullptr);
  reinterpret_cast<MetaStub>(pmg->mg_pvAddress)();
  _vm_slSP = slSP;
}

void ApplicationMain(void) {
  Check(stb_pfSfxInfo == &sfxInfo, "Service.Sound filled the console's sfxInfo");
  LogMark lm;
  CallConsoleSfxInfo();
  g_strInfoText = lm.Text();
}

// Exits with 0 when everything held, else prints what failed and exits with 1.
void RunSetupStartup(void) {
  Check(engRunApplication(&ApplicationMain, "", 0, "notimer nozips") == 0, "the application ran");
  Check(g_strInfoText == "\nUsing dummy SfxWrapper.\n\n", "sfxInfo printed '" + g_strInfoText + "'");
  Check(stb_pfSfxInfo == nullptr, "the service let go of the console's sfxInfo");
  Check(sfxGetBackEndValues().sbv_eAPI == SFX_API_NULL, "the silent table is in force");
  for (const std::string &str : g_astrFailures) std::fprintf(stderr, "failed: %s\n", str.c_str());
  std::exit(g_astrFailures.empty() ? 0 : 1);
}
}  // namespace

TEST(SfxLibraryWiring, ConsoleSfxInfoReachesTheSilentLibraryInSetupsStartup) {
  const std::string strStyle = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunSetupStartup(), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, strStyle);
}
