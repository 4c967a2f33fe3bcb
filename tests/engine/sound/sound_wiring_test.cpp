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
#include "core/resources/browse_info.h"
#include "core/resources/resource_file_type.h"
#include "engine/core/engine_startup.h"
#include "engine/sound/mp3_file_type.h"
#include "engine/sound/sfx_library.h"
#include "tests/engine/sound/sound_test_support.h"

namespace {
// Failures are gathered here because the checks run in a child process that reports back through
// its exit code.
std::vector<std::string> g_astrFailures;
std::string g_strInfoText;

void Check(bool bHolds, const std::string &strWhat) {
  if (!bHolds) g_astrFailures.push_back(strWhat);
}

// Runs the console's sfxInfo as the console does: through its binding stub.
void CallConsoleSfxInfo(void) {
  // The lookup by name finds the function only if its metadata was registered during start-up.
  CMetaGlobal *pmg = mdFindMetaGlobal("sfxInfo");
  Check(pmg != nullptr, "sfxInfo is a meta-function");
  if (pmg == nullptr) return;
  vmInitStack();
  // The stack pointer is put back after the call, so whatever the stub leaves on the script stack
  // does not matter.
  const SLONG slSP = _vm_slSP;
  vmPushPointer(nullptr);
  reinterpret_cast<MetaStub>(pmg->mg_pvAddress)();
  _vm_slSP = slSP;
}

// Runs as the application's main function, while the services are up. What can only be seen then
// is checked or stored here; the rest waits until the application has ended.
void SoundWiringMain(void) {
  Check(stb_pfSfxInfo == &sfxInfo, "Service.Sound filled the console's sfxInfo");
  INDEX ctMP3Handlers = 0;
  for (INDEX i = 0; i < resGetLoadFileTypes().Count(); i++) {
    // Each match adds 1, so a handler registered twice gives 2 and fails just as a missing one
    // does.
    ctMP3Handlers += dynamic_cast<CMP3FileType *>(resGetLoadFileTypes()[i]) != nullptr;
  }
  Check(ctMP3Handlers == 1, "engine start-up registered the MP3 handler once");
  CResourceBrowseInfo rbi;
  Check(resFindFileType("CBaseMovie", rbi, FALSE) && rbi.rbi_strDescription == "Movies" &&
            rbi.rbi_strPatterns == "*.ogv" && rbi.rbi_strDisplayName == "Movie",
        "Service.Movie registered the movie file type");
  // rbi still holds the movie's values, but its fields are read only once this lookup has
  // succeeded.
  Check(resFindFileType("CXboxVibroFX", rbi, FALSE) && rbi.rbi_strDescription == "Xbox vibration FX" &&
            rbi.rbi_strPatterns == "*.vfx" && rbi.rbi_strDisplayName == "VibroFX",
        "Service.VibroFX registered the vibration file type");
  CLogMark lm;
  CallConsoleSfxInfo();
  // Kept in a global, since the log mark ends with this function and the text is compared after
  // shutdown.
  g_strInfoText = lm.Text();
}

// Exits with 0 when everything held, else prints what failed and exits with 1.
void RunSetupStartup(void) {
  Check(engRunApplication(&SoundWiringMain, "", 0, "notimer nozips") == 0, "the application ran");
  Check(g_strInfoText == "\nUsing dummy SfxWrapper.\n\n", "sfxInfo printed '" + g_strInfoText + "'");
  // From here on the engine has shut down, so these checks cover what the services undo.
  Check(stb_pfSfxInfo == nullptr, "the service let go of the console's sfxInfo");
  Check(sfxGetBackEndValues().sbv_eAPI == SFX_API_NULL, "the silent table is in force");
  for (const std::string &str : g_astrFailures) std::fprintf(stderr, "failed: %s\n", str.c_str());
  std::exit(g_astrFailures.empty() ? 0 : 1);
}
}  // namespace

TEST(SfxLibraryWiring, ConsoleSfxInfoReachesTheSilentLibraryInSetupsStartup) {
  const std::string strStyle = GTEST_FLAG_GET(death_test_style);
  // In this style the child runs the test program anew instead of going on from a fork, so it does
  // not inherit types that earlier tests registered. The old style is restored afterwards for
  // other death tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunSetupStartup(), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, strStyle);
}
