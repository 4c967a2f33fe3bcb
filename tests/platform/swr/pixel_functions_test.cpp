/*
 * Calls the rasterizer's pixel functions directly on one pixel and checks the colour or depth they
 * write. The fixture points the colour and depth views of the global state at two of its own
 * variables, and each test sets the attributes, constants, texture and current colour a function
 * reads before calling it. No triangle is drawn, so nothing interpolates the attributes or fills
 * them in. The state is global, which is why the fixture saves it and puts it back.
 */
#include "platform/swr/pixel_functions.h"

#include <cstring>

#include "core/color/color.h"
#include "platform/gfx/simple_shaders.h"
#include "platform/swr/rasterizer.h"

#include <gtest/gtest.h>

namespace {
// Copies the bits without converting the number, because the depth view and depth textures hold
// floats in ULONG storage.
ULONG Bits(FLOAT f) {
  ULONG ul;
  std::memcpy(&ul, &f, sizeof(ul));
  return ul;
}
FLOAT AsFloat(ULONG ul) {
  FLOAT f;
  std::memcpy(&f, &ul, sizeof(f));
  return f;
}

// One pixel, shaded directly.
class PixelFuncTest : public ::testing::Test {
protected:
  CRasterizerState pft_rsSaved;
  ULONG pft_ulColor = 0;
  ULONG pft_ulDepth = 0;

  void SetUp(void) override {
    pft_rsSaved = ras_rs;
    // Both views are a single pixel, so the pixel index has to stay 0.
    ras_rs.rs_pulColorView = &pft_ulColor;
    ras_rs.rs_pulDepthView = &pft_ulDepth;
    ras_rs.rs_iPixelIndex = 0;
    ras_rs.rs_bBlend = FALSE;
    // With no texture bound, a textured shader reads white, so a test that needs texels must bind
    // its own.
    for (INDEX i = 0; i < 2; i++) rasSetTexture(i, nullptr, 0, 0);
  }
  void TearDown(void) override {
    ras_rs = pft_rsSaved;
    gfx_colCurrent = 0;
    gfx_eSimpleShader = GFU_SHD_POS;
  }
  COLOR Sample(FLOAT u, FLOAT v) {
    // The default pixel function takes its texture coordinates from attribute 1; the depth mask
    // test puts them in attribute 0.
    ras_rs.rs_avAttribute[1] = {u, v, 0, 1};
    rasPixelDefault();
    return pft_ulColor;
  }
  void SetConstant(INDEX i, const Vector4f &v) { ras_rs.rs_avConstants[i] = v; }
};

// Red depends on the column and blue on the row, so a sample from a wrong column or row gives a
// different colour.
const ULONG g_aulTexture4[4 * 4] = {
    0xFF000000, 0xFF100000, 0xFF200000, 0xFFF00000, 0xFF000010, 0xFF100010, 0xFF200010, 0xFFF00010,
    0xFF000020, 0xFF100020, 0xFF200020, 0xFFF00020, 0xFF0000F0, 0xFF1000F0, 0xFF2000F0, 0xFFF000F0,
};
}  // namespace

TEST_F(PixelFuncTest, AlphaTestKeepsTheReference) {
  ras_rs.rs_bAlphaTest = TRUE;
  ras_rs.rs_iAlphaRef = 128;
  // Alpha 127 is just below the reference, so the pixel keeps its 0; alpha 128 equals the
  // reference and is written.
  gfx_colCurrent = 0x7FFFFFFF;
  rasPixelDefault();
  EXPECT_EQ(pft_ulColor, 0u);
  gfx_colCurrent = 0x80FFFFFF;
  rasPixelDefault();
  EXPECT_EQ(pft_ulColor, 0x80FFFFFFu);
}

