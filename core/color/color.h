#pragma once
// Integer arithmetic on packed colours 0xAARRGGBB (in memory, little-endian:
// blue, green, red, alpha). Every operation works on bytes with fixed
// rounding, so results are the same on every machine, pixel for pixel.
// Hue, saturation and value are bytes too; the hue circle has 256 steps with
// red at 0, green at 85 and blue at 170.

#include "core/types.h"

typedef ULONG COLOR;

inline UBYTE colAlpha(COLOR c) { return UBYTE(c >> 24); }
inline UBYTE colRed(COLOR c) { return UBYTE(c >> 16); }
inline UBYTE colGreen(COLOR c) { return UBYTE(c >> 8); }
inline UBYTE colBlue(COLOR c) { return UBYTE(c); }
// Each channel is cut to its low byte.
inline COLOR colPack(SLONG r, SLONG g, SLONG b, SLONG a) {
  return (ULONG(a & 0xFF) << 24) | (ULONG(r & 0xFF) << 16) | (ULONG(g & 0xFF) << 8) | ULONG(b & 0xFF);
}

// From a (factor 0) to b (factor 255), every channel alpha included.
COLOR colLerp(COLOR a, COLOR b, INDEX iFactor);
// a·b/255 per channel, with 255·255 giving 255.
COLOR colMultiply(COLOR a, COLOR b);
// a·b/127 per channel, limited to 255: b = 127 leaves a as it is.
COLOR colModulate2x(COLOR a, COLOR b);
COLOR colAddSaturated(COLOR a, COLOR b);
// The colour's luminance in red, green and blue; alpha kept.
COLOR colToGray(COLOR c);

// The colour of hue, saturation and value; its alpha is 0.
COLOR colHSVToRGB(INDEX iHue, INDEX iSaturation, INDEX iValue);
// Alpha is ignored.
void colRGBToHSV(COLOR c, UBYTE &ubHue, UBYTE &ubSaturation, UBYTE &ubValue);
// Scales the saturation by iFactor/256 (above 256 oversaturates) and turns the
// hue by iHueShift steps; alpha kept.
COLOR colAdjustSaturationHue(COLOR c, INDEX iHueShift, INDEX iFactor);
// Multiplies the value by (fFactor + 1); alpha kept.
COLOR colScaleValue(COLOR c, FLOAT fFactor);

// Tests over whole images.
BOOL colAllNearBlack(const COLOR *acol, INDEX ct);
BOOL colAllNearWhite(const COLOR *acol, INDEX ct);
BOOL colAllGray(const COLOR *acol, INDEX ct);
BOOL colAllSame(const COLOR *acol, INDEX ct);
// Alpha that is neither (nearly) opaque nor (nearly) clear, or that varies.
BOOL colHasTranslucentAlpha(const COLOR *acol, INDEX ct);
