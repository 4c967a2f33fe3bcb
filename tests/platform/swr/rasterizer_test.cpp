#include "platform/swr/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "core/color/color.h"
#include "core/math/projection.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/simple_shaders.h"
#include "platform/swr/pixel_functions.h"

#include <gtest/gtest.h>

namespace {
constexpr SLONG RT_W = 16, RT_H = 16;

ULONG RtBits(FLOAT f) {
  ULONG ul;
  std::memcpy(&ul, &f, sizeof(ul));
  return ul;
}

std::set<std::pair<SLONG, SLONG>> g_setPixels;
void RecordPixel(void) { g_setPixels.insert({ras_rs.rs_iPixelX, ras_rs.rs_iPixelY}); }

// A 16 x 16 target with a pixel projection: positions are pixels, z 0..1.
class RasterizerTest : public ::testing::Test {
protected:
  CRasterizerState rt_rsSaved;
  std::vector<ULONG> rt_aulColor = std::vector<ULONG>(RT_W * RT_H, 0);
  std::vector<ULONG> rt_aulDepth = std::vector<ULONG>(RT_W * RT_H, RtBits(1.0f));
  std::vector<FLOAT> rt_afPositions;
  std::vector<UWORD> rt_auwIndices;

  void SetUp(void) override {
    rt_rsSaved = ras_rs;
    // The rasterizer as the program starts it (no culling, no blending, no
    // tests), whatever the back end's tests left set.
    ras_rs = CRasterizerState();
    g_setPixels.clear();
    gfx_boxScissor = GFX_EMPTY_SCISSOR;
    rasSetColorBuffer(rt_aulColor.data(), rt_aulDepth.data(), RT_W, RT_H);
    rasSetViewport(0, 0, RT_W, RT_H);
    ras_rs.rs_mModel = MTH_IDENTITY34;
    ras_rs.rs_mView = MTH_IDENTITY34;
    ras_rs.rs_mProjection = mthOrthoProjection(0.0f, FLOAT(RT_W), 0.0f, FLOAT(RT_H), 0.0f, -1.0f);
    rasSetPixelFunction(&RecordPixel);
    for (INDEX i = 0; i < 2; i++) rasSetTexture(i, nullptr, 0, 0);
  }
  void TearDown(void) override {
    ras_rs = rt_rsSaved;
    gfx_boxScissor = GFX_EMPTY_SCISSOR;
    gfx_colCurrent = 0;
    gfx_eSimpleShader = GFU_SHD_POS;
  }

  // Triangles of (x, y, z) corners, drawn with indices 0, 1, 2, 3, ...
  void DrawTriangles(const std::vector<FLOAT> &afCorners) {
    rt_afPositions = afCorners;
    const INDEX ctVertices = INDEX(afCorners.size() / 3);
    rt_auwIndices.clear();
    for (INDEX i = 0; i < ctVertices; i++) rt_auwIndices.push_back(UWORD(i));
    rasSetStream(0, SLONG(rt_afPositions.size() * 4), GFX_FLOAT3, 12, rt_afPositions.data());
    rasDrawTriangles(ctVertices / 3, rt_auwIndices.data(), TRUE, ctVertices, 0);
  }
  void DrawLine(FLOAT x0, FLOAT y0, FLOAT x1, FLOAT y1) {
    rt_afPositions = {x0, y0, 0, x1, y1, 0};
    rt_auwIndices = {0, 1};
    rasSetStream(0, 24, GFX_FLOAT3, 12, rt_afPositions.data());
    rasDrawLines(1, rt_auwIndices.data(), 2, 2, 0);
  }
  ULONG &At(SLONG x, SLONG y) { return rt_aulColor[y * RT_W + x]; }
};
}  // namespace

TEST_F(RasterizerTest, PixelCentresDecideCoverage) {
  DrawTriangles({0.5f, 0.5f, 0, 2.5f, 0.5f, 0, 0.5f, 2.5f, 0});
  const std::set<std::pair<SLONG, SLONG>> setExpected = {{0, 0}, {1, 0}, {0, 1}};
  EXPECT_EQ(g_setPixels, setExpected);
}

TEST_F(RasterizerTest, TinyAreasAreDropped) {
  // Twice the screen area: 10 x 0.00999 is dropped, 10 x 0.011 drawn.
  DrawTriangles({0.5f, 0.5f, 0, 10.5f, 0.5f, 0, 0.5f, 0.50999f, 0});
  EXPECT_TRUE(g_setPixels.empty());
  DrawTriangles({0.5f, 0.5f, 0, 10.5f, 0.5f, 0, 0.5f, 0.511f, 0});
  EXPECT_EQ(g_setPixels.size(), 10u);
}

