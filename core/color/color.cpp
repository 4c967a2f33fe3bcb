/*
 * Calculates with colours packed into 32 bits, alpha in the top byte, in integers apart from the
 * value scaling. The blends run one formula over all four bytes, alpha included. The hue,
 * saturation and value adjustments work on the colour part alone and put the original alpha back.
 * The array tests share one loop that stops at the first colour to fail.
 */
#include "core/color/color.h"

#include <algorithm>
#include <cmath>

#include "core/errors/code_guard.h"

namespace {

// Applies fn to each channel pair of a and b (alpha included).
template <typename Fn> COLOR PerChannel(COLOR a, COLOR b, Fn fn) {
  COLOR r = 0;
  for (INDEX iShift = 0; iShift < 32; iShift += 8) {
    const SLONG ca = SLONG((a >> iShift) & 0xFF), cb = SLONG((b >> iShift) & 0xFF);
    // Only the low byte is kept, so fn has to limit its own result: 256 would wrap to 0.
    r |= ULONG(fn(ca, cb) & 0xFF) << iShift;
  }
  return r;
}

// The weights add up to 256, so a gray keeps its exact level.
SLONG Luminance(SLONG r, SLONG g, SLONG b) { return (152 * g + 72 * r + 32 * b) >> 8; }

constexpr COLOR ALPHA_MASK = 0xFF000000u;
constexpr COLOR RGB_MASK = 0x00FFFFFFu;

}  // namespace

COLOR colLerp(COLOR a, COLOR b, INDEX iFactor) {
  // 0 … 255 onto 0 … 256, so that the ends come out exactly.
  const SLONG f = (iFactor * 257 + 1) >> 8;
  // Factor 255 becomes 256 and gives b exactly; factor 128 between 0 and 255 gives (255 * 128) >>
  // 8 = 127.
  return PerChannel(a, b, [f](SLONG ca, SLONG cb) { return ca + (((cb - ca) * f) >> 8); });
}

COLOR colMultiply(COLOR a, COLOR b) {
  // Divides by 255 without a division: 255 * 128 gives 128. The largest product, 65025 * 66049,
  // just fits into 32 unsigned bits, hence the cast before multiplying.
  return PerChannel(a, b, [](SLONG ca, SLONG cb) { return SLONG((ULONG(ca * cb) * 66049u) >> 24); });
}

COLOR colModulate2x(COLOR a, COLOR b) {
  // A cb of 127 leaves ca unchanged, and 255 doubles it up to the limit.
  return PerChannel(a, b, [](SLONG ca, SLONG cb) { return std::min<SLONG>(255, (ca * (cb + 1)) >> 7); });
}

COLOR colAddSaturated(COLOR a, COLOR b) {
  return PerChannel(a, b, [](SLONG ca, SLONG cb) { return std::min<SLONG>(255, ca + cb); });
}

COLOR colToGray(COLOR c) {
  const SLONG y = Luminance(colRed(c), colGreen(c), colBlue(c));
  return colPack(y, y, y, colAlpha(c));
}

COLOR colHSVToRGB(INDEX iHue, INDEX s, INDEX v) {
  if (s <= 0) return colPack(v, v, v, 0);
  // Splits the hue circle of 256 steps into six sectors: the upper bits give the sector, the lower
  // 16 the position in it. Hue 64 becomes 98304, sector 1 at 32768, halfway.
  const SLONG x = (iHue & 0xFF) * 1536;
  const SLONG iSector = x >> 16, e = x & 0xFFFF;
  const SLONG p = ((256 - s) * v) >> 8;
  const SLONG q = ((256 - ((e * s) >> 16)) * v) >> 8;
  const SLONG t = (v * (256 - (((65536 - e) * s) >> 16))) >> 8;
  switch (iSector) {
    case 0: return colPack(v, t, p, 0);
    case 1: return colPack(q, v, p, 0);
    case 2: return colPack(p, v, t, 0);
    case 3: return colPack(p, q, v, 0);
    case 4: return colPack(t, p, v, 0);
    default: return colPack(v, p, q, 0);
  }
}

void colRGBToHSV(COLOR c, UBYTE &ubHue, UBYTE &ubSaturation, UBYTE &ubValue) {
  const SLONG r = colRed(c), g = colGreen(c), b = colBlue(c);
  const SLONG iMax = std::max({r, g, b}), iMin = std::min({r, g, b});
  ubValue = UBYTE(iMax);
  // Grays have no hue, and leaving here keeps both divisions below from dividing by zero.
  if (iMax == iMin) {
    ubHue = 0;
    ubSaturation = 0;
    return;
  }
  ubSaturation = UBYTE((iMax - iMin) * 255 / iMax);
  // Each primary owns 85 steps, up to 42 on either side of its centre. For (255, 0, 128) the hue
  // is -128 * 85 / 510 = -21, stored as 235.
  const SLONG d = 2 * (iMax - iMin);
  SLONG iHue;
  if (r == iMax) {
    iHue = (g - b) * 85 / d;
  } else if (g == iMax) {
    iHue = (b - r) * 85 / d + 85;
  } else {
    iHue = (r - g) * 85 / d + 170;
  }
  ubHue = UBYTE(iHue & 0xFF);  // a negative hue wraps round the circle
}

