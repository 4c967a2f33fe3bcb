/*
 * Checks the state layer above the function table: blending, status queries, draw ports, programs,
 * matrix constants and scissor clipping. The fake table records the calls that arrive, so the
 * tests can tell a forwarded change from one that was skipped as redundant. The canvas is a bare
 * object with a size of 100 x 80 and needs no window.
 */
#include "platform/gfx/gfx_state.h"

#include "tests/platform/gfx/fake_gfx_table.h"

#include <gtest/gtest.h>

namespace {
class GfxStateTest : public ::testing::Test {
protected:
  ScopedFakeGfxTable gst_sft;
  CCanvas gst_cv;

  void SetUp(void) override {
    gst_cv.cv_pixWidth = 100;
    gst_cv.cv_pixHeight = 80;
  }
};
}  // namespace

TEST_F(GfxStateTest, BlendTypes) {
  // A value outside the known blend types still enables blending, with the factors one and inverse
  // source alpha.
  gfuSetBlendType(GfuBlendType(520));
  EXPECT_EQ(Fake().fgc_aeBlend[0], GFX_ONE);
  EXPECT_EQ(Fake().fgc_aeBlend[1], GFX_INV_SRC_ALPHA);
  EXPECT_EQ(Fake().fgc_ctEnableBlend, 1);
  gfuSetBlendType(GFU_BT_SHADE);
  EXPECT_EQ(Fake().fgc_aeBlend[0], GFX_DST_COLOR);
  EXPECT_EQ(Fake().fgc_aeBlend[1], GFX_SRC_COLOR);
  gfuSetBlendType(GFU_BT_OPAQUE);
  gfuSetBlendType(GFU_BT_NONE);
  EXPECT_EQ(Fake().fgc_ctDisableBlend, 2);
  EXPECT_EQ(Fake().fgc_ctEnableBlend, 2);
}

TEST_F(GfxStateTest, StatusReadsTheKeptValues) {
  // The record is global and is overwritten directly below, so it is saved here and put back at
  // the end.
  const GfxStatusRecord gsSaved = gfx_gsStatus;
  gfx_gsStatus.gs_eBlendSource = GFX_SRC_ALPHA;
  gfx_gsStatus.gs_eBlendDestination = GFX_INV_SRC_ALPHA;
  SLONG aslBlend[2] = {};
  gfxGetStatus(GFX_BLEND_FUNC, aslBlend);
  EXPECT_EQ(aslBlend[0], GFX_SRC_ALPHA);
  EXPECT_EQ(aslBlend[1], GFX_INV_SRC_ALPHA);
  SLONG slFace = 0;
  gfxGetStatus(GFX_FRONT_FACE, &slFace);
  EXPECT_EQ(slFace, GFX_CCW);
  FLOAT afModel[12] = {};
  gfxSetModelMatrix({{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}});
  gfxGetStatus(GFX_MODEL_MATRIX, afModel);
  EXPECT_EQ(afModel[11], 12.0f);
  SLONG slUntouched = 77;
  gfxGetStatus(GfxStatus(999), &slUntouched);
  EXPECT_EQ(slUntouched, 77);
  gfx_gsStatus = gsSaved;
}

TEST_F(GfxStateTest, SettingOnePortTwiceAppliesItOnceAndResetsTheScissorTwice) {
  CDrawPort dp(&gst_cv);
  gfxSetDrawPort(&dp);
  gfxSetDrawPort(&dp);
  EXPECT_EQ(Fake().fgc_ctMakeCurrent, 1);
  EXPECT_EQ(Fake().fgc_ctSetDrawPort, 1);
  EXPECT_EQ(Fake().fgc_ctSetScissor, 2);
  // A copy with the same fields costs nothing but the scissor reset.
  CDrawPort dpCopy = dp;
  gfxSetDrawPort(&dpCopy);
  EXPECT_EQ(Fake().fgc_ctSetDrawPort, 1);
  // The copy was recognised as equal, so the current port is still the first object and not the
  // copy.
  EXPECT_EQ(gfxGetCurrentDrawPort(), &dp);
  gfxSetDrawPort(nullptr);
  EXPECT_EQ(gfxGetCurrentDrawPort(), nullptr);
  EXPECT_EQ(gfx_boxScissor, GFX_EMPTY_SCISSOR);
  EXPECT_EQ(gfx_pcvCurrent, &gst_cv);
}