TEST_F(RasterizerTest, CullingByWinding) {
  ras_rs.rs_eCullFace = GFX_BACK;
  // Counter-clockwise in normalized coordinates (y up) is clockwise on the
  // screen (y down).
  const std::vector<FLOAT> afCCW = {2, 10, 0, 10, 10, 0, 2, 2, 0};
  const std::vector<FLOAT> afCW = {2, 10, 0, 2, 2, 0, 10, 10, 0};
  DrawTriangles(afCW);
  EXPECT_TRUE(g_setPixels.empty());
  DrawTriangles(afCCW);
  EXPECT_FALSE(g_setPixels.empty());
  g_setPixels.clear();
  ras_rs.rs_eCullFace = GFX_FRONT;
  DrawTriangles(afCCW);
  EXPECT_TRUE(g_setPixels.empty());
}

TEST_F(RasterizerTest, ClippingAgainstTheViewVolume) {
  // Depth runs from 0 at the top to 2 at the bottom: only the part above
  // depth 1 (row 8) is inside.
  DrawTriangles({0, 0, 0, 16, 0, 0, 0, 16, 2});
  ASSERT_FALSE(g_setPixels.empty());
  for (const auto &pr : g_setPixels) EXPECT_LT(pr.second, 8) << pr.first << "," << pr.second;
  EXPECT_TRUE(g_setPixels.count({0, 7}));
  // In perspective, all behind the eye: nothing; its twin in front is drawn.
  ras_rs.rs_mProjection = mthFrustumProjection(-1, 1, 1, -1, 1, 100);
  g_setPixels.clear();
  DrawTriangles({-0.5f, -0.5f, 2, 0.5f, -0.5f, 2, -0.5f, 0.5f, 2});
  EXPECT_TRUE(g_setPixels.empty());
  DrawTriangles({-0.5f, -0.5f, -2, 0.5f, -0.5f, -2, -0.5f, 0.5f, -2});
  EXPECT_FALSE(g_setPixels.empty());
}

TEST_F(RasterizerTest, ScissorClipsSpansAndEqualDepthsPass) {
  gfx_boxScissor = {4, 4, 8, 8};
  DrawTriangles({0, 0, 0.5f, 16, 0, 0.5f, 0, 16, 0.5f, 16, 0, 0.5f, 16, 16, 0.5f, 0, 16, 0.5f});
  EXPECT_EQ(g_setPixels.size(), 16u);
  for (const auto &pr : g_setPixels) {
    EXPECT_TRUE(pr.first >= 4 && pr.first < 8 && pr.second >= 4 && pr.second < 8);
  }
  gfx_boxScissor = GFX_EMPTY_SCISSOR;
  // The default pixel function: stored 0.5 passes depth 0.5, 0.25 does not.
  rasSetPixelFunction(&rasPixelDefault);
  gfx_colCurrent = 0xFF00FF00;
  ras_rs.rs_bDepthTest = TRUE;
  std::fill(rt_aulDepth.begin(), rt_aulDepth.end(), RtBits(0.5f));
  At(1, 1) = 0;
  rt_aulDepth[1 * RT_W + 2] = RtBits(0.25f);
  DrawTriangles({0, 0, 0.5f, 16, 0, 0.5f, 0, 16, 0.5f});
  EXPECT_EQ(At(1, 1), 0xFF00FF00u);
  EXPECT_EQ(At(2, 1), 0u);
}

TEST_F(RasterizerTest, Lines) {
  gfx_colCurrent = 0xFFFF0000;
  DrawLine(0.2f, 5.5f, 10.7f, 5.5f);
  for (SLONG x = 0; x < RT_W; x++) EXPECT_EQ(At(x, 5), x <= 9 ? 0xFFFF0000u : 0u) << x;
  // A gradient drawn upward starts with the upper end's colour.
  const ULONG aulColors[2] = {0xFFFF0000, 0xFF0000FF};  // lower end red, upper end blue
  rasSetStream(3, 8, GFX_COLOR, 4, aulColors);
  DrawLine(2.5f, 10.5f, 2.5f, 0.5f);
  EXPECT_EQ(At(2, 0), 0xFF0000FFu);
  EXPECT_GT(colRed(At(2, 9)), 200);
  EXPECT_LT(colBlue(At(2, 9)), 55);
  EXPECT_EQ(At(2, 10), 0u);  // the last point is not drawn
}

