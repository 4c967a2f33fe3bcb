#include "gui/core/drawing/gui_borders.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gfx/canvas.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/window/window.h"
#include "tests/gui/core/gui_core_test_support.h"
#include "tests/gui/core/run_name.h"
#include "tests/support/code_guard_counter.h"

namespace {
constexpr COLOR BLACK = 0xFF000000;
constexpr COLOR LIGHT = 0xFFC0C0C0;

// Borders drawn by the software back end on a 10 x 5 port at (20, 10) of a
// 64 x 32 window canvas cleared to 0. Borders stay registered until the
// program ends: each run of a test registers names of its own (RunId).
class GuiBorder : public GuiCoreTest {
protected:
  void SetUp(void) override {
    GuiCoreTest::SetUp();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    wndInitialize();
    gb_pwnd = wndCreateWindow(nullptr, "Borders", {0, 0, 64, 32}, WCF_APPWINDOW, WRM_CLIENT);
    ASSERT_NE(gb_pwnd, nullptr);
    wndSetMainWindow(gb_pwnd);
    gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
    gb_pcv = gfxCreateCanvas(gb_pwnd, GFX_DMAIN);
    ASSERT_NE(gb_pcv, nullptr);
    gfxBeginDrawPort(gb_pcv->cv_pdpDrawPort, TRUE);
    gfx_ftAPI.DisableBlend();
    gfx_ftAPI.CullFace(GFX_NONE);
    gfxClearColor(0);
    gb_dp.InitSubPort(*gb_pcv->cv_pdpDrawPort, 20, 10, 30, 15);
  }
  void TearDown(void) override {
    gfxEmptyDrawPortStack();
    gfxSetDrawPort(nullptr);
    gfxDestroyCanvas(gb_pcv);
    gfxShutdown();
    wndSetMainWindow(nullptr);
    wndDestroyWindow(gb_pwnd);
    GuiCoreTest::TearDown();
  }
  // A pixel of the port.
  ULONG At(PIX x, PIX y) const { return gb_pcv->cv_pcbBuffer->cb_pulPixels[(10 + y) * 64 + 20 + x]; }
  // Whether the port's pixels are the colour on its outer ring and 0 inside.
  // The bottom-right corner is left out: only the right line reaches it, and
  // the software rasterizer drops the last row of a port from a vertical
  // line that ends past it.
  void ExpectRing(COLOR col) const {
    for (PIX y = 0; y < 5; y++) {
      for (PIX x = 0; x < 10; x++) {
        if (x == 9 && y == 4) continue;
        const bool bRing = x == 0 || y == 0 || x == 9 || y == 4;
        EXPECT_EQ(At(x, y), bRing ? col : 0u) << x << "," << y;
      }
    }
  }
  INDEX Count(COLOR col) const {
    const ULONG *pul = gb_pcv->cv_pcbBuffer->cb_pulPixels;
    return INDEX(std::count(pul, pul + 64 * 32, col));
  }

  COSWindow *gb_pwnd = nullptr;
  CCanvas *gb_pcv = nullptr;
  CDrawPort gb_dp;
};
}  // namespace

TEST_F(GuiBorder, OneLinePerEdgeCoversTheOuterRing) {
  CGuiBorder *pgb = guiRegisterBorder(RunId("Border.Ring"));
  ASSERT_NE(pgb, nullptr);
  guiAddBorderLine(pgb, BLACK, BLACK, BLACK, BLACK);
  guiDrawBorder(&gb_dp, RunId("Border.Ring"));
  ExpectRing(BLACK);
  EXPECT_GE(Count(BLACK), 25);
  EXPECT_LE(Count(BLACK), 26);
}

TEST_F(GuiBorder, InnerLinesAndGapsKeepTheirPlace) {
  CGuiBorder *pgb = guiRegisterBorder(RunId("Border.Bevel"));
  guiAddBorderEdgeLine(pgb, GBE_LEFT, BLACK);
  guiAddBorderEdgeLine(pgb, GBE_LEFT, LIGHT);
  guiAddBorderEdgeLine(pgb, GBE_TOP, BLACK);
  guiAddBorderEdgeLine(pgb, GBE_RIGHT, BLACK);
  guiAddBorderEdgeLine(pgb, GBE_BOTTOM, BLACK);
  guiAddBorderEdgeLine(pgb, 7, BLACK);  // no such edge
  EXPECT_EQ(guiGetBorderWidths(pgb), (Box2l{2, 1, 1, 1}));
  guiDrawBorderLines(&gb_dp, pgb);
  for (PIX y = 0; y < 5; y++) EXPECT_EQ(At(1, y), y >= 1 && y <= 3 ? LIGHT : BLACK) << y;
  // A transparent line is not drawn but keeps the width.
  CGuiBorder *pgbGap = guiRegisterBorder(RunId("Border.Gap"));
  for (COLOR col : {BLACK, COLOR(0x00FFFFFF), BLACK}) guiAddBorderEdgeLine(pgbGap, GBE_LEFT, col);
  EXPECT_EQ(guiGetBorderWidths(pgbGap).x0, 3);
  guiDrawBorderLines(&gb_dp, pgbGap);
  EXPECT_EQ(At(1, 2), LIGHT);  // untouched
  EXPECT_EQ(At(2, 2), BLACK);
}

TEST_F(GuiBorder, DuplicatesAndUnknownBordersAreReported) {
  CGuiBorder *pgbFirst = guiRegisterBorder(RunId("Border.Test_Duplicate"));
  CCodeGuardCounter cgc;
  EXPECT_EQ(guiRegisterBorder(RunId("Border.Test_Duplicate")), nullptr);
  EXPECT_EQ(guiFindBorder(RunId("Border.Test_Duplicate")), pgbFirst);
  EXPECT_EQ(guiGetBorderWidths(nullptr), (Box2l{1, 1, 1, 1}));
  guiAddBorderLine(nullptr, BLACK, BLACK, BLACK, BLACK);
  EXPECT_EQ(cgc.Count(), 3);
  guiDrawBorder(&gb_dp, RunId("Border.NeverRegistered"));
  EXPECT_EQ(cgc.Count(), 4);
  ExpectRing(0xFFFF0000);
}

TEST_F(GuiBorder, EachRegistrationGivesABorderOfItsOwn) {
  CGuiBorder *pgbA = guiRegisterBorder(RunId("Border.Own_A"));
  CGuiBorder *pgbB = guiRegisterBorder(RunId("Border.Own_B"));
  ASSERT_NE(pgbA, nullptr);
  ASSERT_NE(pgbB, nullptr);
  EXPECT_NE(pgbA, pgbB);
  guiAddBorderLine(pgbA, BLACK, BLACK, BLACK, BLACK);
  EXPECT_EQ(guiGetBorderWidths(guiFindBorder(RunId("Border.Own_A"))), (Box2l{1, 1, 1, 1}));
  EXPECT_EQ(guiGetBorderWidths(guiFindBorder(RunId("Border.Own_B"))), (Box2l{0, 0, 0, 0}));
}
