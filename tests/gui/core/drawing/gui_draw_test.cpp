#include "gui/core/drawing/gui_draw.h"

#include <algorithm>
#include <vector>

#include "gui/core/drawing/gui_colors.h"
#include "gui/core/drawing/gui_fonts.h"
#include "gui/core/drawing/gui_icons.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/font.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/swr/swr_backend.h"
#include "platform/textures/tga_file_type.h"
#include "platform/window/window.h"
#include "tests/gui/core/gui_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"
#include "tests/support/tga_writer.h"

namespace {
constexpr COLOR RED = 0xFFFF0000;
constexpr COLOR GREEN = 0xFF00FF00;
constexpr PIX CV_W = 96, CV_H = 48;
constexpr PIX PORT_X = 8, PORT_Y = 4, PORT_W = 64, PORT_H = 32;

// A started GUI drawing through the software back end on a 64 x 32 port at
// (8, 4) of a 96 x 48 window canvas cleared to 0. Text is red, accents
// green, disabled text the default grey; "Font.Test" is the built-in 5 x 9
// font.
class GuiDraw : public GuiFixture {
protected:
  void SetUp(void) override {
    GuiFixture::SetUp();
    gd_pwnd = wndCreateWindow(nullptr, "Draw", {0, 0, CV_W, CV_H}, WCF_APPWINDOW, WRM_CLIENT);
    ASSERT_NE(gd_pwnd, nullptr);
    wndSetMainWindow(gd_pwnd);
    gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
    gd_pcv = gfxCreateCanvas(gd_pwnd, GFX_DMAIN);
    ASSERT_NE(gd_pcv, nullptr);
    gd_dp.InitSubPort(*gd_pcv->cv_pdpDrawPort, PORT_X, PORT_Y, PORT_X + PORT_W, PORT_Y + PORT_H);
    guiRegisterColor(Id("Color.Test_Text"), Id("ColorGroup.Test"), RED);
    guiRegisterColor(Id("Color.Test_Accent"), Id("ColorGroup.Test"), GREEN);
    gd_colDisabled = guiGetColor(Id("Color.Text_Disabled"));
    guiRegisterFont(Id("Font.Test"), Ptr<CFont>(fntCreateDefaultFont()));
    Clear();
  }
  void TearDown(void) override {
    gfxEmptyDrawPortStack();
    gfxSetDrawPort(nullptr);
    if (gd_pcv != nullptr) gfxDestroyCanvas(gd_pcv);
    gfxShutdown();
    wndSetMainWindow(nullptr);
    if (gd_pwnd != nullptr) wndDestroyWindow(gd_pwnd);
    GuiFixture::TearDown();
  }
  void Clear(void) {
    gfxBeginDrawPort(gd_pcv->cv_pdpDrawPort, TRUE);
    gfx_ftAPI.DisableBlend();
    gfxClearColor(0);
    gfxEndDrawPort();
  }
  // A pixel of the port.
  ULONG At(PIX x, PIX y) const { return gd_pcv->cv_pcbBuffer->cb_pulPixels[(PORT_Y + y) * CV_W + PORT_X + x]; }
  // The port's pixels, row by row.
  std::vector<ULONG> Port(void) const {
    std::vector<ULONG> aul;
    for (PIX y = 0; y < PORT_H; y++) {
      for (PIX x = 0; x < PORT_W; x++) aul.push_back(At(x, y));
    }
    return aul;
  }
  // Pixels of the colour in a rectangle of the port.
  INDEX CountIn(COLOR col, PIX x0, PIX y0, PIX x1, PIX y1) const {
    INDEX ct = 0;
    for (PIX y = y0; y < y1; y++) {
      for (PIX x = x0; x < x1; x++) ct += At(x, y) == col;
    }
    return ct;
  }
  INDEX Count(COLOR col) const { return CountIn(col, 0, 0, PORT_W, PORT_H); }
  // Pixels of the canvas outside the port that are not 0.
  INDEX CountOutside(void) const {
    INDEX ct = 0;
    for (PIX y = 0; y < CV_H; y++) {
      for (PIX x = 0; x < CV_W; x++) {
        const bool bIn = x >= PORT_X && x < PORT_X + PORT_W && y >= PORT_Y && y < PORT_Y + PORT_H;
        ct += !bIn && gd_pcv->cv_pcbBuffer->cb_pulPixels[y * CV_W + x] != 0;
      }
    }
    return ct;
  }
  void Accelerated(const char *strText, BOOL bAccelerators, BOOL bEnabled = TRUE, SLONG slX = 0) {
    guiDrawAcceleratedText(&gd_dp, slX, 0, Id("Font.Test"), strText, Id("Color.Test_Text"), Id("Color.Test_Accent"),
                           bAccelerators, bEnabled, FALSE);
  }

