// Textures as Setup starts them: the engine's own start-up, run in a process
// of its own (the core and the engine register once per process).

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/hooks.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/script/script_stack.h"
#include "core/resources/browse_info.h"
#include "engine/core/engine_startup.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/texture_objects.h"
#include "platform/gfx/gfx_info.h"
#include "platform/textures/static_texture.h"
#include "core/log/console.h"
#include "tests/core/ident/log_lines.h"
#include "platform/textures/tga_file_type.h"
#include "platform/textures/texture_upload.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

namespace {
// The checks run in the child process of a death test, so failures are gathered here instead of
// asserted, then printed and turned into the exit code by RunSetupStartup.
std::vector<std::string> g_astrFailures;

// Records a failure and carries on, so a caller that needs the condition to hold must test it
// again itself, as CallConsole does with its null pointer.
void Check(bool bHolds, const std::string &strWhat) {
  if (!bHolds) g_astrFailures.push_back(strWhat);
}

// Runs the console's command as the console does: through its binding stub.
void CallConsole(const char *strCommand) {
  CMetaGlobal *pmg = mdFindMetaGlobal(strCommand);
  Check(pmg != nullptr, std::string(strCommand) + " is a meta-function");
  if (pmg == nullptr) return;
  vmInitStack();
  // The stack pointer is noted before the push and put back after the stub returns, so nothing the
  // stub leaves on the stack outlives the call.
  const SLONG slSP = _vm_slSP;
  vmPushPointer(nullptr);
  reinterpret_cast<MetaStub>(pmg->mg_pvAddress)();
  _vm_slSP = slSP;
}

// Runs inside engRunApplication, so the hooks and file types checked here are those of a started
// engine.
void ApplicationMain(void) {
  CResourceBrowseInfo rbi;
  Check(resFindFileType("CTexture", rbi, FALSE) && rbi.rbi_strPatterns == "*.tex" &&
            rbi.rbi_strCreatableClasses == "CStaticTexture;CAnimTexture",
        "Service.Texture registered the texture file type");
  Check(stb_pfReloadTextures == &texReloadTextures, "Service.Texture filled the console's texture reload");
  Check(stb_pfGfxInfo == &gfxInfo && stb_pfTexInfo == &texInfo, "Service.Texture filled the console's reports");
  CResourceBrowseInfo rbiFont;
  Check(resFindFileType("CFont", rbiFont, FALSE) && rbiFont.rbi_strPatterns == "*.fnt",
        "Service.Font registered the font file type");
  BOOL bTga = FALSE;
  for (INDEX i = 0; i < resGetLoadFileTypes().Count(); i++) {
    // The list is searched by dynamic type, so the test does not depend on the place where the TGA
    // type was registered.
    bTga |= dynamic_cast<CTargaFileType *>(resGetLoadFileTypes()[i]) != nullptr;
  }
  Check(bTga, "engine start-up registered the TGA file type");
  // A texture uploaded to the software back end, its API texture then
  // scribbled over: the console's reload must upload it again.
  wndInitialize();
  COSWindow *pwnd = wndCreateWindow(nullptr, "Main", {0, 0, 64, 48}, WCF_APPWINDOW, WRM_CLIENT);
  wndSetMainWindow(pwnd);
  gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
  CStaticTexture *ptex = texCreateDefaultTexture();
  // This reference is given back by the Release near the end, which comes before gfxShutdown while
  // the graphics layer is still up.
  ptex->AddRef(ptex);
  const ULONG ulHandle = ptex->GetAPITexture();
  Check(ulHandle != 0, "the default texture uploads");
  const GfxTextureRecord *ptr = gfxGetTextureRecord(ulHandle);
  // Index 1 * 32 + 1 is 33, the second texel of the second row in a texture 32 wide. The value
  // written differs from the expected 0xFF00FF00, so only a new upload can make the later check
  // hold.
  if (ptr != nullptr) ptr->tr_pulTexels[1 * 32 + 1] = 0x12345678;
  CallConsole("texReloadTextures");
  // The record is looked up again through the handle the texture holds now, so the check does not
  // rely on the old handle or record pointer surviving the reload.
  ptr = gfxGetTextureRecord(ptex->tx_ulAPITexture);
  Check(ptr != nullptr && ptr->tr_pulTexels[1 * 32 + 1] == 0xFF00FF00, "texReloadTextures uploaded the texture again");
  // The console's reports print through the real wiring.
  conLog("--- wiring mark ---\n");
  CallConsole("texInfo");
  CallConsole("gfxInfo");
  std::string strText;
  // Each mark empties the text, so what remains is only the lines logged after the last one. Lines
  // "a", mark, "b" leave "b\n".
  for (const std::string &str : LoggedLines())
    strText = str == "--- wiring mark ---" ? std::string() : strText + str + "\n";
  Check(strText.find("Textures report...") != std::string::npos, "texInfo printed its report");
  Check(strText.find("   Gfx API: Software Renderer") != std::string::npos, "gfxInfo printed its report");
  CSmartObject::Release(ptex);
  gfxShutdown();
  wndDestroyWindow(pwnd);
}

// Exits with 0 when everything held, else prints what failed and exits with 1.
void RunSetupStartup(void) {
  Check(engRunApplication(&ApplicationMain, "", 0, "notimer nozips") == 0, "the application ran");
  // This can only be checked after engRunApplication has returned, since the same hook had to be
  // set while ApplicationMain ran.
  Check(stb_pfReloadTextures == nullptr, "the service let go of the console's texture reload");
  for (const std::string &str : g_astrFailures) std::fprintf(stderr, "failed: %s\n", str.c_str());
  std::exit(g_astrFailures.empty() ? 0 : 1);
}
}  // namespace

TEST(TextureUploadWiring, ConsoleReloadUploadsEveryTextureAgainInSetupsStartup) {
  // The "threadsafe" style runs the test binary afresh for the child, so start-up registers
  // everything from nothing. The previous style is kept and put back, because the flag is shared
  // by every test in the process.
  const std::string strStyle = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunSetupStartup(), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, strStyle);
}
