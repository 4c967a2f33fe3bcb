/*
 * Tests two separate augments: the one that lets a node take the mouse hover, and the one that
 * tells the layout how wide a node is to be. The hover tests move the mouse over nested nodes and
 * look at the hovered node and the logged messages. The size tests lay out a row of three siblings
 * and compare the widths, or read a hint back through its getters.
 */
#include "gui/augments/activation/hover_augment.h"
#include "gui/augments/state/locker_augment.h"
#include "gui/augments/layout/size_hint_augment.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/nodes/node_coords.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "tests/gui/augments/activation/activation_fixture.h"
#include "tests/support/code_guard_counter.h"

namespace {
class Hover : public ActivationFixture {
protected:
  CTestPanel *Hoverable(const char *strName, const Box2l &box, CGuiNode *pgnParent = nullptr) {
    CTestPanel *ptp = Node(strName, box, pgnParent);
    // An ASSERT would not compile here, because it returns without a value from a function that
    // has to return one; a failed add is reported and the test goes on.
    EXPECT_NE(guiAddHoverAugment(ptp), nullptr);
    return ptp;
  }
  static INDEX ChildCount(CGuiNode *pgn) {
    CStaticStackArray<CGuiNode *> apgn;
    guiGetChildren(pgn, apgn);
    return apgn.Count();
  }
};

class SizeHint : public ActivationFixture {
protected:
  // Three composed siblings in a row of the width: a fixed 100 and the two
  // weights; their laid-out widths.
  std::vector<SLONG> Row(SLONG slWidth, FLOAT fWeightB, FLOAT fWeightC) {
    CTestPanel *ptpRow = NewPanel({0, 0, slWidth, 20});
    std::vector<CGuiNode *> apgn;
    for (INDEX i = 0; i < 3; i++) {
      CTestPanel *ptp = NewPanel({0, 0, 1, 1}, ptpRow);
      guiApplyNodePlacement(ptp, grcComposed);
      apgn.push_back(ptp);
    }
    guiAddSizeHintAugment(apgn[0], 100);
    ISizeHintAugment::SetWeighted(guiAddSizeHintAugment(apgn[1], 0), fWeightB);
    ISizeHintAugment::SetWeighted(guiAddSizeHintAugment(apgn[2], 0), fWeightC);
    guiRunResizePass();
    std::vector<SLONG> aslWidths;
    for (CGuiNode *pgn : apgn) {
      Box2l box;
      guiGetNodeAbsoluteBox(box, pgn);
      aslWidths.push_back(box.x1 - box.x0);
    }
    return aslWidths;
  }
};
}  // namespace

TEST_F(Hover, TheButtonLosesTheHoverBeforeItsPanelGainsIt) {
  CTestPanel *ptpPanel = Hoverable("Panel", {0, 0, 200, 200});
  CTestPanel *ptpButton = Hoverable("Button", {10, 10, 60, 40}, ptpPanel);
  MoveTo({20, 20});
  EXPECT_EQ(guiGetHoveredNode(), ptpButton);
  af_astrLog.clear();
  EXPECT_EQ(guiUpdateHover(), ptpButton);  // no change, no message
  EXPECT_TRUE(af_astrLog.empty());
  MoveTo({100, 100});
  EXPECT_EQ(guiGetHoveredNode(), ptpPanel);
  EXPECT_EQ(af_astrLog,
            (std::vector<std::string>{"Button:Message.HoverStatusLost", "Panel:Message.HoverStatusGained"}));
  // Outside every hoverable node nothing is hovered.
  MoveTo({500, 500});
  EXPECT_EQ(guiGetHoveredNode(), nullptr);
}

TEST_F(Hover, ALockedNodeIsSkippedForItsUnlockedAncestor) {
  CTestPanel *ptpPanel = Hoverable("Panel", {0, 0, 200, 200});
  CTestPanel *ptpButton = Hoverable("Button", {10, 10, 60, 40}, ptpPanel);
  CTestPanel *ptpPlain = Node("Plain", {5, 5, 30, 30}, ptpButton);  // no hover augment of its own
  guiLockNodeInGroup(ptpButton, Id("LockGroup.DisableState"));
  // The node under the mouse is Plain, so the search climbs from it past the locked button to the
  // panel.
  MoveTo({20, 20});
  EXPECT_EQ(guiGetHoveredNode(), ptpPanel);
  guiUnlockNodeInGroup(ptpButton, Id("LockGroup.DisableState"));
  // The mouse moves by one pixel so that the hover is worked out again; the test says nothing of
  // what unlocking alone does.
  MoveTo({21, 21});
  EXPECT_EQ(guiGetHoveredNode(), ptpButton);
  (void)ptpPlain;
}