  COLOR gd_colDisabled = 0;
  COSWindow *gd_pwnd = nullptr;
  CCanvas *gd_pcv = nullptr;
  CDrawPort gd_dp;
};
}  // namespace

TEST_F(GuiDraw, FrameCoversTheOuterRing) {
  CDrawPort dp;
  dp.InitSubPort(gd_dp, 0, 0, 10, 5);
  guiDrawFrame(&dp, Id("Color.Test_Text"));
  for (PIX y = 0; y < 5; y++) {
    for (PIX x = 0; x < 10; x++) {
      // Only vertical lines reach the bottom corners, and the software
      // rasterizer drops a port's last row from a vertical line that ends
      // past it.
      if ((x == 0 || x == 9) && y == 4) continue;
      const bool bRing = x == 0 || y == 0 || x == 9 || y == 4;
      EXPECT_EQ(At(x, y), bRing ? RED : 0u) << x << "," << y;
    }
  }
  EXPECT_EQ(CountIn(RED, 10, 0, PORT_W, PORT_H) + CountIn(RED, 0, 5, 10, PORT_H), 0);
  EXPECT_EQ(gfxGetDrawPortStackDepth(), 0);
}

TEST_F(GuiDraw, LinesRunFromPixelCentreToOnePastTheEnd) {
  guiDrawLine(&gd_dp, 2, 3, 7, 3, Id("Color.Test_Text"));
  EXPECT_EQ(CountIn(RED, 2, 3, 7, 4), 5);
  EXPECT_EQ(Count(RED), 5);
}

TEST_F(GuiDraw, FillingReplacesPixelsAlphaIncluded) {
  guiRegisterColor(Id("Color.Test_Half"), Id("ColorGroup.Test"), 0x80112233);
  guiFillBox(&gd_dp, Id("Color.Test_Text"), nullptr);
  EXPECT_EQ(Count(RED), PORT_W * PORT_H);
  EXPECT_EQ(CountOutside(), 0);
  const Box2l box = {2, 1, 6, 4};
  guiFillBox(&gd_dp, Id("Color.Test_Half"), &box);
  EXPECT_EQ(At(2, 1), 0x80112233u);
  EXPECT_EQ(CountIn(0x80112233, 2, 1, 6, 4), 12);
  EXPECT_EQ(Count(0x80112233), 12);
}

TEST_F(GuiDraw, GradientRunsFromLeftToRight) {
  guiFillGradient(&gd_dp, Id("Color.Test_Text"), Id("Color.Test_Accent"), FALSE);
  const ULONG ulLeft = At(0, 10), ulRight = At(PORT_W - 1, 10);
  EXPECT_GT((ulLeft >> 16) & 0xFF, 0xF0u);
  EXPECT_LT((ulLeft >> 8) & 0xFF, 0x10u);
  EXPECT_GT((ulRight >> 8) & 0xFF, 0xF0u);
  EXPECT_LT((ulRight >> 16) & 0xFF, 0x10u);
  EXPECT_EQ(At(0, 0), At(0, PORT_H - 1));
  Clear();
  guiFillGradient(&gd_dp, Id("Color.Test_Text"), Id("Color.Test_Accent"), TRUE);
  EXPECT_EQ(Count(0), PORT_W * PORT_H);
}

TEST_F(GuiDraw, DisabledTextTakesTheDisabledColour) {
  guiDrawText(&gd_dp, 0, 0, Id("Font.Test"), "AB", Id("Color.Test_Text"), FALSE);
  EXPECT_GT(Count(gd_colDisabled), 0);
  EXPECT_EQ(Count(RED), 0);
  Clear();
  Accelerated("&AB", TRUE, FALSE);
  EXPECT_GT(Count(gd_colDisabled), 0);
  EXPECT_EQ(Count(RED) + Count(GREEN), 0);
  Clear();
  guiDrawText(&gd_dp, 0, 0, Id("Font.Test"), "AB", Id("Color.Test_Text"), TRUE);
  EXPECT_GT(Count(RED), 0);
  EXPECT_EQ(Count(gd_colDisabled), 0);
}

