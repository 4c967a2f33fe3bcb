/*
 * Drives canvases of child windows through creation, swaps, resizing and destruction on a fake
 * graphics table, and reads the outcome from the canvas fields and from the calls recorded in
 * Fake(). The fixture opens a main window, tests put children under it, and each canvas is
 * destroyed by its test before TearDown removes the windows. The gamma ramp test at the end is
 * plain arithmetic and needs neither window nor table.
 */
#include "platform/gfx/canvas.h"

#include <cmath>

#include "platform/window/window.h"
#include "tests/platform/gfx/fake_gfx_table.h"

#include <gtest/gtest.h>

namespace {
class CanvasTest : public ::testing::Test {
protected:
  // As a member, the fake table is in place before SetUp runs and goes away after TearDown, so
  // windows come and go under it.
  ScopedFakeGfxTable ct_sft;
  COSWindow *ct_pwndMain = nullptr;
  std::vector<COSWindow *> ct_apwnd;

  void SetUp(void) override {
    wndInitialize();
    ct_pwndMain = wndCreateWindow(nullptr, "Main", {0, 0, 320, 240}, WCF_APPWINDOW, WRM_CLIENT);
    ASSERT_NE(ct_pwndMain, nullptr);
  }
  void TearDown(void) override {
    for (COSWindow *pwnd : ct_apwnd) wndDestroyWindow(pwnd);
    wndDestroyWindow(ct_pwndMain);
  }
  // A child window of the main window at (x, y), 40 x 30.
  COSWindow *Child(PIX pixX, PIX pixY) {
    COSWindow *pwnd = wndCreateWindow(ct_pwndMain, "Child", {pixX, pixY, pixX + 40, pixY + 30}, 0, WRM_CLIENT);
    ct_apwnd.push_back(pwnd);
    return pwnd;
  }
};
}  // namespace

TEST_F(CanvasTest, WindowCanvasCoversItsWindow) {
  CCanvas *pcv = gfxCreateCanvas(Child(10, 20), GFX_DMAIN);
  ASSERT_NE(pcv, nullptr);
  EXPECT_EQ(pcv->cv_pixWidth, 40);
  EXPECT_EQ(pcv->cv_pixHeight, 30);
  const CDrawPort dp = gfxGetCanvasDrawPort(pcv);
  EXPECT_EQ(dp.dp_pcvCanvas, pcv);
  // The port counts from the canvas's own corner: the child spans x 10 to 50 in its parent, yet
  // the right edge is 40.
  EXPECT_EQ(dp.dp_pixScissorRight, 40);
  EXPECT_EQ(dp.dp_pixBottom, 30);
  EXPECT_EQ(gfxGetCanvasDrawPort(nullptr).dp_pcvCanvas, nullptr);
  gfxDestroyCanvas(pcv);
  EXPECT_EQ(Fake().fgc_ctDestroyBuffer, 1);
}

TEST_F(CanvasTest, DeferredSwapsPresentTopToBottomThenLeftToRight) {
  CCanvas *apcv[3] = {gfxCreateCanvas(Child(0, 100), GFX_DMAIN), gfxCreateCanvas(Child(50, 0), GFX_DMAIN),
                      gfxCreateCanvas(Child(0, 0), GFX_DMAIN)};
  gfxDeferSwaps(TRUE);
  for (CCanvas *pcv : apcv) gfxSwapBuffers(pcv, 0);
  EXPECT_TRUE(Fake().fgc_aPresents.empty());
  gfxDeferSwaps(FALSE);
  // The canvases sit at (0, 100), (50, 0) and (0, 0), so sorting by y and then x reverses the
  // order of creation. The first present has flags 0 and the later ones 1, although all swaps were
  // asked for with 0.
  const std::vector<std::pair<CCanvas *, ULONG>> aExpected = {{apcv[2], 0}, {apcv[1], 1}, {apcv[0], 1}};
  EXPECT_EQ(Fake().fgc_aPresents, aExpected);
  EXPECT_EQ(apcv[2]->cv_ctFramesPresented, 1);
  for (CCanvas *pcv : apcv) gfxDestroyCanvas(pcv);
}

TEST_F(CanvasTest, DestroyedCollectedCanvasIsSkipped) {
  CCanvas *pcvA = gfxCreateCanvas(Child(0, 0), GFX_DMAIN);
  CCanvas *pcvB = gfxCreateCanvas(Child(0, 50), GFX_DMAIN);
  gfxDeferSwaps(TRUE);
  gfxSwapBuffers(pcvA, 0);
  gfxSwapBuffers(pcvB, 0);
  gfxDestroyCanvas(pcvA);
  gfxDeferSwaps(FALSE);
  // With A gone from the collection, B is the first present, so its flags are 0 and not 1.
  const std::vector<std::pair<CCanvas *, ULONG>> aExpected = {{pcvB, 0}};
  EXPECT_EQ(Fake().fgc_aPresents, aExpected);
  gfxDestroyCanvas(pcvB);
}

