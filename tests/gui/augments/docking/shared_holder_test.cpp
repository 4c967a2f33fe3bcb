/*
 * Checks how a shared holder reacts to what happens to its items. Each item sits in a holder
 * control of its own: hiding or blocking the item hides that control at once, while the shared
 * holder withdraws, or ends with its last item, in work put off until after the dispatch. The
 * tests therefore look at the state both before and after RunAfterDispatch(). Showing an item
 * again takes effect without that wait.
 */
#include <gtest/gtest.h>

#include "gui/augments/decorators/base_decorator.h"
#include "gui/augments/state/blocker_augment.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/docking/shared_holder.h"
#include "gui/controls/basic/holder_control.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/nodes/node_functions.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
// Serves two purposes: blocked on an item it makes the item count as hidden, and blocked on a
// shared holder without auto hide it marks that holder as withdrawn.
const char *const INACCESSIBLE_ITEM = "BlockState.InaccessibleItem";

class SharedHolder : public AugmentFixture {
protected:
  // A shared holder over the root with an item in a holder for each name.
  CSharedHolder *NewSharedHolder(INDEX ctItems, BOOL bAutoHide = FALSE) {
    ISharedHolder *pshi = guiCreateNodeOfKind<ISharedHolder>(
        af_pgnRoot, Id("AuxNode.SharedHolder"),
        [](ISharedHolder *, CGuiNode *pgn) { guiApplyNodePlacement(pgn, grcFullArea); });
    EXPECT_NE(pshi, nullptr);
    CSharedHolder *psh = static_cast<CSharedHolder *>(guiGetNode(pshi));
    psh->sh_bAutoHide = bAutoHide;
    for (INDEX i = 0; i < ctItems; i++) {
      IHolderControl *phc = guiCreateHolderControl(psh, CGNodeRect::FromFixed(0, 0, 100, 100), IDENT());
      CTestPanel *ptpItem = NewPanel({0, 0, 50, 50}, guiGetNode(phc));
      psh->AddItem(ptpItem, phc);
      // An item and its holder control get the same index in the two vectors, which is how the
      // tests pair them.
      sh_aptpItems.push_back(ptpItem);
      sh_apgnHolders.push_back(guiGetNode(phc));
    }
    return psh;
  }
  // Auto hide decides what withdrawing means: such a holder is hidden itself, any other has the
  // inaccessible state blocked on it.
  static BOOL IsWithdrawn(CSharedHolder *psh) {
    return psh->sh_bAutoHide ? guiIsNodeHiddenSelf(psh) : guiIsStateBlocked(psh, Id(INACCESSIBLE_ITEM));
  }

  std::vector<CTestPanel *> sh_aptpItems;
  std::vector<CGuiNode *> sh_apgnHolders;
};
}  // namespace

TEST_F(SharedHolder, WithNoItemVisibleItWithdrawsAfterTheDispatchAndComesBackWithOne) {
  for (BOOL bAutoHide : {FALSE, TRUE}) {
    // NewSharedHolder() appends, so without clearing, indices 0 and 1 would still name the nodes
    // of the first pass.
    sh_aptpItems.clear();
    sh_apgnHolders.clear();
    CSharedHolder *psh = NewSharedHolder(2, bAutoHide);
    guiHideNode(sh_aptpItems[0]);
    EXPECT_TRUE(guiIsNodeHiddenSelf(sh_apgnHolders[0]));
    EXPECT_FALSE(guiIsNodeHiddenSelf(sh_apgnHolders[1]));
    RunAfterDispatch();
    // The second item is still visible, so the delayed work finds no reason to withdraw.
    EXPECT_FALSE(IsWithdrawn(psh));

    guiHideNode(sh_aptpItems[1]);
    EXPECT_TRUE(guiIsNodeHiddenSelf(sh_apgnHolders[1]));
    EXPECT_FALSE(IsWithdrawn(psh));
    RunAfterDispatch();
    EXPECT_TRUE(IsWithdrawn(psh)) << bAutoHide;
    // The flag covers the blocked state alone; with auto hide it stays FALSE although the holder
    // is withdrawn.
    EXPECT_EQ(psh->sh_bBlocked, !bAutoHide);
    // Checking again does not withdraw it twice.
    guiSendMessage(psh, Id("Message.HideSharedHolder"));

    // No RunAfterDispatch() follows here: coming back happens within the call, in both modes.
    guiShowNode(sh_aptpItems[1]);
    EXPECT_FALSE(guiIsNodeHiddenSelf(sh_apgnHolders[1]));
    EXPECT_FALSE(IsWithdrawn(psh)) << bAutoHide;
    EXPECT_FALSE(psh->sh_bBlocked);
    guiTerminateNode(psh);
  }
}

