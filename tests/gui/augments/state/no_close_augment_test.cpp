/*
 * Tests an augment that turns closing a node into hiding it: guiCloseNode then answers FALSE and
 * the node lives on. Once the augment is inactive or detached, the same call answers TRUE.
 */
#include <gtest/gtest.h>

#include "gui/augments/state/no_close_augment.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/nodes/node_functions.h"
#include "tests/gui/augments/augment_fixture.h"

namespace {
class NoClose : public AugmentFixture {};
}  // namespace

TEST_F(NoClose, ClosingHidesTheNodeAndKeepsItAndAgainWhileHiddenIsStillConsumed) {
  CTestPanel *ptp = NewPanel(Box2l(0, 0, 50, 50));
  ASSERT_NE(guiAddNoCloseAugment(ptp), nullptr);
  EXPECT_FALSE(guiCloseNode(ptp, FALSE));
  EXPECT_FALSE(guiIsNodeTerminated(ptp));
  EXPECT_TRUE(guiIsNodeHiddenSelf(ptp));
  EXPECT_FALSE(guiCloseNode(ptp, FALSE));
  EXPECT_FALSE(guiIsNodeTerminated(ptp));
  EXPECT_TRUE(guiIsNodeHiddenSelf(ptp));
}

TEST_F(NoClose, AnInactiveAugmentLetsTheCloseGoOn) {
  CTestPanel *ptp = NewPanel(Box2l(0, 0, 50, 50));
  INoCloseAugment *pnca = guiAddNoCloseAugment(ptp);
  ASSERT_NE(pnca, nullptr);
  // The flag belongs to the implementation behind the returned interface, hence the cast.
  static_cast<CNoCloseAugment *>(guiGetObjectImpl(pnca))->nca_bActive = FALSE;
  EXPECT_TRUE(guiCloseNode(ptp, FALSE));
}

TEST_F(NoClose, ANodeUnderAHiddenParentIsHiddenItselfAndADetachedAugmentLetsCloseGoOn) {
  CTestPanel *ptpParent = NewPanel(Box2l(0, 0, 100, 100));
  CTestPanel *ptp = NewPanel(Box2l(0, 0, 50, 50), ptpParent);
  INoCloseAugment *pnca = guiAddNoCloseAugment(ptp);
  ASSERT_NE(pnca, nullptr);
  guiHideNode(ptpParent);
  // Hiding the parent leaves the child's own hidden state alone, so when that state is set after
  // the close, the close must have set it.
  ASSERT_FALSE(guiIsNodeHiddenSelf(ptp));
  EXPECT_FALSE(guiCloseNode(ptp, FALSE));
  EXPECT_TRUE(guiIsNodeHiddenSelf(ptp));
  guiDetachAugment(ptp, guiGetObjectAugmentImpl(pnca));
  EXPECT_TRUE(guiCloseNode(ptp, FALSE));
  // Detached, it is ours to end.
  guiTerminateObject(guiGetObjectAugmentImpl(pnca));
}