TEST_F(CanvasTest, Resizing) {
  COSWindow *pwnd = Child(0, 0);
  CCanvas *pcv = gfxCreateCanvas(pwnd, GFX_DMAIN);
  CDrawPort *pdp = pcv->cv_pdpDrawPort;
  EXPECT_TRUE(gfxResizeCanvas(pcv));
  // An unchanged size succeeds without asking the back end, and pointers to the port stay good.
  EXPECT_EQ(pcv->cv_pdpDrawPort, pdp);
  EXPECT_EQ(Fake().fgc_ctResize, 0);

  wndSetWindowRect(pwnd, {0, 0, 60, 50}, TRUE);
  // Never while drawn into.
  gfxSetDrawPort(pcv->cv_pdpDrawPort);
  EXPECT_FALSE(gfxResizeCanvas(pcv));
  EXPECT_EQ(pcv->cv_pixWidth, 40);
  gfxSetDrawPort(nullptr);
  EXPECT_TRUE(gfxResizeCanvas(pcv));
  EXPECT_EQ(pcv->cv_pixWidth, 60);
  EXPECT_EQ(pcv->cv_pixHeight, 50);
  EXPECT_EQ(gfxGetCanvasDrawPort(pcv).dp_pixRight, 60);
  EXPECT_EQ(gfx_pcvCurrent, nullptr);

  // A back end that cannot resize leaves the canvas without a port.
  Fake().fgc_bResizeFails = TRUE;
  wndSetWindowRect(pwnd, {0, 0, 70, 50}, TRUE);
  EXPECT_FALSE(gfxResizeCanvas(pcv));
  EXPECT_EQ(pcv->cv_pdpDrawPort, nullptr);
  EXPECT_EQ(pcv->cv_pixWidth, 60);
  gfxDestroyCanvas(pcv);
}

TEST_F(CanvasTest, FinishIsClampedAndFollowsTheVSyncSetting) {
  CCanvas *pcv = gfxCreateCanvas(Child(0, 0), GFX_DMAIN);
  gfx_iFinish = 7;
  gfxSwapBuffers(pcv, 0);
  EXPECT_EQ(gfx_iFinish, 3);
  EXPECT_EQ(Fake().fgc_ctFinish, 1);
  gfx_iFinish = 2;
  gfxSwapBuffers(pcv, 0);
  EXPECT_EQ(Fake().fgc_ctFinish, 2);
  gfx_iWaitVSyncs = 1;
  gfx_iFinish = 3;
  gfxSwapBuffers(pcv, 0);
  gfx_iFinish = 2;
  gfxSwapBuffers(pcv, 0);
  // With gfx_iWaitVSyncs at 1 neither 3 nor 2 leads to a Finish, so the count stays at 2 while the
  // presented frames reach 4.
  EXPECT_EQ(Fake().fgc_ctFinish, 2);
  EXPECT_EQ(pcv->cv_ctFramesPresented, 4);
  // No canvas and none current: nothing.
  gfxSwapBuffers(nullptr, 0);
  EXPECT_EQ(Fake().fgc_aPresents.size(), 4u);
  gfxDestroyCanvas(pcv);
}

TEST_F(CanvasTest, FullScreenPresentsTheMainCanvasWithClampedPictureSettings) {
  CCanvas *pcvMain = new CMainCanvas;
  gfx_pcvMain = pcvMain;
  gfx_ulCapabilities |= GFX_CAP_FULLSCREEN | GFX_CAP_GAMMATABLE;
  gfx_slGammaKey = -1;
  CCanvas *pcv = gfxCreateCanvas(Child(0, 0), GFX_DMAIN);
  EXPECT_EQ(pcv, pcvMain);
  EXPECT_EQ(pcvMain->GetWindow(), ct_apwnd.back());
  gfx_fBrightness = 2.0f;
  // NaN fails every ordered comparison, so a plain clamp might let it through; the swap must still
  // turn it into 0.1.
  gfx_fContrast = NAN;
  gfx_iLevels = 1000;
  gfxSwapBuffers(nullptr, 0);
  EXPECT_EQ(gfx_fBrightness, 0.9f);
  EXPECT_EQ(gfx_fContrast, 0.1f);
  EXPECT_EQ(gfx_iLevels, 256);
  EXPECT_EQ(Fake().fgc_aPresents.size(), 1u);
  EXPECT_EQ(Fake().fgc_aPresents[0].first, pcvMain);
  EXPECT_EQ(Fake().fgc_ctGammaTables, 1);
  // Unchanged settings send no new table.
  gfxSwapBuffers(nullptr, 0);
  EXPECT_EQ(Fake().fgc_ctGammaTables, 1);
  // In full screen mode this leaves the main canvas alive, as the second call on the same pointer
  // requires; without the capability gfx_pcvMain is cleared.
  gfxDestroyCanvas(pcvMain);
  gfx_ulCapabilities = 0;
  gfxDestroyCanvas(pcvMain);
  EXPECT_EQ(gfx_pcvMain, nullptr);
}

TEST(CanvasGamma, NeutralRampQuantisesTo256Levels) {
  std::vector<UWORD> auw(3 * 256);
  gfxBuildGammaRamp(auw.data(), 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 256);
  for (INDEX iChannel = 0; iChannel < 3; iChannel++) {
    const UWORD *puw = auw.data() + 256 * iChannel;
    EXPECT_EQ(puw[0], 0);
    // Entry 127 is 127 * 256 and entry 128 is 129 * 256, so the rounding skips one step here. At
    // the end 256 * 256 would not fit a UWORD, hence 65535.
    EXPECT_EQ(puw[127], 32512);
    EXPECT_EQ(puw[128], 33024);
    EXPECT_EQ(puw[255], 65535);
  }
  // Two levels and a half-strength red channel.
  gfxBuildGammaRamp(auw.data(), 1.0f, 0.0f, 1.0f, 0.5f, 1.0f, 1.0f, 2);
  EXPECT_EQ(auw[0], 0);
  EXPECT_EQ(auw[255], 32768);
  EXPECT_EQ(auw[256 + 255], 65535);
}
