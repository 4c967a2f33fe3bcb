/*
 * Runs a scroll decorator on a host panel with one content panel and checks the bar and slider
 * boxes, the scroll offset after mouse input, and the painted pixels. Host builds the panels and
 * the decorator, keeps the decorator and the content in the fixture, and lets the layout settle
 * through Idle. The tests then send input through the mouse controller or set the offset directly,
 * and compare the host's physical offset, its client box and the decorator's own fields. Bars and
 * buttons are 14 pixels thick, which explains most of the expected numbers.
 */
#include <gtest/gtest.h>

#include "gui/augments/layout/holder_augment.h"
#include "gui/augments/decorators/scroll_decorator.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/nodes/node_services.h"
#include "platform/window/cursor.h"
#include "platform/window/keyboard_state.h"
#include "tests/gui/augments/decorators/decorator_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
class ScrollDecorator : public DecoratorFixture {
protected:
  // A host at the box of the root whose content reaches the size given,
  // scrolled by the decorator.
  CTestPanel *Host(const Box2l &box, const Vector2l &vContent, ScrollBehavior sbH, ScrollBehavior sbV) {
    CTestPanel *ptp = NewPanel(box);
    guiAddHolderAugment(ptp);
    sd_ptpContent = NewPanel({0, 0, vContent.x, vContent.y}, ptp);
    sd_psd = guiCreateScrollDecorator(ptp, sbH, sbV, Id("Scroll"));
    EXPECT_NE(sd_psd, nullptr);
    Idle();
    return ptp;
  }
  CScrollDecorator *Impl(void) const { return static_cast<CScrollDecorator *>(guiGetNode(sd_psd)); }
  // The event carries no position, so the cursor is placed first. The resize pass before that
  // makes the hit test see settled boxes.
  static void Mouse(MouseEventType met, SLONG slX, SLONG slY) {
    guiRunResizePass();
    wndSetCursorPos({slX, slY});
    guiGetMouseController()->HandleMouseEvent(met);
  }
  static Vector2l Offset(CGuiNode *pgn) {
    Vector2l v;
    guiGetNodePhysicalOffset(v, pgn);
    return v;
  }
  static Box2l ClientOf(CGuiNode *pgn) {
    Box2l box;
    guiGetNodeClientBox(box, pgn);
    return box;
  }
  IScrollDecorator *sd_psd = nullptr;
  CTestPanel *sd_ptpContent = nullptr;
};
}  // namespace

TEST_F(ScrollDecorator, OneBarCanMakeTheOtherNeeded) {
  // The width of 300 exceeds 200 and brings up the horizontal bar. That leaves 100 - 14 = 86
  // pixels of height, less than the 95 of the content, so the vertical bar is needed as well.
  CTestPanel *ptp = Host({0, 0, 200, 100}, {300, 95}, SB_ONDEMAND, SB_ONDEMAND);
  EXPECT_TRUE(Impl()->sd_bHorizontalShown);
  EXPECT_TRUE(Impl()->sd_bVerticalShown);
  EXPECT_EQ(ClientOf(ptp), (Box2l{0, 0, 186, 86}));
  EXPECT_EQ(Impl()->sd_boxHorizontalBar, (Box2l{0, 86, 186, 100}));
  EXPECT_EQ(Impl()->sd_boxVerticalBar, (Box2l{186, 0, 200, 86}));
  EXPECT_EQ(Impl()->sd_boxRightButton, (Box2l{172, 86, 186, 100}));
  EXPECT_EQ(Impl()->sd_boxDownButton, (Box2l{186, 72, 200, 86}));
  // Content that fits shows nothing.
  guiSetNodePlacementBox(sd_ptpContent, 0, 0, 150, 50);
  Idle();
  EXPECT_FALSE(Impl()->sd_bHorizontalShown);
  EXPECT_FALSE(Impl()->sd_bVerticalShown);
  EXPECT_EQ(ClientOf(ptp), (Box2l{0, 0, 200, 100}));
}