// A line that leaves the view reaches its edge, whichever end is outside;
// one that ends inside still leaves its last point out.
TEST_F(RasterizerTest, LinesLeavingTheViewReachItsEdge) {
  gfx_colCurrent = 0xFFFFFFFF;
  struct Case {
    FLOAT x0, y0, x1, y1;
    SLONG slColumn, slRow;  // the one of them that is not -1 is fixed
    SLONG slFirst, slLast;  // the pixels lit along the other
  } aCases[] = {
      {3.5f, 0.5f, 3.5f, 20.5f, 3, -1, 0, 15},  // downward past the last row
      {4.5f, 20.5f, 4.5f, 0.5f, 4, -1, 0, 15},  // drawn from outside
      {0.5f, 6.5f, 30.5f, 6.5f, -1, 6, 0, 15},  // past the last column
      {5.5f, 2.5f, 5.5f, 12.5f, 5, -1, 2, 11},  // inside: the last point stays out
  };
  for (const Case &c : aCases) {
    std::fill(rt_aulColor.begin(), rt_aulColor.end(), 0u);
    DrawLine(c.x0, c.y0, c.x1, c.y1);
    for (SLONG i = 0; i < RT_W; i++) {
      const ULONG ulPixel = c.slColumn >= 0 ? At(c.slColumn, i) : At(i, c.slRow);
      EXPECT_EQ(ulPixel, i >= c.slFirst && i <= c.slLast ? 0xFFFFFFFFu : 0u) << c.x0 << "," << c.y0 << " at " << i;
    }
  }
}

TEST_F(RasterizerTest, ClearBuffers) {
  const SLONG aslZeroWidth[4] = {5, 5, 5, 10};
  rasClearBuffers(GFX_COLOR_BUFFER, aslZeroWidth, 0xFFFFFFFF, 0);
  EXPECT_EQ(std::count(rt_aulColor.begin(), rt_aulColor.end(), 0xFFFFFFFFu), 0);
  const SLONG aslPart[4] = {2, 3, 4, 6};
  rasClearBuffers(GFX_COLOR_BUFFER | GFX_DEPTH_BUFFER, aslPart, 0xFFFFFFFF, 7);
  EXPECT_EQ(std::count(rt_aulColor.begin(), rt_aulColor.end(), 0xFFFFFFFFu), 6);
  EXPECT_EQ(At(3, 5), 0xFFFFFFFFu);
  EXPECT_EQ(rt_aulDepth[5 * RT_W + 3], 7u);
  const SLONG aslReversed[4] = {4, 0, 2, 2};
  rasClearBuffers(GFX_COLOR_BUFFER, aslReversed, 0xFF123456, 0);
  EXPECT_EQ(std::count(rt_aulColor.begin(), rt_aulColor.end(), 0xFF123456u), RT_W * RT_H);
}