TEST_F(PixelFuncTest, TextureSampling) {
  gfx_eSimpleShader = GFU_SHD_POS_TEX;
  gfx_colCurrent = 0xFFFFFFFF;
  // Without a texture the white texel leaves the current colour.
  gfx_colCurrent = 0xFF336699;
  EXPECT_EQ(Sample(0.3f, 0.7f), 0xFF336699u);
  gfx_colCurrent = 0xFFFFFFFF;
  const ULONG ulTexel = 0xFF123456;
  rasSetTexture(0, &ulTexel, 1, 1);
  // With a single texel every coordinate wraps to it, negative and large ones included, and
  // blending it with itself must not change it.
  for (FLOAT u : {-3.7f, 0.0f, 0.5f, 1.0f, 12.25f}) EXPECT_EQ(Sample(u, u), ulTexel) << u;

  rasSetTexture(0, g_aulTexture4, 4, 4);
  // u = 1.0 lies halfway between the last and the first column.
  EXPECT_EQ(Sample(1.0f, 0.125f), colLerp(g_aulTexture4[3], g_aulTexture4[0], 128));
  // Left of the first column's centre the sample wraps to the last column,
  // with a fraction within 0..255 (not extrapolated).
  const COLOR col = Sample(0.0625f, 0.125f);
  // 0.0625 * 4 - 0.5 = -0.25, which is column -1, wrapped to 3, with a fraction of 0.75, or 191 of
  // 255.
  EXPECT_EQ(col, colLerp(g_aulTexture4[3], g_aulTexture4[0], 191));
  // Kind 3: the texel times the vertex colour.
  gfx_eSimpleShader = GFU_SHD_POS_TEX_COL;
  ras_rs.rs_avAttribute[2] = {1.0f, 0.0f, 1.0f, 1.0f};
  // u and v of 0.125 hit the centre of the first texel, so it comes unblended. The vertex colour
  // {1, 0, 1, 1} is 0xFFFF00FF.
  EXPECT_EQ(Sample(0.125f, 0.125f), colMultiply(0xFFFF00FF, g_aulTexture4[0]));
}

TEST_F(PixelFuncTest, DepthOnlyFunctions) {
  ras_rs.rs_fPixelDepth = 0.5f;
  // The stored depth is nearer than the pixel's 0.5 and stays; the farther 0.75 below is replaced.
  pft_ulDepth = Bits(0.25f);
  rasPixelDepthMin();
  EXPECT_EQ(AsFloat(pft_ulDepth), 0.25f);
  pft_ulDepth = Bits(0.75f);
  rasPixelDepthMin();
  EXPECT_EQ(AsFloat(pft_ulDepth), 0.5f);

  // Alpha 127 and 128 lie on either side of the mask's cut-off. In a texture two texels wide their
  // centres are at u = 0.25 and 0.75, so neither is blended with the other.
  const ULONG aulMask[2] = {0x7FFFFFFF, 0x80000000};
  rasSetTexture(0, aulMask, 2, 1);
  pft_ulDepth = Bits(0.75f);
  ras_rs.rs_avAttribute[0] = {0.25f, 0.0f, 0, 1};  // the texel of alpha 127
  rasPixelDepthMasked();
  EXPECT_EQ(AsFloat(pft_ulDepth), 0.75f);
  ras_rs.rs_avAttribute[0] = {0.75f, 0.0f, 0, 1};  // alpha 128
  rasPixelDepthMasked();
  EXPECT_EQ(AsFloat(pft_ulDepth), 0.5f);
  ras_rs.rs_fPixelDepth = 0.5f;  // not nearer
  pft_ulDepth = Bits(0.5f);
  rasPixelDepthMasked();
  EXPECT_EQ(AsFloat(pft_ulDepth), 0.5f);
}

