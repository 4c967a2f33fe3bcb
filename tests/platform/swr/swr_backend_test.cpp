/*
 * Drives the software back end through the graphics API table on headless windows, then checks the
 * results where they land: the canvas's pixel memory, the frame stored in the window and the
 * rasterizer's state record. The fixture starts window, API and canvas in that order and takes
 * them down in reverse. Drawing and clearing happen between Begin and gfxEndDrawPort, and Count
 * then tallies exact colours in the buffer. The full-screen test does without the fixture, because
 * it needs its own list of display modes and its own start and shutdown.
 */
#include "platform/swr/swr_backend.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/canvas.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/geometry_buffers.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/simple_shaders.h"
#include "platform/swr/rasterizer.h"
#include "platform/window/window.h"
#include "core/errors/exception.h"
#include "os/os_display_modes.h"
#include "tests/core/ident/log_lines.h"

#include <gtest/gtest.h>

namespace {
// The software API started on a 200 x 150 main window, headless.
class SoftwareBackendTest : public ::testing::Test {
protected:
  COSWindow *sbt_pwndMain = nullptr;
  CCanvas *sbt_pcv = nullptr;

  void SetUp(void) override {
    wndInitialize();
    sbt_pwndMain = wndCreateWindow(nullptr, "Main", {0, 0, 200, 150}, WCF_APPWINDOW | WCF_VISIBLE, WRM_CLIENT);
    wndSetMainWindow(sbt_pwndMain);
    gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
    sbt_pcv = gfxCreateCanvas(sbt_pwndMain, GFX_DMAIN);
    ASSERT_NE(sbt_pcv, nullptr);
  }
  // The draw port stack is emptied first because a failed ASSERT can leave a test before
  // gfxEndDrawPort. The canvas goes before the API and window it was made on. The current colour
  // and shader are globals, so they are put back for whichever test runs next.
  void TearDown(void) override {
    gfxEmptyDrawPortStack();
    gfxDestroyCanvas(sbt_pcv);
    gfxShutdown();
    wndDestroyWindow(sbt_pwndMain);
    gfx_colCurrent = 0;
    gfx_eSimpleShader = GFU_SHD_POS;
  }
  // Looked up through the canvas on each call, so Count still reads the right memory after a test
  // has resized the buffer.
  const ULONG *Pixels(void) const { return sbt_pcv->cv_pcbBuffer->cb_pulPixels; }
  // Compares all 32 bits, alpha included, and takes the rows as packed without padding: 200 x 150
  // gives 30000 consecutive pixels.
  INDEX Count(COLOR col) const {
    return INDEX(std::count(Pixels(), Pixels() + sbt_pcv->cv_pixWidth * sbt_pcv->cv_pixHeight, col));
  }
  void Begin(void) { gfxBeginDrawPort(sbt_pcv->cv_pdpDrawPort, TRUE); }
};
}  // namespace

TEST_F(SoftwareBackendTest, ClearedCanvasPresentsIntoTheWindow) {
  EXPECT_EQ(sbt_pcv->cv_pixWidth, 200);
  Begin();
  gfx_ftAPI.Clear(GFX_COLOR_BUFFER, 0xFFFF0000, 1.0f, 0);
  gfxEndDrawPort();
  EXPECT_EQ(Count(0xFFFF0000), 200 * 150);
  gfxSwapBuffers(sbt_pcv, 0);
  EXPECT_TRUE(sbt_pwndMain->wnd_bHasFrame);
  EXPECT_EQ(sbt_pwndMain->wnd_slFrameWidth, 200);
  EXPECT_EQ(sbt_pwndMain->wnd_slFrameHeight, 150);
  // ASSERT stops at the first wrong pixel instead of reporting up to 30000 of them.
  for (INDEX i = 0; i < 200 * 150; i++) ASSERT_EQ(sbt_pwndMain->wnd_aulFrame[i], 0xFFFF0000u) << i;
}