// Program numbers start at 1. Deleting 2 leaves the used count at 3, because 3 is still in use
// above it. Deleting 3 then drops both and leaves 1, and resets the current pixel program to 0.
// Numbers 0 and 5 are ignored.
TEST_F(GfxStateTest, DeletingTheLastProgramDropsTheFreeRecordsBelowIt) {
  for (INDEX i = 0; i < 3; i++) gfx_aprProgramTable.Push().pr_pvProgram = &gst_cv;
  gfx_ctProgramsUsed = 3;
  gfx_iCurrentPixelProgram = 3;
  gfxDeletePixelProgram(2);
  EXPECT_EQ(gfx_ctProgramsUsed, 3);
  gfxDeletePixelProgram(3);
  EXPECT_EQ(gfx_ctProgramsUsed, 1);
  EXPECT_EQ(gfx_iCurrentPixelProgram, 0);
  EXPECT_EQ(Fake().fgc_ctDeleteProgram, 2);
  gfxDeleteVertexProgram(0);
  gfxDeleteVertexProgram(5);
  EXPECT_EQ(Fake().fgc_ctDeleteProgram, 2);
}

TEST_F(GfxStateTest, MatrixConstantsAreTheHandComputedProducts) {
  const Matrix34f mModel = {{1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7}};  // translation
  const Matrix34f mView = {{0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3}};  // quarter turn about z
  const Matrix44f mProjection = {{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, -1, 0, 0, 1, 0}};
  gfxSetModelViewMatrices(mModel, mView);
  gfx_ftAPI.SetProjection(&mProjection);
  gfxSetMatrixConstants(GFX_MODELVIEW, 0);
  gfxSetMatrixConstants(GFX_MODELVIEWPROJ, 4);
  gfxSetMatrixConstants(GFX_PROJECTION, 8);
  ASSERT_EQ(Fake().fgc_aafConstants.size(), 3u);
  // View x model: the rotation of the view, translation R·(5, 6, 7) + (1, 2, 3).
  const std::vector<FLOAT> afModelView = {0, -1, 0, -5, 1, 0, 0, 7, 0, 0, 1, 10};
  // The last column by hand: -6 + 1 = -5, 5 + 2 = 7 and 7 + 3 = 10.
  EXPECT_EQ(Fake().fgc_aafConstants[0], afModelView);
  // Projection x that, with the affine fourth row 0, 0, 0, 1.
  const std::vector<FLOAT> afAll = {0, -2, 0, -10, 3, 0, 0, 21, 0, 0, 1, 9, 0, 0, 1, 10};
  // The projection doubles the first row and triples the second. The third becomes 10 - 1 = 9, and
  // the fourth repeats the depth of 10.
  EXPECT_EQ(Fake().fgc_aafConstants[1], afAll);
  EXPECT_EQ(Fake().fgc_aafConstants[2], std::vector<FLOAT>(mProjection.m, mProjection.m + 16));
  // A new model matrix invalidates the products made from it.
  gfxSetModelMatrix(MTH_IDENTITY34);
  gfxSetMatrixConstants(GFX_MODELVIEW, 0);
  EXPECT_EQ(Fake().fgc_aafConstants[3], std::vector<FLOAT>(mView.m, mView.m + 12));
}

TEST_F(GfxStateTest, ClipToScissor) {
  CDrawPort dp(&gst_cv);
  // The corners (10, 10) and (50, 50) make a port of 40 x 40, and the cases are relative to it. So
  // 35 + 20 is cut to a width of 5, and a box starting at 40 lies outside.
  dp.InitSubPort(dp, 10, 10, 50, 50);
  struct Case {
    PIX x, y, w, h;
    BOOL bResult;
    PIX x1, y1, w1, h1;
  } acase[] = {
      {0, 0, 10, 10, TRUE, 0, 0, 10, 10},   {-5, -5, 10, 10, TRUE, 0, 0, 5, 5},
      {35, 35, 20, 20, TRUE, 35, 35, 5, 5}, {40, 0, 5, 5, FALSE, 40, 0, 5, 5},
      {0, 0, 0, 10, FALSE, 0, 0, 0, 10},    {0x7FFFFFF0, 0, 0x7FFFFFF0, 5, FALSE, 0x7FFFFFF0, 0, 0x7FFFFFF0, 5},
  };
  for (const Case &c : acase) {
    // Copies, because the clipping changes its arguments in place. In the last case start plus
    // width exceeds a signed 32-bit number, and the box must be refused, not wrapped around.
    PIX x = c.x, y = c.y, w = c.w, h = c.h;
    EXPECT_EQ(gfxClipToScissor(&dp, x, y, w, h), c.bResult) << c.x << "," << c.y;
    if (c.bResult) {
      EXPECT_EQ((Box2l{x, y, w, h}), (Box2l{c.x1, c.y1, c.w1, c.h1})) << c.x << "," << c.y;
    }
  }
  PIX x = 0, y = 0, w = 1, h = 1;
  EXPECT_FALSE(gfxClipToScissor(nullptr, x, y, w, h));
}