TEST_F(GuiDraw, TheAcceleratorIsColouredAndUnderlined) {
  guiSetAcceleratorsUnderlined(TRUE);
  Accelerated("&File", TRUE);
  // F in the first cell, in the accent colour; its underline on the cell's
  // last row; the rest in the text colour.
  EXPECT_GT(CountIn(GREEN, 0, 0, 5, 8), 0);
  EXPECT_EQ(CountIn(RED, 0, 0, 5, 9), 0);
  EXPECT_GE(CountIn(GREEN, 0, 8, 5, 9), 3);
  EXPECT_EQ(CountIn(GREEN, 5, 0, PORT_W, PORT_H), 0);
  EXPECT_GT(CountIn(RED, 5, 0, 20, 9), 0);
  // Without accelerators the mark is still swallowed, F in the text colour.
  Clear();
  Accelerated("&File", FALSE);
  EXPECT_EQ(Count(GREEN), 0);
  EXPECT_GT(CountIn(RED, 0, 0, 5, 8), 0);
  EXPECT_EQ(CountIn(RED, 0, 8, PORT_W, 9), 0);
  // Highlighting off: coloured as text, still underlined.
  Clear();
  guiSetAcceleratorsHighlighted(FALSE);
  Accelerated("&File", TRUE);
  EXPECT_EQ(Count(GREEN), 0);
  EXPECT_GE(CountIn(RED, 0, 8, 5, 9), 3);
}

// Glyphs that end on the baseline (a font of the skin): the underline lies a
// row below it, apart from the letter, not on the letter's last row.
TEST_F(GuiDraw, TheUnderlineLiesBelowTheBaseline) {
  CFont *pfnt = fntCreateDefaultFont();
  for (INDEX i = 0; i < pfnt->fnt_afcFontCharacters.Count(); i++) {
    CFontCharacter &fc = pfnt->fnt_afcFontCharacters[i];
    fc.fc_slTexCharSizeY = std::min(fc.fc_slTexCharSizeY, SLONG(pfnt->fnt_pixScrCellBaseLine - fc.fc_slScrCellOffsetY));
  }
  guiRegisterFont(Id("Font.Test_Baseline"), Ptr<CFont>(pfnt));
  guiSetAcceleratorsUnderlined(TRUE);
  guiDrawAcceleratedText(&gd_dp, 0, 0, Id("Font.Test_Baseline"), "&F", Id("Color.Test_Text"), Id("Color.Test_Accent"),
                         TRUE, TRUE, FALSE);
  const SLONG slBase = pfnt->fnt_pixScrCellBaseLine;
  EXPECT_GT(CountIn(GREEN, 0, 0, 5, slBase), 0);
  EXPECT_EQ(CountIn(GREEN, 0, slBase, 5, slBase + 1), 0);
  EXPECT_GE(CountIn(GREEN, 0, slBase + 1, 5, slBase + 2), 3);
}

TEST_F(GuiDraw, TwoAmpersandsDrawOnePlainAmpersand) {
  guiSetAcceleratorsUnderlined(TRUE);
  guiDrawText(&gd_dp, 0, 0, Id("Font.Test"), "A&B", Id("Color.Test_Text"), TRUE);
  const std::vector<ULONG> aulPlain = Port();
  ASSERT_GT(Count(RED), 0);
  Clear();
  Accelerated("A&&B", TRUE);
  EXPECT_EQ(Count(GREEN), 0);
  EXPECT_TRUE(Port() == aulPlain);
  // A third ampersand marks the next character again.
  Clear();
  Accelerated("&&&B", TRUE);
  EXPECT_GT(CountIn(RED, 0, 0, 5, 9), 0);
  EXPECT_GT(CountIn(GREEN, 5, 0, 10, 9), 0);
  // A lone ampersand at the end draws nothing.
  Clear();
  Accelerated("&", TRUE);
  EXPECT_EQ(Count(0), PORT_W * PORT_H);
}

TEST_F(GuiDraw, LaterLinesStartAtThePortsLeftEdge) {
  Accelerated("A\nB", TRUE, TRUE, 30);
  EXPECT_GT(CountIn(RED, 30, 0, 35, 9), 0);
  EXPECT_EQ(CountIn(RED, 0, 0, 30, 9), 0);
  EXPECT_GT(CountIn(RED, 0, 9, 5, 18), 0);
  EXPECT_EQ(CountIn(RED, 5, 9, PORT_W, 18), 0);
}

TEST_F(GuiDraw, RotatedTextReadsBottomToTop) {
  CDrawPort dp;
  dp.InitSubPort(gd_dp, 0, 0, 20, 30);
  guiDrawAcceleratedText(&dp, 0, 0, Id("Font.Test"), "AAAA", Id("Color.Test_Text"), Id("Color.Test_Accent"), TRUE, TRUE,
                         TRUE);
  PIX xMin = PORT_W, xMax = -1, yMin = PORT_H, yMax = -1;
  for (PIX y = 0; y < PORT_H; y++) {
    for (PIX x = 0; x < PORT_W; x++) {
      if (At(x, y) != RED) continue;
      xMin = std::min(xMin, x), xMax = std::max(xMax, x), yMin = std::min(yMin, y), yMax = std::max(yMax, y);
    }
  }
  ASSERT_GE(xMax, 0);
  // Four 5-pixel cells upward from the bottom edge, 9 pixels across.
  EXPECT_LT(xMax, 9);
  EXPECT_GE(yMax, 26);
  EXPECT_GE(yMin, 10);
  EXPECT_GT(yMax - yMin, xMax - xMin);
  EXPECT_EQ(gfxGetDrawPortStackDepth(), 0);
}

