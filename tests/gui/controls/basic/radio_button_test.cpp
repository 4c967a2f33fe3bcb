#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/state/selection_augment.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/basic/radio_button.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/drawing/gui_icons.h"
#include "gui/core/nodes/node_coords.h"
#include "gui/core/nodes/node_layout.h"
#include "tests/gui/controls/control_fixture.h"
#include "tests/support/tga_writer.h"

namespace {
ULONG CountRequest(void *pvReceiver, CGuiObject *) {
  (*static_cast<INDEX *>(pvReceiver))++;
  return 1;
}

// Selects the requesting button, as its owner would.
ULONG SelectRequester(void *, CGuiObject *pgo) {
  ISelectionAugment::SelectInGroup(guiGetSelectionAugment(static_cast<CGuiNode *>(pgo)), Id("SelectionGroup.RadioOn"));
  return 1;
}

// The skin's sheet, as the tests draw it: the on image a filled square,
// the off image a hollow one, at the rectangles the button registers.
class RadioButton : public ControlFixture {
protected:
  void SetUp(void) override {
    ControlFixture::SetUp();
    OpenCanvas(80, 20);
    std::vector<uint32_t> aul(128 * 128, 0u);
    for (PIX y = 0; y < 11; y++) {
      for (PIX x = 0; x < 11; x++) {
        aul[size_t((35 + y) * 128 + 99 + x)] = 0xFF00FF00u;
        if (x == 0 || y == 0 || x == 10 || y == 10) aul[size_t((35 + y) * 128 + 115 + x)] = 0xFF00FF00u;
      }
    }
    af_tt.WriteFile("NewGuiIcons.tga", tgaEncode(aul, 128, 128, 32, TGA_TOP_LEFT, false));
    // The button's type registers its images once per process, while every
    // stop of the GUI frees the icons: these tests give them again, from
    // their own sheet.
    guiFreeIcons();
    const std::string strSheet = "$" + af_tt.Path("NewGuiIcons.tga");
    guiRegisterIcon(Id("Image.Radio_On"), strSheet.c_str(), 99, 35, 11, 11);
    guiRegisterIcon(Id("Image.Radio_Off"), strSheet.c_str(), 115, 35, 11, 11);
    rb_prbi = guiCreateRadioButton(af_pgnRoot, CGNodeRect::FromFixed(0, 0, 80, 20), Id("Radio"));
    ASSERT_NE(rb_prbi, nullptr);
    rb_prb = guiGetTypedImpl<CRadioButton>(rb_prbi);
    guiSetControlCaption(rb_prb, "Yes");
    guiSubscribeEvent(rb_prb, Id("Message.RequestSelection"), &rb_ctRequests, &CountRequest);
  }
  IRadioButton *rb_prbi = nullptr;
  CRadioButton *rb_prb = nullptr;
  INDEX rb_ctRequests = 0;
};

// The button painted as its window paints it: the node's whole paint, into
// the node's port, with the repaint queue read afterwards.
class RadioButtonPaint : public RadioButton {
protected:
  std::vector<ULONG> PaintNode(void) {
    ClearCanvas();
    rb_prb->Paint(cf_pdp);
    std::vector<ULONG> aul;
    for (PIX y = 0; y < cf_pixHeight; y++) {
      for (PIX x = 0; x < cf_pixWidth; x++) aul.push_back(At(x, y));
    }
    return aul;
  }
  static INDEX Queued(void) { return guiGetLayoutQueueCount(GNF_QUEUED_INV); }
};
}  // namespace

TEST_F(RadioButton, OnlyALeftPressOrTheAcceleratorRequestsSelection) {
  const struct {
    MouseEventType met;
    INDEX ctRequests;
  } acase[] = {
      {MET_LMOUSE_DOWN, 1}, {MET_LMOUSE_DOWN2X, 0}, {MET_RMOUSE_DOWN, 0}, {MET_LMOUSE_UP, 0}, {MET_MOUSE_MOVE, 0},
  };
  for (const auto &c : acase) {
    rb_ctRequests = 0;
    rb_prb->OnMouse(c.met, {5, 5});
    EXPECT_EQ(rb_ctRequests, c.ctRequests) << c.met;
  }
  // Nobody listening selects it: it stays off.
  EXPECT_FALSE(rb_prb->IsOn());
  rb_ctRequests = 0;
  EXPECT_TRUE(guiSendMessage(rb_prb, Id("Message.Accelerate")));
  EXPECT_EQ(rb_ctRequests, 1);
  // An owner that selects the requester turns it on.
  guiSubscribeEvent(rb_prb, Id("Message.RequestSelection"), nullptr, &SelectRequester);
  rb_prb->OnMouse(MET_LMOUSE_DOWN, {5, 5});
  EXPECT_TRUE(rb_prb->IsOn());
}

