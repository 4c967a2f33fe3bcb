/*
 * Checks two augments concerned with a node's logical size. The holder answers the message that
 * asks for the size by enlarging the proposal, passed by pointer, until it covers the visible
 * children. The tracker compares sizes at a resize and sends its notice one dispatch later, so its
 * tests run a resize pass first and RunAfterDispatch second. Between the two steps the node can
 * still change, which the hidden node test uses.
 */
#include <gtest/gtest.h>

#include "gui/augments/layout/holder_augment.h"
#include "gui/augments/layout/logical_tracker_augment.h"
#include "gui/core/gui_args.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"

namespace {
class HolderAugment : public AugmentFixture {};
class LogicalTracker : public AugmentFixture {};

// The proposal after the node heard "Message.CalculateLogicalSize" with the
// arguments given.
Vector2l Propose(CGuiNode *pgn, const CMetaPointer &mpBox, const CMetaPointer &mpSize, INDEX ctArguments = 2) {
  // The arguments are found by their position, box first and size second, in a frame of their own
  // that has to be popped after the send.
  guiPushArguments();
  if (ctArguments > 0) guiPushArgumentPointer(mpBox);
  if (ctArguments > 1) guiPushArgumentPointer(mpSize);
  guiSendMessage(pgn, IDENT::FromText("Message.CalculateLogicalSize"));
  guiPopArguments();
  // The result is read back through the caller's own pointer, so mpSize must point to a living
  // Vector2l even when fewer arguments are pushed.
  return *static_cast<Vector2l *>(mpSize.mp_pvObject);
}
}  // namespace

TEST_F(HolderAugment, TheLogicalSizeCoversTheVisibleChildren) {
  CTestPanel *ptp = NewPanel({0, 0, 100, 50});
  NewPanel({20, 10, 150, 40}, ptp);
  CTestPanel *ptpHidden = NewPanel({0, 0, 400, 300}, ptp);
  // At 400 by 300 this child would decide both dimensions if it counted.
  guiHideNode(ptpHidden);
  Vector2l vLogical;
  guiGetNodeLogicalSize(vLogical, ptp);
  EXPECT_EQ(vLogical.x, 100);
  ASSERT_NE(guiAddHolderAugment(ptp), nullptr);
  // The size was asked for once already, so the layout is invalidated before it is asked for again
  // with the augment in place.
  guiInvalidateNodeLayout(ptp);
  guiGetNodeLogicalSize(vLogical, ptp);
  // The child reaches to x 150, past the node's own 100, so the width grows. Its bottom at 40 lies
  // within the node's 50, so the height stays.
  EXPECT_EQ(vLogical.x, 150);
  EXPECT_EQ(vLogical.y, 50);
  // A proposal larger already stays.
  Box2l box = {0, 0, 100, 50};
  Vector2l vSize = {500, 60};
  const Vector2l vAfter =
      Propose(ptp, CMetaPointer(mdGetType<Box2l>(), &box), CMetaPointer(mdGetType<Vector2l>(), &vSize));
  EXPECT_EQ(vAfter.x, 500);
  EXPECT_EQ(vAfter.y, 60);
}

TEST_F(HolderAugment, MalformedArgumentsLeaveTheProposalUnchanged) {
  CTestPanel *ptp = NewPanel({0, 0, 100, 50});
  // Larger than the node and than the proposals below, so that a size written by mistake would
  // show.
  NewPanel({0, 0, 300, 300}, ptp);
  guiAddHolderAugment(ptp);
  Box2l box = {0, 0, 100, 50};
  Vector2l vOther = {0, 0};
  const struct {
    const char *strName;
    CMetaPointer mpBox;
    BOOL bSizeAsBox;
    INDEX ctArguments;
  } acase[] = {
      {"box of the wrong type", CMetaPointer(mdGetType<Vector2l>(), &vOther), FALSE, 2},
      {"null box", CMetaPointer(mdGetType<Box2l>(), nullptr), FALSE, 2},
      {"size of the wrong type", CMetaPointer(mdGetType<Box2l>(), &box), TRUE, 2},
      {"size missing", CMetaPointer(mdGetType<Box2l>(), &box), FALSE, 1},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strName);
    Vector2l vSize = {1, 2};
    // Starts with the same 1 and 2 as the proper size. Were a size written through this pointer in
    // spite of its type, the first edge would no longer be 1.
    Box2l boxAsSize = {1, 2, 0, 0};
    CCodeGuardCounter cgc;
    guiPushArguments();
    guiPushArgumentPointer(c.mpBox);
    if (c.ctArguments > 1) {
      guiPushArgumentPointer(c.bSizeAsBox ? CMetaPointer(mdGetType<Box2l>(), &boxAsSize)
                                          : CMetaPointer(mdGetType<Vector2l>(), &vSize));
    }
    // A malformed request also counts as not handled, so the send returns FALSE.
    EXPECT_FALSE(guiSendMessage(ptp, IDENT::FromText("Message.CalculateLogicalSize")));
    guiPopArguments();
    EXPECT_LE(cgc.Count(), 1);
    EXPECT_EQ(vSize.x, 1);
    EXPECT_EQ(vSize.y, 2);
    EXPECT_EQ(boxAsSize.x0, 1);
  }
}

TEST_F(LogicalTracker, TheFirstResizeReportsAChangeOneDispatchLater) {
  CTestPanel *ptp = NewPanel({0, 0, 100, 50}, nullptr, {"Message.LogicalSizeChanged"});
  ASSERT_NE(guiAddLogicalTrackerAugment(ptp), nullptr);
  guiRunResizePass();
  EXPECT_EQ(ptp->Heard("Message.LogicalSizeChanged"), 0);  // not within the dispatch
  RunAfterDispatch();
  EXPECT_EQ(ptp->Heard("Message.LogicalSizeChanged"), 1);
  // A resize that keeps the size tells nothing.
  guiInvalidateNodeLayout(ptp);
  guiRunResizePass();
  RunAfterDispatch();
  EXPECT_EQ(ptp->Heard("Message.LogicalSizeChanged"), 1);
  // Width 100 becomes 120: a real change, so the count goes from 1 to 2.
  guiSetNodePlacementBox(ptp, 0, 0, 120, 50);
  guiRunResizePass();
  RunAfterDispatch();
  EXPECT_EQ(ptp->Heard("Message.LogicalSizeChanged"), 2);
}

TEST_F(LogicalTracker, AHiddenNodeSwallowsTheNotice) {
  CTestPanel *ptp = NewPanel({0, 0, 100, 50}, nullptr, {"Message.LogicalSizeChanged"});
  ILogicalTrackerAugment *plta = guiAddLogicalTrackerAugment(ptp);
  guiRunResizePass();
  // Hidden before the notice goes out: it is swallowed, the size kept.
  guiHideNode(ptp);
  RunAfterDispatch();
  EXPECT_EQ(ptp->Heard("Message.LogicalSizeChanged"), 0);
  // The size is remembered although nobody heard of it. Showing the node again at 100 by 50
  // therefore finds no difference and the lost notice is not made up for.
  const Vector2l v = guiGetTypedImpl<CLogicalTrackerAugment>(plta)->lta_vLastLogicalSize;
  EXPECT_EQ(v.x, 100);
  EXPECT_EQ(v.y, 50);
  // Shown again at the same size, nothing follows.
  guiShowNode(ptp);
  guiRunResizePass();
  RunAfterDispatch();
  EXPECT_EQ(ptp->Heard("Message.LogicalSizeChanged"), 0);
}
