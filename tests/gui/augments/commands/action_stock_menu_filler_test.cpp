/*
 * Checks the menu filler that turns the action stock of a target node into menu items. The filler
 * holds its target by a handle that reads null once the node is freed, and copies of the filler
 * point to the same target. Fill looks up the stock of the target each time it is called, so a
 * stock added after the filler was made is still found.
 */
#include <gtest/gtest.h>

#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "gui/augments/commands/action_stock_augment.h"
#include "gui/augments/commands/action_stock_menu_filler.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/dialogs/menus/menu_panel.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"

// A filler of another class, with nothing of its own.
class CPlainTestMenuFiller : public CMenuFiller {
public:
  MD_DECLARE_TYPE()
  SLONG CopyFrom(const CMenuFiller &) override { return 0; }
  CMenuFiller *Clone(void) const override { return nullptr; }
  SLONG Fill(IMenuNode *) override { return 0; }
};

MD_DECLARATIONS(GuiAugmentsTest) {
  // The class is registered as a type of its own, derived from CMenuFiller, which lets it be
  // allocated by type below and told apart from the stock filler.
  MD_CLASS(CPlainTestMenuFiller, CMenuFiller, 1)
  MD_END_CLASS()
}

namespace {
class ActionStockMenuFiller : public AugmentFixture {};
}  // namespace

TEST_F(ActionStockMenuFiller, CopiesKeepTheTarget) {
  CTestPanel *ptp = NewPanel({0, 0, 10, 10});
  const CActionStockMenuFiller asmf(ptp);
  // The clone belongs to the caller, who frees it with memDeleteObject at the end.
  CMenuFiller *pmf = asmf.Clone();
  ASSERT_NE(pmf, nullptr);
  EXPECT_EQ(static_cast<CActionStockMenuFiller *>(pmf)->asmf_hgnTarget.Get(), ptp);
  CActionStockMenuFiller asmfOther;
  EXPECT_EQ(asmfOther.CopyFrom(*pmf), 0);
  EXPECT_EQ(asmfOther.asmf_hgnTarget.Get(), ptp);
  memDeleteObject(pmf);
}

TEST_F(ActionStockMenuFiller, ATargetGoneOrWithoutStockIsReported) {
  CTestPanel *ptp = NewPanel({0, 0, 10, 10});
  CActionStockMenuFiller asmf(ptp);
  {
    CCodeGuardCounter cgc;
    // The target has no stock yet. The report comes from that, and the null menu does no harm
    // because nothing is added to it.
    asmf.Fill(nullptr);
    EXPECT_EQ(cgc.Count(), 1);
  }
  IActionStockAugment *pasa = guiAddActionStockAugment(ptp);
  IActionStockAugment::AddAction(pasa, "&Close", IDENT::FromText("Message.CloseRequest"), nullptr, IDENT(),
                                 IDENT::FromText("StockAction.CloseNodeRequest"));
  {
    // With its stock the filler adds the action to the menu, unreported.
    IMenuPanel *pmp = guiCreateMenuPanel(guiGetRootNode(), CGNodeRect::FromFixed(0, 0, 10, 10), nullptr, IDENT());
    ASSERT_NE(pmp, nullptr);
    // The counter starts after the menu panel is created, so only reports from Fill count.
    CCodeGuardCounter cgc;
    asmf.Fill(pmp);
    EXPECT_EQ(cgc.Count(), 0);
    EXPECT_EQ(IMenuNode::GetItemCount(pmp), 1);
    guiTerminateNode(guiGetTypedImpl<CGuiNode>(pmp));
  }
  guiTerminateNode(ptp);
  guiRunDeferredDestruction();
  CCodeGuardCounter cgc;
  // The handle no longer finds the freed target, so Fill has to stop before it uses the menu,
  // which is null again.
  asmf.Fill(nullptr);
  EXPECT_LE(cgc.Count(), 1);
  EXPECT_EQ(asmf.asmf_hgnTarget.Get(), nullptr);
}

TEST_F(ActionStockMenuFiller, AFillerOfAnotherClassIsNotCopied) {
  CTestPanel *ptp = NewPanel({0, 0, 10, 10});
  CActionStockMenuFiller asmf(ptp);
  CPlainTestMenuFiller *pptmf = new (mdGetType<CPlainTestMenuFiller>()) CPlainTestMenuFiller;
  CCodeGuardCounter cgc;
  // CopyFrom gives 0 here just as it does for a real copy, so the result cannot show the refusal.
  // The unchanged target does.
  EXPECT_EQ(asmf.CopyFrom(*pptmf), 0);
  EXPECT_LE(cgc.Count(), 1);
  EXPECT_EQ(asmf.asmf_hgnTarget.Get(), ptp);
  memDeleteObject(pptmf);
}
