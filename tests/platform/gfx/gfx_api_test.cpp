/*
 * Checks how a graphics API is started, replaced and shut down, and what the layer answers while
 * none is active. Starting an API fills the global function table gfx_ftAPI and sets
 * gfx_eCurrentAPI, and the tests then look at both, at the built-in textures and buffers, and at
 * the log. The log keeps growing across tests, so log checks compare counts taken before and
 * after. Out-of-memory mode and pixel program limit are globals too, and the tests that change
 * them set them again at their end.
 */
#include <cstdio>
#include <string>

#include "core/errors/exception.h"
#include "core/log/fatal.h"
#include "platform/gfx/geometry_buffers.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/texture_objects.h"
#include "platform/window/window.h"
#include "tests/core/ident/log_lines.h"
#include "tests/platform/gfx/fake_gfx_table.h"

#include <gtest/gtest.h>

using QuorvelEngine::CException;

namespace {
// Shutdown runs in TearDown, while the fake table member is still alive, since members are
// destroyed after it. Mode 2 is put back there for the tests that follow.
class GfxApiTest : public ::testing::Test {
protected:
  ScopedFakeGfxTable gat_sft;

  void SetUp(void) override { wndInitialize(); }
  void TearDown(void) override {
    gfxShutdown();
    gfxSetOutOfMemoryMode(2);
  }
};
}  // namespace

// Calls the slots directly, so one left empty would crash here. Most value-returning slots answer
// 0, FALSE or null. The exceptions are Present and ResizeCanvasBuffer, which report success, and
// CreateCanvasBuffer, which returns a real object without pixels.
TEST(GfxApiNull, EverySlotIsCallableAndAnswersNeutrally) {
  gfxStartAPI(GFX_API_NULL);
  EXPECT_EQ(gfx_eCurrentAPI, GFX_API_NULL);
  EXPECT_EQ(gfx_slDevice, 0);
  EXPECT_STREQ(gfx_aaaAdapters[0].aa_aadAdapters[0].ad_strRenderer.Text(), "dummy");
  // A reference to the live table, not a copy, so the calls reach the slots that gfxStartAPI has
  // just installed.
  GfxFunctionTable &ft = gfx_ftAPI;
  INDEX iW = 0, iH = 0;
  ft.Initialize(&iW, &iH, 32, 0, 0);
  ft.EnableDepthWrite(), ft.EnableDepthTest(), ft.EnableAlphaTest(), ft.EnableBlend(), ft.EnableClipPlane();
  ft.DisableDepthWrite(), ft.DisableDepthTest(), ft.DisableAlphaTest(), ft.DisableBlend(), ft.DisableClipPlane();
  ft.BlendFunc(GFX_ONE, GFX_ZERO), ft.AlphaFunc(GFX_GREATER, 0.5f), ft.DepthFunc(GFX_LESS), ft.DepthRange(0, 1);
  ft.CullFace(GFX_BACK), ft.FrontFace(GFX_FLIP), ft.Reserved0(), ft.ColorMask(1, 1, 1, 1);
  EXPECT_FALSE(ft.EnableFog());
  EXPECT_FALSE(ft.DisableFog());
  ft.FogColor(0), ft.FogRange(0, 1), ft.SetProjection(&gfx_mProjection), ft.Finish(TRUE), ft.PointSize(1);
  ft.LineWidth(1), ft.PolygonMode(GFX_FILL), ft.PolygonOffset(0, 0), ft.Clear(GFX_COLOR_BUFFER, 0, 1, 0);
  ft.ClearRect(GFX_COLOR_BUFFER, 0, 0, 1, 1, 0, 1, 0), ft.SetScissor(0, 0, -1, -1), ft.SetGammaTable(nullptr);
  ft.BeginOcclusionQuery(0), ft.EndOcclusionQuery(0), ft.DeleteOcclusionQuery(0);
  EXPECT_FALSE(ft.GetOcclusionQueryResult(0, nullptr, nullptr));
  EXPECT_EQ(ft.CreateTexture(4, 4, 1, FALSE, GFX_RGBA8), 0u);
  ft.DeleteTexture(1), ft.BindTexture(0, 1), ft.SetTextureWrap(0, GFX_REPEAT, GFX_REPEAT, GFX_REPEAT);
  ft.SetTextureFilter(0, GFX_BILINEAR_BILINEAR_NEAREST, 1, 0), ft.SetTextureBorderColor(0, 0);
  ft.SetTextureBaseMip(0, 0), ft.UploadTexture(1, nullptr, GFX_RGBA8, 0, 15, 0, 0);
  ft.CompressTexture(nullptr, nullptr, 4, 4, 1, GFX_RGBc), ft.DeleteProgram(nullptr, TRUE);
  EXPECT_EQ(ft.CreateProgram("", TRUE, 0), nullptr);
  ft.SetVertexProgram(nullptr), ft.SetPixelProgram(nullptr), ft.SetVertexConstants(0, 0, nullptr);
  ft.Reserved1(), ft.Reserved2(), ft.SetPixelConstants(0, 0, nullptr), ft.Reserved3(), ft.Reserved4();
  ft.Reserved5();
  EXPECT_EQ(ft.CreateBuffer(16, 0, nullptr), nullptr);
  ft.DeleteBuffer(nullptr, FALSE), ft.WriteBuffer(nullptr, FALSE, nullptr, 0, 0);
  EXPECT_EQ(ft.LockBuffer(nullptr, FALSE, GFX_READONLY, 0, 0), nullptr);
  ft.UnlockBuffer(nullptr, FALSE, 1), ft.DisableAllArrays(), ft.DisableArray(0);
  ft.SetArrayFromBuffer(0, 0, GFX_FLOAT3, 0, 0, 0), ft.SetArray(0, nullptr, GFX_FLOAT3, 0, 0);
  ft.SetIndexBuffer(0, 0), ft.SetIndexArray(nullptr, 0, GFX_UWORD), ft.DrawArrays(GFX_TRIANGLES, 1, 0);
  ft.DrawElements(GFX_TRIANGLES, 1, 3, 0);
  EXPECT_TRUE(ft.Present(nullptr, 0));
  EXPECT_EQ(ft.Reserved6(), 0);
  CCanvasBuffer *pcb = ft.CreateCanvasBuffer(nullptr, GFX_DMAIN);
  ASSERT_NE(pcb, nullptr);
  EXPECT_EQ(pcb->cb_pulPixels, nullptr);
  EXPECT_EQ(pcb->cb_slKind, 2);
  gfxFreeCanvasBuffer(pcb);
  // The pointer starts out non-null, so finding null afterwards proves that the failing call wrote
  // to it.
  void *pv = &iW;
  EXPECT_FALSE(ft.CreateOffscreenBuffer(8, 8, 0, GFX_RGB5, 0, &pv));
  EXPECT_EQ(pv, nullptr);
  ft.DestroyCanvasBuffer(nullptr);
  EXPECT_TRUE(ft.ResizeCanvasBuffer(nullptr));
  ft.SetDrawPort(nullptr), ft.MakeCanvasCurrent(nullptr, -1), ft.Reserved7();
  EXPECT_EQ(ft.Reserved8(), 0);
}

