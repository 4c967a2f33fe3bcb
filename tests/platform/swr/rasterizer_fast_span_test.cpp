/*
 * Draws the same textured quads twice, once with the default pixel function and once with a
 * wrapper that only calls it, and demands equal results. The rasterizer sees the wrapper as an
 * unknown function and shades pixel by pixel, which makes that run the reference for the faster
 * spans. Each run starts from the same buffer contents, render state and attributes. Afterwards
 * the colour buffers are compared, and with them the pixel context left in the global state.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "core/math/projection.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/simple_shaders.h"
#include "platform/swr/pixel_functions.h"
#include "platform/swr/rasterizer.h"

#include <gtest/gtest.h>

namespace {
constexpr SLONG W = 40, H = 32;

// Comparing bits is stricter than comparing floats: 0 and -0 differ, and a NaN equals itself.
ULONG FloatBits(FLOAT f) {
  ULONG ul;
  std::memcpy(&ul, &f, sizeof(ul));
  return ul;
}

// The default pixel function behind a pointer of its own: the rasterizer
// calls it once a pixel, through its general span loop.
void ShadeByCall(void) { rasPixelDefault(); }

// 16 x 16 texels whose red, green and blue each take every byte value once;
// four rows opaque, four clear, and in the rest opaque, clear and
// translucent texels mixed.
std::vector<ULONG> Texels(void) {
  std::vector<ULONG> aul;
  for (ULONG i = 0; i < 256; i++) {
    // Used from i = 128 on. For example i = 128 is opaque, 129 clear, and 130 gets (130 * 73 + 5)
    // & 0xFF = 23.
    const ULONG ulMixed = i % 4 == 0 ? 255 : i % 4 == 1 ? 0 : (i * 73 + 5) & 0xFF;
    const ULONG a = i < 64 ? 255 : i < 128 ? 0 : ulMixed;
    // The multipliers 101 and 37 are odd, so they reach every byte value once over 256 steps. Blue
    // is the index itself, so no two texels are equal and a wrong one shows.
    aul.push_back(a << 24 | ((i * 101 + 7) & 0xFF) << 16 | ((i * 37 + 11) & 0xFF) << 8 | i);
  }
  return aul;
}

// The low 24 bits carry the index, so every pixel starts with a different colour. A span written
// one pixel off, or blended with the wrong stored pixel, therefore gives a visible difference.
ULONG Background(SLONG i) { return 0x01000001u * ULONG(i) ^ 0x5A3C96F0u; }

class RasterizerFastSpan : public ::testing::Test {
protected:
  CRasterizerState fs_rsSaved;
  void SetUp(void) override { fs_rsSaved = ras_rs; }
  // The scissor, current colour and shader kind are globals outside ras_rs and have to be reset on
  // their own.
  void TearDown(void) override {
    ras_rs = fs_rsSaved;
    gfx_boxScissor = GFX_EMPTY_SCISSOR;
    gfx_colCurrent = 0;
    gfx_eSimpleShader = GFU_SHD_POS;
  }
};
}  // namespace

// Textured quads as the 2D drawing puts them on the screen (and some it
// does not) give through the default pixel function's own spans the pixels
// and the pixel context that shading each pixel by a call gives.
TEST_F(RasterizerFastSpan, TexturedQuadsMatchShadingByCall) {
  const std::vector<ULONG> aulTexels = Texels();
  // TINT is translucent with its alpha of 0xB0, OPAQUE_TINT is not, so tinting is tried with and
  // without an effect on the texel's alpha.
  constexpr COLOR WHITE = 0xFFFFFFFF, TINT = 0xB0C0FF40, OPAQUE_TINT = 0xFF80C0FF;
  struct Case {
    const char *strName;
    FLOAT afScreen[4];  // left, top, right, bottom
    FLOAT afUV[4];      // at the left top and the right bottom corner
    COLOR acol[4];      // left top, left bottom, right bottom, right top
    GfuSimpleShader eKind;
    BOOL bBlend, bAlphaTest;
    // The product must stay 256, the number of texels there are: 16 x 16, or 32 x 8 for the wide
    // texture.
    SLONG slTexW, slTexH;
    Box2l boxScissor;
    FLOAT fTurn;  // the corners turned about the quad's centre, radians
  } aCases[] = {
      {"one to one", {4, 4, 20, 20}, {0, 0, 1, 1}, {WHITE, WHITE, WHITE, WHITE}, GFU_SHD_POS_TEX_COL, TRUE, FALSE, 16,
       16, GFX_EMPTY_SCISSOR, 0},
      {"one to one, opaque", {4, 4, 20, 20}, {0, 0, 1, 1}, {WHITE, WHITE, WHITE, WHITE}, GFU_SHD_POS_TEX_COL, FALSE,
       FALSE, 16, 16, GFX_EMPTY_SCISSOR, 0},
      {"one to one, across the texture's edge", {4, 4, 20, 20}, {0.5f, 0.25f, 1.5f, 1.25f},
       {WHITE, WHITE, WHITE, WHITE}, GFU_SHD_POS_TEX_COL, TRUE, FALSE, 16, 16, GFX_EMPTY_SCISSOR, 0},
      {"one to one, tinted", {4, 4, 20, 20}, {0, 0, 1, 1}, {OPAQUE_TINT, OPAQUE_TINT, OPAQUE_TINT, OPAQUE_TINT},
       GFU_SHD_POS_TEX_COL, TRUE, FALSE, 16, 16, GFX_EMPTY_SCISSOR, 0},
      {"one to one, tinted, opaque", {4, 4, 20, 20}, {0, 0, 1, 1}, {TINT, TINT, TINT, TINT}, GFU_SHD_POS_TEX_COL,
       FALSE, FALSE, 16, 16, GFX_EMPTY_SCISSOR, 0},
      {"part of the texture", {9, 3, 17, 11}, {3 / 16.0f, 5 / 16.0f, 11 / 16.0f, 13 / 16.0f},
       {WHITE, WHITE, WHITE, WHITE}, GFU_SHD_POS_TEX_COL, TRUE, FALSE, 16, 16, GFX_EMPTY_SCISSOR, 0},
      {"a quarter pixel off", {4.25f, 3.75f, 20.25f, 19.75f}, {0, 0, 1, 1}, {WHITE, WHITE, WHITE, WHITE},
       GFU_SHD_POS_TEX_COL, TRUE, FALSE, 16, 16, GFX_EMPTY_SCISSOR, 0},
      {"half a pixel off, alpha test", {6.5f, 2.5f, 22.5f, 18.5f}, {0, 0, 1, 1}, {WHITE, WHITE, WHITE, WHITE},
       GFU_SHD_POS_TEX_COL, TRUE, TRUE, 16, 16, GFX_EMPTY_SCISSOR, 0},
      {"scaled up", {1.3f, 2, 38.6f, 30.2f}, {0, 0, 1, 1}, {WHITE, WHITE, WHITE, WHITE}, GFU_SHD_POS_TEX_COL, TRUE,
       FALSE, 16, 16, GFX_EMPTY_SCISSOR, 0},
      {"scaled down", {3, 3, 10, 14}, {0, 0, 1, 1}, {WHITE, WHITE, WHITE, WHITE}, GFU_SHD_POS_TEX_COL, TRUE, FALSE, 16,
       16, GFX_EMPTY_SCISSOR, 0},
      {"repeating", {2, 1, 37, 31}, {-0.6f, -1.3f, 2.2f, 1.7f}, {WHITE, WHITE, WHITE, WHITE}, GFU_SHD_POS_TEX_COL,
       TRUE, FALSE, 16, 16, GFX_EMPTY_SCISSOR, 0},
      {"mirrored", {5, 5, 21, 21}, {1, 1, 0, 0}, {WHITE, WHITE, WHITE, WHITE}, GFU_SHD_POS_TEX_COL, TRUE, FALSE, 16,
       16, GFX_EMPTY_SCISSOR, 0},
      {"past the left and top edges", {-7.5f, -5, 12, 14}, {0, 0, 1, 1}, {WHITE, WHITE, WHITE, WHITE},
       GFU_SHD_POS_TEX_COL, TRUE, FALSE, 16, 16, GFX_EMPTY_SCISSOR, 0},
      {"past the right and bottom edges", {30.5f, 20, 50, 45}, {0, 0, 1, 1}, {WHITE, WHITE, WHITE, WHITE},
       GFU_SHD_POS_TEX_COL, FALSE, FALSE, 16, 16, GFX_EMPTY_SCISSOR, 0},
      {"scissored", {4, 4, 36, 28}, {0, 0, 2, 1.5f}, {WHITE, WHITE, WHITE, WHITE}, GFU_SHD_POS_TEX_COL, TRUE, FALSE,
       16, 16, {11, 7, 27, 19}, 0},
      {"tinted", {4.5f, 4, 24, 20.5f}, {0, 0, 1, 1}, {TINT, TINT, TINT, TINT}, GFU_SHD_POS_TEX_COL, TRUE, TRUE, 16, 16,
       GFX_EMPTY_SCISSOR, 0},
      {"current colour", {4, 4, 20, 20}, {0, 0, 1, 1}, {0, 0, 0, 0}, GFU_SHD_POS_TEX, TRUE, FALSE, 16, 16,
       GFX_EMPTY_SCISSOR, 0},
      {"wide texture", {2, 6, 34, 10}, {0, 0, 1, 1}, {WHITE, WHITE, WHITE, WHITE}, GFU_SHD_POS_TEX_COL, TRUE, FALSE, 32,
       8, GFX_EMPTY_SCISSOR, 0},
      // Where the colour or the texture coordinates change along a row, the
      // spans stay general; the pixels still match.
      {"colour across", {4, 4, 20, 20}, {0, 0, 1, 1}, {0xFFFF0000, 0x8000FF00, 0x400000FF, 0xC0FFFFFF},
       GFU_SHD_POS_TEX_COL, TRUE, FALSE, 16, 16, GFX_EMPTY_SCISSOR, 0},
      {"turned", {8, 6, 30, 26}, {0, 0, 1, 1}, {WHITE, WHITE, WHITE, WHITE}, GFU_SHD_POS_TEX_COL, TRUE, FALSE, 16, 16,
       GFX_EMPTY_SCISSOR, 0.3f},
  };
  for (const Case &c : aCases) {
    const FLOAT *s = c.afScreen, *t = c.afUV;
    // Left top, left bottom, right bottom, right top: the order of the colours in acol and of the
    // texture coordinates below. The three arrays are indexed together, so a change of order has
    // to be made in all of them.
    const FLOAT afCorners[4][2] = {{s[0], s[1]}, {s[0], s[3]}, {s[2], s[3]}, {s[2], s[1]}};
    const FLOAT fCX = (s[0] + s[2]) / 2, fCY = (s[1] + s[3]) / 2;
    const FLOAT fCos = std::cos(c.fTurn), fSin = std::sin(c.fTurn);
    std::vector<FLOAT> afPositions;
    for (const FLOAT *pf : afCorners) {
      const FLOAT dx = pf[0] - fCX, dy = pf[1] - fCY;
      // Turns the corner about the centre. With fTurn 0 the cosine is 1 and the sine 0, and the
      // quad stays upright.
      afPositions.insert(afPositions.end(), {fCX + dx * fCos - dy * fSin, fCY + dx * fSin + dy * fCos, 0.0f});
    }
    // Three coordinates a vertex, as the 2D drawing hands them over.
    const std::vector<FLOAT> afUV = {t[0], t[1], 0, t[0], t[3], 0, t[2], t[3], 0, t[2], t[1], 0};
    const std::vector<UWORD> auwIndices = {1, 2, 0, 0, 2, 3};  // as quads are cut
    struct Result {
      std::vector<ULONG> aulColor;
      CRasterizerState rs;
    } aResults[2];
    // Run 0 shades by call and is the reference; run 1 uses the default function's own spans.
    for (INDEX iRun = 0; iRun < 2; iRun++) {
      std::vector<ULONG> aulColor(W * H);
      // Filled again for each run, because blending reads what is stored and the second run must
      // not start from the first one's picture.
      for (SLONG i = 0; i < W * H; i++) aulColor[i] = Background(i);
      rasSetColorBuffer(aulColor.data(), nullptr, W, H);
      rasSetViewport(0, 0, W, H);
      ras_rs.rs_mModel = MTH_IDENTITY34;
      ras_rs.rs_mView = MTH_IDENTITY34;
      // One unit is one pixel over the 40 x 32 buffer, so the positions in the cases are screen
      // coordinates.
      ras_rs.rs_mProjection = mthOrthoProjection(0.0f, FLOAT(W), 0.0f, FLOAT(H), 0.0f, -1.0f);
      gfx_eSimpleShader = c.eKind;
      // Only the case without vertex colours takes its colour from here; the others read stream 3.
      gfx_colCurrent = TINT;
      gfx_boxScissor = c.boxScissor;
      rasSetTexture(0, aulTexels.data(), c.slTexW, c.slTexH);
      ras_rs.rs_bBlend = c.bBlend;
      ras_rs.rs_bDepthTest = FALSE;
      ras_rs.rs_bDepthWrite = FALSE;
      ras_rs.rs_bAlphaTest = c.bAlphaTest;
      // The texels have alphas on both sides of 100, so the cases with the alpha test on both keep
      // and drop pixels.
      ras_rs.rs_iAlphaRef = 100;
      // 48 bytes are four vertices of three floats, 12 bytes each; the colours below take 4 bytes
      // a vertex and so 16.
      rasSetStream(0, 48, GFX_FLOAT3, 12, afPositions.data());
      rasClearStream(1);
      rasSetStream(2, 48, GFX_FLOAT3, 12, afUV.data());
      if (c.eKind == GFU_SHD_POS_TEX_COL) {
        rasSetStream(3, 16, GFX_COLOR, 4, c.acol);
      } else {
        // A stream left from an earlier case would still point at that case's colours.
        rasClearStream(3);
      }
      // The attributes are part of the context compared below. Setting them keeps the second run
      // from starting with what the first one left behind.
      for (INDEX k = 0; k < 3; k++) ras_rs.rs_avAttribute[k] = {0.3f, 0.6f, 0.25f, 1.0f};
      // The two pointers lead to the same shading, but only the address of rasPixelDefault itself
      // is recognised by the rasterizer.
      rasSetPixelFunction(iRun == 0 ? &ShadeByCall : &rasPixelDefault);
      rasDrawTriangles(2, auwIndices.data(), TRUE, 4, 0);
      // Copies the pixels and the state before the buffer goes out of scope. The saved state still
      // holds pointers into that buffer, so only its plain values may be used later.
      aResults[iRun] = {aulColor, ras_rs};
    }
    INDEX ctShaded = 0;
    // Counts the pixels that differ from the background. Two runs that drew nothing would match as
    // well, so a case must change more than 20.
    for (SLONG i = 0; i < W * H; i++) ctShaded += aResults[0].aulColor[i] != Background(i);
    EXPECT_GT(ctShaded, 20) << c.strName;
    SLONG iFirstDifferent = -1;
    // Runs from the end to the start, so the last assignment leaves the lowest differing index.
    // The message turns it into x and y: 85 is 5,2 at a width of 40.
    for (SLONG i = W * H - 1; i >= 0; i--) {
      if (aResults[0].aulColor[i] != aResults[1].aulColor[i]) iFirstDifferent = i;
    }
    EXPECT_EQ(iFirstDifferent, -1) << c.strName << " at " << iFirstDifferent % W << "," << iFirstDifferent / W;
    const CRasterizerState &rs0 = aResults[0].rs, &rs1 = aResults[1].rs;
    EXPECT_EQ(rs0.rs_iPixelX, rs1.rs_iPixelX) << c.strName;
    EXPECT_EQ(rs0.rs_iPixelY, rs1.rs_iPixelY) << c.strName;
    EXPECT_EQ(rs0.rs_iPixelIndex, rs1.rs_iPixelIndex) << c.strName;
    // The depth and q must match to the last bit, so the spans may not reach them by a differently
    // rounded sum.
    EXPECT_EQ(FloatBits(rs0.rs_fPixelDepth), FloatBits(rs1.rs_fPixelDepth)) << c.strName;
    EXPECT_EQ(FloatBits(rs0.rs_fPixelQ), FloatBits(rs1.rs_fPixelQ)) << c.strName;
    for (INDEX k = 0; k < 3; k++) {
      EXPECT_EQ(rs0.rs_avAttribute[k], rs1.rs_avAttribute[k]) << c.strName << " " << k;
      // Both the attributes and their companions in rs_avAttributeQ are left over from the last
      // pixel, and a fast span has to leave them as the general loop would.
      EXPECT_EQ(rs0.rs_avAttributeQ[k], rs1.rs_avAttributeQ[k]) << c.strName << " " << k;
    }
  }
}
