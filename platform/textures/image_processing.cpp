/*
 * Filters and resizes plain 32-bit images channel by channel, with alpha averaged and filtered
 * like the colours. A mip chain is built by halving each level into the space right behind it, and
 * the texel count follows the same sizes and level limit, so a buffer of that count fits the chain
 * exactly. The 3 x 3 filter and the dilation hold back rows or a copy of the image, which lets
 * them work in place. Nothing is kept between calls, and the caller provides destinations that are
 * large enough.
 */
#include "platform/textures/image_processing.h"

#include <algorithm>
#include <emmintrin.h>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/color/color.h"
#include "core/errors/code_guard.h"

namespace {
SLONG Channel(ULONG ul, INDEX iChannel) { return SLONG((ul >> (8 * iChannel)) & 0xFF); }

SWORD SaturateWord(SLONG sl) { return SWORD(std::clamp<SLONG>(sl, -32768, 32767)); }
}  // namespace

void imgRGBToARGB(const UBYTE *pubRGB, ULONG *pulARGB, INDEX ctPixels) {
  // Pixel i is written to bytes 4i to 4i + 3, while the source pixels still to be read end at byte
  // 3i - 1, so a shared start loses nothing.
  for (INDEX i = ctPixels - 1; i >= 0; i--) {
    const UBYTE *pub = pubRGB + 3 * i;
    pulARGB[i] = 0xFF000000 | ULONG(pub[2]) << 16 | ULONG(pub[1]) << 8 | pub[0];
  }
}

void imgARGBToRGB(const ULONG *pulARGB, UBYTE *pubRGB, INDEX ctPixels) {
  for (INDEX i = 0; i < ctPixels; i++) {
    // The copy is taken before the write. Output i ends at byte 3i + 2, short of the next source
    // pixel at 4i + 4.
    const ULONG ul = pulARGB[i];
    pubRGB[3 * i] = UBYTE(ul);
    pubRGB[3 * i + 1] = UBYTE(ul >> 8);
    pubRGB[3 * i + 2] = UBYTE(ul >> 16);
  }
}

void imgHalveImage(const ULONG *pulSource, ULONG *pulDestination, INDEX iWidth, INDEX iHeight) {
  if (iWidth < 2 || iHeight < 2) {
    // A line: pairs, each channel halved before adding.
    const INDEX ct = std::max(iWidth, iHeight) / 2;
    for (INDEX k = 0; k < ct; k++) {
      const ULONG a = pulSource[2 * k], b = pulSource[2 * k + 1];
      // The mask removes the bit that the shift brings in from the channel above. Halving first
      // rounds down: 255 and 255 give 127 + 127 = 254.
      pulDestination[k] = ((a >> 1) & 0x7F7F7F7F) + ((b >> 1) & 0x7F7F7F7F);
    }
    return;
  }
  // Odd sides round down, so the last column or row of a 5-wide or 5-high image is not read.
  const INDEX iHalfW = iWidth / 2, iHalfH = iHeight / 2;
  const __m128i vZero = _mm_setzero_si128();
  const __m128i vTwo = _mm_set1_epi16(2);
  for (INDEX y = 0; y < iHalfH; y++) {
    const ULONG *pulRow0 = pulSource + SQUAD(2 * y) * iWidth;
    const ULONG *pulRow1 = pulRow0 + iWidth;
    ULONG *pulOut = pulDestination + SQUAD(y) * iHalfW;
    INDEX x = 0;
    // Two pixels at a time, each channel of the four sources summed in 16
    // bits and rounded as below.
    for (; x + 2 <= iHalfW; x += 2) {
      // Four source pixels of each row; the loop condition keeps 2x + 3 inside the row.
      const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pulRow0 + 2 * x));
      const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pulRow1 + 2 * x));
      const __m128i vLeft = _mm_add_epi16(_mm_unpacklo_epi8(v0, vZero), _mm_unpacklo_epi8(v1, vZero));
      const __m128i vRight = _mm_add_epi16(_mm_unpackhi_epi8(v0, vZero), _mm_unpackhi_epi8(v1, vZero));
      // Regrouped so that horizontal neighbours are added: pixels 0 and 2 plus pixels 1 and 3 give
      // the two block sums.
      const __m128i vSum = _mm_add_epi16(_mm_unpacklo_epi64(vLeft, vRight), _mm_unpackhi_epi64(vLeft, vRight));
      const __m128i vMean = _mm_srli_epi16(_mm_add_epi16(vSum, vTwo), 2);
      _mm_storel_epi64(reinterpret_cast<__m128i *>(pulOut + x), _mm_packus_epi16(vMean, vMean));
    }
    for (; x < iHalfW; x++) {
      ULONG ul = 0;
      for (INDEX c = 0; c < 4; c++) {
        const SLONG s = Channel(pulRow0[2 * x], c) + Channel(pulRow0[2 * x + 1], c) + Channel(pulRow1[2 * x], c) +
                        Channel(pulRow1[2 * x + 1], c);
        // Adding 2 rounds to nearest, exactly as in the vector loop, so the leftover pixel matches
        // the others: 0, 0, 1, 1 give (2 + 2) >> 2 = 1.
        ul |= ULONG((s + 2) >> 2) << (8 * c);
      }
      pulOut[x] = ul;
    }
  }
}