// A floor seen in perspective: every sampled pixel matches the texel that a
// double-precision ray cast finds for its centre.
TEST_F(RasterizerTest, PerspectiveTexturingMatchesAnIndependentReference) {
  static const ULONG aulTexture[4 * 4] = {
      0xFF000000, 0xFF400000, 0xFF800000, 0xFFC00000, 0xFF004000, 0xFF404000, 0xFF804000, 0xFFC04000,
      0xFF008000, 0xFF408000, 0xFF808000, 0xFFC08000, 0xFF00C000, 0xFF40C000, 0xFF80C000, 0xFFC0C000,
  };
  rasSetPixelFunction(&rasPixelDefault);
  rasSetTexture(0, aulTexture, 4, 4);
  gfx_eSimpleShader = GFU_SHD_POS_TEX;
  gfx_colCurrent = 0xFFFFFFFF;
  ras_rs.rs_bBlend = FALSE;
  ras_rs.rs_mProjection = mthFrustumProjection(-1, 1, 1, -1, 1, 100);
  // The floor y = -1 from z = -2 to z = -10, u across x, v along depth.
  rt_afPositions = {-1, -1, -2, 1, -1, -2, 1, -1, -10, -1, -1, -10};
  const FLOAT afUV[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  rt_auwIndices = {0, 1, 2, 0, 2, 3};
  rasSetStream(0, 48, GFX_FLOAT3, 12, rt_afPositions.data());
  rasSetStream(2, 32, GFX_FLOAT2, 8, afUV);
  rasDrawTriangles(2, rt_auwIndices.data(), TRUE, 4, 0);

  INDEX ctChecked = 0;
  for (SLONG py = 9; py < RT_H; py++) {
    for (SLONG px = 1; px < RT_W - 1; px++) {
      // The ray through the pixel centre meets the floor.
      const DOUBLE dX = (px + 0.5) / RT_W * 2 - 1, dY = 1 - (py + 0.5) / RT_H * 2;
      const DOUBLE t = -1.0 / dY;
      const DOUBLE dU = (dX * t + 1) / 2, dV = (t - 2) / 8;
      if (dU <= 0.02 || dU >= 0.98 || dV <= 0.02 || dV >= 0.98) continue;
      // The texture's own bilinear rule, in doubles.
      const DOUBLE dTu = 4 * dU - 0.5, dTv = 4 * dV - 0.5;
      const SLONG iu = SLONG(std::floor(dTu)), iv = SLONG(std::floor(dTv));
      const SLONG fu = SLONG(std::lround((dTu - iu) * 255)), fv = SLONG(std::lround((dTv - iv) * 255));
      auto T = [](SLONG x, SLONG y) { return aulTexture[(y & 3) * 4 + (x & 3)]; };
      const COLOR colRef =
          colLerp(colLerp(T(iu, iv), T(iu + 1, iv), fu), colLerp(T(iu, iv + 1), T(iu + 1, iv + 1), fu), fv);
      const COLOR col = At(px, py);
      EXPECT_NEAR(colRed(col), colRed(colRef), 2) << px << "," << py;
      EXPECT_NEAR(colGreen(col), colGreen(colRef), 2) << px << "," << py;
      ctChecked++;
    }
  }
  EXPECT_GT(ctChecked, 10);
}

namespace {
// The default pixel function reached through a pointer of its own: the
// rasterizer calls it once a pixel, as it calls any other.
void DefaultByCall(void) { rasPixelDefault(); }
}  // namespace

// Spans shaded while the default pixel function is installed give the pixels,
// depths and pixel context that calling it for each pixel gives, over every
// switch it reads.
TEST_F(RasterizerTest, DefaultSpansMatchThePixelFunction) {
  static const ULONG aulTexture[8 * 4] = {
      0x80102030, 0xFF405060, 0x20708090, 0xFFA0B0C0, 0x00D0E0F0, 0xFF112233, 0x7F445566, 0xFF778899,
      0xFFAABBCC, 0x10DDEEFF, 0xFF123456, 0x9F789ABC, 0xFFDEF012, 0x40345678, 0xFF9ABCDE, 0xC0F01234,
      0xFF010203, 0x04050607, 0xFF08090A, 0x0B0C0D0E, 0xFF0F1011, 0x12131415, 0xFF161718, 0x191A1B1C,
      0xFF1D1E1F, 0x20212223, 0xFF242526, 0x27282930, 0xFF313233, 0x34353637, 0xFF383940, 0x41424344,
  };
  // A slanted quad in perspective, its depth crossing the stored depths.
  const std::vector<FLOAT> afPositions = {-1.2f, -0.9f, -1.5f, 1.1f, -1.0f, -3.0f, 0.9f, 1.2f, -6.0f, -1.0f, 0.8f, -2.0f};
  const std::vector<FLOAT> afNormals = {0, 0, 1, 0, 1, 0, 1, 0, 0, 0.5f, 0.5f, 0};
  const std::vector<FLOAT> afUV = {-0.7f, -0.3f, 2.6f, -0.1f, 2.9f, 3.3f, 0.2f, 2.4f};
  const std::vector<ULONG> aulColors = {0xFFFF0000, 0x8000FF00, 0x400000FF, 0xC0FFFFFF};
  const std::vector<UWORD> auwIndices = {0, 1, 2, 0, 2, 3};
  struct Case {
    GfuSimpleShader eKind;
    BOOL bTexture, bNormals, bUV, bColors;
    BOOL bBlend, bDepthTest, bDepthWrite, bAlphaTest;
    Box2l boxScissor;
  } aCases[] = {
      {GFU_SHD_POS, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, GFX_EMPTY_SCISSOR},
      {GFU_SHD_POS_COL, FALSE, FALSE, FALSE, TRUE, TRUE, TRUE, TRUE, FALSE, GFX_EMPTY_SCISSOR},
      {GFU_SHD_POS_TEX, TRUE, FALSE, TRUE, FALSE, TRUE, FALSE, FALSE, TRUE, {3, 2, 11, 13}},
      {GFU_SHD_POS_TEX_COL, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, FALSE, TRUE, GFX_EMPTY_SCISSOR},
      {GFU_SHD_POS_TEX_COL, TRUE, FALSE, TRUE, TRUE, FALSE, TRUE, TRUE, FALSE, {5, 0, 6, 16}},
      // Without texels, and with attributes whose streams are off: what the
      // state record held stays in use.
      {GFU_SHD_POS_TEX_COL, FALSE, FALSE, TRUE, TRUE, TRUE, FALSE, FALSE, FALSE, GFX_EMPTY_SCISSOR},
      {GFU_SHD_POS_TEX_COL, TRUE, FALSE, FALSE, FALSE, TRUE, FALSE, FALSE, FALSE, {20, 20, 30, 30}},
  };
  ras_rs.rs_mProjection = mthFrustumProjection(-1, 1, 1, -1, 1, 100);
  for (const Case &c : aCases) {
    struct Result {
      std::vector<ULONG> aulColor, aulDepth;
      CRasterizerState rs;
    } aResults[2];
    for (INDEX iRun = 0; iRun < 2; iRun++) {
      for (SLONG i = 0; i < RT_W * RT_H; i++) {
        rt_aulColor[i] = 0x01000001u * ULONG(i) ^ 0x5A3C96F0u;
        rt_aulDepth[i] = RtBits(FLOAT(i % 7) / 6.0f);
      }
      gfx_eSimpleShader = c.eKind;
      gfx_colCurrent = 0xC080FF40;
      gfx_boxScissor = c.boxScissor;
      rasSetTexture(0, c.bTexture ? aulTexture : nullptr, 8, 4);
      ras_rs.rs_bBlend = c.bBlend;
      ras_rs.rs_bDepthTest = c.bDepthTest;
      ras_rs.rs_bDepthWrite = c.bDepthWrite;
      ras_rs.rs_bAlphaTest = c.bAlphaTest;
      ras_rs.rs_iAlphaRef = 100;
      ras_rs.rs_avAttribute[1] = {0.3f, 0.6f, 0, 1};
      ras_rs.rs_avAttribute[2] = {0.25f, 0.5f, 0.75f, 0.6f};
      rasSetStream(0, 48, GFX_FLOAT3, 12, afPositions.data());
      rasSetStream(1, c.bNormals ? 48 : 0, GFX_FLOAT3, 12, c.bNormals ? afNormals.data() : nullptr);
      rasSetStream(2, c.bUV ? 32 : 0, GFX_FLOAT2, 8, c.bUV ? afUV.data() : nullptr);
      rasSetStream(3, c.bColors ? 16 : 0, GFX_COLOR, 4, c.bColors ? aulColors.data() : nullptr);
      rasSetPixelFunction(iRun == 0 ? &DefaultByCall : &rasPixelDefault);
      rasDrawTriangles(2, auwIndices.data(), TRUE, 4, 0);
      aResults[iRun] = {rt_aulColor, rt_aulDepth, ras_rs};
    }
    const INDEX iCase = INDEX(&c - aCases);
    // Drawn at all, unless the scissor lies outside the target.
    INDEX ctShaded = 0;
    for (SLONG i = 0; i < RT_W * RT_H; i++) {
      ctShaded += aResults[1].aulColor[i] != (0x01000001u * ULONG(i) ^ 0x5A3C96F0u);
    }
    const BOOL bScissorOutside = c.boxScissor.x1 >= c.boxScissor.x0 && c.boxScissor.x0 >= RT_W;
    EXPECT_EQ(ctShaded > 0, !bScissorOutside) << iCase;
    EXPECT_EQ(aResults[0].aulColor, aResults[1].aulColor) << iCase;
    EXPECT_EQ(aResults[0].aulDepth, aResults[1].aulDepth) << iCase;
    const CRasterizerState &rs0 = aResults[0].rs, &rs1 = aResults[1].rs;
    EXPECT_EQ(rs0.rs_iPixelX, rs1.rs_iPixelX) << iCase;
    EXPECT_EQ(rs0.rs_iPixelY, rs1.rs_iPixelY) << iCase;
    EXPECT_EQ(rs0.rs_iPixelIndex, rs1.rs_iPixelIndex) << iCase;
    EXPECT_EQ(RtBits(rs0.rs_fPixelDepth), RtBits(rs1.rs_fPixelDepth)) << iCase;
    EXPECT_EQ(RtBits(rs0.rs_fPixelQ), RtBits(rs1.rs_fPixelQ)) << iCase;
    for (INDEX k = 0; k < 3; k++) {
      EXPECT_EQ(rs0.rs_avAttribute[k], rs1.rs_avAttribute[k]) << iCase << " " << k;
      EXPECT_EQ(rs0.rs_avAttributeQ[k], rs1.rs_avAttributeQ[k]) << iCase << " " << k;
    }
  }
}
