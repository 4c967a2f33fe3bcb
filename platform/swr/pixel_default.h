#pragma once
// The default pixel function's shading, inline. rasPixelDefault shades the
// pixel of the state record with it; the rasterizer's spans call it straight
// while that function is installed, with what no pixel changes read once a
// span instead of once a pixel. Both give the same pixels, bit for bit: the
// colour arithmetic below is the core's, four channels at a time.

#include <emmintrin.h>

#include "core/color/color.h"
#include "platform/gfx/simple_shaders.h"
#include "platform/swr/rasterizer.h"

// What the default pixel function reads that stays the same over a span.
struct RasDefaultShading {
  ULONG *ds_pulColor;
  ULONG *ds_pulDepth;
  const ULONG *ds_pulTexels;  // null: the colour is not textured
  SLONG ds_slWidth;
  SLONG ds_slHeight;
  COLOR ds_colCurrent;
  SLONG ds_iAlphaRef;
  BOOL ds_bVertexColor;  // the colour (textured or not) starts from attribute 3
  BOOL ds_bDepthTest;
  BOOL ds_bDepthWrite;  // depth test and depth write
  BOOL ds_bAlphaTest;
  BOOL ds_bBlend;
};

inline RasDefaultShading rasDefaultShading(void) {
  const CRasterizerState &rs = ras_rs;
  const GfuSimpleShader eKind = gfx_eSimpleShader;
  const RasTextureUnit &tu = rs.rs_atuUnits[0];
  const BOOL bTextured = (eKind == GFU_SHD_POS_TEX || eKind == GFU_SHD_POS_TEX_COL) && tu.tu_pulTexels != nullptr;
  RasDefaultShading ds;
  ds.ds_pulColor = rs.rs_pulColorView;
  ds.ds_pulDepth = rs.rs_pulDepthView;
  ds.ds_pulTexels = bTextured ? tu.tu_pulTexels : nullptr;
  ds.ds_slWidth = tu.tu_slWidth;
  ds.ds_slHeight = tu.tu_slHeight;
  ds.ds_colCurrent = gfx_colCurrent;
  ds.ds_iAlphaRef = rs.rs_iAlphaRef;
  ds.ds_bVertexColor = bTextured ? eKind == GFU_SHD_POS_TEX_COL : eKind == GFU_SHD_POS_COL;
  ds.ds_bDepthTest = rs.rs_bDepthTest;
  ds.ds_bDepthWrite = rs.rs_bDepthTest && rs.rs_bDepthWrite;
  ds.ds_bAlphaTest = rs.rs_bAlphaTest;
  ds.ds_bBlend = rs.rs_bBlend;
  return ds;
}

// Four non-negative values below 2^24 rounded to the nearest integer, halves
// up: the truncation plus one where the fraction is at least a half (exact,
// unlike adding a half first).
[[gnu::always_inline]] inline __m128i rasRoundNonNegative(__m128 v) {
  const __m128i viTrunc = _mm_cvttps_epi32(v);
  const __m128 vFraction = _mm_sub_ps(v, _mm_cvtepi32_ps(viTrunc));
  return _mm_sub_epi32(viTrunc, _mm_castps_si128(_mm_cmpge_ps(vFraction, _mm_set1_ps(0.5f))));
}

// The vertex colour of the four values (red, green, blue, alpha): each times
// 255 rounded and limited to 0..255; not a number gives 0.
[[gnu::always_inline]] inline COLOR rasColorOfValues(__m128 vRGBA) {
  // Blue, green, red, alpha: the bytes of a COLOR in memory.
  const __m128 vBGRA = _mm_shuffle_ps(vRGBA, vRGBA, _MM_SHUFFLE(3, 0, 1, 2));
  __m128 v = _mm_mul_ps(vBGRA, _mm_set1_ps(255.0f));
  // Maximum gives its second operand for not a number.
  v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));
  const __m128i vi = rasRoundNonNegative(v);
  const __m128i viWords = _mm_packs_epi32(vi, vi);
  return COLOR(_mm_cvtsi128_si32(_mm_packus_epi16(viWords, viWords)));
}

// The factor of colLerp, 0..256, in every 16-bit lane.
[[gnu::always_inline]] inline __m128i rasLerpFactor(SLONG iFactor) {
  return _mm_set1_epi16(short((ULONG(iFactor) * 257 + 1) >> 8));
}

// colLerp on 16-bit channels: a + floor((b - a) f / 256) is
// (a (256 - f) + b f) / 256, floored, and no lane passes 16 bits.
[[gnu::always_inline]] inline __m128i rasLerpWords(__m128i viA, __m128i viB, __m128i viFactor) {
  const __m128i viRest = _mm_sub_epi16(_mm_set1_epi16(256), viFactor);
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(viA, viRest), _mm_mullo_epi16(viB, viFactor)), 8);
}

[[gnu::always_inline]] inline __m128i rasColorWords(COLOR col) {
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(col)), _mm_setzero_si128());
}