TEST_F(ScrollDecorator, AnAxisSetToNeverShowsNoBar) {
  CTestPanel *ptp = Host({0, 0, 200, 100}, {400, 300}, SB_NEVER, SB_ONDEMAND);
  EXPECT_FALSE(Impl()->sd_bHorizontalShown);
  EXPECT_TRUE(Impl()->sd_bVerticalShown);
  EXPECT_EQ(ClientOf(ptp), (Box2l{0, 0, 186, 100}));
  // Never on both axes takes no space and lets presses and the wheel pass.
  IScrollDecorator::SetVerticalBehavior(sd_psd, SB_NEVER);
  Idle();
  EXPECT_EQ(ClientOf(ptp), (Box2l{0, 0, 200, 100}));
  // The point (195, 95) lay on the vertical bar before. The content must now receive both the
  // press and the release there, hence the count of 2.
  const INDEX ctMouse = sd_ptpContent->tp_ctMouse;
  Mouse(MET_LMOUSE_DOWN, 195, 95);
  Mouse(MET_LMOUSE_UP, 195, 95);
  EXPECT_EQ(sd_ptpContent->tp_ctMouse, ctMouse + 2);
  Mouse(MET_MOUSEWHEELDOWN, 100, 50);
  EXPECT_EQ(Offset(ptp), (Vector2l{0, 0}));
  Paint(ptp);
  EXPECT_EQ(At(195, 95), 0u);
}

TEST_F(ScrollDecorator, SlidersFollowTheFormula) {
  const struct {
    SLONG slHostWidth;
    SLONG slContentWidth;
    SLONG slOffset;
    Box2l boxSlider;
  } acase[] = {
      {214, 400, 0, {14, 100, 100, 114}},
      {214, 400, 100, {57, 100, 143, 114}},
      {214, 400, 200, {100, 100, 186, 114}},
      {214, 20000, 9900, {96, 100, 104, 114}},
      // The track of 2 pixels holds no slider of the minimum length.
      {44, 400, 185, {15, 100, 15, 114}},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.slContentWidth);
    CTestPanel *ptp = Host({0, 0, c.slHostWidth, 114}, {c.slContentWidth, 10}, SB_ALLWAYS, SB_ALLWAYS);
    guiSetNodePhysicalOffset(ptp, {c.slOffset, 0});
    Box2l boxSlider;
    ASSERT_TRUE(Impl()->GetSlider(TRUE, boxSlider));
    EXPECT_EQ(boxSlider, c.boxSlider);
    guiTerminateNode(ptp);
  }
}

TEST_F(ScrollDecorator, ButtonsTrackWheelAndSliderMoveTheOffset) {
  CTestPanel *ptp = Host({0, 0, 214, 114}, {400, 1000}, SB_ALLWAYS, SB_ALLWAYS);
  Mouse(MET_LMOUSE_DOWN, 190, 105);  // right button
  EXPECT_EQ(Offset(ptp), (Vector2l{10, 0}));
  // A double click counts as another press, so fast clicking loses no step.
  Mouse(MET_LMOUSE_DOWN2X, 190, 105);
  EXPECT_EQ(Offset(ptp), (Vector2l{20, 0}));
  Mouse(MET_LMOUSE_DOWN, 5, 105);  // left button
  EXPECT_EQ(Offset(ptp), (Vector2l{10, 0}));
  Mouse(MET_LMOUSE_DOWN, 180, 105);  // track right of the slider
  EXPECT_EQ(Offset(ptp), (Vector2l{110, 0}));
  Mouse(MET_LMOUSE_DOWN, 20, 105);  // track left of it
  EXPECT_EQ(Offset(ptp), (Vector2l{10, 0}));
  Mouse(MET_LMOUSE_DOWN, 205, 95);  // down button
  EXPECT_EQ(Offset(ptp), (Vector2l{10, 10}));
  // One wheel step is 45 pixels here. Shift turns the same step to the horizontal axis, and with
  // Control held the offset stays as it is.
  Mouse(MET_MOUSEWHEELDOWN, 100, 50);
  EXPECT_EQ(Offset(ptp), (Vector2l{10, 55}));
  HoldModifiers(WND_MOD_SHIFT);
  Mouse(MET_MOUSEWHEELDOWN, 100, 50);
  EXPECT_EQ(Offset(ptp), (Vector2l{55, 55}));
  HoldModifiers(WND_MOD_SHIFT, FALSE);
  HoldModifiers(WND_MOD_CONTROL);
  Mouse(MET_MOUSEWHEELUP, 100, 50);
  EXPECT_EQ(Offset(ptp), (Vector2l{55, 55}));
  HoldModifiers(WND_MOD_CONTROL, FALSE);
  // The slider drag maps the track to the content: 43 pixels of a track of
  // 172 are a quarter of the logical width.
  guiSetNodePhysicalOffset(ptp, {0, 0});
  // At offset 0 the slider covers 14 to 100, so the press at 30 grabs it.
  Mouse(MET_LMOUSE_DOWN, 30, 105);
  EXPECT_EQ(guiGetMouseCaptureNode(), guiGetNode(sd_psd));
  Mouse(MET_MOUSE_MOVE, 73, 60);
  EXPECT_EQ(Offset(ptp), (Vector2l{100, 0}));
  // The pointer has gone 470 pixels, far more than the track allows. The offset stops at 400 - 200
  // = 200, and the drag goes on although y = 60 is off the bar.
  Mouse(MET_MOUSE_MOVE, 500, 60);
  EXPECT_EQ(Offset(ptp), (Vector2l{200, 0}));
  Mouse(MET_LMOUSE_UP, 500, 60);
  EXPECT_EQ(guiGetMouseCaptureNode(), nullptr);
  EXPECT_FALSE(Impl()->sd_bDraggingHorizontal);
}

