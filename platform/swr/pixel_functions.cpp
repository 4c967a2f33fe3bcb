/*
 * Shades one pixel per call from what ras_rs holds. DrawSpan sets the index, depth and attributes
 * and calls the installed function, except the default one, which it shades inline. The shadow-map
 * functions write only depth. The bakers write only colour: they take the position into the
 * light's space, weigh a strength with the depth map in unit 0 and mix the light into the stored
 * pixel, so passes build on one another. Attribute n sits at index n - 1 of rs_avAttribute.
 */
#include "platform/swr/pixel_functions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/color/color.h"
#include "platform/gfx/simple_shaders.h"
#include "platform/swr/pixel_default.h"
#include "platform/swr/rasterizer.h"

namespace {
// A register that holds a COLOR or an integer keeps its 32 bits.
ULONG Bits(FLOAT f) { return rasFloatBits(f); }
FLOAT FromBits(ULONG ul) { return rasBitsFloat(ul); }

const Vector4f &C(INDEX i) { return ras_rs.rs_avConstants[i]; }

FLOAT Dot3(const Vector3f &a, const Vector3f &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
FLOAT Dot3(const Vector4f &a, const Vector3f &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The row applied to (p, 1).
FLOAT Apply(const Vector4f &vRow, const Vector3f &p) { return vRow.x * p.x + vRow.y * p.y + vRow.z * p.z + vRow.w; }

Vector3f Xyz(const Vector4f &v) { return {v.x, v.y, v.z}; }

Vector3f Normalized(const Vector3f &v) {
  const FLOAT fLength = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // The cap turns the infinite reciprocal of a zero length into 3e38, so a zero vector stays zero
  // instead of becoming not a number.
  const FLOAT f = std::min(1.0f / fLength, 3e38f);
  return {v.x * f, v.y * f, v.z * f};
}

// To the nearest integer, halves away from zero (as lround), inline: the
// span loop calls it several times a pixel.
[[gnu::always_inline]] inline SLONG Round(FLOAT f) {
  // 2147483520 is the largest float below 2^31. From there on the conversion could overflow, so
  // the result goes to the end of the range; not a number gives the lowest integer.
  if (!(std::fabs(f) < 2147483520.0f)) return f > 0.0f ? 0x7FFFFFFF : SLONG(0x80000000);
  const SLONG sl = SLONG(f);
  const FLOAT fFraction = f - FLOAT(sl);
  return fFraction >= 0.5f ? sl + 1 : fFraction <= -0.5f ? sl - 1 : sl;
}
[[gnu::always_inline]] inline SLONG RoundByte(FLOAT f) { return std::clamp<SLONG>(Round(f * 255.0f), 0, 255); }

// The + 1 makes 255 the neutral factor: 200 by 255 stays 200, and 200 by 128 gives 129 x 200 >> 8
// = 100.
COLOR Modulate(COLOR colPixel, COLOR k) {
  const SLONG r = ((colRed(k) + 1) * colRed(colPixel)) >> 8;
  const SLONG g = ((colGreen(k) + 1) * colGreen(colPixel)) >> 8;
  const SLONG b = ((colBlue(k) + 1) * colBlue(colPixel)) >> 8;
  return colPack(r, g, b, 0xFF);
}

COLOR AddSaturated(COLOR colPixel, COLOR k) { return colAddSaturated(colPixel, k) | 0xFF000000; }

COLOR Scale(COLOR col, SLONG s) {
  return colPack((colRed(col) * (s + 1)) >> 8, (colGreen(col) * (s + 1)) >> 8, (colBlue(col) * (s + 1)) >> 8, 0);
}

// Adds a light of the colour at strength g (0..255) to the pixel.
void AddLight(ULONG &ulPixel, COLOR col, SLONG g, BOOL bModulate) {
  g = std::clamp<SLONG>(g, 0, 255);
  ulPixel = bModulate ? Modulate(ulPixel, colLerp(0xFFFFFF, col, g)) : AddSaturated(ulPixel, Scale(col, g));
}

// Not a number (a light position at w = 0) counts as 0.
FLOAT Clamp01(FLOAT f) { return f >= 0.0f ? std::min(f, 1.0f) : 0.0f; }

BOOL OutsideLight(const FLOAT afL[4]) {
  const FLOAT fW = std::fabs(afL[3] + 0.0001f);
  return fW < std::fabs(afL[0]) || fW < std::fabs(afL[1]) || fW < std::fabs(afL[2]);
}

// The lit part of four taps of the depth map (FLOATs) in unit 0.
FLOAT ShadowLookup(const FLOAT afL[4], const ULONG *pulDepthMap) {
  const RasTextureUnit &tu = ras_rs.rs_atuUnits[0];
  const SLONG w = tu.tu_slWidth, h = tu.tu_slHeight;
  // Divides by w and halves in one factor: x = w lands on 1, x = -w on 0. The y below is flipped
  // because rows run downwards.
  const FLOAT fH = 0.5f / afL[3];
  const FLOAT sx = FLOAT(w) * Clamp01(afL[0] * fH + 0.5f);
  const FLOAT sy = FLOAT(h) * Clamp01(1.0f - (afL[1] * fH + 0.5f));
  const FLOAT d = Clamp01(afL[2] * fH + 0.5f);
  // A coordinate of 1 gives sx = w, one past the last column. With w = 256, x0 and x1 are both
  // held at 255 and fx is 1, so the weights still sum to 1.
  const SLONG x0 = std::min(SLONG(sx), w - 1), y0 = std::min(SLONG(sy), h - 1);
  const SLONG x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
  const FLOAT fx = sx - FLOAT(x0), fy = sy - FLOAT(y0);
  const SLONG axy[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
  const FLOAT afWeight[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
  FLOAT fLit = 0.0f;
  for (INDEX i = 0; i < 4; i++) {
    // Each tap is compared before weighting, since a blend of depths would belong to no surface.
    // With fx 0.25 and fy 0.5, only the upper two taps lit give 0.375 + 0.125 = 0.5.
    if (FromBits(pulDepthMap[axy[i][1] * w + axy[i][0]]) >= d) fLit += afWeight[i];
  }
  return fLit;
}

// The light-space position (c0 .. c3 applied to attribute 2).
void LightPosition(FLOAT afL[4]) {
  const Vector3f p = Xyz(ras_rs.rs_avAttribute[1]);
  for (INDEX i = 0; i < 4; i++) afL[i] = Apply(C(i), p);
}

ULONG &Pixel(void) { return ras_rs.rs_pulColorView[ras_rs.rs_iPixelIndex]; }

// Texture coordinates past the float's integer range have no fraction left
// and would not fit the integer: they sample the first texel.
FLOAT Wrappable(FLOAT f) { return std::fabs(f) < 16777216.0f ? f : 0.0f; }

}  // namespace

// A change made here alone would not show in spans; shading both paths must share belongs in
// rasShadeDefault.
void rasPixelDefault(void) {
  const CRasterizerState &rs = ras_rs;
  rasShadeDefault(rasDefaultShading(), rs.rs_iPixelIndex, Bits(rs.rs_fPixelDepth), _mm_loadu_ps(&rs.rs_avAttribute[1].x),
                  _mm_loadu_ps(&rs.rs_avAttribute[2].x));
}

void rasPixelDepthMasked(void) {
  CRasterizerState &rs = ras_rs;
  ULONG &ulStored = rs.rs_pulDepthView[rs.rs_iPixelIndex];
  const ULONG ulDepth = Bits(rs.rs_fPixelDepth);
  if (!(ulDepth < ulStored)) return;
  const RasTextureUnit &tu = rs.rs_atuUnits[0];
  const SLONG w = tu.tu_slWidth, h = tu.tu_slHeight;
  // The coordinates come from attribute 1 here, not 2 as in the default shading. The mask wraps
  // only power-of-two sizes: at w = 64, column 70 becomes 6 and -1 becomes 63.
  const SLONG x = SLONG(Wrappable(rs.rs_avAttribute[0].x * FLOAT(w))) & (w - 1);
  const SLONG y = SLONG(Wrappable(rs.rs_avAttribute[0].y * FLOAT(h))) & (h - 1);
  if (tu.tu_pulTexels[y * w + x] & 0x80000000) ulStored = ulDepth;
}

void rasPixelDepthMin(void) {
  CRasterizerState &rs = ras_rs;
  ULONG &ulStored = rs.rs_pulDepthView[rs.rs_iPixelIndex];
  const ULONG ulDepth = Bits(rs.rs_fPixelDepth);
  ulStored = SLONG(ulDepth) < SLONG(ulStored) ? ulDepth : ulStored;
}

void rasPixelBakeOcclusion(void) {
  ULONG &ulPixel = Pixel();
  // Set before the tests, so a texel becomes opaque even when no light reaches it.
  ulPixel |= 0xFF000000;
  FLOAT afL[4];
  LightPosition(afL);
  if (OutsideLight(afL)) return;
  const FLOAT k = Dot3(Normalized(Xyz(ras_rs.rs_avAttribute[0])), Xyz(C(11)));
  if (k < 0.001f) return;
  const FLOAT fLit = ShadowLookup(afL, ras_rs.rs_atuUnits[0].tu_pulTexels);
  // No ceiling: repeated passes accumulate upward from the low byte.
  ulPixel += ULONG(Round(fLit * k * 255.0f));
}

void rasPixelBakeDirectional(void) {
  CRasterizerState &rs = ras_rs;
  ULONG &ulPixel = Pixel();
  ulPixel |= 0xFF000000;
  FLOAT afL[4];
  LightPosition(afL);
  if (OutsideLight(afL)) return;
  const Vector3f vPosition = Xyz(rs.rs_avAttribute[1]);
  const Vector3f vNormal = Xyz(rs.rs_avAttribute[0]);

  COLOR colSky = Bits(C(12).y);
  // The w of c14 only switches this part on; x, y and z of c14 to c22 are the red, green and blue
  // coefficients.
  if (C(14).w != 0.0f) {
    const Vector3f t = Normalized({Dot3(C(23), vPosition), Dot3(C(24), vPosition), Dot3(C(25), vPosition)});
    const FLOAT fBend = C(12).w;
    const Vector3f n = Normalized(
        {Dot3(C(23), vNormal) + t.x * fBend, Dot3(C(24), vNormal) + t.y * fBend, Dot3(C(25), vNormal) + t.z * fBend});
    const FLOAT x = n.x, y = n.y, z = n.z;
    // The order must match the coefficients. These are the nine lowest spherical harmonics without
    // their constant factors, which the coefficients have to carry.
    const FLOAT afBasis[9] = {1.0f, x, y, z, x * z, y * z, x * y, 3.0f * z * z - 1.0f, x * x - y * y};
    SLONG aslChannel[3];
    for (INDEX iChannel = 0; iChannel < 3; iChannel++) {
      FLOAT e = 0.0f;
      for (INDEX i = 0; i < 9; i++) {
        const Vector4f &c = C(14 + i);
        e += (iChannel == 0 ? c.x : iChannel == 1 ? c.y : c.z) * afBasis[i];
      }
      aslChannel[iChannel] = RoundByte(e);
    }
    colSky = colAddSaturated(colSky, colPack(aslChannel[0], aslChannel[1], aslChannel[2], 0));
  }

  const RasTextureUnit &tuOcclusion = rs.rs_atuUnits[1];
  if (tuOcclusion.tu_pulTexels != &rs.rs_ulWhiteTexel && tuOcclusion.tu_pulTexels != nullptr) {
    const SLONG w = SLONG(Bits(C(13).z)), h = SLONG(Bits(C(13).w));
    if (w > 0 && h > 0) {
      const UBYTE *pub = reinterpret_cast<const UBYTE *>(tuOcclusion.tu_pulTexels);
      const FLOAT fU = FLOAT(rs.rs_iPixelX) * C(13).x, fV = FLOAT(rs.rs_iPixelY) * C(13).y;
      const SLONG iu = std::clamp<SLONG>(SLONG(Wrappable(fU)), 0, w - 1);
      const SLONG iv = std::clamp<SLONG>(SLONG(Wrappable(fV)), 0, h - 1);
      const SLONG iu1 = std::min(iu + 1, w - 1), iv1 = std::min(iv + 1, h - 1);
      const FLOAT fu = fU - FLOAT(iu), fv = fV - FLOAT(iv);
      const FLOAT fValue = ((1 - fu) * pub[iv * w + iu] + fu * pub[iv * w + iu1]) * (1 - fv) +
                           fv * (fu * pub[iv1 * w + iu1] + (1 - fu) * pub[iv1 * w + iu]);
      const SLONG o = Round(fValue);
      colSky = colPack((colRed(colSky) * o) >> 8, (colGreen(colSky) * o) >> 8, (colBlue(colSky) * o) >> 8, 0xFF);
    }
  }
  const BOOL bModulate = C(12).z != 0.0f;
  // The sky goes in before the returns below, so texels facing away or in shadow keep it.
  ulPixel = bModulate ? Modulate(ulPixel, colSky) : AddSaturated(ulPixel, colSky);

  FLOAT k = std::max(Dot3(Normalized(vNormal), Xyz(C(11))), 0.0f);
  if (C(11).w != 1.0f) k = std::pow(k, C(11).w);
  if (k < 0.001f) return;
  const FLOAT fLit = ShadowLookup(afL, rs.rs_atuUnits[0].tu_pulTexels);
  if (fLit < 0.001f) return;
  AddLight(ulPixel, Bits(C(12).x), Round(k * fLit * 255.0f), bModulate);
}

void rasPixelBakePointLight(void) {
  CRasterizerState &rs = ras_rs;
  ULONG &ulPixel = Pixel();
  ulPixel |= 0xFF000000;
  const Vector3f vPosition = Xyz(rs.rs_avAttribute[1]);
  Vector3f V = {Apply(C(8), vPosition), Apply(C(9), vPosition), Apply(C(10), vPosition)};
  const FLOAT D = V.x * V.x + V.y * V.y + V.z * V.z;
  // D and c13.w are squared distances, so the root waits until the texel is in range. The lower
  // bound keeps the divisions by fLength away from zero.
  if (D < 0.001f || D >= C(13).w) return;
  const FLOAT fLength = std::sqrt(D);
  // c12.w is a squared distance, c12.x a plain one: with w = 4, x = 2 and z = 0.25, a length of 3
  // gives 0.75.
  FLOAT a = D > C(12).w ? 1.0f - (fLength - C(12).x) * C(12).z : 1.0f;
  const FLOAT s = -V.z / fLength;
  if (s < C(13).y) return;
  // s - c13.x is negative here, so c13.z must be negative for the light to fade outwards: with x =
  // 0.9 and z = -10, s = 0.85 halves it.
  if (s < C(13).x) a *= 1.0f - (s - C(13).x) * C(13).z;
  const BOOL bModulate = C(11).z != 0.0f;
  // This share ignores normal and shadow; only distance and cone weaken it.
  AddLight(ulPixel, Bits(C(11).y), Round(a * 255.0f), bModulate);

  const Vector3f vNormalIn = Xyz(rs.rs_avAttribute[0]);
  const Vector3f n = Normalized({Dot3(C(8), vNormalIn), Dot3(C(9), vNormalIn), Dot3(C(10), vNormalIn)});
  const FLOAT k = a * (n.x * -V.x + n.y * -V.y + n.z * -V.z) / fLength;
  if (k < 0.001f) return;

  const RasTextureUnit &tu = rs.rs_atuUnits[0];
  const ULONG *pulDepthMap = tu.tu_pulTexels;
  // With c13.x this low the cone fade above does not apply, and the depth map holds six faces, one
  // after another.
  if (C(13).x <= -1.0f) {
    // The cube face by the largest component of V, and V in its frame.
    const FLOAT ax = std::fabs(V.x), ay = std::fabs(V.y), az = std::fabs(V.z);
    INDEX iFace;
    Vector3f vFace;
    // Ties go to z, then y. Each case turns V so that its largest component becomes a negative z:
    // (1, 2, 5) takes face 1 as (-1, 2, -5).
    if (az >= ax && az >= ay) {
      iFace = V.z < 0 ? 0 : 1;
      vFace = V.z < 0 ? V : Vector3f{-V.x, V.y, -V.z};
    } else if (ay >= ax) {
      iFace = V.y < 0 ? 5 : 4;
      vFace = V.y < 0 ? Vector3f{V.x, -V.z, V.y} : Vector3f{V.x, V.z, -V.y};
    } else {
      iFace = V.x < 0 ? 3 : 2;
      vFace = V.x < 0 ? Vector3f{-V.z, V.y, V.x} : Vector3f{V.z, V.y, -V.x};
    }
    pulDepthMap += SQUAD(iFace) * tu.tu_slWidth * tu.tu_slHeight;
    V = vFace;
  }
  FLOAT afL[4];
  // V replaces the world position from here, so k had to be worked out before the face frame
  // overwrote it.
  for (INDEX i = 0; i < 4; i++) afL[i] = Apply(C(4 + i), V);
  const FLOAT fLit = ShadowLookup(afL, pulDepthMap);
  if (fLit < 0.001f) return;
  AddLight(ulPixel, Bits(C(11).x), Round(fLit * k * 255.0f), bModulate);
}
