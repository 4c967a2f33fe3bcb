/*
 * Checks 2D drawing in two ways: by reading back the pixels the software back end leaves in a 200
 * x 150 canvas, and by looking at the arrays, uploads and draws recorded by the fake table. The
 * fixture starts the graphics API, makes the canvas and begins its port, so a test can draw at
 * once; TearDown undoes this, with the canvas going before the API. The restart test runs that
 * pair once more by itself in mid-test.
 */
#include "platform/gfx/draw_2d.h"

#include <algorithm>
#include <vector>

#include "platform/gfx/canvas.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/texture_objects.h"
#include "platform/window/window.h"
#include "core/objects/ptr.h"
#include "platform/textures/base_texture.h"
#include "tests/platform/gfx/gfx_test_types.h"
#include "tests/platform/gfx/fake_gfx_table.h"

#include <gtest/gtest.h>

namespace {
// Drawing through the software back end into a 200 x 150 window canvas.
class Draw2DTest : public ::testing::Test {
protected:
  COSWindow *dt_pwnd = nullptr;
  CCanvas *dt_pcv = nullptr;

  void SetUp(void) override {
    wndInitialize();
    dt_pwnd = wndCreateWindow(nullptr, "Main", {0, 0, 200, 150}, WCF_APPWINDOW, WRM_CLIENT);
    wndSetMainWindow(dt_pwnd);
    gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
    dt_pcv = gfxCreateCanvas(dt_pwnd, GFX_DMAIN);
    ASSERT_NE(dt_pcv, nullptr);
    gfxBeginDrawPort(dt_pcv->cv_pdpDrawPort, TRUE);
    // Without blending and culling the colours land in the buffer unmixed and whatever the
    // winding, so exact comparisons hold.
    gfx_ftAPI.DisableBlend();
    gfx_ftAPI.CullFace(GFX_NONE);
    gfxClearColor(0);
  }
  void TearDown(void) override {
    gfxEmptyDrawPortStack();
    gfxSetDrawPort(nullptr);
    gfxDestroyCanvas(dt_pcv);
    gfxShutdown();
    wndDestroyWindow(dt_pwnd);
  }
  ULONG At(PIX x, PIX y) const { return dt_pcv->cv_pcbBuffer->cb_pulPixels[y * 200 + x]; }
  // Looks at the whole canvas, so pixels that spill outside the intended area change the count
  // too.
  INDEX Count(COLOR col) const {
    const ULONG *pul = dt_pcv->cv_pcbBuffer->cb_pulPixels;
    return INDEX(std::count(pul, pul + 200 * 150, col));
  }
};
}  // namespace

TEST_F(Draw2DTest, CheckerboardFillsWholeAndCutCells) {
  CDrawPort dp;
  dp.InitSubPort(*dt_pcv->cv_pdpDrawPort, 0, 0, 25, 15);
  gfxBeginDrawPort(&dp, TRUE);
  gfuDrawCheckerboard(10, 0xFFAAAAAA, 0xFF555555);
  gfxEndDrawPort();
  // 3 x 2 cells, cut to 25 x 15.
  EXPECT_EQ(Count(0xFFAAAAAA), 200);
  // The top row holds 100 + 50 of the first colour and 100 of the second, the 5 pixel high row
  // below it 50 and 50 + 25: 200 and 175, together 25 * 15.
  EXPECT_EQ(Count(0xFF555555), 175);
  EXPECT_EQ(At(0, 0), 0xFFAAAAAAu);
  EXPECT_EQ(At(10, 0), 0xFF555555u);
  EXPECT_EQ(At(24, 14), 0xFF555555u);
  EXPECT_EQ(At(25, 0), 0u);
}

TEST_F(Draw2DTest, LinesRectanglesAndFills) {
  gfuDrawLine({0.5f, 5.5f, 0}, {10.5f, 5.5f, 0}, 0xFFFF0000, GFU_SOLID);
  // The end point's pixel, x = 10, is left out: ten pixels for a length of ten.
  for (PIX x = 0; x < 12; x++) EXPECT_EQ(At(x, 5), x < 10 ? 0xFFFF0000u : 0u) << x;
  gfuDrawRect({20.5f, 20.5f, 0, 30.5f, 26.5f, 0}, 0xFF00FF00, GFU_SOLID);
  EXPECT_EQ(At(20, 20), 0xFF00FF00u);
  EXPECT_EQ(At(29, 20), 0xFF00FF00u);
  EXPECT_EQ(At(30, 25), 0xFF00FF00u);
  EXPECT_EQ(At(25, 23), 0u);
  gfuFillRectGradient({50, 50, 0, 60, 60, 0}, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF);
  EXPECT_EQ(Count(0xFF0000FF), 100);
  gfuFillDrawPort(0xFF101010);
  EXPECT_EQ(Count(0xFF101010), 200 * 150);
  gfxClearRect(0, 0, 10, 10, 0xFF202020);
  EXPECT_EQ(Count(0xFF202020), 100);
}

