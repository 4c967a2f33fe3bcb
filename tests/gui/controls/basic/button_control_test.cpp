/*
 * Tests the three button types: normal, flat and push. Some tests call OnMouse directly with
 * points local to the button, others go through the mouse controller, and one feeds shortcuts. In
 * the normal and flat types a release over the pressed button runs the command, while in the push
 * type a press toggles the state and fires an event, and the command runs on execute. The command
 * is scheduled and tells a watching panel, so the click count is read after the scheduled actions
 * have run.
 */
#include <gtest/gtest.h>

#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/activation/tab_stop_augment.h"
#include "gui/core/input/gui_commands.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/nodes/node_services.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/commands/command_augment.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/controls/basic/button_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/drawing/gui_borders.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/scheduled_actions.h"
#include "tests/gui/controls/control_fixture.h"
#include "tests/gui/controls/event_counter.h"
#include "tests/support/code_guard_counter.h"

namespace {
class Button : public ControlFixture {
protected:
  // A button of the type whose action tells a watching panel "Message.Clicked".
  CButtonControl *NewButton(const char *strType, const Box2l &box = {0, 0, 60, 20}) {
    CButtonControl *pbtc = static_cast<CButtonControl *>(guiCreateControl(af_pgnRoot, Id(strType), box, IDENT()));
    EXPECT_NE(pbtc, nullptr);
    // One target panel serves all buttons of a test, so Clicks() gives their sum; the push event
    // counter is shared in the same way.
    if (bt_ptpTarget == nullptr) bt_ptpTarget = NewPanel({0, 0, 1, 1}, nullptr, {"Message.Clicked"});
    ICommandAugment::SetMessage(guiGetCommandAugment(pbtc), Id("Message.Clicked"), nullptr, bt_ptpTarget);
    guiSubscribeControlEvent(pbtc, Id("Push button"), &bt_ctPushEvents, &CountEvent);
    return pbtc;
  }
  // The scheduled actions run, and how often the action ran so far.
  INDEX Clicks(void) {
    // Without this the count would lag behind, as a click only schedules the action.
    RunAfterDispatch();
    return bt_ptpTarget->Heard("Message.Clicked");
  }
  static BOOL Pushed(CButtonControl *pbtc) { return (pbtc->btc_bcfFlags & BCF_PUSHED) != 0; }
  CTestPanel *bt_ptpTarget = nullptr;
  INDEX bt_ctPushEvents = 0;
};
}  // namespace

TEST_F(Button, TheThreeTypesShareTheBordersAndTheCommands) {
  for (const char *strBorder : {"Border.Button_Normal", "Border.Button_Active", "Border.Button_Pushed",
                                "Border.FlatButton_Normal", "Border.FlatButton_Hover", "Border.FlatButton_Pushed"}) {
    EXPECT_NE(guiFindBorder(Id(strBorder)), nullptr) << strBorder;
  }
  EXPECT_EQ(guiGetBorderWidths(guiFindBorder(Id("Border.Button_Normal"))), (Box2l{2, 2, 2, 2}));
  EXPECT_EQ(guiGetBorderWidths(guiFindBorder(Id("Border.FlatButton_Hover"))), (Box2l{1, 1, 1, 1}));
  // Registering the types again registers nothing twice.
  CCodeGuardCounter cgc;
  for (const char *strType : {"Control.Button", "Control.Button_Flat", "Control.Button_Push"}) {
    guiSetupButtonControl(Id(strType));
  }
  EXPECT_EQ(cgc.Count(), 0);
  CCommandHandler *pch = guiFindCommandHandler(Id("CommandHandler.ButtonControl"));
  ASSERT_NE(pch, nullptr);
  EXPECT_EQ(pch->ch_arcCommands.Count(), 2);
  EXPECT_EQ(pch->ch_acsShortcuts.Count(), 4);
  // This is the code that the focus test below hands to guiDispatchShortcut for both press and
  // release.
  EXPECT_EQ(pch->FindShortcutCode(nullptr, Id("Command.PushButton")), 102u);
  ASSERT_NE(guiGetButtonPreferences(), nullptr);
  const CButtonControlSettings &bcsFlat = guiGetButtonPreferences()->btcp_absSettings[BCT_FLAT];
  EXPECT_EQ(bcsFlat.btcs_idBorderType_Hovered, Id("Border.FlatButton_Hover"));
  EXPECT_EQ(bcsFlat.btcs_idBackColor_Normal, IDENT());
}

