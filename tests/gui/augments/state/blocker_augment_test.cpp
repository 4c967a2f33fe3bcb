/*
 * Checks the blocker augment, which counts the blocks laid on named states of a node and announces
 * when a state becomes blocked or free. The tests go through the guiBlockState family of
 * functions, listen to the messages on a test panel and then read the entry list in the
 * implementation. The augment appears with the first block, not with a query.
 */
#include <gtest/gtest.h>

#include "gui/augments/augment_family.h"
#include "gui/augments/state/blocker_augment.h"
#include "gui/core/gui_registries.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
class Blocker : public AugmentFixture {
protected:
  // The panel records just the messages named here, so tp_astrHeard holds nothing but block and
  // unblock announcements.
  CTestPanel *Watching(void) {
    return NewPanel({0, 0, 10, 10}, nullptr, {"Message.StateBlocked", "Message.StateUnblocked"});
  }
};
}  // namespace

TEST_F(Blocker, BlocksAreCountedAndTheEntryStays) {
  CTestPanel *ptp = Watching();
  const IDENT idMovable = Id("NodeState.Movable");
  EXPECT_FALSE(guiIsStateBlocked(ptp, idMovable));
  EXPECT_EQ(guiGetBlockerAugment(ptp), nullptr);  // asking creates nothing
  // The count runs 1, 2, 1 and, after the last unblock, 0. Messages go out on the steps from 0 to
  // 1 and from 1 to 0, so four calls give two messages.
  guiBlockState(ptp, idMovable);
  guiBlockState(ptp, idMovable);
  guiUnblockState(ptp, idMovable);
  EXPECT_TRUE(guiIsStateBlocked(ptp, idMovable));
  guiUnblockState(ptp, idMovable);
  EXPECT_FALSE(guiIsStateBlocked(ptp, idMovable));
  EXPECT_EQ(ptp->tp_astrHeard, (std::vector<std::string>{"Message.StateBlocked(NodeState.Movable)",
                                                         "Message.StateUnblocked(NodeState.Movable)"}));
  CBlockerAugment *pba = guiAugmentOf<CBlockerAugment>(guiGetBlockerAugment(ptp));
  ASSERT_NE(pba, nullptr);
  ASSERT_EQ(pba->ba_absStates.Count(), 1);
  EXPECT_EQ(pba->ba_absStates[0].bs_idState, idMovable);
  // The entry is kept at count 0 and used again by the next block, so the list grows with the
  // number of different states and not with the number of blocks.
  EXPECT_EQ(pba->ba_absStates[0].bs_ctBlockCount, 0);
  // Blocked again, it is told again.
  guiBlockState(ptp, idMovable);
  EXPECT_EQ(ptp->Heard("Message.StateBlocked"), 2);
  EXPECT_EQ(pba->ba_absStates.Count(), 1);
}

TEST_F(Blocker, WrongUnblocksReportAndSendNothing) {
  CTestPanel *ptp = Watching();
  {
    CCodeGuardCounter cgc;
    // Nothing has been blocked on this node, so there is no augment to ask; the call must cope
    // with that.
    guiUnblockState(ptp, Id("NodeState.ForbidenBorders"));  // no augment yet
    EXPECT_LE(cgc.Count(), 1);
  }
  guiBlockState(ptp, Id("NodeState.ForbidenTitleBar"));
  // Drops the announcement of the valid block above, so whatever is heard from here on comes from
  // a wrong call.
  ptp->tp_astrHeard.clear();
  for (const char *strState : {"NodeState.ForbidenBorders", ""}) {
    SCOPED_TRACE(strState);
    CCodeGuardCounter cgc;
    guiUnblockState(ptp, Id(strState));
    EXPECT_LE(cgc.Count(), 1);
  }
  {
    CCodeGuardCounter cgc;
    // An empty identifier is neither stored nor seen as blocked; the single entry counted at the
    // end confirms it.
    guiBlockState(ptp, IDENT());
    EXPECT_FALSE(IBlockerAugment::IsStateBlocked(guiGetBlockerAugment(ptp), IDENT()));
    EXPECT_LE(cgc.Count(), 2);
  }
  EXPECT_TRUE(ptp->tp_astrHeard.empty());
  // The wrong calls must not have lowered the count of the state that is really blocked.
  EXPECT_TRUE(guiIsStateBlocked(ptp, Id("NodeState.ForbidenTitleBar")));
  EXPECT_EQ(guiAugmentOf<CBlockerAugment>(guiGetBlockerAugment(ptp))->ba_absStates.Count(), 1);
}

TEST_F(Blocker, ControlsWithoutCaptionsBlockTheCaptionStateWhenCreated) {
  const IDENT idCaption = Id("NodeState.ForbidenCaption");
  for (const char *strType : {"Control.GraphHolder", "Control.GraphInvoker"}) {
    CTestPanel *ptp = Watching();
    const GuiControlType *pgct = guiFindControlType(Id(strType));
    ASSERT_NE(pgct, nullptr) << strType;
    // The hook is called directly on a plain test panel, so the block can come only from the
    // control type's own creation step.
    pgct->gct_pfPostCreate(Id(strType), ptp);
    EXPECT_TRUE(guiIsStateBlocked(ptp, idCaption)) << strType;
  }
  CTestPanel *ptpPlain = Watching();
  // The counterpart: the base control's hook leaves the caption state free, so the block is not
  // something that all controls get.
  guiFindControlType(Id("Control.Base"))->gct_pfPostCreate(Id("Control.Base"), ptpPlain);
  EXPECT_FALSE(guiIsStateBlocked(ptpPlain, idCaption));
}
