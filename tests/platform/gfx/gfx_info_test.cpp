/*
 * Compares the text that the graphics and texture reports print to the log with expected lines.
 * Logged runs a report behind a marker line and returns what came after it, so output of earlier
 * tests doesn't matter. The reports depend on globals: the current API, the brief switch, the
 * texture limits and the texture table. The tests set these up and the fixture or the test itself
 * puts them back.
 */
#include "platform/gfx/gfx_info.h"

#include <string>
#include <vector>

#include "core/log/console.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/texture_objects.h"
#include "platform/textures/texture_upload.h"
#include "platform/window/window.h"
#include "tests/core/ident/log_lines.h"

#include <gtest/gtest.h>

namespace {
// The text logged while the function runs.
template <class F> std::string Logged(F fn) {
  conLog("--- info mark ---\n");
  fn();
  std::vector<std::string> astr = LoggedLines();
  std::string str;
  bool bAfter = false;
  for (const std::string &strLine : astr) {
    if (bAfter) str += strLine + "\n";
    // The log may hold marks of earlier calls. Clearing at each mark, after its own line was
    // appended, leaves the text behind the last one.
    if (strLine == "--- info mark ---") {
      bAfter = true;
      str.clear();
    }
  }
  return str;
}

class GfxInfoTest : public ::testing::Test {
protected:
  // Read when the fixture is constructed, before the test body changes the globals, so TearDown
  // can restore them.
  INDEX gi_iMaxSize = tex_iMaxSize, gi_iBaseMip = tex_iBaseMip;
  void TearDown() override {
    tex_iMaxSize = gi_iMaxSize;
    tex_iBaseMip = gi_iBaseMip;
    gfx_bBriefInfo = FALSE;
  }
};
}  // namespace

TEST_F(GfxInfoTest, DummyAPIPrintsOnlyItsName) {
  gfxStartAPI(GFX_API_NULL);
  EXPECT_EQ(Logged(&gfxInfo), "\nUsing dummy GfxWrapper.\n\n");
  gfx_bBriefInfo = TRUE;
  EXPECT_EQ(Logged(&gfxInfo), "");
}

TEST_F(GfxInfoTest, SoftwareBackEndReport) {
  wndInitialize();
  COSWindow *pwnd = wndCreateWindow(nullptr, "Main", {0, 0, 120, 90}, WCF_APPWINDOW, WRM_CLIENT);
  wndSetMainWindow(pwnd);
  gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
  tex_iMaxSize = 20;
  tex_iBaseMip = 1;
  const std::string str = Logged(&gfxInfo);
  // The report corrects the global itself: the 20 set above is brought down to 15.
  EXPECT_EQ(tex_iMaxSize, 15);
  // The parts are searched one by one, so their order in the report is not checked.
  for (const char *strPart :
       {"   Gfx API: Software Renderer\n", "    Window: 120 x 90\n", "    Vendor: Dalmoru\n",
        "  Anisotropic filtering: not supported\n", "         LOD bias range: not supported\n",
        "    Non-power-of-2 size: conditionally supported\n", "    Texture compression: not supported\n",
        "      Max size: 16384 x 16384 (", " Occlusion query: not supported\n", "  Vertex program version: 1.1\n",
        " Pixel program precision: low\n", "  GPU (hardware) skinning: enabled (2 weights)\n"}) {
    EXPECT_NE(str.find(strPart), std::string::npos) << strPart << "\nin:\n" << str;
  }
  gfx_bBriefInfo = TRUE;
  const std::string strBrief = Logged(&gfxInfo);
  EXPECT_NE(strBrief.find("   Version: 0.21\n"), std::string::npos) << strBrief;
  EXPECT_EQ(strBrief.find("Textures..."), std::string::npos);
  gfx_bBriefInfo = FALSE;
  gfxShutdown();
  wndDestroyWindow(pwnd);
}

TEST_F(GfxInfoTest, TextureReportBySizeKindAndFormat) {
  // Records as a back end with cube maps would keep them; their texels are
  // never touched by the report.
  static ULONG ulDummy = 0;
  // Cutting the used count back to this number later drops the pushed records without deleting
  // textures, which matters because their texels point to a static dummy.
  const INDEX ctBefore = gfx_atrTextures.Count();
  const struct {
    UWORD uwW, uwH;
    UBYTE ubFlags, ubFormat;
  } arec[] = {{512, 256, 0, GFX_RGBA8}, {1024, 512, 0, GFX_RGB5}, {4096, 4096, 0, GFX_RGBc}, {16, 16, 4, GFX_RGBA8}};
  for (const auto &r : arec) {
    GfxTextureRecord &tr = gfx_atrTextures.Push();
    tr = GfxTextureRecord();
    tr.tr_pulTexels = &ulDummy;
    tr.tr_uwWidth = r.uwW;
    tr.tr_uwHeight = r.uwH;
    tr.tr_uwDepth = 1;
    tr.tr_ubFlags = r.ubFlags;
    tr.tr_ubFormat = r.ubFormat;
  }
  const std::string str = Logged(&texInfo);
  gfx_atrTextures.ssa_ctUsed = ctBefore;
  // 512 x 256 counts under 256 and 1024 x 512 under 512, by the shorter side. 4096 x 4096 is 16
  // Mpix, which at 4 bits makes 8 MB, and 1024 x 512 at 16 bits makes 1 MB. The small cube rounds
  // to 0.0 MB.
  for (const char *strPart : {"     2D:    3 (", "  Cubes:    1 (  0.0 MB", "  <=256:    2 (", "    512:    1 (",
                              "   1024:    0 (", " >=2048:    1 (  8.0 MB,  16.0 Mpix)", "  32bit-color-transl:    2 (",
                              "  16bit-color-opaque:    1 (  1.0 MB)", "   4bit-compr-opaque:    1 (  8.0 MB)"}) {
    EXPECT_NE(str.find(strPart), std::string::npos) << strPart << "\nin:\n" << str;
  }
}