TEST_F(Button, StylesAndTheirFlags) {
  // One row for each type. bRouter stands for three augments at once, activation, tab stop and
  // command router, which a type has together or not at all. The flat type shares the style of the
  // normal button but has none of them.
  const struct {
    const char *strType;
    const char *strStyle;
    ButtonControlType bct;
    ULONG ulFlags;
    BOOL bRouter;
  } acase[] = {
      {"Control.Button", "Control.Button", BCT_NORMAL, 0, TRUE},
      {"Control.Button_Flat", "Control.Button", BCT_FLAT, BCF_FLAT, FALSE},
      {"Control.Button_Push", "Control.Button_Push", BCT_PUSH, BCF_PUSHABLE, TRUE},
  };
  for (const auto &c : acase) {
    CButtonControl *pbtc = NewButton(c.strType);
    EXPECT_EQ(guiGetControlStyle(pbtc), Id(c.strStyle)) << c.strType;
    EXPECT_EQ(pbtc->btc_bctType, c.bct) << c.strType;
    EXPECT_EQ(pbtc->btc_bcfFlags, c.ulFlags) << c.strType;
    EXPECT_STREQ(pbtc->GetCaption().Text(), "Button");
    EXPECT_EQ(guiGetActivationAugment(pbtc) != nullptr, c.bRouter) << c.strType;
    EXPECT_EQ(guiGetTabStopAugment(pbtc) != nullptr, c.bRouter) << c.strType;
    EXPECT_EQ(guiGetCommandRouterAugment(pbtc) != nullptr, c.bRouter) << c.strType;
  }
}

TEST_F(Button, AFlatButtonFollowsTheMouse) {
  CButtonControl *pbtc = NewButton("Control.Button_Flat");
  EXPECT_EQ(pbtc->btc_idCurrentBorderType, Id("Border.FlatButton_Normal"));
  // Down, off, back, release: pushed while over it, and the action runs.
  pbtc->OnMouse(MET_LMOUSE_DOWN, {5, 5});
  EXPECT_TRUE(Pushed(pbtc));
  EXPECT_EQ(pbtc->btc_idCurrentBorderType, Id("Border.FlatButton_Pushed"));
  // The button is 60 wide and the point is local to it, so x = 70 is 10 past the right edge. In
  // the same way x = -3 below is off the left side.
  pbtc->OnMouse(MET_MOUSE_MOVE, {70, 5});
  EXPECT_FALSE(Pushed(pbtc));
  pbtc->OnMouse(MET_MOUSE_MOVE, {10, 5});
  EXPECT_TRUE(Pushed(pbtc));
  pbtc->OnMouse(MET_LMOUSE_UP, {10, 5});
  EXPECT_FALSE(Pushed(pbtc));
  EXPECT_EQ(Clicks(), 1);
  // Down, off, release: nothing runs and the button is released.
  pbtc->OnMouse(MET_LMOUSE_DOWN, {5, 5});
  pbtc->OnMouse(MET_MOUSE_MOVE, {-3, 5});
  pbtc->OnMouse(MET_LMOUSE_UP, {-3, 5});
  EXPECT_FALSE(Pushed(pbtc));
  EXPECT_EQ(Clicks(), 1);
  // A release without a press is nothing either.
  pbtc->OnMouse(MET_LMOUSE_UP, {5, 5});
  EXPECT_EQ(Clicks(), 1);
  // Pressing a flat button changes its pushed state without firing the push event.
  EXPECT_EQ(bt_ctPushEvents, 0);
}