TEST_F(GfxApiTest, MissingModuleThrowsAndLeavesApiZero) {
  try {
    gfxInitialize(GFX_API_OGL, 0, 0, 32, 0, 0);
    FAIL() << "no error";
  } catch (const CException &ex) {
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // prefix test. The rest of the message is left open.
    EXPECT_EQ(std::string(ex.GetMessage()).rfind("GfxAPI error: ", 0), 0u) << ex.GetMessage();
  }
  EXPECT_EQ(gfx_eCurrentAPI, GFX_API_NULL);
}

TEST_F(GfxApiTest, SoftwareApiMakesBuiltInsAndReinitialises) {
  // Earlier tests may have logged the same line, so the expectation is one more than this count,
  // and two more after the second initialisation.
  const size_t ctCreated = CountLinesWith(LoggedLines(), "* Software Renderer context created.");
  gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
  EXPECT_EQ(gfx_eCurrentAPI, GFX_API_SWR);
  EXPECT_EQ(CountLinesWith(LoggedLines(), "* Software Renderer context created."), ctCreated + 1);
  ASSERT_NE(gfx_pcvMain, nullptr);
  EXPECT_NE(gfx_pcvMain->cv_pdpDrawPort, nullptr);
  // The spot texture: 64 x 64, bright in the middle, black in the corner.
  const GfxTextureRecord *ptr = gfxGetTextureRecord(gfx_ulSpotTexture);
  ASSERT_NE(ptr, nullptr);
  EXPECT_EQ(ptr->tr_uwWidth, 64);
  EXPECT_EQ(ptr->tr_pulTexels[31 * 64 + 31], 0xFFFFFFFFu);
  EXPECT_EQ(ptr->tr_pulTexels[0], 0xFF000000u);
  // No cube textures on this back end; the unit cube lives in buffers.
  EXPECT_EQ(gfx_ulWhiteCubeTexture, 0u);
  EXPECT_EQ(gfxGetBufferLength(gfx_ulUnitCubeIndices), 72);
  // The context defaults.
  SLONG aslBlend[2];
  gfxGetStatus(GFX_BLEND_FUNC, aslBlend);
  EXPECT_EQ(aslBlend[0], GFX_ONE);
  SLONG slCull = 0, slBlend = 1;
  gfxGetStatus(GFX_CULL_FACE, &slCull);
  gfxGetStatus(GFX_ALPHA_BLEND, &slBlend);
  EXPECT_EQ(slCull, GFX_BACK);
  EXPECT_EQ(slBlend, 0);

  // Taken while the first set of built-ins exists. If the second initialisation made new ones
  // without releasing the old, both counts would grow.
  const INDEX ctTextures = gfx_atrTextures.Count(), ctBuffers = gfx_abrBuffers.Count();
  // GFX_API_CURRENT keeps the API in use, here the software one, but still goes through a full
  // restart and creates a new context.
  gfxInitialize(GFX_API_CURRENT, 0, 0, 32, 0, 0);
  EXPECT_EQ(gfx_eCurrentAPI, GFX_API_SWR);
  // The first initialisation's built-ins were released, not left behind.
  EXPECT_EQ(gfx_atrTextures.Count(), ctTextures);
  EXPECT_EQ(gfx_abrBuffers.Count(), ctBuffers);
  EXPECT_EQ(CountLinesWith(LoggedLines(), "* Software Renderer context created."), ctCreated + 2);
}