COLOR colAdjustSaturationHue(COLOR c, INDEX iHueShift, INDEX iFactor) {
  COLOR rgb = c & RGB_MASK;
  if (iFactor != 256) {
    const SLONG r = colRed(c), g = colGreen(c), b = colBlue(c);
    const SLONG y = Luminance(r, g, b);
    // Factor 0 gives gray and 256 no change; larger factors push channels away from the luminance,
    // so the clamp is needed.
    auto scale = [&](SLONG ch) { return std::clamp<SLONG>(y + ((iFactor * (ch - y)) >> 8), 0, 255); };
    rgb = colPack(scale(r), scale(g), scale(b), 0);
  }
  // A shift by whole turns skips the HSV round trip, which loses precision: (255, 0, 128) would
  // return as (255, 0, 126).
  if ((iHueShift & 0xFF) != 0) {
    UBYTE ubH, ubS, ubV;
    colRGBToHSV(rgb, ubH, ubS, ubV);
    rgb = colHSVToRGB((ubH + iHueShift) & 0xFF, ubS, ubV);
  }
  return (c & ALPHA_MASK) | (rgb & RGB_MASK);
}

COLOR colScaleValue(COLOR c, FLOAT fFactor) {
  UBYTE ubH, ubS, ubV;
  colRGBToHSV(c, ubH, ubS, ubV);
  // The factor is relative: 0 keeps the value, -1 gives black.
  const FLOAT fValue = (fFactor + 1.0f) * FLOAT(ubV);
  // Truncated toward zero, then limited to a byte (NaN gives 0).
  const SLONG iValue = fValue >= 255.0f ? 255 : (fValue > 0.0f ? SLONG(fValue) : 0);
  return (c & ALPHA_MASK) | (colHSVToRGB(ubH, ubS, iValue) & RGB_MASK);
}

namespace {
// A null array with colours in it is a caller's fault.
bool BadArray(const COLOR *acol, INDEX ct) { return CODEGUARD_FAILS(acol != nullptr || ct <= 0); }

// TRUE when every one of the ct colours passes the test.
template <typename Fn> BOOL AllColours(const COLOR *acol, INDEX ct, Fn fn) {
  // An empty array passes, even with a null pointer.
  if (BadArray(acol, ct)) return FALSE;
  for (INDEX i = 0; i < ct; i++) {
    if (!fn(acol[i])) return FALSE;
  }
  return TRUE;
}
}  // namespace

BOOL colAllNearBlack(const COLOR *acol, INDEX ct) {
  return AllColours(acol, ct, [](COLOR c) { return colRed(c) <= 2 && colGreen(c) <= 2 && colBlue(c) <= 2; });
}

BOOL colAllNearWhite(const COLOR *acol, INDEX ct) {
  return AllColours(acol, ct, [](COLOR c) { return colRed(c) >= 254 && colGreen(c) >= 254 && colBlue(c) >= 254; });
}

BOOL colAllGray(const COLOR *acol, INDEX ct) {
  return AllColours(acol, ct, [](COLOR c) {
    const SLONG r = colRed(c), g = colGreen(c), b = colBlue(c);
    return std::max({r, g, b}) - std::min({r, g, b}) <= 2;
  });
}

BOOL colAllSame(const COLOR *acol, INDEX ct) {
  // Has to come first, as BadArray accepts an empty array and acol[0] is read below.
  if (ct <= 0) return TRUE;
  if (BadArray(acol, ct)) return FALSE;
  const COLOR colFirst = acol[0];
  return AllColours(acol, ct, [colFirst](COLOR c) { return c == colFirst; });
}

BOOL colHasTranslucentAlpha(const COLOR *acol, INDEX ct) {
  if (ct <= 0 || BadArray(acol, ct)) return FALSE;
  const SLONG iFirst = colAlpha(acol[0]);
  if (iFirst > 2 && iFirst < 254) return TRUE;
  // With the first alpha near 0 or 255, a difference of more than 1 counts: 255 and 254 give
  // FALSE, 255 and 253 TRUE.
  return !AllColours(acol, ct, [iFirst](COLOR c) { return std::abs(SLONG(colAlpha(c)) - iFirst) <= 1; });
}
