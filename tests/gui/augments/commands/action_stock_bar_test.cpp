/*
 * Checks the bar that shows one button for each action in a target node's stock. The bar lies at
 * one side of its parent and derives its size from the number of buttons. On idle it compares its
 * state with the stock and answers TRUE when it rebuilt the buttons, so a change becomes visible
 * with the next idle step. Each button carries a command augment whose action is made from the
 * stock entry.
 */
#include <gtest/gtest.h>

#include "core/handles/handles.h"
#include "gui/augments/commands/action_stock_augment.h"
#include "gui/augments/commands/action_stock_bar.h"
#include "gui/augments/commands/command_augment.h"
#include "gui/core/input/action_targets.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
class ActionStockBar : public AugmentFixture {
protected:
  // A 200 x 20 parent holding a bar aimed at a target with n actions.
  CActionStockBar *Bar(INDEX ctActions) {
    asb_ptpTarget = NewPanel({0, 0, 10, 10});
    asb_pasa = guiAddActionStockAugment(asb_ptpTarget);
    for (INDEX i = 0; i < ctActions; i++) AddAction(i);
    asb_ptpParent = NewPanel({0, 0, 200, 20});
    IActionStockBar *pasbi = guiCreateActionStockBar(asb_ptpParent, asb_ptpTarget, GNS_RIGHT, IDENT());
    EXPECT_NE(pasbi, nullptr);
    // The layout has to be settled before a test reads any boxes.
    Idle();
    return static_cast<CActionStockBar *>(guiGetNode(pasbi));
  }
  void AddAction(INDEX i) {
    // Each index needs an identifier of its own, since adding a known one would update its entry
    // and give no further button.
    const std::string str = "Action." + std::to_string(i);
    IActionStockAugment::AddAction(asb_pasa, "", Id("Message.Test"), nullptr, IDENT(), Id(str.c_str()));
  }
  static Box2l BoxOf(CGuiNode *pgn) {
    Box2l box;
    guiGetNodeAbsoluteBox(box, pgn);
    return box;
  }
  static CGuiNode *Button(CActionStockBar *pasb, INDEX i) {
    // The bar keeps handles to its buttons, so each must be turned into a pointer before use.
    return static_cast<CGuiNode *>(hdlHandleToPointer(pasb->asb_ahgnButtons[i]));
  }
  CTestPanel *asb_ptpTarget = nullptr;
  CTestPanel *asb_ptpParent = nullptr;
  IActionStockAugment *asb_pasa = nullptr;
};
}  // namespace

TEST_F(ActionStockBar, ThreeActionsGiveThreeButtonsSharingColumns) {
  CActionStockBar *pasb = Bar(3);
  // The size is 13 for each button plus 2: 3 * 13 + 2 = 41. At the right side of the 200 wide
  // parent the bar therefore starts at 200 - 41 = 159.
  EXPECT_EQ(pasb->asb_slSize, 41);
  ASSERT_EQ(pasb->asb_ahgnButtons.Count(), 3);
  EXPECT_EQ(BoxOf(pasb), (Box2l{159, 0, 200, 20}));
  // The boxes are relative to the bar, as 26 rather than 185 shows. The first action sits
  // rightmost and each further one 13 to the left; at a width of 14, neighbours share one column,
  // such as 26 to 27 for the first two.
  EXPECT_EQ(BoxOf(Button(pasb, 0)), (Box2l{26, 1, 40, 19}));
  EXPECT_EQ(BoxOf(Button(pasb, 1)), (Box2l{13, 1, 27, 19}));
  EXPECT_EQ(BoxOf(Button(pasb, 2)), (Box2l{0, 1, 14, 19}));
  // The bar overlays: the parent keeps its client box.
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, asb_ptpParent);
  EXPECT_EQ(boxClient, (Box2l{0, 0, 200, 20}));
}