TEST_F(GuiDraw, AnUnknownFontDrawsNothing) {
  CCodeGuardCounter cgc;
  guiDrawText(&gd_dp, 0, 0, Id("Font.Never"), "AB", Id("Color.Test_Text"), TRUE);
  guiDrawAcceleratedText(&gd_dp, 0, 0, Id("Font.Never"), "AB", Id("Color.Test_Text"), Id("Color.Test_Accent"), TRUE,
                         TRUE, FALSE);
  EXPECT_EQ(cgc.Count(), 2);
  EXPECT_EQ(Count(0), PORT_W * PORT_H);
  EXPECT_EQ(gfxGetDrawPortStackDepth(), 0);
}

TEST_F(GuiDraw, TheClipRectangleClipsEveryPrimitive) {
  gfxBeginDrawPort(&gd_dp, TRUE);
  guiPushClipRect({2, 1, 5, 3});
  guiFillBox(&gd_dp, Id("Color.Test_Text"), nullptr);
  guiDrawLine(&gd_dp, 0, 2, 20, 2, Id("Color.Test_Accent"));
  EXPECT_EQ(CountIn(RED, 2, 1, 5, 2), 3);
  EXPECT_EQ(CountIn(GREEN, 2, 2, 5, 3), 3);
  EXPECT_EQ(Count(RED) + Count(GREEN), 6);
  // The newer rectangle counts; popping it brings the older one back.
  guiPushClipRect({10, 10, 12, 12});
  guiFillBox(&gd_dp, Id("Color.Test_Accent"), nullptr);
  EXPECT_EQ(CountIn(GREEN, 10, 10, 12, 12), 4);
  guiPopClipRect();
  Clear();
  guiFillBox(&gd_dp, Id("Color.Test_Text"), nullptr);
  EXPECT_EQ(Count(RED), 6);
  guiPopClipRect();
  // An empty stack only resets the scissor.
  guiPopClipRect();
  guiFillBox(&gd_dp, Id("Color.Test_Text"), nullptr);
  EXPECT_EQ(Count(RED), PORT_W * PORT_H);
  gfxEndDrawPort();
}

TEST_F(GuiDraw, IconsAreDrawnTexelForPixel) {
  std::vector<uint32_t> aul(4 * 4);
  for (size_t i = 0; i < aul.size(); i++) aul[i] = 0xFF000000u | uint32_t(0x10 * (i + 1));
  texRegisterTGALoader();
  gf_tt.WriteFile("Icon.tga", tgaEncode(aul, 4, 4, 32, TGA_TOP_LEFT, false));
  const std::string strFile = "$" + gf_tt.Path("Icon.tga");
  guiRegisterIcon(Id("Icon.Test"), strFile.c_str(), 0, 0, -1, -1);
  guiRegisterIcon(Id("Icon.Test_Part"), strFile.c_str(), 2, 2, 2, 2);
  guiDrawIcon(&gd_dp, 3, 2, Id("Icon.Test"));
  for (PIX y = 0; y < 4; y++) {
    for (PIX x = 0; x < 4; x++) EXPECT_EQ(At(3 + x, 2 + y), aul[y * 4 + x]) << x << "," << y;
  }
  EXPECT_EQ(At(7, 2), 0u);
  guiDrawIcon(&gd_dp, 20, 20, Id("Icon.Test_Part"));
  EXPECT_EQ(At(20, 20), aul[2 * 4 + 2]);
  EXPECT_EQ(At(21, 21), aul[3 * 4 + 3]);
  EXPECT_EQ(At(22, 20), 0u);
  // The whole texture from the port's top-left, whatever the rectangle.
  Clear();
  CDrawPort dp;
  dp.InitSubPort(gd_dp, 0, 0, 4, 4);
  guiDrawIconTiled(&dp, Id("Icon.Test_Part"));
  EXPECT_EQ(At(0, 0), aul[0]);
  EXPECT_EQ(At(3, 3), aul[15]);
  // A source rectangle onto a destination box, in a colour.
  Clear();
  guiDrawTextureRect(&gd_dp, guiGetIcon(Id("Icon.Test")), {0, 0, 2, 2}, {1, 0, 3, 2}, 0xFFFFFFFF);
  EXPECT_EQ(At(0, 0), aul[1]);
  EXPECT_EQ(At(1, 1), aul[6]);
  EXPECT_EQ(At(2, 0), 0u);
}