TEST_F(SoftwareBackendTest, EmptyWindowGetsAOnePixelBuffer) {
  COSWindow *pwnd = wndCreateWindow(sbt_pwndMain, "Empty", {0, 0, 0, 0}, 0, WRM_CLIENT);
  CCanvasBuffer *pcb = gfx_ftAPI.CreateCanvasBuffer(pwnd, GFX_DMAIN);
  ASSERT_NE(pcb, nullptr);
  EXPECT_NE(pcb->cb_pulPixels, nullptr);
  EXPECT_EQ(pcb->cb_eColorFormat, GFX_RGBA8);
  EXPECT_EQ(pcb->cb_eDepthFormat, GFX_D32);
  EXPECT_EQ(pcb->cb_slKind, 2);
  // This canvas only carries the buffer into DestroyCanvasBuffer. Its pointer is cleared after the
  // buffer is freed, so nothing that runs when cv goes out of scope can reach the freed memory.
  CCanvas cv;
  cv.cv_pcbBuffer = pcb;
  gfx_ftAPI.DestroyCanvasBuffer(&cv);
  gfxFreeCanvasBuffer(pcb);
  cv.cv_pcbBuffer = nullptr;
  wndDestroyWindow(pwnd);
}

TEST_F(SoftwareBackendTest, ClearsAndScissors) {
  Begin();
  gfx_ftAPI.ClearRect(GFX_COLOR_BUFFER, 10, 10, 0, 20, 0xFF00FF00, 1.0f, 0);
  EXPECT_EQ(Count(0xFF00FF00), 0);
  // The rectangle is x, y, width, height and is cut at the canvas edge: from (190, 140) only 10 of
  // the 20 columns and 10 of the 20 rows remain, so 100 pixels change.
  gfx_ftAPI.ClearRect(GFX_COLOR_BUFFER, 190, 140, 20, 20, 0xFF00FF00, 1.0f, 0);
  EXPECT_EQ(Count(0xFF00FF00), 100);
  // A width of 0 is a real scissor without pixels, so the clear changes nothing. A width of -1
  // turns scissoring off, and the same clear then fills the canvas.
  gfx_ftAPI.SetScissor(0, 0, 0, 10);
  gfx_ftAPI.Clear(GFX_COLOR_BUFFER, 0xFF0000FF, 1.0f, 0);
  EXPECT_EQ(Count(0xFF0000FF), 0);
  gfx_ftAPI.SetScissor(0, 0, -1, 10);
  EXPECT_EQ(gfx_boxScissor, GFX_EMPTY_SCISSOR);
  gfx_ftAPI.Clear(GFX_COLOR_BUFFER, 0xFF0000FF, 1.0f, 0);
  EXPECT_EQ(Count(0xFF0000FF), 200 * 150);
  gfxEndDrawPort();
}

TEST_F(SoftwareBackendTest, StateSettersStoreAndClamp) {
  // The reference is clamped to 1.0 for the status query and kept as 255 in the rasterizer's
  // record.
  gfx_ftAPI.AlphaFunc(GFX_GREATER, 1.5f);
  FLOAT fRef = 0;
  gfxGetStatus(GFX_ALPHA_REF, &fRef);
  EXPECT_EQ(fRef, 1.0f);
  EXPECT_EQ(ras_rs.rs_iAlphaRef, 255);
  // Equal ends would give a depth range of no length, so the far end is stored 0.001 above the
  // near one.
  gfx_ftAPI.DepthRange(0.6f, 0.6f);
  FLOAT afRange[2];
  gfxGetStatus(GFX_DEPTH_RANGE, afRange);
  EXPECT_EQ(afRange[0], 0.6f);
  EXPECT_EQ(afRange[1], 0.6f + 0.001f);
  SLONG slFace = 0;
  // GFX_FLIP swaps whatever winding is current, so two flips lead back to the start.
  gfx_ftAPI.FrontFace(GFX_FLIP);
  gfxGetStatus(GFX_FRONT_FACE, &slFace);
  EXPECT_EQ(slFace, GFX_CW);
  gfx_ftAPI.FrontFace(GFX_FLIP);
  gfxGetStatus(GFX_FRONT_FACE, &slFace);
  EXPECT_EQ(slFace, GFX_CCW);
  gfx_ftAPI.PointSize(100.0f);
  FLOAT fSize = 0;
  gfxGetStatus(GFX_POINT_SIZE, &fSize);
  EXPECT_EQ(fSize, 63.0f);
}