// colMultiply: p x 66049 >> 24 with p = a x b is (p + (p x 513 >> 16)) >> 8,
// which stays within 16 bits.
[[gnu::always_inline]] inline COLOR rasMultiplyColors(COLOR colA, __m128i viB) {
  const __m128i viProduct = _mm_mullo_epi16(rasColorWords(colA), viB);
  const __m128i viResult =
      _mm_srli_epi16(_mm_add_epi16(viProduct, _mm_mulhi_epu16(viProduct, _mm_set1_epi16(513))), 8);
  return COLOR(_mm_cvtsi128_si32(_mm_packus_epi16(viResult, viResult)));
}

// The texel grid position of texture coordinates (u, v) in the low lanes of
// a w x h texture: the integer parts (the floor, so that coordinates below 0
// wrap like the rest of the texture) and the fractions as factors 0..255.
// Coordinates past the float's integer range have no fraction left and give
// the first texel. The lanes are independent of each other.
[[gnu::always_inline]] inline void rasTexelPosition(__m128 vUV, __m128 vSize, __m128i &viFloor, __m128i &viFactor) {
  __m128 v = _mm_sub_ps(_mm_mul_ps(vUV, vSize), _mm_set1_ps(0.5f));
  const __m128 vMagnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
  v = _mm_and_ps(v, _mm_cmplt_ps(vMagnitude, _mm_set1_ps(16777216.0f)));
  // The floor: the truncation, one less where that lies above.
  viFloor = _mm_cvttps_epi32(v);
  viFloor = _mm_add_epi32(viFloor, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(viFloor), v)));
  const __m128 vFraction = _mm_sub_ps(v, _mm_cvtepi32_ps(viFloor));
  viFactor = rasRoundNonNegative(_mm_mul_ps(vFraction, _mm_set1_ps(255.0f)));
}

// Bilinear, repeating, at (u, v) in the low lanes, as 16-bit channels.
[[gnu::always_inline]] inline __m128i rasSampleBilinear(const RasDefaultShading &ds, __m128 vUV) {
  const SLONG w = ds.ds_slWidth, h = ds.ds_slHeight;
  __m128i viFloor, viFactor;
  rasTexelPosition(vUV, _mm_setr_ps(FLOAT(w), FLOAT(h), 0.0f, 0.0f), viFloor, viFactor);
  const SLONG iu = _mm_cvtsi128_si32(viFloor), iv = _mm_cvtsi128_si32(_mm_srli_si128(viFloor, 4));
  const SLONG fu = _mm_cvtsi128_si32(viFactor), fv = _mm_cvtsi128_si32(_mm_srli_si128(viFactor, 4));
  const SLONG x0 = iu & (w - 1), x1 = (iu + 1) & (w - 1);
  const ULONG *pulRow0 = ds.ds_pulTexels + (iv & (h - 1)) * w;
  const ULONG *pulRow1 = ds.ds_pulTexels + ((iv + 1) & (h - 1)) * w;
  // The two rows side by side: lanes 0..3 the upper texels, 4..7 the lower.
  const __m128i viLeft = _mm_unpacklo_epi8(
      _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(pulRow0[x0])), _mm_cvtsi32_si128(int(pulRow1[x0]))),
      _mm_setzero_si128());
  const __m128i viRight = _mm_unpacklo_epi8(
      _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(pulRow0[x1])), _mm_cvtsi32_si128(int(pulRow1[x1]))),
      _mm_setzero_si128());
  const __m128i viRows = rasLerpWords(viLeft, viRight, rasLerpFactor(fu));
  return rasLerpWords(viRows, _mm_unpackhi_epi64(viRows, viRows), rasLerpFactor(fv));
}

// colLerp of two COLORs, two channels a multiply.
[[gnu::always_inline]] inline COLOR rasLerpColors(COLOR a, COLOR b, SLONG iFactor) {
  const ULONG f = ULONG(iFactor * 257 + 1) >> 8;
  const ULONG g = 256 - f;
  const ULONG ulRB = (((a & 0x00FF00FF) * g + (b & 0x00FF00FF) * f) >> 8) & 0x00FF00FF;
  const ULONG ulAG = (((a >> 8) & 0x00FF00FF) * g + ((b >> 8) & 0x00FF00FF) * f) & 0xFF00FF00;
  return ulRB | ulAG;
}

// Shades pixel i at the depth (as bits) with texture coordinates in the low
// lanes of vUV and the vertex colour's values in vRGBA.
[[gnu::always_inline]] inline void rasShadeDefault(const RasDefaultShading &ds, SLONG i, ULONG ulDepth, __m128 vUV,
                                                   __m128 vRGBA) {
  if (ds.ds_bDepthTest && ds.ds_pulDepth[i] < ulDepth) return;
  COLOR col = ds.ds_bVertexColor ? rasColorOfValues(vRGBA) : ds.ds_colCurrent;
  if (ds.ds_pulTexels != nullptr) col = rasMultiplyColors(col, rasSampleBilinear(ds, vUV));
  if (ds.ds_bAlphaTest && SLONG(colAlpha(col)) < ds.ds_iAlphaRef) return;
  ULONG &ulPixel = ds.ds_pulColor[i];
  if (ds.ds_bBlend) col = rasLerpColors(ulPixel, col, colAlpha(col));
  ulPixel = col;
  if (ds.ds_bDepthWrite) ds.ds_pulDepth[i] = ulDepth;
}
