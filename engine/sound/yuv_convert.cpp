/*
 * Converts one movie frame at a time from separate Y, U and V planes into the layout of the
 * destination format. The entry point chooses between copying the planes, packing them as 4:2:2
 * and computing 32-bit pixels. Source rows are found through the pitches in the frame record,
 * while destination rows follow each other without padding. Nothing is allocated, so the caller's
 * destination must be large enough for the chosen format.
 */
#include "engine/sound/yuv_convert.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/texture_objects.h"

namespace {
// Pixels packed per step of the 4:2:2 conversion.
constexpr PIX MOV_PACK_GROUP = 8;

UBYTE Clamp(SLONG sl) { return UBYTE(std::clamp<SLONG>(sl, 0, 255)); }

// Integer BT.601 from video-range YUV to a B, G, R, 255 pixel word.
ULONG PixelFromYUV(SLONG slY, SLONG slU, SLONG slV) {
  // The factors are scaled by 256, and 128 rounds before the shift. Y 235 with neutral chroma 128
  // gives c = 219 and (65262 + 128) >> 8 = 255, which is white. With V raised to 240, red comes to
  // 434, hence the clamp.
  const SLONG c = slY - 16, d = slU - 128, e = slV - 128;
  const ULONG ulR = Clamp((298 * c + 409 * e + 128) >> 8);
  const ULONG ulG = Clamp((298 * c - 100 * d - 208 * e + 128) >> 8);
  const ULONG ulB = Clamp((298 * c + 516 * d + 128) >> 8);
  return 0xFF000000u | ulR << 16 | ulG << 8 | ulB;
}

// Two pixels take four bytes: each keeps its own luma and both share one U and one V.
void PackPair(UBYTE *pub, const UBYTE *pubY, UBYTE ubU, UBYTE ubV) {
  pub[0] = pubY[0];
  pub[1] = ubU;
  pub[2] = pubY[1];
  pub[3] = ubV;
}

// Every row is packed whole: in groups of eight pixels, then whatever pairs
// (and odd last pixel) a width that is not a multiple of eight leaves.
void PackYUV(const MovieFramePlanes &mfp, UBYTE *pubDest, PIX pixWidth, PIX pixHeight) {
  const PIX pixPairs = pixWidth / 2;
  // The division comes first, to round down to whole groups: a width of 22 has 11 pairs, of which
  // 22 / 8 * 4 = 8 are grouped and 3 are left for the second loop.
  const PIX pixGroupedPairs = pixWidth / MOV_PACK_GROUP * (MOV_PACK_GROUP / 2);
  for (PIX r = 0; r < pixHeight; r++) {
    const UBYTE *pubY = mfp.mfp_pubY + SQUAD(r) * mfp.mfp_slPitchY;
    // Rows 0 and 1 both read chroma row 0, rows 2 and 3 read row 1. The row number is widened
    // before the multiplication so that large offsets do not overflow.
    const UBYTE *pubU = mfp.mfp_pubU + SQUAD(r / 2) * mfp.mfp_slPitchChroma;
    const UBYTE *pubV = mfp.mfp_pubV + SQUAD(r / 2) * mfp.mfp_slPitchChroma;
    UBYTE *pubRow = pubDest + SQUAD(r) * pixWidth * 2;
    PIX k = 0;
    for (; k < pixGroupedPairs; k += MOV_PACK_GROUP / 2) {
      for (PIX j = k; j < k + MOV_PACK_GROUP / 2; j++) PackPair(pubRow + 4 * j, pubY + 2 * j, pubU[j], pubV[j]);
    }
    for (; k < pixPairs; k++) PackPair(pubRow + 4 * k, pubY + 2 * k, pubU[k], pubV[k]);
    // Here k equals the number of whole pairs. At width 5 it is 2, so luma sample 4 and U sample 2
    // fill bytes 8 and 9, the end of a 10-byte row.
    if (pixWidth & 1) {
      pubRow[4 * k] = pubY[2 * k];
      pubRow[4 * k + 1] = pubU[k];
    }
  }
}

void ConvertToPixels(const MovieFramePlanes &mfp, ULONG *pulDest, PIX pixWidth, PIX pixHeight) {
  for (PIX r = 0; r < pixHeight; r++) {
    const UBYTE *pubY = mfp.mfp_pubY + SQUAD(r) * mfp.mfp_slPitchY;
    const UBYTE *pubU = mfp.mfp_pubU + SQUAD(r / 2) * mfp.mfp_slPitchChroma;
    const UBYTE *pubV = mfp.mfp_pubV + SQUAD(r / 2) * mfp.mfp_slPitchChroma;
    ULONG *pulRow = pulDest + SQUAD(r) * pixWidth;
    // Both pixels of a pair share their chroma sample.
    for (PIX x = 0; x < pixWidth; x += 2) {
      const SLONG slU = pubU[x / 2], slV = pubV[x / 2];
      pulRow[x] = PixelFromYUV(pubY[x], slU, slV);
      // An odd width leaves the last pixel without a partner; the test keeps the write out of the
      // next row.
      if (x + 1 < pixWidth) pulRow[x + 1] = PixelFromYUV(pubY[x + 1], slU, slV);
    }
  }
}

// A YV12 frame's planes one after another in YV12 order: Y, then V, then U.
void CopyPlanes(const MovieFramePlanes &mfp, UBYTE *pubDest, PIX pixWidth, PIX pixHeight) {
  // A 4 x 2 frame gives 8 bytes of Y, then 2 of V and 2 of U. Copying row by row drops any padding
  // the source pitches include.
  const PIX pixChromaWidth = pixWidth / 2, pixChromaHeight = pixHeight / 2;
  for (PIX r = 0; r < pixHeight; r++) {
    std::memcpy(pubDest, mfp.mfp_pubY + SQUAD(r) * mfp.mfp_slPitchY, size_t(pixWidth));
    pubDest += pixWidth;
  }
  for (const UBYTE *pubPlane : {mfp.mfp_pubV, mfp.mfp_pubU}) {
    for (PIX r = 0; r < pixChromaHeight; r++) {
      std::memcpy(pubDest, pubPlane + SQUAD(r) * mfp.mfp_slPitchChroma, size_t(pixChromaWidth));
      pubDest += pixChromaWidth;
    }
  }
}
}  // namespace

void movConvertYUVFrame(const void *pvSource, void *pvDestination, PIX pixWidth, PIX pixHeight,
                        GfxColorFormat eSourceFormat, GfxColorFormat eDestinationFormat) {
  if (pvSource == nullptr || pvDestination == nullptr || pixWidth <= 0 || pixHeight <= 0) return;
  // For these formats the source is plain pixel data, not a plane record, so it must not reach the
  // cast below.
  if (eSourceFormat != GFX_YV12) {
    if (eSourceFormat == eDestinationFormat) {
      std::memcpy(pvDestination, pvSource, size_t(gfxGetFormatSize(pixWidth, pixHeight, 1, eSourceFormat)));
    }
    return;
  }
  const MovieFramePlanes &mfp = *static_cast<const MovieFramePlanes *>(pvSource);
  if (eDestinationFormat == GFX_YV12) {
    CopyPlanes(mfp, static_cast<UBYTE *>(pvDestination), pixWidth, pixHeight);
  } else if (eDestinationFormat == GFX_YUV) {
    PackYUV(mfp, static_cast<UBYTE *>(pvDestination), pixWidth, pixHeight);
  } else {
    ConvertToPixels(mfp, static_cast<ULONG *>(pvDestination), pixWidth, pixHeight);
  }
}