TEST_F(Button, APushButtonTogglesAtTheClick) {
  CButtonControl *pbtc = NewButton("Control.Button_Push");
  pbtc->OnMouse(MET_LMOUSE_DOWN, {5, 5});
  EXPECT_TRUE(Pushed(pbtc));
  EXPECT_EQ(bt_ctPushEvents, 1);
  pbtc->OnMouse(MET_LMOUSE_UP, {5, 5});
  // The toggle happened at the press. The release neither takes it back nor fires again.
  EXPECT_TRUE(Pushed(pbtc));
  EXPECT_EQ(Clicks(), 0);  // a click does not run the action
  // Executing toggles, fires and runs the action.
  EXPECT_TRUE(guiExecuteControl(pbtc));
  // The press left the button pushed, so executing toggles it to released and the event count goes
  // from 1 to 2.
  EXPECT_FALSE(Pushed(pbtc));
  EXPECT_EQ(bt_ctPushEvents, 2);
  EXPECT_EQ(Clicks(), 1);
  // Manual push: clicks fire but leave the state to the owner.
  guiSetButtonManualPush(pbtc, TRUE);
  pbtc->OnMouse(MET_LMOUSE_DOWN, {5, 5});
  pbtc->OnMouse(MET_LMOUSE_UP, {5, 5});
  EXPECT_FALSE(Pushed(pbtc));
  // The event count goes from 2 to 3 while the state stays released. The owner is expected to
  // answer the event by calling guiPushButton or guiReleaseButton, which still work in this mode.
  EXPECT_EQ(bt_ctPushEvents, 3);
  guiPushButton(pbtc);
  EXPECT_TRUE(Pushed(pbtc));
  guiReleaseButton(pbtc);
  EXPECT_FALSE(Pushed(pbtc));
}

TEST_F(Button, IconAndCaptionAreCentredTogether) {
  // The canvas has the size of the button, so the boxes below can be read as places within the
  // button.
  OpenCanvas(60, 20);
  RegisterIcon("Icon.Test_Button", 8, 8, 0xFFFF0000u);
  CButtonControl *pbtc = NewButton("Control.Button_Flat");
  // Icon only: centred.
  guiSetControlCaption(pbtc, "");
  guiSetControlIcon(pbtc, Id("Icon.Test_Button"), IDENT());
  Idle();
  EXPECT_TRUE(pbtc->PaintContent(cf_pdp));
  // The 8 x 8 icon leaves (60 - 8) / 2 = 26 on the left and (20 - 8) / 2 = 6 above, which gives
  // 26..34 by 6..14.
  EXPECT_EQ(DrawnBox(), (Box2l{26, 6, 34, 14}));
  // Pushed: one pixel right and down.
  pbtc->Push();
  ClearCanvas();
  pbtc->PaintContent(cf_pdp);
  EXPECT_EQ(DrawnBox(), (Box2l{27, 7, 35, 15}));
  pbtc->Release();
  // Caption "II" (10 x 9 in the built-in font) with the icon to its right:
  // text x = 30 - 2 - 4 - 5 = 19, icon x = 30 + 2 + 5 - 4 = 33, 4 after the text.
  guiSetControlCaption(pbtc, "II");
  pbtc->btc_biaIconAlignment = BIA_RIGHT;
  ClearCanvas();
  pbtc->PaintContent(cf_pdp);
  const Vector2l vText = ICaptionAugment::GetTextSize(guiGetCaptionAugment(pbtc));
  // Fatal, since the positions below are worked out from a text width of 10.
  ASSERT_EQ(vText.x, 10);
  const Box2l boxIcon = {33, 6, 41, 14};
  // The point (36, 10) lies inside the icon and supplies its colour. All 8 x 8 = 64 pixels of the
  // box must match it, and the next check rules out that the match is just empty canvas.
  EXPECT_EQ(CountColor(At(36, 10), &boxIcon), 64);
  EXPECT_NE(At(36, 10), 0u);
  const Box2l boxText = {19, 0, 29, 20};
  const Box2l boxGap = {29, 0, 33, 20};
  // The gap is 4 wide over the full height of 20, so 80 pixels must be empty. In the text box
  // fewer than 200 may be empty, which proves that something was drawn there.
  EXPECT_EQ(CountColor(0u, &boxGap), 4 * 20);
  EXPECT_LT(CountColor(0u, &boxText), 10 * 20);
}