// A side that has reached 1 stays there while the other goes on halving: 4 x 2 counts 8 + 2 + 1 =
// 11 texels.
SQUAD imgMipChainTexels(INDEX iWidth, INDEX iHeight) {
  SQUAD ct = 0;
  INDEX w = iWidth, h = iHeight;
  for (INDEX iLevel = 0; iLevel < IMG_MAX_MIP_LEVELS; iLevel++) {
    ct += SQUAD(w) * h;
    if (w <= 1 && h <= 1) break;
    w = std::max(w / 2, 1);
    h = std::max(h / 2, 1);
  }
  return ct;
}

void imgMakeMipmaps(ULONG *pulChain, INDEX iWidth, INDEX iHeight, BOOL bCube) {
  ULONG *pul = pulChain;
  for (INDEX iFace = 0; iFace < (bCube ? 6 : 1); iFace++) {
    INDEX w = iWidth, h = iHeight;
    for (INDEX iLevel = 1; iLevel < IMG_MAX_MIP_LEVELS && (w > 1 || h > 1); iLevel++) {
      ULONG *pulNext = pul + SQUAD(w) * h;
      imgHalveImage(pul, pulNext, w, h);
      pul = pulNext;
      w = std::max(w / 2, 1);
      h = std::max(h / 2, 1);
    }
    // The sizes are now those of the last level, so this step reaches the start of the next face;
    // for 4 x 2 faces that is texel 11.
    pul += SQUAD(w) * h;  // past the last level
  }
}

void imgDownsample(const ULONG *pulSource, ULONG *pulDestination, INDEX iWidth, INDEX iHeight, INDEX iFactor) {
  if (iFactor < 2) {
    if (pulSource != pulDestination) std::memmove(pulDestination, pulSource, size_t(iWidth) * iHeight * 4);
    return;
  }
  // Pixels beyond the last whole block are ignored: a width of 10 with factor 3 gives 3 columns
  // and leaves the tenth unread.
  const INDEX iW = iWidth / iFactor, iH = iHeight / iFactor;
  const DOUBLE dScale = 1.0 / (DOUBLE(iFactor) * iFactor);
  for (INDEX y = 0; y < iH; y++) {
    for (INDEX x = 0; x < iW; x++) {
      SQUAD asq[4] = {0, 0, 0, 0};
      for (INDEX by = 0; by < iFactor; by++) {
        const ULONG *pulRow = pulSource + SQUAD(y * iFactor + by) * iWidth + x * iFactor;
        for (INDEX bx = 0; bx < iFactor; bx++) {
          for (INDEX c = 0; c < 4; c++) asq[c] += Channel(pulRow[bx], c);
        }
      }
      ULONG ul = 0;
      for (INDEX c = 0; c < 4; c++) ul |= ULONG(std::lround(DOUBLE(asq[c]) * dScale) & 0xFF) << (8 * c);
      pulDestination[SQUAD(y) * iW + x] = ul;
    }
  }
}