TEST_F(Hover, HidingTheHoveredNodeTakesTheHoverAtOnce) {
  CTestPanel *ptp = Hoverable("A", {0, 0, 100, 100});
  MoveTo({20, 20});
  ASSERT_EQ(guiGetHoveredNode(), ptp);
  // No mouse move and no guiUpdateHover follows: hiding must clear the hover by itself.
  guiHideNode(ptp);
  EXPECT_EQ(guiGetHoveredNode(), nullptr);
  EXPECT_EQ(Logged("A:Message.HoverStatusLost").size(), 1u);
  // Terminating the hovered node does the same.
  CTestPanel *ptpB = Hoverable("B", {200, 0, 300, 100});
  MoveTo({220, 20});
  ASSERT_EQ(guiGetHoveredNode(), ptpB);
  guiTerminateNode(ptpB);
  EXPECT_EQ(guiGetHoveredNode(), nullptr);
}

TEST_F(Hover, TogglingThePreviewTwiceLeavesNothing) {
  CTestPanel *ptp = Hoverable("A", {0, 0, 100, 100});
  MoveTo({20, 20});
  // Counted before the preview is turned on, so that children the node already has are not taken
  // for leftovers.
  const INDEX ctChildren = ChildCount(ptp);
  guiToggleHoveredNodePreview();
  EXPECT_TRUE(guiIsHoveredNodePreviewOn());
  guiToggleHoveredNodePreview();
  EXPECT_FALSE(guiIsHoveredNodePreviewOn());
  EXPECT_EQ(ChildCount(ptp), ctChildren);
}

TEST_F(Hover, TheHoveredControlIsTheHoveredNodeWhenItIsAControl) {
  CTestPanel *ptpPanel = Hoverable("Panel", {0, 0, 200, 200});
  CTestControl *ptc = Control("Control", {10, 10, 60, 40}, ptpPanel);
  guiAddHoverAugment(ptc);
  MoveTo({20, 20});
  EXPECT_EQ(guiGetHoveredControl(), ptc);
  MoveTo({100, 100});
  EXPECT_EQ(guiGetHoveredNode(), ptpPanel);
  EXPECT_EQ(guiGetHoveredControl(), nullptr);
}

TEST_F(SizeHint, FixedAndWeightedSiblingsShareTheRow) {
  // The fixed 100 comes off first. The remaining 400 are split by 1 and 3 over a sum of 4, which
  // gives 100 and 300.
  EXPECT_EQ(Row(500, 1.0f, 3.0f), (std::vector<SLONG>{100, 100, 300}));
}

TEST_F(SizeHint, WeightedSiblingsGetNothingOfATooShortRow) {
  // 80 less the fixed 100 leaves -20, which counts as nothing to share; the fixed sibling keeps
  // its 100 and sticks out of the row.
  EXPECT_EQ(Row(80, 1.0f, 3.0f), (std::vector<SLONG>{100, 0, 0}));
}

// The weights add up to 0 while 400 are left over; that space stays unused and must not lead to a
// division by zero.
TEST_F(SizeHint, WeightsOfZeroGiveZero) { EXPECT_EQ(Row(500, 0.0f, 0.0f), (std::vector<SLONG>{100, 0, 0})); }

TEST_F(SizeHint, AHintKeepsWhatItsOtherKindStored) {
  CTestPanel *ptp = NewPanel({0, 0, 10, 10});
  ISizeHintAugment *psha = guiAddSizeHintAugment(ptp, 0);
  EXPECT_EQ(ISizeHintAugment::GetType(psha), SHT_FIXED);
  EXPECT_EQ(ISizeHintAugment::GetFixedSize(psha), 0);
  ISizeHintAugment::SetFixed(psha, 40);
  ISizeHintAugment::SetWeighted(psha, 2.5f);
  EXPECT_EQ(ISizeHintAugment::GetWeight(psha), 2.5f);
  CCodeGuardCounter cgc;
  // A getter answers only for the kind the hint has at the moment and gives 0 for the other: 40
  // was set above, but since SetWeighted the fixed size reads 0.
  EXPECT_EQ(ISizeHintAugment::GetFixedSize(psha), 0);  // not fixed now
  ISizeHintAugment::SetFixed(psha, 40);
  EXPECT_EQ(ISizeHintAugment::GetWeight(psha), 0.0f);  // not weighted now
  EXPECT_LE(cgc.Count(), 2);
  ISizeHintAugment::SetWeighted(psha, 2.5f);
  EXPECT_EQ(ISizeHintAugment::GetWeight(psha), 2.5f);
  ISizeHintAugment::SetFixed(psha, 40);
  EXPECT_EQ(ISizeHintAugment::GetFixedSize(psha), 40);
  // A bad handle answers -1; a second augment is refused.
  EXPECT_EQ(ISizeHintAugment::GetType(nullptr), SizeHintType(-1));
  EXPECT_EQ(ISizeHintAugment::GetFixedSize(nullptr), -1);
  EXPECT_EQ(guiAddSizeHintAugment(ptp, 5), nullptr);
  EXPECT_EQ(guiGetSizeHintAugment(ptp), psha);
}