TEST_F(Button, ANormalButtonPushesOnlyWhileFocused) {
  CButtonControl *pbtc = NewButton("Control.Button");
  ASSERT_NE(guiGetActivationAugment(pbtc), nullptr);
  EXPECT_NE(guiGetTabStopAugment(pbtc), nullptr);
  // The presses below go straight to OnMouse, so the focus is set first. In the next test a press
  // through the mouse controller brings the focus along.
  guiSetFocusedControl(pbtc);
  Idle();
  ASSERT_TRUE(pbtc->IsFocused());
  // Down, off, back, release: pushed while over it, and the action runs.
  pbtc->OnMouse(MET_LMOUSE_DOWN, {5, 5});
  EXPECT_TRUE(Pushed(pbtc));
  // The capture lasts from press to release. It lets the button follow the mouse outside its box,
  // and it has to be given up at the release.
  EXPECT_EQ(guiGetMouseCaptureNode(), pbtc);
  pbtc->OnMouse(MET_MOUSE_MOVE, {70, 5});
  EXPECT_FALSE(Pushed(pbtc));
  pbtc->OnMouse(MET_MOUSE_MOVE, {10, 5});
  EXPECT_TRUE(Pushed(pbtc));
  pbtc->OnMouse(MET_LMOUSE_UP, {10, 5});
  EXPECT_FALSE(Pushed(pbtc));
  EXPECT_EQ(guiGetMouseCaptureNode(), nullptr);
  EXPECT_EQ(Clicks(), 1);
  // Down, off, release: nothing runs, the button is released.
  pbtc->OnMouse(MET_LMOUSE_DOWN, {5, 5});
  // The button is 20 high, so y = 40 is below it.
  pbtc->OnMouse(MET_MOUSE_MOVE, {5, 40});
  pbtc->OnMouse(MET_LMOUSE_UP, {5, 40});
  EXPECT_FALSE(Pushed(pbtc));
  EXPECT_EQ(Clicks(), 1);
  // Space on the focused button: pushed while held, run once at the release.
  guiDispatchShortcut(KET_KEY_PRESS, 102, 0);
  EXPECT_TRUE(Pushed(pbtc));
  EXPECT_EQ(Clicks(), 1);
  guiDispatchShortcut(KET_KEY_RELEASE, 102, 0);
  EXPECT_FALSE(Pushed(pbtc));
  EXPECT_EQ(Clicks(), 2);
  // A focused button goes back to the active border after the release, not to the normal one.
  EXPECT_EQ(pbtc->btc_idCurrentBorderType, Id("Border.Button_Active"));
  // Losing the focus releases it.
  pbtc->OnMouse(MET_LMOUSE_DOWN, {5, 5});
  // The button is still held here and gets no release event, so losing the focus alone must end
  // the push.
  guiSetFocusedControl(nullptr);
  Idle();
  EXPECT_FALSE(Pushed(pbtc));
}

TEST_F(Button, AClickThroughTheMouseController) {
  // The box spans 10..70 by 10..30 and the points given to Mouse() are not local to the button:
  // (20, 20) and (30, 20) are inside, (200, 200) is outside.
  CButtonControl *pbtc = NewButton("Control.Button", {10, 10, 70, 30});
  Mouse({20, 20}, MET_LMOUSE_DOWN);
  EXPECT_TRUE(pbtc->IsFocused());
  EXPECT_TRUE(Pushed(pbtc));
  Mouse({200, 200}, MET_MOUSE_MOVE);  // the capture keeps the events coming
  EXPECT_FALSE(Pushed(pbtc));
  Mouse({30, 20}, MET_MOUSE_MOVE);
  EXPECT_TRUE(Pushed(pbtc));
  Mouse({30, 20}, MET_LMOUSE_UP);
  EXPECT_FALSE(Pushed(pbtc));
  EXPECT_EQ(Clicks(), 1);
}

TEST_F(Button, AFlatButtonShowsHoverAndPush) {
  CButtonControl *pbtc = NewButton("Control.Button_Flat", {10, 10, 70, 30});
  Mouse({20, 20}, MET_MOUSE_MOVE);
  EXPECT_TRUE(pbtc->IsHovered());
  EXPECT_EQ(pbtc->btc_idCurrentBorderType, Id("Border.FlatButton_Hover"));
  Mouse({20, 20}, MET_LMOUSE_DOWN);
  // A flat button is pushed and runs its action without taking the focus, unlike the normal one
  // above.
  EXPECT_FALSE(pbtc->IsFocused());
  EXPECT_EQ(pbtc->btc_idCurrentBorderType, Id("Border.FlatButton_Pushed"));
  Mouse({20, 20}, MET_LMOUSE_UP);
  // The mouse is still over the button after the release, so the hover border returns. The normal
  // one comes back when the mouse moves away.
  EXPECT_EQ(pbtc->btc_idCurrentBorderType, Id("Border.FlatButton_Hover"));
  EXPECT_EQ(Clicks(), 1);
  Mouse({300, 300}, MET_MOUSE_MOVE);
  EXPECT_EQ(pbtc->btc_idCurrentBorderType, Id("Border.FlatButton_Normal"));
}