void imgFilter3x3(INDEX iStrength, const ULONG *pulSource, ULONG *pulDestination, INDEX iWidth, INDEX iHeight,
                  INDEX iPitch, INDEX ctRows) {
  // Each row holds the weights of a diagonal neighbour, an orthogonal neighbour and the centre;
  // the strength without its sign picks the row.
  static const SLONG aaslKernels[6][3] = {{0, 1, 16}, {0, 2, 8}, {1, 2, 7}, {1, 2, 3}, {3, 4, 5}, {1, 1, 1}};
  if (iPitch == 0) iPitch = iWidth;
  if (ctRows == 0) ctRows = iHeight;
  if (iWidth < 4 || iHeight < 4 || iWidth > 4096 || iStrength == 0) {
    // The copy covers the full pitch and row count, whereas filtering writes only the width and
    // height.
    if (pulSource != pulDestination) std::memmove(pulDestination, pulSource, size_t(iPitch) * ctRows * 4);
    return;
  }
  iStrength = std::clamp<INDEX>(iStrength, -6, 6);
  const SLONG *psl = aaslKernels[std::abs(iStrength) - 1];
  SLONG b = psl[0], c = psl[1], d = psl[2];
  // The reciprocal of the weight sum in 1/65536, rounded up. At strength 6 the sum is 9 and this
  // is 7282, so a flat 255 gives (2295 + 7) * 7282 >> 16 = 255.
  const SLONG slNorm = SLONG(std::ceil(65536.0 / DOUBLE(d + 4 * c + 4 * b)));
  if (iStrength < 0) {
    // Sharpening makes the neighbours negative and raises the centre so that the weight sum, and
    // with it the factor above, stays the same: at -6 it is 17 - 8 = 9. Flat areas therefore keep
    // their value.
    d = d + 8 * (b + c);
    b = -b;
    c = -c;
  }
  // Rows go out one row late, so that filtering in place reads only
  // unfiltered rows.
  std::vector<ULONG> aulLine(size_t(iWidth) * 2);
  // Coordinates outside the image take the nearest edge pixel.
  auto At = [&](INDEX x, INDEX y) {
    x = std::clamp<INDEX>(x, 0, iWidth - 1);
    y = std::clamp<INDEX>(y, 0, iHeight - 1);
    return pulSource[SQUAD(y) * iPitch + x];
  };
  for (INDEX y = 0; y < iHeight; y++) {
    ULONG *pulOut = aulLine.data() + size_t(y & 1) * iWidth;
    for (INDEX x = 0; x < iWidth; x++) {
      ULONG ul = 0;
      for (INDEX ch = 0; ch < 4; ch++) {
        const SLONG slDiagonal = Channel(At(x - 1, y - 1), ch) + Channel(At(x + 1, y - 1), ch) +
                                 Channel(At(x - 1, y + 1), ch) + Channel(At(x + 1, y + 1), ch);
        const SLONG slOrthogonal = Channel(At(x, y - 1), ch) + Channel(At(x - 1, y), ch) + Channel(At(x + 1, y), ch) +
                                   Channel(At(x, y + 1), ch);
        // 16-bit lanes: each product and the running sum wrap as words,
        // the rounding add saturates.
        SWORD swSum = SWORD(b * slDiagonal + c * slOrthogonal + d * Channel(At(x, y), ch));
        swSum = SaturateWord(SLONG(swSum) + 7);
        const SLONG slHigh = (SLONG(swSum) * slNorm) >> 16;
        // Sharpening can go below 0 or above 255; without the clamp it would spill into the
        // neighbouring channels.
        ul |= ULONG(std::clamp<SLONG>(slHigh, 0, 255)) << (8 * ch);
      }
      pulOut[x] = ul;
    }
    // Row y was the last one that needed the unfiltered row y - 1, so that row can be replaced
    // now. The two line buffers alternate by the parity of the row.
    if (y > 0) {
      std::memcpy(pulDestination + SQUAD(y - 1) * iPitch, aulLine.data() + size_t((y - 1) & 1) * iWidth,
                  size_t(iWidth) * 4);
    }
  }
  // The last row has no later row to trigger its write.
  std::memcpy(pulDestination + SQUAD(iHeight - 1) * iPitch, aulLine.data() + size_t((iHeight - 1) & 1) * iWidth,
              size_t(iWidth) * 4);
}

