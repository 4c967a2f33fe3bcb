/*
 * Checks the panel that info tips are shown in: its frame and window, the augments it does
 * without, and its place among its siblings. Each test creates the panel directly under the
 * fixture's root, without going through a tip, and reads the result back through the node and
 * augment functions.
 */
#include <gtest/gtest.h>

#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/panels/info_tip_panel.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/drawing/window_augment.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
class InfoTipPanel : public AugmentFixture {};
}  // namespace

TEST_F(InfoTipPanel, ItIsAFramedWindowWithoutThePanelsAugments) {
  IInfoTipPanel *pitp = guiCreateInfoTipPanel(af_pgnRoot, CGNodeRect::FromFixed(10, 10, 110, 60), IDENT());
  ASSERT_NE(pitp, nullptr);
  CGuiNode *pgn = guiGetNode(pitp);
  EXPECT_TRUE(guiIsObjectOfType(pgn, mdGetType<CInfoTipPanel2>()));
  Idle();
  Box2l box, boxClient;
  // The absolute box is in root coordinates while the client box is relative to the node itself.
  // The node is 100 by 50, so a border of 1 leaves 1 to 99 and 1 to 49.
  guiGetNodeAbsoluteBox(box, pgn);
  guiGetNodeClientBox(boxClient, pgn);
  EXPECT_EQ(box, (Box2l{10, 10, 110, 60}));
  // One pixel of "Border.Thin" on every side.
  EXPECT_EQ(boxClient, (Box2l{1, 1, 99, 49}));
  // The background colour is a field of the implementation, so the test has to go behind the
  // interface.
  CWindowAugment *pwa = guiGetTypedImpl<CWindowAugment>(guiGetWindowAugment(pgn));
  ASSERT_NE(pwa, nullptr);
  EXPECT_EQ(pwa->wa_idBackColor, Id("Color.InfoTip_Back"));
  EXPECT_EQ(guiGetCaptionAugment(pgn), nullptr);
  EXPECT_EQ(guiGetActivationAugment(pgn), nullptr);
}

TEST_F(InfoTipPanel, ItSortsBeforeOrdinarySiblings) {
  CTestPanel *ptp = NewPanel({0, 0, 300, 300});
  IInfoTipPanel *pitp = guiCreateInfoTipPanel(af_pgnRoot, CGNodeRect::FromFixed(10, 10, 110, 60), Id("Tip"));
  CGuiNode *pgn = guiGetNode(pitp);
  EXPECT_EQ(guiGetNodeIdentifier(pgn), Id("Tip"));
  // Even when sent to the back, the tip must stay ahead of the ordinary panel in the child list.
  guiSetNodeOrder(pgn, GNO_BACK);
  guiUpdateChildOrder(af_pgnRoot);
  Idle();
  CStaticStackArray<CGuiNode *> apgn;
  guiGetChildren(af_pgnRoot, apgn);
  // The value -1 marks a node that was not found. A missing panel fails the last comparison as
  // well, because iTip is known to be at least 0 by then.
  INDEX iTip = -1, iPanel = -1;
  for (INDEX i = 0; i < apgn.Count(); i++) {
    if (apgn[i] == pgn) iTip = i;
    if (apgn[i] == ptp) iPanel = i;
  }
  ASSERT_GE(iTip, 0);
  EXPECT_LT(iTip, iPanel);
  // Another kind of panel is not taken for one.
  CCodeGuardCounter cgc;
  // "Panel.Base" names a type that exists, yet this function returns null for it because it is not
  // an info tip panel.
  EXPECT_EQ(guiCreatePanelOfType(af_pgnRoot, Id("Panel.Base"), CGNodeRect::FromFixed(0, 0, 10, 10), IDENT()), nullptr);
  EXPECT_LE(cgc.Count(), 1);
}