TEST_F(SoftwareBackendTest, QuadsAndLargeTriangleCounts) {
  // Each quad takes six indices, two triangles sharing corners 0 and 2. The next quad repeats the
  // pattern 4 higher, so entry 6 is 1 + 4 = 5.
  const UWORD auwQuad[6] = {1, 2, 0, 0, 2, 3};
  EXPECT_TRUE(std::equal(auwQuad, auwQuad + 6, swr_puwQuads));
  EXPECT_EQ(swr_puwQuads[6], 5);
  // 30000 triangles, each covering the centre of one pixel of its own: all
  // are drawn, in batches.
  std::vector<FLOAT> afPositions;
  for (INDEX y = 0; y < 150; y++) {
    for (INDEX x = 0; x < 200; x++) {
      const FLOAT fX = FLOAT(x), fY = FLOAT(y);
      // Measured from the corner, the slanted edge is where x + y = 1.5. The pixel's own centre
      // sums to 1 and is inside; the neighbours' centres sum to 2 and are outside. A lost triangle
      // therefore leaves a hole that no other fills.
      afPositions.insert(afPositions.end(), {fX, fY, fX + 1.5f, fY, fX, fY + 1.5f});
    }
  }
  Begin();
  gfx_ftAPI.DisableBlend();
  gfx_ftAPI.CullFace(GFX_NONE);
  gfuSetColor(0xFFFF0000);
  gfx_eSimpleShader = GFU_SHD_POS;
  gfx_ftAPI.DisableAllArrays();
  gfx_ftAPI.SetArray(0, afPositions.data(), GFX_FLOAT2, INDEX(afPositions.size() / 2), 0);
  // 30000 triangles use 90000 vertices, more than a 16-bit index can address, so one batch cannot
  // hold them.
  gfx_ftAPI.DrawArrays(GFX_TRIANGLES, 30000, 0);
  gfxEndDrawPort();
  EXPECT_EQ(Count(0xFFFF0000), 30000);
}

// Flat drawing never makes the depth buffer; the first depth clear or depth
// test does, all 0 as a new one always was, then cleared as asked.
TEST_F(SoftwareBackendTest, DepthBufferComesWithTheFirstUseOfDepth) {
  const FLOAT fQuarter = 0.25f;
  ULONG ulQuarter;
  std::memcpy(&ulQuarter, &fQuarter, sizeof(ulQuarter));
  const INDEX ctPixels = 200 * 150;
  // clang-format off
  const struct { const char *strUse; BOOL bClear; ULONG ulExpected; } aCases[] = {
    {"depth clear", TRUE, ulQuarter},
    {"depth test", FALSE, 0},
  };
  // clang-format on
  for (const auto &c : aCases) {
    // A new buffer, as a resize makes, drawn into flat first.
    ASSERT_TRUE(gfx_ftAPI.ResizeCanvasBuffer(sbt_pcv)) << c.strUse;
    Begin();
    gfx_ftAPI.MakeCanvasCurrent(sbt_pcv, -1);
    gfx_ftAPI.Clear(GFX_COLOR_BUFFER, 0xFF00FF00, 1.0f, 0);
    EXPECT_EQ(Count(0xFF00FF00), ctPixels) << c.strUse;
    EXPECT_EQ(sbt_pcv->cv_pcbBuffer->cb_pulDepth, nullptr) << c.strUse;
    if (c.bClear) {
      gfx_ftAPI.Clear(GFX_DEPTH_BUFFER, 0, fQuarter, 0);
    } else {
      gfx_ftAPI.EnableDepthTest();
    }
    const ULONG *pulDepth = sbt_pcv->cv_pcbBuffer->cb_pulDepth;
    ASSERT_NE(pulDepth, nullptr) << c.strUse;
    // The depth buffer appears while the canvas is already current, so the rasterizer's own
    // pointer has to follow it.
    EXPECT_EQ(ras_rs.rs_pulDepth, pulDepth) << c.strUse;
    EXPECT_EQ(std::count(pulDepth, pulDepth + ctPixels, c.ulExpected), ctPixels) << c.strUse;
    // The next round expects flat drawing to leave no depth buffer, so the depth test must not
    // stay on.
    gfx_ftAPI.DisableDepthTest();
    gfxEndDrawPort();
  }
}