void imgDilate(ULONG *pulImage, INDEX iWidth, INDEX iHeight) {
  if (iWidth < 4 || iHeight < 4) return;
  const INDEX iMax = std::max(iWidth, iHeight);
  INDEX iLog = 0;
  while ((INDEX(1) << iLog) < iMax) iLog++;
  // Larger images get more passes: 1024 gives 10 - 4 = 6, while sides up to 128 get the minimum of
  // 3.
  const INDEX ctPasses = std::max(iLog - 4, 3);
  const size_t ct = size_t(iWidth) * iHeight;
  std::vector<ULONG> aulInput(ct);
  for (INDEX iPass = 0; iPass < ctPasses; iPass++) {
    // Each pass reads a snapshot, so pixels filled in this pass do not spread further until the
    // next one.
    std::memcpy(aulInput.data(), pulImage, ct * 4);
    // Border pixels can be filled but never spread, which keeps the neighbour indices inside the
    // image.
    for (INDEX y = 1; y <= iHeight - 2; y++) {
      for (INDEX x = 1; x <= iWidth - 2; x++) {
        const ULONG ul = aulInput[size_t(y) * iWidth + x];
        if ((ul >> 24) == 0) continue;
        for (INDEX dy = -1; dy <= 1; dy++) {
          for (INDEX dx = -1; dx <= 1; dx++) {
            const size_t i = size_t(y + dy) * iWidth + (x + dx);
            // Emptiness is judged by the snapshot, so when several pixels reach the same empty
            // one, the last in scan order wins.
            if ((dx == 0 && dy == 0) || (aulInput[i] >> 24) == 0) pulImage[i] = ul;
          }
        }
      }
    }
  }
}

void imgResample(const ULONG *pulSource, ULONG *pulDestination, INDEX iSourceWidth, INDEX iSourceHeight, FLOAT fRepeatU,
                 FLOAT fRepeatV, INDEX iWidth, INDEX iHeight) {
  if (iWidth == iSourceWidth && iHeight == iSourceHeight && fRepeatU == 1.0f && fRepeatV == 1.0f) {
    if (pulSource != pulDestination) std::memmove(pulDestination, pulSource, size_t(iWidth) * iHeight * 4);
    return;
  }
  // The sampling divides by each side less one.
  if (CODEGUARD_FAILS(iWidth >= 2 && iHeight >= 2 && fRepeatU > 0.0f && fRepeatV > 0.0f && iSourceWidth >= 1 &&
                      iSourceHeight >= 1)) {
    return;
  }
  for (INDEX i = 0; i < iHeight; i++) {
    // The last row lands exactly on the end of the final repeat and wraps to the start: a source
    // height of 4, repeated once over 5 rows, samples rows 0, 1, 2, 3, 0.
    const FLOAT y = fRepeatV * FLOAT(iSourceHeight) * (FLOAT(i) / FLOAT(iHeight - 1));
    const SQUAD sqY = SQUAD(y);
    const INDEX r0 = INDEX(sqY % iSourceHeight), r1 = INDEX((sqY + 1) % iSourceHeight);
    // The fraction between two rows as a weight from 0 to 255; 0.5 becomes 128.
    const INDEX iFY = INDEX(std::lround((y - FLOAT(sqY)) * 255.0f));
    for (INDEX j = 0; j < iWidth; j++) {
      const FLOAT x = fRepeatU * FLOAT(iSourceWidth) * (FLOAT(j) / FLOAT(iWidth - 1));
      const SQUAD sqX = SQUAD(x);
      const INDEX c0 = INDEX(sqX % iSourceWidth), c1 = INDEX((sqX + 1) % iSourceWidth);
      const INDEX a = INDEX(std::lround((x - FLOAT(sqX)) * 255.0f));
      auto S = [&](INDEX c, INDEX r) { return pulSource[SQUAD(r) * iSourceWidth + c]; };
      // Columns are blended within both rows first, then the two results between the rows.
      pulDestination[SQUAD(i) * iWidth + j] =
          colLerp(colLerp(S(c0, r0), S(c1, r0), a), colLerp(S(c0, r1), S(c1, r1), a), iFY);
    }
  }
}
