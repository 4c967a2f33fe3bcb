/*
 * Checks the augment that gives a node an info tip, from the text or registered identifier it
 * holds to the panel that appears. The fixture puts a panel under the cursor and forces tips on,
 * so one tick is enough to show a tip. ShownPanel runs that tick and returns the resulting panel,
 * which lets a test change the augment and ask again.
 */
#include <gtest/gtest.h>

#include "gui/augments/panels/info_tip_augment.h"
#include "gui/augments/panels/info_tip_panel.h"
#include "gui/core/input/gui_commands.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/info_tips.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "platform/window/cursor.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
// A node with a tip under the cursor; the tips shown at once, as while F2
// is held.
class InfoTipAugment : public AugmentFixture {
protected:
  // The base fixture must be up first, since NewPanel and the command rely on it. The cursor at
  // (150, 120) lies inside the panel's box of 100 to 200 by 100 to 150.
  void SetUp(void) override {
    AugmentFixture::SetUp();
    ita_ptp = NewPanel({100, 100, 200, 150});
    ita_pita = guiAddInfoTipAugment(ita_ptp);
    guiExecuteCommand(Id("Command.EnableInfoTipForce"));
    wndSetCursorPos({150, 120});
  }
  void TearDown(void) override {
    // Undoes the command from SetUp before the base fixture is taken down, so that forced tips do
    // not carry over into another test.
    guiExecuteCommand(Id("Command.DisableInfoTipForce"));
    AugmentFixture::TearDown();
  }
  // The panel of the tip shown after one idle phase, or null.
  static CGuiNode *ShownPanel(void) {
    // Layout comes before the tick, because the tip is looked up by what lies under the cursor.
    guiRunResizePass();
    guiTickInfoTips();
    CBaseInfoTip *pbit = guiGetCurrentInfoTip();
    return pbit != nullptr ? guiGetNode(pbit->bit_pitiImp->iti_pitpiPanel) : nullptr;
  }
  static void FillRegistered(const InfoTipArguments &, CInfoTipData *pitd) {
    guiAddInfoTipControl(pitd, Id("Control.Label"), -1, -1);
  }

  CTestPanel *ita_ptp = nullptr;
  IInfoTipAugment *ita_pita = nullptr;
};
}  // namespace

TEST_F(InfoTipAugment, ATextShowsInATipPanelAndAnEmptyOneShowsNone) {
  // An augment without a text yields no tip, even with tips forced and the cursor over its node.
  EXPECT_EQ(ShownPanel(), nullptr);
  IInfoTipAugment::SetSimpleText(ita_pita, "Runs the setup");
  CGuiNode *pgnPanel = ShownPanel();
  ASSERT_NE(pgnPanel, nullptr);
  EXPECT_TRUE(guiIsObjectOfType(pgnPanel, mdGetType<CInfoTipPanel2>()));
  IInfoTipAugment::SetSimpleText(ita_pita, "");
  EXPECT_EQ(ShownPanel(), nullptr);
}

TEST_F(InfoTipAugment, AnEmptyTextForgetsARegisteredTip) {
  guiRegisterInfoTip(Id("InfoTip.AugmentTest"), &FillRegistered);
  CInfoTipAugment *pita = guiGetTypedImpl<CInfoTipAugment>(ita_pita);
  // Written straight into the implementation, so no text is involved: the tip that follows can
  // come only from the registered fill function.
  pita->ita_idRegistered = Id("InfoTip.AugmentTest");
  EXPECT_NE(ShownPanel(), nullptr);
  IInfoTipAugment::SetSimpleText(ita_pita, "");
  EXPECT_EQ(pita->ita_idRegistered, IDENT());
  EXPECT_EQ(ShownPanel(), nullptr);
}

TEST_F(InfoTipAugment, OnlyTheRestingPointerIsTaken) {
  IInfoTipAugment::SetSimpleText(ita_pita, "Tip");
  // A result of 0 means the augment left the event alone, so ordinary mouse input is not swallowed
  // by a node that has a tip. Only the request for a tip returns 1.
  for (const MouseEventType met : {MET_MOUSE_MOVE, MET_LMOUSE_DOWN, MET_RMOUSE_UP, MET_DATA_DRAG_OVER}) {
    EXPECT_EQ(guiFireMouseEvent(ita_ptp, Id("Event.Mouse"), met, nullptr), 0u) << met;
  }
  EXPECT_EQ(guiFireMouseEvent(ita_ptp, Id("Event.Mouse"), MET_REQUEST_INFOTIP, nullptr), 1u);
  CCodeGuardCounter cgc;
  // A node takes one such augment; a second request returns null and leaves the first in place.
  EXPECT_EQ(guiAddInfoTipAugment(ita_ptp), nullptr);
  IInfoTipAugment::SetSimpleText(nullptr, "Tip");
  EXPECT_LE(cgc.Count(), 2);
}
