/*
 * Checks how draw ports are cut out of one another, how their checksum reacts to a change, and how
 * the port stack saves and restores the current port with its matrices. A bare 100 x 100 canvas
 * without a window is enough, since the fake table receives the calls. Begin pushes the current
 * state before setting the new port and End pops it, so the two have to be paired; the last test
 * leaves the popping to script objects instead.
 */
#include "platform/gfx/draw_port.h"

#include "core/meta/types/type_glue.h"
#include "tests/platform/gfx/fake_gfx_table.h"

#include <gtest/gtest.h>

namespace {
class DrawPortTest : public ::testing::Test {
protected:
  ScopedFakeGfxTable dpt_sft;
  CCanvas dpt_cv;

  void SetUp(void) override {
    dpt_cv.cv_pixWidth = 100;
    dpt_cv.cv_pixHeight = 100;
  }
  static Box2l Rect(const CDrawPort &dp) { return {dp.dp_pixLeft, dp.dp_pixTop, dp.dp_pixRight, dp.dp_pixBottom}; }
  static Box2l Scissor(const CDrawPort &dp) {
    return {dp.dp_pixScissorLeft, dp.dp_pixScissorTop, dp.dp_pixScissorRight, dp.dp_pixScissorBottom};
  }
};
}  // namespace

TEST_F(DrawPortTest, SubPorts) {
  const CDrawPort dpParent(&dpt_cv);
  struct Case {
    Box2l boxAsked, boxRect, boxScissor;
  } acase[] = {
      // Partly outside: the rectangle stays, the scissor is cut.
      {{90, 90, 120, 130}, {90, 90, 120, 130}, {90, 90, 100, 100}},
      // Wholly right of the scissor: empty on its right edge.
      {{150, 10, 170, 20}, {100, 10, 170, 20}, {100, 10, 100, 20}},
      // Corners in any order.
      {{10, 10, 0, 0}, {0, 0, 10, 10}, {0, 0, 10, 10}},
  };
  for (const Case &c : acase) {
    CDrawPort dp;
    dp.InitSubPortFromBox(dpParent, c.boxAsked);
    EXPECT_EQ(dp.dp_pcvCanvas, &dpt_cv);
    EXPECT_EQ(Rect(dp), c.boxRect) << c.boxAsked.x0;
    // In the second case the asked left edge 150 is pulled back to 100 in both rectangles, so the
    // scissor runs from 100 to 100 and is not inverted.
    EXPECT_EQ(Scissor(dp), c.boxScissor) << c.boxAsked.x0;
  }
  // A sub-port of a sub-port is placed by its parent's origin.
  CDrawPort dpChild, dpGrandChild;
  dpChild.InitSubPort(dpParent, 20, 30, 60, 70);
  dpGrandChild.InitSubPort(dpChild, 5, 5, 100, 10);
  // The child starts at (20, 30), so 5, 5 becomes 25, 35 and the right edge 100 becomes 120; the
  // child's own scissor then cuts that to 60.
  EXPECT_EQ(Rect(dpGrandChild), (Box2l{25, 35, 120, 40}));
  EXPECT_EQ(Scissor(dpGrandChild), (Box2l{25, 35, 60, 40}));
}

TEST_F(DrawPortTest, ContentRectKeepsTheScissor) {
  CDrawPort dp;
  dp.InitSubPort(CDrawPort(&dpt_cv), 10, 10, 50, 50);
  dp.SetContentRect(-20, -30, 180, 170);
  // The content is given relative to the port's origin (10, 10): -20 becomes -10 and 180 becomes
  // 190.
  EXPECT_EQ(Rect(dp), (Box2l{-10, -20, 190, 180}));
  EXPECT_EQ(Scissor(dp), (Box2l{10, 10, 50, 50}));
}

TEST_F(DrawPortTest, ChecksumFollowsEveryField) {
  const CDrawPort dp(&dpt_cv);
  CDrawPort dpCopy = dp;
  EXPECT_EQ(dp.GetStateCRC(), dpCopy.GetStateCRC());
  PIX CDrawPort::*appix[] = {&CDrawPort::dp_pixLeft,         &CDrawPort::dp_pixTop,
                             &CDrawPort::dp_pixRight,        &CDrawPort::dp_pixBottom,
                             &CDrawPort::dp_pixScissorLeft,  &CDrawPort::dp_pixScissorTop,
                             &CDrawPort::dp_pixScissorRight, &CDrawPort::dp_pixScissorBottom};
  for (PIX CDrawPort::*ppix : appix) {
    CDrawPort dpChanged = dp;
    dpChanged.*ppix += 1;
    EXPECT_NE(dpChanged.GetStateCRC(), dp.GetStateCRC());
  }
  CCanvas cvOther;
  dpCopy.dp_pcvCanvas = &cvOther;
  EXPECT_NE(dpCopy.GetStateCRC(), dp.GetStateCRC());
  dpCopy.Clear();
  EXPECT_EQ(Rect(dpCopy), (Box2l{0, 0, 0, 0}));
  EXPECT_EQ(dpCopy.dp_pcvCanvas, nullptr);
}