TEST_F(ActionStockBar, AnAgeChangeRebuildsOnce) {
  CActionStockBar *pasb = Bar(1);
  // Nothing has changed since the bar was built, so there is nothing to do. The new action moves
  // the stock's age, which the next idle step answers with a single rebuild.
  EXPECT_FALSE(pasb->OnIdle());
  AddAction(1);
  EXPECT_TRUE(pasb->OnIdle());
  EXPECT_FALSE(pasb->OnIdle());
  EXPECT_EQ(pasb->asb_ahgnButtons.Count(), 2);
  EXPECT_EQ(pasb->asb_slSize, 28);
}

TEST_F(ActionStockBar, AnEmptyStockIsNotRebuiltAgain) {
  CActionStockBar *pasb = Bar(0);
  // Setting a target asks for a rebuild even when it is the same one. An empty stock has age 0 and
  // yields no buttons, so neither can show that the rebuild was done, yet the second idle step
  // must not repeat it.
  IActionStockBar::SetTarget(static_cast<IActionStockBar *>(guiGetNodeInterface(pasb)), asb_ptpTarget);
  EXPECT_TRUE(pasb->OnIdle());
  EXPECT_FALSE(pasb->OnIdle());
  EXPECT_EQ(pasb->asb_ahgnButtons.Count(), 0);
}

TEST_F(ActionStockBar, ACommandWinsOverAMessage) {
  asb_ptpTarget = NewPanel({0, 0, 10, 10});
  asb_pasa = guiAddActionStockAugment(asb_ptpTarget);
  IActionStockAugment::AddAction(asb_pasa, "", Id("Message.Test"), nullptr, IDENT(), Id("Action.Both"));
  static_cast<CActionStockAugment *>(guiGetObjectImpl(asb_pasa))->FindAction(Id("Action.Both"))->sa_idCommand =
      Id("Command.Test");
  IActionStockAugment::AddAction(asb_pasa, "", Id("Message.Test"), nullptr, IDENT(), Id("Action.Message"));
  CTestPanel *ptpParent = NewPanel({0, 0, 200, 20});
  CActionStockBar *pasb =
      static_cast<CActionStockBar *>(guiGetNode(guiCreateActionStockBar(ptpParent, asb_ptpTarget, GNS_RIGHT, IDENT())));
  // No idle step has run here: the buttons exist as soon as the bar is created.
  ASSERT_EQ(pasb->asb_ahgnButtons.Count(), 2);
  const auto Action = [&](INDEX i) {
    CCommandAugment *pca = static_cast<CCommandAugment *>(guiGetObjectImpl(guiGetCommandAugment(Button(pasb, i))));
    return pca != nullptr ? pca->ca_patAction : nullptr;
  };
  // The type is asserted first because the cast below is unchecked.
  ASSERT_TRUE(guiIsObjectOfType(Action(0), mdGetType<CCommandTarget>()));
  EXPECT_EQ(static_cast<CCommandTarget *>(Action(0))->ca_idCommand, Id("Command.Test"));
  ASSERT_TRUE(guiIsObjectOfType(Action(1), mdGetType<CMessageTarget>()));
  EXPECT_EQ(static_cast<CMessageTarget *>(Action(1))->ma_idMessage, Id("Message.Test"));
}

TEST_F(ActionStockBar, ANullTargetClearsTheButtonsAndKeepsTheSize) {
  CActionStockBar *pasb = Bar(2);
  IActionStockBar::SetTarget(static_cast<IActionStockBar *>(guiGetNodeInterface(pasb)), nullptr);
  // Without a target there is nothing to rebuild. The buttons are gone already, but the size stays
  // at the 2 * 13 + 2 = 28 of the two former ones.
  EXPECT_FALSE(pasb->OnIdle());
  EXPECT_EQ(pasb->asb_ahgnButtons.Count(), 0);
  EXPECT_EQ(pasb->asb_slSize, 28);
  CCodeGuardCounter cgc;
  IActionStockBar::SetSide(nullptr, GNS_LEFT);
  EXPECT_EQ(cgc.Count(), 1);
}
