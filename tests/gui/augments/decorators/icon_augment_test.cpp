/*
 * Checks how icons kept under slot names are sized and painted, using small solid red pictures
 * written and registered by the tests. PaintIcon draws straight into the canvas's port, and the
 * bounding box of all non-zero pixels then shows where the icon landed. That works only on a
 * cleared canvas, so a test that paints twice clears it in between. Size checks tell apart which
 * of two icons a slot returned.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gui/augments/augment_family.h"
#include "gui/augments/decorators/icon_augment.h"
#include "gui/core/drawing/gui_icons.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/textures/tga_file_type.h"
#include "platform/window/window.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"
#include "tests/support/tga_writer.h"

namespace {
// Opaque red, non-zero in every pixel, so DrawnBox can tell it from the cleared canvas.
constexpr ULONG RED = 0xFFFF0000u;
constexpr PIX CV_W = 100, CV_H = 50;

// A 100 x 50 canvas of the software back end, cleared to 0, and a 10 x 10
// red icon "Icon.Test_Red" registered from a TGA written here.
class IconAugment : public AugmentFixture {
protected:
  void SetUp(void) override {
    AugmentFixture::SetUp();
    ia_pwnd = wndCreateWindow(nullptr, "Icons", {0, 0, CV_W, CV_H}, WCF_APPWINDOW, WRM_CLIENT);
    ASSERT_NE(ia_pwnd, nullptr);
    gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
    ia_pcv = gfxCreateCanvas(ia_pwnd, GFX_DMAIN);
    ASSERT_NE(ia_pcv, nullptr);
    gfxBeginDrawPort(ia_pcv->cv_pdpDrawPort, TRUE);
    gfx_ftAPI.DisableBlend();
    gfxClearColor(0);
    gfxEndDrawPort();
    texRegisterTGALoader();
    af_tt.WriteFile("Red.tga", tgaEncode(std::vector<uint32_t>(10 * 10, RED), 10, 10, 32, TGA_TOP_LEFT, false));
    guiRegisterIcon(Id("Icon.Test_Red"), ("$" + af_tt.Path("Red.tga")).c_str(), 0, 0, -1, -1);
  }
  // Runs even when an ASSERT cut SetUp short, hence the null checks. The draw port is released
  // before its canvas, and the window goes last.
  void TearDown(void) override {
    gfxEmptyDrawPortStack();
    gfxSetDrawPort(nullptr);
    if (ia_pcv != nullptr) gfxDestroyCanvas(ia_pcv);
    gfxShutdown();
    if (ia_pwnd != nullptr) wndDestroyWindow(ia_pwnd);
    AugmentFixture::TearDown();
  }
  ULONG At(PIX x, PIX y) const { return ia_pcv->cv_pcbBuffer->cb_pulPixels[y * CV_W + x]; }
  // The bounding box of what was drawn on the cleared canvas.
  Box2l DrawnBox(void) const {
    // Starts inside out, so the first drawn pixel sets all four sides. An empty canvas returns it
    // unchanged, and x1 = -1 then means that nothing was drawn.
    Box2l box = {CV_W, CV_H, -1, -1};
    for (PIX y = 0; y < CV_H; y++) {
      for (PIX x = 0; x < CV_W; x++) {
        if (At(x, y) == 0) continue;
        box.x0 = std::min(box.x0, x);
        box.y0 = std::min(box.y0, y);
        // The far sides are exclusive, hence the + 1: pixels 45 to 54 give x1 = 55.
        box.x1 = std::max(box.x1, x + 1);
        box.y1 = std::max(box.y1, y + 1);
      }
    }
    return box;
  }
  COSWindow *ia_pwnd = nullptr;
  CCanvas *ia_pcv = nullptr;
};
}  // namespace

TEST_F(IconAugment, IconsArePlacedByAlignmentInThePort) {
  CTestPanel *ptp = NewPanel({0, 0, 100, 50});
  IIconAugment *pia = guiAddIconAugment(ptp);
  ASSERT_NE(pia, nullptr);
  IIconAugment::SetIcon(pia, Id("Slot.Test"), Id("Icon.Test_Red"));
  const Vector2l vSize = IIconAugment::GetIconSize(pia, Id("Slot.Test"));
  EXPECT_EQ(vSize.x, 10);
  EXPECT_EQ(vSize.y, 10);
  // Centred, the 10 x 10 icon starts at (100 - 10) / 2 = 45 and (50 - 10) / 2 = 20.
  IIconAugment::PaintIcon(pia, ia_pcv->cv_pdpDrawPort, CGNodeAlign{GNAH_CENTER, GNAV_CENTER}, {0, 0}, Id("Slot.Test"));
  Box2l box = DrawnBox();
  EXPECT_EQ(box.x0, 45);
  EXPECT_EQ(box.y0, 20);
  EXPECT_EQ(box.x1, 55);
  EXPECT_EQ(box.y1, 30);
  // Without this the bounding box would join the centred icon with the next one.
  gfxBeginDrawPort(ia_pcv->cv_pdpDrawPort, TRUE);
  gfxClearColor(0);
  gfxEndDrawPort();
  // The margin of 3 is kept from the right and bottom sides, so the icon ends at 100 - 3 = 97 and
  // 50 - 3 = 47 and starts 10 before each.
  IIconAugment::PaintIcon(pia, ia_pcv->cv_pdpDrawPort, CGNodeAlign{GNAH_RIGHT, GNAV_BOTTOM}, {3, 3}, Id("Slot.Test"));
  box = DrawnBox();
  EXPECT_EQ(box.x1, 97);
  EXPECT_EQ(box.y1, 47);
  EXPECT_EQ(box.x0, 87);
  EXPECT_EQ(box.y0, 37);
}

TEST_F(IconAugment, ASlotKeepsItsFirstIconAndMissingSlotsReport) {
  CTestPanel *ptp = NewPanel({0, 0, 100, 50});
  IIconAugment *pia = guiAddIconAugment(ptp);
  // At 4 x 6 it differs from the 10 x 10 icon on both axes, so either coordinate identifies the
  // icon.
  af_tt.WriteFile("Small.tga", tgaEncode(std::vector<uint32_t>(4 * 6, RED), 4, 6, 32, TGA_TOP_LEFT, false));
  guiRegisterIcon(Id("Icon.Test_Small"), ("$" + af_tt.Path("Small.tga")).c_str(), 0, 0, -1, -1);
  IIconAugment::SetIcon(pia, Id("Slot.Test"), Id("Icon.Test_Red"));
  // The slot is already taken, and the width of 10 read next shows that the first icon still
  // answers.
  IIconAugment::SetIcon(pia, Id("Slot.Test"), Id("Icon.Test_Small"));
  EXPECT_EQ(IIconAugment::GetIconSize(pia, Id("Slot.Test")).x, 10);
  IIconAugment::SetIcon(pia, Id("Slot.Other"), Id("Icon.Test_Small"));
  EXPECT_EQ(IIconAugment::GetIconSize(pia, Id("Slot.Other")).y, 6);
  CCodeGuardCounter cgc;
  const Vector2l vMissing = IIconAugment::GetIconSize(pia, Id("Slot.Missing"));
  EXPECT_EQ(vMissing.x, 0);
  EXPECT_EQ(vMissing.y, 0);
  // A slot that was never set draws nothing, as the untouched canvas confirms below.
  IIconAugment::PaintIcon(pia, ia_pcv->cv_pdpDrawPort, CGNodeAlign{}, {0, 0}, Id("Slot.Missing"));
  IIconAugment::SetIcon(pia, IDENT(), Id("Icon.Test_Red"));
  EXPECT_LE(cgc.Count(), 3);
  EXPECT_EQ(DrawnBox().x1, -1);  // nothing drawn
  // Four SetIcon calls were made on this augment, and three entries are left.
  EXPECT_EQ(guiAugmentOf<CIconAugment>(pia)->ia_aihIcons.Count(), 3);
  // A node that already has an icon augment gets no second one, and the call returns null.
  EXPECT_EQ(guiAddIconAugment(ptp), nullptr);
}