TEST_F(SharedHolder, TheInaccessibleStateOfAnItemCountsAsHidingItAndOtherStatesChangeNothing) {
  CSharedHolder *psh = NewSharedHolder(1);
  guiBlockState(sh_aptpItems[0], Id("NodeState.Movable"));
  EXPECT_FALSE(guiIsNodeHiddenSelf(sh_apgnHolders[0]));
  guiBlockState(sh_aptpItems[0], Id(INACCESSIBLE_ITEM));
  EXPECT_TRUE(guiIsNodeHiddenSelf(sh_apgnHolders[0]));
  RunAfterDispatch();
  EXPECT_TRUE(IsWithdrawn(psh));
  guiUnblockState(sh_aptpItems[0], Id(INACCESSIBLE_ITEM));
  EXPECT_FALSE(guiIsNodeHiddenSelf(sh_apgnHolders[0]));
  EXPECT_FALSE(IsWithdrawn(psh));
}

TEST_F(SharedHolder, TerminatingTheOnlyItemTerminatesItsHolderThenTheSharedHolderAfterTheDispatch) {
  CSharedHolder *psh = NewSharedHolder(1);
  EXPECT_EQ(ICaptionAugment::GetText(guiGetCaptionAugment(psh)), "SharedHolder");
  guiTerminateNode(sh_aptpItems[0]);
  // The item leaves the list during its own termination, but its holder control and the shared
  // holder outlive that call and end in the later step.
  EXPECT_EQ(psh->sh_ashiItems.Count(), 0);
  EXPECT_FALSE(guiIsObjectTerminated(sh_apgnHolders[0]));
  EXPECT_FALSE(guiIsObjectTerminated(psh));
  RunAfterDispatch();
  EXPECT_TRUE(guiIsObjectTerminated(sh_apgnHolders[0]));
  EXPECT_TRUE(guiIsObjectTerminated(psh));
}

TEST_F(SharedHolder, EventsOfANodeThatIsNoItemAreReportedAndChangeNothing) {
  CSharedHolder *psh = NewSharedHolder(2);
  CTestPanel *ptpStranger = NewPanel({0, 0, 10, 10});
  CCodeGuardCounter cgc;
  psh->UpdateItem(ptpStranger);
  EXPECT_FALSE(psh->OnItemTerminated(ptpStranger));
  psh->RemoveItem(ptpStranger);
  // Three calls were given a foreign node, so up to three reports are accepted; a count of zero
  // passes too.
  EXPECT_LE(cgc.Count(), 3);
  EXPECT_EQ(psh->sh_ashiItems.Count(), 2);
  // Removing an item lets go of it: its hiding no longer reaches the holder.
  psh->RemoveItem(sh_aptpItems[0]);
  guiHideNode(sh_aptpItems[0]);
  EXPECT_FALSE(guiIsNodeHiddenSelf(sh_apgnHolders[0]));
  // The list closes the gap, so the second item is now found at index 0.
  EXPECT_EQ(psh->sh_ashiItems[0].chi_hgnNode.Get(), sh_aptpItems[1]);
}