TEST_F(PixelFuncTest, BakersLightOnlyTheFacingSide) {
  // An identity light projection and a depth map that lets everything
  // through.
  for (INDEX i = 0; i < 4; i++)
    SetConstant(i, {i == 0 ? 1.0f : 0, i == 1 ? 1.0f : 0, i == 2 ? 1.0f : 0, i == 3 ? 1.0f : 0});
  const ULONG aulDepthMap[1] = {Bits(1.0f)};
  rasSetTexture(0, aulDepthMap, 1, 1);
  ras_rs.rs_avAttribute[1] = {0.1f, 0.1f, 0.1f, 1};
  SetConstant(11, {0, 0, 1, 1.0f});                          // towards +z, no power
  // The colours travel in float constants as raw bits; a conversion to a number would lose the
  // channels.
  SetConstant(12, {AsFloat(0x00808080), AsFloat(0), 0, 0});  // sun grey, no sky, additive
  SetConstant(14, {0, 0, 0, 0});
  // Facing away: only the alpha changes.
  pft_ulColor = 0x00102030;
  // The normal points against the direction in constant 11. The stored colour starts with alpha 0,
  // so the 0xFF shows that the pixel was still marked.
  ras_rs.rs_avAttribute[0] = {0, 0, -1, 1};
  rasPixelBakeDirectional();
  EXPECT_EQ(pft_ulColor, 0xFF102030u);
  pft_ulColor = 0x00102030;
  rasPixelBakeOcclusion();
  EXPECT_EQ(pft_ulColor, 0xFF102030u);

  // k = 0.8 with exponent 1, 0.64 with exponent 2.
  ras_rs.rs_avAttribute[0] = {0.6f, 0, 0.8f, 1};
  pft_ulColor = 0;
  rasPixelBakeDirectional();
  const ULONG ulLinear = pft_ulColor;
  SetConstant(11, {0, 0, 1, 2.0f});
  pft_ulColor = 0;
  rasPixelBakeDirectional();
  // 0.8 * 255 = 204, so red is 128 * 205 >> 8 = 102. With exponent 2, 0.64 * 255 gives 163 and red
  // is 128 * 164 >> 8 = 82.
  EXPECT_EQ(colRed(ulLinear), (0x80 * (204 + 1)) >> 8);
  EXPECT_EQ(colRed(pft_ulColor), (0x80 * (163 + 1)) >> 8);
}

TEST_F(PixelFuncTest, PointLightRangeIsExclusive) {
  // The light at the origin of an identity model; the texel at distance 2.
  for (INDEX i = 0; i < 3; i++) SetConstant(8 + i, {i == 0 ? 1.0f : 0, i == 1 ? 1.0f : 0, i == 2 ? 1.0f : 0, 0});
  // Two units along z from the light, so the squared distance is 4.
  ras_rs.rs_avAttribute[1] = {0, 0, -2, 1};
  ras_rs.rs_avAttribute[0] = {0, 0, 1, 1};
  const ULONG aulCubeDepth[6] = {Bits(1.0f), Bits(1.0f), Bits(1.0f), Bits(1.0f), Bits(1.0f), Bits(1.0f)};
  rasSetTexture(0, aulCubeDepth, 1, 1);
  SetConstant(11, {AsFloat(0x00FFFFFF), AsFloat(0x00404040), 0, 0});
  SetConstant(12, {100, 0, 0, 10000});
  SetConstant(13, {-2, -2, 0, 4.0f});  // range squared 4: exactly the distance
  pft_ulColor = 0x00000000;
  rasPixelBakePointLight();
  EXPECT_EQ(pft_ulColor, 0xFF000000u);
  SetConstant(13, {-2, -2, 0, 4.01f});
  rasPixelBakePointLight();
  // Tests only that some light arrived, as the range of 4.01 is just past the squared distance;
  // the alpha is masked out because the call before has already set it.
  EXPECT_NE(pft_ulColor & 0x00FFFFFF, 0u);
}

TEST_F(PixelFuncTest, BlendingIsTheCoreColourInterpolation) {
  ras_rs.rs_bBlend = TRUE;
  ULONG ulSeed = 12345;
  // A fixed seed and unsigned wrap-around give the same colours in every run, so a failure can be
  // repeated from the printed i and alpha.
  auto Next = [&ulSeed] { return ulSeed = ulSeed * 1664525u + 1013904223u; };
  for (INDEX i = 0; i < 64; i++) {
    const ULONG ulStored = Next(), ulColor = Next() & 0x00FFFFFF;
    for (ULONG ulAlpha = 0; ulAlpha < 256; ulAlpha++) {
      // Has to be stored anew for each alpha, since the pixel function overwrites it with the
      // blended result.
      pft_ulColor = ulStored;
      gfx_colCurrent = ulColor | ulAlpha << 24;
      rasPixelDefault();
      ASSERT_EQ(pft_ulColor, colLerp(ulStored, gfx_colCurrent, INDEX(ulAlpha))) << i << " " << ulAlpha;
    }
  }
}
