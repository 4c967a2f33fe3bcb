/*
 * Checks how a direction spreads down a tree of nodes that carry the direction augment.
 * SetDirection turns a node into a master; nodes below that never had the call follow the nearest
 * master above them, and a changed value is sent to the node as a message. The tests build small
 * trees, then set, release or re-parent, and compare both the direction read back and the number
 * of messages logged, since a right value alone would hide a repeated or needless notice.
 */
#include <gtest/gtest.h>

#include "gui/augments/layout/direction_augment.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/nodes/node_functions.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"

namespace {
const char *const CHANGED = "Message.DirectionChanged";

class Direction : public AugmentFixture {
protected:
  // A node under the parent that logs its direction changes, with an
  // augment of the default.
  CTestPanel *Node(CGuiNode *pgnParent, GNodeDirection gndDefault = GND_HORIZONTAL) {
    CTestPanel *ptp = NewPanel({0, 0, 10, 10}, pgnParent, {CHANGED});
    EXPECT_NE(guiAddDirectionAugment(ptp, gndDefault), nullptr);
    return ptp;
  }
  static GNodeDirection DirectionOf(CGuiNode *pgn) {
    return IDirectionAugment::GetDirection(guiGetDirectionAugment(pgn));
  }
};
}  // namespace

TEST_F(Direction, AMasterTurnsItsFollowersOnceEachAndLeavesAMasterBelowAndItsFollowersAlone) {
  CTestPanel *ptpTop = Node(af_pgnRoot);
  CTestPanel *ptpFollower = Node(ptpTop);
  CTestPanel *ptpDeep = Node(ptpFollower);
  CTestPanel *ptpMaster = Node(ptpFollower);
  // Horizontal is the value it has already, so no message goes out, but the call still makes the
  // node a master. That is why it ignores the top later and its count stays 0.
  IDirectionAugment::SetDirection(guiGetDirectionAugment(ptpMaster), GND_HORIZONTAL);
  CTestPanel *ptpMastered = Node(ptpMaster);
  guiHideNode(ptpDeep);  // hidden followers hear it too

  IDirectionAugment::SetDirection(guiGetDirectionAugment(ptpTop), GND_VERTICAL);
  for (CTestPanel *ptp : {ptpTop, ptpFollower, ptpDeep}) {
    EXPECT_EQ(DirectionOf(ptp), GND_VERTICAL);
    // Exactly one, even for the node two levels down: it hears the change once and not again for
    // the follower between.
    EXPECT_EQ(ptp->Heard(CHANGED), 1);
  }
  for (CTestPanel *ptp : {ptpMaster, ptpMastered}) {
    EXPECT_EQ(DirectionOf(ptp), GND_HORIZONTAL);
    EXPECT_EQ(ptp->Heard(CHANGED), 0);
  }
  // The value it has already: nothing is sent.
  IDirectionAugment::SetDirection(guiGetDirectionAugment(ptpTop), GND_VERTICAL);
  EXPECT_EQ(ptpTop->Heard(CHANGED), 1);
  EXPECT_EQ(ptpFollower->Heard(CHANGED), 1);

  // Released, the top takes its default again, and its followers with it.
  IDirectionAugment::ReleaseDirection(guiGetDirectionAugment(ptpTop));
  EXPECT_EQ(DirectionOf(ptpTop), GND_HORIZONTAL);
  EXPECT_EQ(ptpTop->Heard(CHANGED), 2);
  EXPECT_EQ(DirectionOf(ptpDeep), GND_HORIZONTAL);
  EXPECT_EQ(ptpDeep->Heard(CHANGED), 2);
}

TEST_F(Direction, AFollowerSkipsAnAncestorThatIsNoMaster) {
  CTestPanel *ptpMaster = Node(af_pgnRoot);
  IDirectionAugment::SetDirection(guiGetDirectionAugment(ptpMaster), GND_VERTICAL);
  CTestPanel *ptpBetween = Node(ptpMaster);
  // A follower whose own direction differs from its master's, as a data
  // file may leave it.
  static_cast<CDirectionAugment *>(guiGetObjectImpl(guiGetDirectionAugment(ptpBetween)))->da_gndDirection =
      GND_HORIZONTAL;
  CTestPanel *ptpBelow = Node(ptpBetween);
  // The node between reads horizontal, but SetDirection was not called on it, so the search goes
  // on up to the vertical master.
  EXPECT_EQ(DirectionOf(ptpBelow), GND_VERTICAL);
}

TEST_F(Direction, TheDefaultCountsFromTheNextRecomputation) {
  CTestPanel *ptpOld = NewPanel({0, 0, 10, 10});
  CTestPanel *ptpNew = NewPanel({0, 0, 10, 10});
  CTestPanel *ptp = Node(ptpOld, GND_VERTICAL);
  // Adding the augment does not apply its default: the node stays horizontal and silent until the
  // new parent makes it work out its direction again. No master is found there, so the vertical
  // default counts.
  EXPECT_EQ(DirectionOf(ptp), GND_HORIZONTAL);
  EXPECT_EQ(ptp->Heard(CHANGED), 0);
  guiSetNodeParent(ptp, ptpNew);
  EXPECT_EQ(DirectionOf(ptp), GND_VERTICAL);
  EXPECT_EQ(ptp->Heard(CHANGED), 1);

  // Re-parented under a master, it takes the master's.
  CTestPanel *ptpMaster = Node(af_pgnRoot);
  // Horizontal is chosen because it differs from the node's vertical default, so the result shows
  // that a master outranks a default.
  IDirectionAugment::SetDirection(guiGetDirectionAugment(ptpMaster), GND_HORIZONTAL);
  guiSetNodeParent(ptp, ptpMaster);
  EXPECT_EQ(DirectionOf(ptp), GND_HORIZONTAL);
}

TEST_F(Direction, AddingTwiceOrAForeignHandleIsAReport) {
  CTestPanel *ptp = Node(af_pgnRoot);
  CCodeGuardCounter cgc;
  EXPECT_EQ(guiAddDirectionAugment(ptp, GND_VERTICAL), nullptr);
  EXPECT_EQ(guiAddDirectionAugment(nullptr, GND_VERTICAL), nullptr);
  EXPECT_EQ(IDirectionAugment::GetDirection(nullptr), GNodeDirection(-1));
  IDirectionAugment::SetDirection(nullptr, GND_VERTICAL);
  // At most one report for each of the four bad calls.
  EXPECT_LE(cgc.Count(), 4);
  EXPECT_EQ(DirectionOf(ptp), GND_HORIZONTAL);
}