TEST_F(DrawPortTest, DestroyingTheCurrentPortMakesTheNextSetApplyAgain) {
  CDrawPort *pdp = new CDrawPort(&dpt_cv);
  // Taken before the delete, so that the later port has the same state as the destroyed one.
  const CDrawPort dpCopy = *pdp;
  gfxSetDrawPort(pdp);
  delete pdp;
  EXPECT_EQ(gfxGetCurrentDrawPort(), nullptr);
  CDrawPort dpAgain = dpCopy;
  gfxSetDrawPort(&dpAgain);
  // Comparing states alone would let the second set be skipped as a repeat and leave this at 1.
  EXPECT_EQ(Fake().fgc_ctSetDrawPort, 2);
  EXPECT_EQ(gfxGetCurrentDrawPort(), &dpAgain);
}

TEST_F(DrawPortTest, PushAndPopRestorePortAndMatrices) {
  CDrawPort dp(&dpt_cv);
  // Without a current port nothing is saved but the port.
  gfxPushDrawPortState();
  gfxBeginDrawPort(&dp, TRUE);
  EXPECT_EQ(gfxGetCurrentDrawPort(), &dp);
  ASSERT_EQ(Fake().fgc_amProjections.size(), 1u);
  // Maps pixel (0, 0) to (-1, 1) and (100, 100) to (1, -1): x / 50 - 1 and 1 - y / 50.
  const Matrix44f mPixel = {{2.0f / 100, 0, 0, -1, 0, -2.0f / 100, 0, 1, 0, 0, 2, -1, 0, 0, 0, 1}};
  EXPECT_EQ(Fake().fgc_amProjections[0], mPixel);
  const Matrix34f mView = {{1, 0, 0, 4, 0, 1, 0, 5, 0, 0, 1, 6}};
  gfxSetViewMatrix(mView);
  CDrawPort dpInner;
  dpInner.InitSubPort(dp, 10, 10, 20, 20);
  gfxBeginDrawPort(&dpInner, TRUE);
  EXPECT_EQ(gfx_mView, MTH_IDENTITY34);
  gfxEndDrawPort();
  EXPECT_EQ(gfxGetCurrentDrawPort(), &dp);
  EXPECT_EQ(gfx_mView, mView);
  // The viewer position follows the restored view: undoing the shift by (4, 5, 6) gives its
  // negative.
  EXPECT_EQ(gfx_vViewerPosition, (Vector3f{-4, -5, -6}));
  EXPECT_EQ(Fake().fgc_amProjections.back(), mPixel);
  gfxEndDrawPort();
  EXPECT_EQ(gfxGetCurrentDrawPort(), nullptr);
  const size_t ctProjections = Fake().fgc_amProjections.size();
  // The first pop takes the state pushed at the start, the second finds the stack empty and
  // changes nothing.
  gfxPopDrawPortState();
  gfxPopDrawPortState();
  EXPECT_EQ(gfxGetCurrentDrawPort(), nullptr);
  EXPECT_EQ(gfxGetDrawPortStackDepth(), 0);
  EXPECT_EQ(Fake().fgc_amProjections.size(), ctProjections);
}

TEST_F(DrawPortTest, ScriptCurrentDrawPortsPopOnceEach) {
  CDrawPort dp(&dpt_cv);
  for (INDEX i = 0; i < 4; i++) gfxBeginDrawPort(&dp, FALSE);
  using Glue = QuorvelEngine::MetaGlue<CScriptCurrentDrawPort>;
  CMetaPointer mp = Glue::New(nullptr, 3);
  ASSERT_NE(mp.mp_pvObject, nullptr);
  Glue::Delete(nullptr, mp.mp_pvObject, 3);
  // Creation pushes nothing; deleting three objects pops three of the four states. The count of -1
  // below stands for a single object and pops one.
  EXPECT_EQ(gfxGetDrawPortStackDepth(), 1);
  CMetaPointer mpOne = Glue::New(nullptr, -1);
  Glue::Delete(nullptr, mpOne.mp_pvObject, -1);
  EXPECT_EQ(gfxGetDrawPortStackDepth(), 0);
}