TEST_F(ScrollDecorator, BarsArePaintedWithTheirParts) {
  // With the horizontal bar shown, 100 pixels of height remain for a content of 50, so no vertical
  // bar appears. The horizontal track then runs from 14 to 200, and its slider ends near 113,
  // between the samples at 50 and 150.
  CTestPanel *ptp = Host({0, 0, 214, 114}, {400, 50}, SB_ONDEMAND, SB_ONDEMAND);
  EXPECT_FALSE(Impl()->sd_bVerticalShown);
  Paint(ptp);
  // The track, the slider's inside and a button's inside.
  EXPECT_EQ(At(150, 107), 0xFFEAE8E4u);
  EXPECT_EQ(At(50, 107), guiGetColor(Id("Color.ScrollBarHolder")));
  EXPECT_EQ(At(3, 103), guiGetColor(Id("Color.ScrollBarButton")));
  EXPECT_EQ(At(20, 113), 0xFF404040u);  // the slider frame, outer line first
  EXPECT_EQ(At(20, 112), 0xFF808080u);
  EXPECT_EQ(At(150, 50), 0u);
}

TEST_F(ScrollDecorator, DegenerateHostsRunClean) {
  // In the box of 20 the bars leave 6 pixels, less than the two buttons need, so the track has no
  // length. The slider queries and the mouse events only have to get through this without moving
  // the offset.
  for (const Box2l &box : {Box2l{0, 0, 0, 0}, Box2l{0, 0, 20, 20}}) {
    CTestPanel *ptp = Host(box, {0, 0}, SB_ALLWAYS, SB_ALLWAYS);
    Box2l boxSlider;
    Impl()->GetSlider(TRUE, boxSlider);
    Impl()->GetSlider(FALSE, boxSlider);
    Paint(ptp);
    Mouse(MET_LMOUSE_DOWN, box.x1, box.y1);
    Mouse(MET_MOUSE_MOVE, box.x1 + 50, box.y1 + 50);
    Mouse(MET_LMOUSE_UP, box.x1 + 50, box.y1 + 50);
    EXPECT_EQ(Offset(ptp), (Vector2l{0, 0}));
    guiTerminateNode(ptp);
  }
  // A drag flagged on a track of no length does not move.
  CTestPanel *ptp = Host({0, 0, 20, 20}, {500, 500}, SB_ALLWAYS, SB_ALLWAYS);
  Impl()->sd_bDraggingHorizontal = TRUE;
  Impl()->sd_vDragStart = {0, 0};
  Impl()->sd_slDragStartOffset = 0;
  Mouse(MET_MOUSE_MOVE, 10, 3);
  EXPECT_EQ(Offset(ptp), (Vector2l{0, 0}));
  Impl()->sd_bDraggingHorizontal = FALSE;
}

TEST_F(ScrollDecorator, BadHandlesAreReported) {
  CTestPanel *ptp = NewPanel({0, 0, 10, 10});
  CCodeGuardCounter cgc;
  IScrollDecorator::SetHorizontalBehavior(nullptr, SB_NEVER);
  // This is a real interface, but that of a panel, so the call must notice the wrong kind and not
  // just a null handle.
  IScrollDecorator::SetVerticalBehavior(reinterpret_cast<IScrollDecorator *>(guiGetNodeInterface(ptp)), SB_NEVER);
  EXPECT_GE(cgc.Count(), 1);
  EXPECT_EQ(guiGetScrollDecorator(ptp, Id("Scroll")), nullptr);
}
