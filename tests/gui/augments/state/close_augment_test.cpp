/*
 * Checks the close augment from the stock action it offers to the end of the node and the return
 * of the activation. A close request first asks the subscribers of Message.AllowClose, any of
 * which can veto through a flag passed by pointer; without a veto the node is terminated. Handing
 * the activation back is deferred, so the tests call RunAfterDispatch before they judge it.
 */
#include <gtest/gtest.h>

#include "gui/augments/commands/action_stock_augment.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/activation/activation_requests.h"
#include "gui/augments/state/close_augment.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_functions.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
const char *const GROUP = "ActivationGroup.TestClose";

// Refuses every close by clearing the allow flag (argument 1).
ULONG RefuseClose(void *, CGuiObject *) {
  // The argument is a pointer to the sender's BOOL, so writing through it is what carries the
  // refusal back; the return value does not.
  const CMetaPointer mp = guiGetArgumentPointer(1);
  guiArgumentsOk();
  if (mp.mp_pvObject != nullptr) *static_cast<BOOL *>(mp.mp_pvObject) = FALSE;
  return TRUE;
}

class CloseAugment : public AugmentFixture {
protected:
  // A node active in the test group.
  CTestPanel *Activated(const Box2l &box) {
    CTestPanel *ptp = NewPanel(box);
    IActivationAugment *paa = guiAddActivationAugment(ptp);
    IActivationAugment::AddGroup(paa, Id(GROUP), TRUE);
    // Joining the group is followed by an explicit request, so the most recently made panel is the
    // active one.
    IActivationAugment::RequestActivation(paa, IDENT());
    return ptp;
  }
};
}  // namespace

TEST_F(CloseAugment, ItPutsOneCloseActionIntoANewStock) {
  // This panel has no action stock yet, so the one found below was made by the close augment.
  CTestPanel *ptp = NewPanel({0, 0, 10, 10});
  ASSERT_NE(guiAddCloseAugment(ptp), nullptr);
  IActionStockAugment *pasa = guiGetActionStockAugment(ptp);
  ASSERT_NE(pasa, nullptr);
  CStaticStackArray<IDENT> aid;
  IActionStockAugment::ListActions(pasa, aid);
  ASSERT_EQ(aid.Count(), 1);
  const IDENT idClose = Id("StockAction.CloseNodeRequest");
  EXPECT_EQ(aid[0], idClose);
  EXPECT_EQ(std::string(IActionStockAugment::GetCaption(pasa, idClose).Text()), "&Close");
  EXPECT_EQ(IActionStockAugment::GetMessage(pasa, idClose), Id("Message.CloseRequest"));
  EXPECT_EQ(IActionStockAugment::GetIcon(pasa, idClose), Id("Icon.Close_Enabled"));
  CCodeGuardCounter cgc;
  // The second call returns null with a single report.
  EXPECT_EQ(guiAddCloseAugment(ptp), nullptr);
  EXPECT_EQ(cgc.Count(), 1);
}

TEST_F(CloseAugment, ARefusedCloseKeepsTheNodeAndTheActivation) {
  CTestPanel *ptpFirst = Activated({0, 0, 10, 10});
  // Made second, so it takes the activation from the first panel, which becomes the one to return
  // to.
  CTestPanel *ptp = Activated({20, 0, 30, 10});
  guiAddCloseAugment(ptp);
  guiSubscribeEvent(ptp, Id("Message.AllowClose"), nullptr, &RefuseClose, "Desc.Test");
  IActionStockAugment *pasa = guiGetActionStockAugment(ptp);
  // The result is TRUE although the close is refused, so it does not tell whether the node was
  // closed.
  EXPECT_TRUE(IActionStockAugment::Execute(pasa, Id("StockAction.CloseNodeRequest")));
  // Lets deferred work run first; otherwise a late termination or change of activation would go
  // unnoticed.
  RunAfterDispatch();
  EXPECT_FALSE(guiIsNodeTerminated(ptp));
  EXPECT_EQ(guiGetActiveNodeInGroup(Id(GROUP)), ptp);
  (void)ptpFirst;
}

TEST_F(CloseAugment, AClosedNodeGivesTheActivationBackAfterTheDispatch) {
  CTestPanel *ptpFirst = Activated({0, 0, 10, 10});
  CTestPanel *ptp = Activated({20, 0, 30, 10});
  guiAddCloseAugment(ptp);
  // The message is sent directly, without the stock action, and the node is already terminated
  // when the send returns.
  EXPECT_TRUE(guiSendMessage(ptp, Id("Message.CloseRequest")));
  EXPECT_TRUE(guiIsNodeTerminated(ptp));
  // The activation has not moved to the first panel at this point; that happens in
  // RunAfterDispatch. Code that runs during the dispatch must not count on the new active node.
  EXPECT_NE(guiGetActiveNodeInGroup(Id(GROUP)), ptpFirst);
  RunAfterDispatch();
  EXPECT_EQ(guiGetActiveNodeInGroup(Id(GROUP)), ptpFirst);
}
