/*
 * Checks a title bar decorator in its looks, the space it takes from its host, and the dragging of
 * the host by it. Host creates a panel with the decorator and keeps the decorator in tb_ptbd, so
 * the tests can read its presets and its stock bar directly. Blocked node states switch the bar
 * between floating, bar mode and no bar at all, and activation switches between the inactive and
 * the active preset. The box helpers run a resize pass first, so changes of layout show in what
 * they return.
 */
#include <gtest/gtest.h>

#include "gui/augments/commands/action_stock_augment.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/activation/activation_requests.h"
#include "gui/augments/state/blocker_augment.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/layout/persistent_placement_augment.h"
#include "gui/augments/decorators/title_bar_decorator.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/nodes/node_layout.h"
#include "platform/window/cursor.h"
#include "tests/gui/augments/decorators/decorator_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
class TitleBar : public DecoratorFixture {
protected:
  CTestPanel *Host(const Box2l &box) {
    CTestPanel *ptp = NewPanel(box);
    tb_ptbd = static_cast<CTitleBarDecorator *>(guiGetNode(guiCreateTitleBarDecorator(ptp, Id("Title"))));
    EXPECT_NE(tb_ptbd, nullptr);
    Idle();
    return ptp;
  }
  static Box2l BoxOf(CGuiNode *pgn) {
    guiRunResizePass();
    Box2l box;
    guiGetNodeAbsoluteBox(box, pgn);
    return box;
  }
  static Box2l ClientOf(CGuiNode *pgn) {
    guiRunResizePass();
    Box2l box;
    guiGetNodeClientBox(box, pgn);
    return box;
  }
  // The handler gets no position with the event, so the cursor is moved first, after the layout
  // has settled.
  static void Mouse(MouseEventType met, SLONG slX, SLONG slY) {
    guiRunResizePass();
    wndSetCursorPos({slX, slY});
    guiGetMouseController()->HandleMouseEvent(met);
  }
  CTitleBarDecorator *tb_ptbd = nullptr;
};
}  // namespace

TEST_F(TitleBar, FloatingItIsSeventeenPixelsInBold) {
  CTestPanel *ptp = Host({0, 0, 200, 100});
  EXPECT_EQ(BoxOf(tb_ptbd), (Box2l{0, 0, 200, 17}));
  EXPECT_EQ(ClientOf(ptp), (Box2l{0, 17, 200, 100}));
  EXPECT_EQ(tb_ptbd->GetCurrentPreset(), &tb_ptbd->tbd_tbpInactiveFloating);
  EXPECT_EQ(tb_ptbd->GetCurrentPreset()->tbp_idFont, Id("Font.Default_Bold"));
  Vector2l vDesired;
  guiGetNodeDesiredSize(vDesired, tb_ptbd);
  // The width stays at -1 although the bar is 200 wide: the bar asks for its thickness and takes
  // its length from the host.
  EXPECT_EQ(vDesired, (Vector2l{-1, 17}));
  EXPECT_NE(tb_ptbd->tbd_hasbiBar.Get(), nullptr);
  // The caption over the gradient.
  guiAddCaptionAugment(ptp, "Setup");
  Paint(ptp);
  EXPECT_EQ(At(0, 8), guiGetColor(Id("Color.TitleBarBackColor01_InactiveFloating")));
  ITitleBarDecorator::SetSide(static_cast<ITitleBarDecorator *>(guiGetNodeInterface(tb_ptbd)), GNS_BOTTOM);
  // At the bottom the bar starts at 100 - 17 = 83, and the client area ends there.
  EXPECT_EQ(BoxOf(tb_ptbd), (Box2l{0, 83, 200, 100}));
  EXPECT_EQ(ClientOf(ptp), (Box2l{0, 0, 200, 83}));
}

TEST_F(TitleBar, ForbiddenItTakesNoSpace) {
  CTestPanel *ptp = Host({0, 0, 200, 100});
  guiBlockState(ptp, Id("NodeState.ForbidenTitleBar"));
  guiInvalidateNodeLayout(ptp);
  EXPECT_EQ(BoxOf(tb_ptbd), (Box2l{0, 0, 0, 0}));
  EXPECT_EQ(ClientOf(ptp), (Box2l{0, 0, 200, 100}));
  Vector2l vDesired;
  guiGetNodeDesiredSize(vDesired, tb_ptbd);
  EXPECT_EQ(vDesired, (Vector2l{-1, -1}));
  guiUnblockState(ptp, Id("NodeState.ForbidenTitleBar"));
  guiInvalidateNodeLayout(ptp);
  EXPECT_EQ(BoxOf(tb_ptbd), (Box2l{0, 0, 200, 17}));
}