TEST(Draw2DCalls, StipplesAndPointSizes) {
  ScopedFakeGfxTable sft;
  gfuDrawLine({0, 0, 0}, {64, 10, 0}, 0xFFFFFFFF, 0xF0F0F0F0);
  ASSERT_EQ(Fake().fgc_aafArrays[2].size(), 4u);
  // Entry 2 is the second vertex's first texture coordinate: 64 pixels over a 32 bit pattern make
  // 2 repeats.
  EXPECT_EQ(Fake().fgc_aafArrays[2][2], 2.0f);
  ASSERT_EQ(Fake().fgc_aUploads.size(), 1u);
  EXPECT_EQ(Fake().fgc_aUploads[0].fu_eFormat, GFX_RGBA8);
  // The same pattern again uploads nothing.
  gfuDrawRect({0, 0, 0, 64.9f, 10, 0}, 0xFFFFFFFF, 0xF0F0F0F0);
  EXPECT_EQ(Fake().fgc_aUploads.size(), 1u);
  // Five vertices close the outline. Coordinates are whole repeats: 64.9 / 32 gives 2 and 10 / 32
  // gives 0.
  EXPECT_EQ(Fake().fgc_aafArrays[2], (std::vector<FLOAT>{0, 0, 2, 0, 0, 0, 2, 0, 0, 0}));
  const size_t ctDraws = Fake().fgc_aDraws.size();
  gfuDrawPoint({1, 1, 0}, 0xFFFFFFFF, 0.0001f);
  EXPECT_EQ(Fake().fgc_aDraws.size(), ctDraws);
  gfuDrawPoint({1, 1, 0}, 0xFFFFFFFF, 0.00011f);
  ASSERT_EQ(Fake().fgc_aDraws.size(), ctDraws + 1);
  EXPECT_EQ(Fake().fgc_aDraws.back().first, GFX_POINTS);
  gfuDrawBone(MTH_IDENTITY34, 1.0f, 0xFFFFFFFF);
  // One draw came from the point, so the bone adds 12.
  EXPECT_EQ(Fake().fgc_aDraws.size(), ctDraws + 13);
}

TEST_F(Draw2DTest, TexturedRectangleShowsTexelsTimesColour) {
  RegisterGfxTestTypes();
  gfuSetBlendType(GFU_BT_OPAQUE);
  const ULONG aul[16] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF, 0xFF102030, 0xFF405060,
                         0xFF708090, 0xFFA0B0C0, 0xFF111111, 0xFF222222, 0xFF333333, 0xFF444444,
                         0xFF555555, 0xFF666666, 0xFF777777, 0xFF888888};
  Ptr<CStaticTexture> ptex(new (mdGetType<CStaticTexture>()) CStaticTexture);
  ptex->Create(4, 4, TXF_RGBA8, 0);
  ptex->SetPixels(aul);
  // A 4 x 4 texture on 4 x 4 pixels gives each texel its own pixel, white corners leave the texels
  // unchanged, and as all 16 differ a flip or shift would show.
  gfuPutTexture(ptex, {20, 30, 0, 24, 34, 0}, {0, 0, 0, 1, 1, 0}, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
  for (INDEX y = 0; y < 4; y++) {
    for (INDEX x = 0; x < 4; x++) EXPECT_EQ(At(20 + x, 30 + y), aul[y * 4 + x]) << x << "," << y;
  }
  EXPECT_EQ(At(24, 30), 0u);
  EXPECT_NE(ptex->tx_ulAPITexture, 0u);
}

// The stipple texture is made anew by every start of the graphics API: the
// pattern drawn before the restart is in it again after the restart.
TEST_F(Draw2DTest, AStippleSurvivesARestartOfTheGraphics) {
  std::vector<ULONG> aulFirst;
  for (INDEX iRun = 0; iRun < 2; iRun++) {
    SCOPED_TRACE(iRun);
    gfuDrawLine({0.5f, 5.5f, 0}, {64.5f, 5.5f, 0}, 0xFFFFFFFF, 0xF0F0F0F0);
    const GfxTextureRecord *ptr = gfxGetTextureRecord(gfx_ulStippleTexture);
    ASSERT_NE(ptr, nullptr);
    // Copied, because the record belongs to a graphics API that TearDown is about to shut down.
    const std::vector<ULONG> aul(ptr->tr_pulTexels, ptr->tr_pulTexels + 32);
    if (iRun == 0) {
      aulFirst = aul;
      // An all-zero texture would let the later comparison pass without proving anything.
      EXPECT_NE(std::count(aul.begin(), aul.end(), 0u), 32);
      TearDown();
      SetUp();
    } else {
      EXPECT_EQ(aul, aulFirst);
    }
  }
}