TEST(SoftwareBackendFullScreen, SwitchesTheModeAndRestoresItAtShutdown) {
  const std::vector<OsDisplayMode> admModes = {{320, 240, 32, 60}};
  // Points at a local vector, so it is set back to nullptr before the test returns.
  os_padmTestDisplayModes = &admModes;
  wndInitialize();
  COSWindow *pwnd = wndCreateWindow(nullptr, "Main", {10, 10, 110, 60}, WCF_APPWINDOW, WRM_CLIENT);
  wndSetMainWindow(pwnd);
  gfxInitialize(GFX_API_SWR, 320, 240, 32, 0, 0);
  EXPECT_EQ(gfx_eCurrentAPI, GFX_API_SWR);
  const Box2l box = wndGetRect(pwnd);
  EXPECT_EQ(box.x1 - box.x0, 320);
  EXPECT_EQ(box.y1 - box.y0, 240);
  gfxShutdown();
  std::vector<std::string> astr = LoggedLines();
  // Sets and resets are compared with each other, so balanced pairs logged earlier do no harm; the
  // next check rules out 0 == 0.
  EXPECT_EQ(CountLinesWith(astr, "CDS: mode set to 320x240x32"), CountLinesWith(astr, "CDS: mode reset"));
  EXPECT_GE(CountLinesWith(astr, "CDS: mode reset"), 1u);
  // A mode the display lacks leaves the API that draws nothing.
  std::string strError;
  // If nothing is thrown, strError stays empty and the comparison below fails.
  try {
    gfxInitialize(GFX_API_SWR, 333, 222, 32, 0, 0);
  } catch (const QuorvelEngine::CException &ex) {
    strError = ex.GetMessage();
  }
  EXPECT_EQ(strError, "GfxAPI error: Cannot setup full-screen mode for software renderer.");
  EXPECT_EQ(gfx_eCurrentAPI, GFX_API_NULL);
  os_padmTestDisplayModes = nullptr;
  wndDestroyWindow(pwnd);
}

namespace {
class ShadowReceiversBackEnd : public SoftwareBackendTest {};
}  // namespace

// A stream bound from a buffer must lie inside it: offsets and counts come
// from files, and the offset of an element that is not there has all bits
// set.
TEST_F(ShadowReceiversBackEnd, StreamsPastTheBufferBindNoData) {
  const ULONG ul = gfxCreateBuffer(36, GFX_SYSTEM, nullptr);
  ASSERT_NE(ul, 0u);
  const UBYTE *pub = static_cast<const UBYTE *>(gfxGetBufferMemory(ul));
  // clang-format off
  const struct { size_t sizeOffset; INDEX ct; SLONG slStride; BOOL bBound; } aCases[] = {
    {0, 3, 12, TRUE}, {0, 2, 24, TRUE}, {12, 2, 0, TRUE}, {12, 3, 12, FALSE},
    {0xFFFFFFFF, 3, 12, FALSE}, {0, 3, 24, FALSE}, {0, 0x15555556, 12, FALSE}, {40, 0, 12, FALSE},
  };
  // clang-format on
  for (const auto &c : aCases) {
    // The buffer holds 36 bytes, three packed elements. The last element needs only its own 12
    // bytes, so 2 with stride 24 end at 36 and fit, while 3 end at 60. Stride 0 means packed. The
    // count 0x15555556 times 12 is 2^32 + 8, which would look like 8 bytes in 32-bit arithmetic.
    // An offset of 40 is refused even for no elements.
    gfx_ftAPI.SetArrayFromBuffer(1, ul, GFX_FLOAT3, c.sizeOffset, c.ct, c.slStride);
    // A refused bind must store null, not keep the pointer from the case before.
    const void *pvExpected = c.bBound ? pub + c.sizeOffset : nullptr;
    EXPECT_EQ(ras_rs.rs_astStreams[1].st_pvData, pvExpected) << c.sizeOffset << " " << c.ct << " " << c.slStride;
  }
  gfx_ftAPI.DisableAllArrays();
  gfxReleaseBuffer(ul);
}