TEST_F(TitleBar, InBarModeItIsAGripWithoutStockBar) {
  CTestPanel *ptp = Host({0, 0, 200, 100});
  guiBlockState(ptp, Id("NodeState.UseBarModeTitleBar"));
  guiInvalidateNodeLayout(ptp);
  EXPECT_EQ(tb_ptbd->tbd_hasbiBar.Get(), nullptr);
  EXPECT_EQ(BoxOf(tb_ptbd), (Box2l{0, 0, 200, 8}));
  Paint(ptp);
  const ULONG ulGrip = guiGetColor(Id("Color.TitleBarDragHandle"));
  // The grip is a pattern of dots two pixels apart on both axes, so (2, 2), (2, 4) and (4, 2) are
  // painted and (3, 3) between them stays blank.
  EXPECT_EQ(At(2, 2), ulGrip);
  EXPECT_EQ(At(2, 4), ulGrip);
  EXPECT_EQ(At(4, 2), ulGrip);
  EXPECT_EQ(At(3, 3), 0u);
  guiUnblockState(ptp, Id("NodeState.UseBarModeTitleBar"));
  // No layout has been invalidated or run since the unblocking, so the stock bar returns with the
  // change of state itself.
  EXPECT_NE(tb_ptbd->tbd_hasbiBar.Get(), nullptr);
}

TEST_F(TitleBar, ADragMovesTheHostAndStoresItsPlacement) {
  CTestPanel *ptp = Host({100, 100, 300, 200});
  guiSetNodeIdentifier(ptp, Id("Dialog.Moved"));
  guiAddPersistentPlacementAugment(ptp);
  Mouse(MET_LMOUSE_DOWN, 150, 105);
  Mouse(MET_MOUSE_MOVE, 160, 110);
  // The host moves by the distance from the press, (150, 105) to (170, 125), which is 20 on both
  // axes. The stop at (160, 110) on the way must not add to it.
  Mouse(MET_MOUSE_MOVE, 170, 125);
  Mouse(MET_LMOUSE_UP, 170, 125);
  EXPECT_EQ(BoxOf(ptp), (Box2l{120, 120, 320, 220}));
  // Moves the host away first, so that the restore below can bring back the box only from the
  // stored placement.
  guiSetNodePlacementBox(ptp, 0, 0, 10, 10);
  EXPECT_TRUE(guiRestoreNodePlacement(ptp));
  EXPECT_EQ(BoxOf(ptp), (Box2l{120, 120, 320, 220}));
  // A blocked move and a double click without default action are consumed
  // and change nothing.
  guiBlockState(ptp, Id("NodeState.Movable"));
  const INDEX ctHostMouse = ptp->tp_ctMouse;
  // After the drag the bar covers y from 120 to 137, so y = 125 still hits it.
  Mouse(MET_LMOUSE_DOWN, 150, 125);
  Mouse(MET_MOUSE_MOVE, 190, 125);
  Mouse(MET_LMOUSE_UP, 190, 125);
  Mouse(MET_LMOUSE_DOWN2X, 150, 125);
  EXPECT_EQ(BoxOf(ptp), (Box2l{120, 120, 320, 220}));
  // The host's mouse count stays the same, which shows that the bar does not pass these events on
  // to it.
  EXPECT_EQ(ptp->tp_ctMouse, ctHostMouse);
}

TEST_F(TitleBar, ActivationChangesTheLookAtTheNextLayout) {
  CTestPanel *ptp = Host({0, 0, 200, 100});
  IActivationAugment *paa = guiAddActivationAugment(ptp);
  IActivationAugment::AddGroup(paa, Id("ActivationGroup.TestTitle"), TRUE);
  // Belonging to a group is not enough to change the look; the preset switches once the activation
  // is requested.
  EXPECT_EQ(tb_ptbd->GetCurrentPreset(), &tb_ptbd->tbd_tbpInactiveFloating);
  IActivationAugment::RequestActivation(paa, IDENT());
  // "Event.Activate" queued the title bar for a new layout and repaint.
  EXPECT_GE(guiGetLayoutQueueCount(GNF_QUEUED_RES), 1);
  EXPECT_EQ(tb_ptbd->GetCurrentPreset(), &tb_ptbd->tbd_tbpActiveFloating);
  Paint(ptp);
  EXPECT_EQ(At(0, 8), guiGetColor(Id("Color.TitleBarBackColor01_ActiveFloating")));
}