TEST_F(GfxApiTest, SecondShutdownStopsEarly) {
  gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
  gfxShutdown();
  EXPECT_EQ(gfx_eCurrentAPI, GFX_API_NULL);
  // After a shutdown the device is -1, unlike the 0 that starting the null API gives, so the two
  // states can be told apart although gfx_eCurrentAPI is the same.
  EXPECT_EQ(gfx_slDevice, -1);
  EXPECT_EQ(gfx_pcvMain, nullptr);
  EXPECT_EQ(gfx_atrTextures.Count(), 0);
  EXPECT_EQ(gfx_ulSpotTexture, 0u);
  gfxShutdown();
  EXPECT_EQ(gfx_eCurrentAPI, GFX_API_NULL);
}

TEST(GfxApiPixelProgram, VersionsByApi) {
  ScopedFakeGfxTable sft;
  const INDEX iSaved = d3d_iMaxAllowedPixelProgramVersion;
  gfx_eCurrentAPI = GFX_API_D3D;
  // Pairs of the limit set and the version expected. 9 is raised to 11, 50 is lowered to 40, 25
  // drops to 20, while 13 and 30 stay. The adjusted number is also written back to the limit.
  const INDEX aaiCases[][2] = {{25, 20}, {9, 11}, {50, 40}, {30, 30}, {13, 13}};
  for (const auto &ai : aaiCases) {
    d3d_iMaxAllowedPixelProgramVersion = ai[0];
    EXPECT_EQ(gfxGetPixelProgramVersion(), ai[1]) << ai[0];
    EXPECT_EQ(d3d_iMaxAllowedPixelProgramVersion, ai[1]);
  }
  // The limit applies to Direct3D. It stands at 13 now, yet the software API answers 11 and OpenGL
  // 20.
  gfx_eCurrentAPI = GFX_API_SWR;
  EXPECT_EQ(gfxGetPixelProgramVersion(), 11);
  gfx_eCurrentAPI = GFX_API_OGL;
  EXPECT_EQ(gfxGetPixelProgramVersion(), 20);
  d3d_iMaxAllowedPixelProgramVersion = iSaved;
}

// Two cases must log nothing: mode 1 while no API is active, and mode 0 with the software API.
// Mode 1 with the software API then adds a single line that names the API and the failing call.
TEST(GfxApiOutOfMemory, ModesZeroAndOneAndApiZero) {
  ScopedFakeGfxTable sft;
  // The log keeps the lines of every earlier test (and of this one's repeats).
  const char *strSwr = "SoftwareRenderer: Out of memory! (CreateVertexBuffer)";
  const size_t ctBefore = CountLinesWith(LoggedLines(), "Out of memory!");
  const size_t ctSwrBefore = CountLinesWith(LoggedLines(), strSwr);
  gfx_eCurrentAPI = GFX_API_NULL;
  gfxSetOutOfMemoryMode(1);
  gfxReportOutOfMemory("CreateVertexBuffer");
  gfx_eCurrentAPI = GFX_API_SWR;
  gfxSetOutOfMemoryMode(0);
  gfxReportOutOfMemory("CreateVertexBuffer");
  EXPECT_EQ(CountLinesWith(LoggedLines(), "Out of memory!"), ctBefore);
  gfxSetOutOfMemoryMode(7);  // limited to 2 ...
  gfxSetOutOfMemoryMode(1);
  gfxReportOutOfMemory("CreateVertexBuffer");
  EXPECT_EQ(CountLinesWith(LoggedLines(), strSwr), ctSwrBefore + 1);
  gfxSetOutOfMemoryMode(2);
}

TEST(GfxApiOutOfMemoryDeathTest, ModeTwoIsFatal) {
  // In this style the child process runs the test from its start instead of continuing from a
  // fork. The mode and the API set inside the block change the child alone, so nothing has to be
  // restored here.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ScopedFakeGfxTable sft;
        gfx_eCurrentAPI = GFX_API_OGL;
        gfxSetOutOfMemoryMode(2);
        gfxReportOutOfMemory("CreateVertexBuffer");
      },
      ::testing::ExitedWithCode(1), "OpenGL: Out of memory!");
}