TEST_F(RadioButton, TheOffImageSetsTheDesiredSize) {
  Vector2l vOff;
  rb_prb->GetDesiredSize(vOff);
  const Vector2l vText = ICaptionAugment::GetTextSize(guiGetCaptionAugment(rb_prb));
  EXPECT_EQ(vOff, (Vector2l{vText.x + 11 + 12, std::max(vText.y, 11) + 2}));
  ISelectionAugment::SelectInGroup(guiGetSelectionAugment(rb_prb), Id("SelectionGroup.RadioOn"));
  Vector2l vOn;
  rb_prb->GetDesiredSize(vOn);
  EXPECT_EQ(vOn, vOff);
}

TEST_F(RadioButton, PaintsTheImageAndCaptionOfItsState) {
  SetColor("Color.Text_Selected", 0xFF0000FFu);
  const COLOR colOff = guiGetColor(Id("Color.Text_Normal"));
  const COLOR colOn = guiGetColor(Id("Color.Text_Selected"));
  const Box2l boxCaption = {17, 0, 80, 20};
  Idle();
  EXPECT_TRUE(rb_prb->PaintContent(cf_pdp));
  // The hollow image 3 pixels from the left, centred in the height.
  EXPECT_EQ(At(3, 4), At(13, 14));
  EXPECT_NE(At(3, 4), 0u);
  EXPECT_EQ(At(8, 9), 0u);
  EXPECT_EQ(At(2, 9), 0u);
  EXPECT_EQ(At(14, 9), 0u);
  EXPECT_GT(CountColor(colOff, &boxCaption), 0);
  EXPECT_EQ(CountColor(colOn), 0);

  ISelectionAugment::SelectInGroup(guiGetSelectionAugment(rb_prb), Id("SelectionGroup.RadioOn"));
  ClearCanvas();
  rb_prb->PaintContent(cf_pdp);
  EXPECT_NE(At(8, 9), 0u);  // the filled image
  EXPECT_GT(CountColor(colOn, &boxCaption), 0);
  EXPECT_EQ(CountColor(colOff, &boxCaption), 0);
  // The caption's margin is the image's width and 6: it starts at 17.
  const Box2l boxBetween = {14, 0, 17, 20};
  const Box2l boxFirstColumn = {17, 0, 18, 20};
  EXPECT_EQ(CountColor(colOn, &boxBetween), 0);
  EXPECT_GT(CountColor(colOn, &boxFirstColumn), 0);
}

TEST_F(RadioButtonPaint, APaintLeavesNothingToRepaintWhileAChangeStillRepaints) {
  Idle();
  ASSERT_EQ(Queued(), 0);
  // The first paint places the caption beside the image without asking for
  // a second paint, and a second one draws the same.
  const std::vector<ULONG> aulFirst = PaintNode();
  EXPECT_EQ(Queued(), 0);
  EXPECT_EQ(PaintNode(), aulFirst);
  EXPECT_EQ(Queued(), 0);

  ICaptionAugment *pca = guiGetCaptionAugment(rb_prb);
  ISelectionAugment *psa = guiGetSelectionAugment(rb_prb);
  // What the next paint shows: the margin is the button's own again, the
  // fixture's fonts are all the one built-in font, the others differ.
  enum Picture { PIC_SAME, PIC_CHANGED, PIC_ANY };
  const struct {
    const char *strChange;
    std::function<void()> pfChange;
    Picture pic;
  } acase[] = {
      {"margin", [pca] { ICaptionAugment::SetMargin(pca, Box2l(0, 0, 0, 0)); }, PIC_SAME},
      {"font", [pca] { ICaptionAugment::SetFont(pca, Id("Font.Default_Bold")); }, PIC_ANY},
      {"caption", [this] { guiSetControlCaption(rb_prb, "No"); }, PIC_CHANGED},
      {"state", [psa] { ISelectionAugment::SelectInGroup(psa, Id("SelectionGroup.RadioOn")); }, PIC_CHANGED},
  };
  std::vector<ULONG> aulBefore = aulFirst;
  for (const auto &c : acase) {
    c.pfChange();
    EXPECT_EQ(Queued(), 1) << c.strChange;
    Idle();
    const std::vector<ULONG> aulAfter = PaintNode();
    if (c.pic != PIC_ANY) {
      EXPECT_EQ(aulAfter == aulBefore, c.pic == PIC_SAME) << c.strChange;
    }
    EXPECT_EQ(Queued(), 0) << c.strChange;
    aulBefore = aulAfter;
  }
}
