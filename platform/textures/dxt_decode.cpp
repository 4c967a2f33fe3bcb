/*
 * Turns S3TC blocks back into 32-bit pixels and leaves compression to the graphics API. The three
 * block decoders share one walk over the image and one helper for the 8-byte colour part; the two
 * formats with separate alpha then replace the alpha byte from the first 8 bytes of their 16-byte
 * blocks. The entry point that takes a format picks the decoder and handles images smaller than a
 * block through a temporary buffer.
 */
#include "platform/textures/dxt_decode.h"

#include <algorithm>
#include <vector>

#include "platform/gfx/texture_objects.h"

namespace {
UWORD ReadWord(const UBYTE *pub) { return UWORD(pub[0] | pub[1] << 8); }

// The top bits of each channel are repeated in its low bits so that the full range is reached: a
// 5-bit 31 becomes 255 and 16 becomes 128 | 4 = 132.
ULONG Expand565(UWORD uw) {
  const ULONG r5 = uw >> 11, g6 = (uw >> 5) & 0x3F, b5 = uw & 0x1F;
  const ULONG r = (r5 << 3) | (r5 >> 2), g = (g6 << 2) | (g6 >> 4), b = (b5 << 3) | (b5 >> 2);
  return 0xFF000000 | r << 16 | g << 8 | b;
}

ULONG Channel(ULONG ul, INDEX iShift) { return (ul >> iShift) & 0xFF; }

// Per 8-bit channel, alpha 255.
template <class F> ULONG Combine(ULONG ulA, ULONG ulB, F f) {
  ULONG ul = 0xFF000000;
  for (INDEX iShift = 0; iShift < 24; iShift += 8)
    ul |= (f(Channel(ulA, iShift), Channel(ulB, iShift)) & 0xFF) << iShift;
  return ul;
}

// The four palette colours of a colour block.
void ColorPalette(const UBYTE *pubBlock, ULONG aul[4]) {
  const UWORD uw0 = ReadWord(pubBlock), uw1 = ReadWord(pubBlock + 2);
  aul[0] = Expand565(uw0);
  aul[1] = Expand565(uw1);
  // The order of the two stored colours selects the mode: first greater than second gives two
  // blends in thirds, otherwise there is one midpoint and a transparent entry.
  if (uw0 > uw1) {
    // Multiplying by 85 and shifting by 8 stands in for a division by 3 and may land one lower:
    // 255 and 0 give 510 * 85 >> 8 = 169.
    aul[2] = Combine(aul[0], aul[1], [](ULONG a, ULONG b) { return (2 * a + b) * 85 >> 8; });
    aul[3] = Combine(aul[0], aul[1], [](ULONG a, ULONG b) { return (a + 2 * b) * 85 >> 8; });
  } else {
    aul[2] = Combine(aul[0], aul[1], [](ULONG a, ULONG b) { return (a + b) >> 1; });
    aul[3] = 0x00FFFF00;
  }
}

// One colour block into a 4 x 4 area of the pixels.
void DecodeColorBlock(const UBYTE *pubBlock, ULONG *pulPixels, INDEX iRowLength) {
  ULONG aulPalette[4];
  ColorPalette(pubBlock, aulPalette);
  for (INDEX y = 0; y < 4; y++) {
    // One byte per row, two bits per pixel, the leftmost pixel in the lowest bits: 0xE4 selects
    // entries 0, 1, 2, 3.
    const UBYTE ubRow = pubBlock[4 + y];
    for (INDEX x = 0; x < 4; x++) pulPixels[y * iRowLength + x] = aulPalette[(ubRow >> (2 * x)) & 3];
  }
}

void SetAlpha(ULONG &ul, ULONG ulAlpha) { ul = (ul & 0x00FFFFFF) | ulAlpha << 24; }

// Walks the blocks of an image; the decoder gets each block and the
// top-left pixel of its area.
template <class F>
void ForEachBlock(const void *pvBlocks, ULONG *pulPixels, INDEX iRowLength, INDEX iHeight, INDEX iBlockSize, F f) {
  const UBYTE *pub = static_cast<const UBYTE *>(pvBlocks);
  // Only whole blocks are visited, and they are read without gaps; a side below 4 would visit
  // none.
  for (INDEX by = 0; by < iHeight / 4; by++) {
    for (INDEX bx = 0; bx < iRowLength / 4; bx++, pub += iBlockSize) {
      f(pub, pulPixels + SQUAD(by) * 4 * iRowLength + bx * 4);
    }
  }
}
}  // namespace

void imgDecodeDXT1Blocks(const void *pvBlocks, ULONG *pulPixels, INDEX iRowLength, INDEX iHeight) {
  ForEachBlock(pvBlocks, pulPixels, iRowLength, iHeight, 8,
               [iRowLength](const UBYTE *pub, ULONG *pul) { DecodeColorBlock(pub, pul, iRowLength); });
}

void imgDecodeDXT3Blocks(const void *pvBlocks, ULONG *pulPixels, INDEX iRowLength, INDEX iHeight) {
  ForEachBlock(pvBlocks, pulPixels, iRowLength, iHeight, 16, [iRowLength](const UBYTE *pub, ULONG *pul) {
    // Colour has to come first, because it writes whole pixels and would overwrite the alpha set
    // below.
    DecodeColorBlock(pub + 8, pul, iRowLength);
    for (INDEX y = 0; y < 4; y++) {
      const UWORD uwRow = ReadWord(pub + 2 * y);
      // Times 17 spreads 4 bits over the full byte: 15 gives 255 and 8 gives 136.
      for (INDEX x = 0; x < 4; x++) SetAlpha(pul[y * iRowLength + x], ((uwRow >> (4 * x)) & 0xF) * 17);
    }
  });
}

void imgDecodeDXT5Blocks(const void *pvBlocks, ULONG *pulPixels, INDEX iRowLength, INDEX iHeight) {
  ForEachBlock(pvBlocks, pulPixels, iRowLength, iHeight, 16, [iRowLength](const UBYTE *pub, ULONG *pul) {
    DecodeColorBlock(pub + 8, pul, iRowLength);
    const ULONG a0 = pub[0], a1 = pub[1];
    ULONG aulAlpha[8] = {a0, a1};
    // The order of the end values selects the table: six steps between them, or four steps plus
    // fixed 0 and 255. The added 3 or 2 rounds the division: 255 and 0 give (6 * 255 + 3) / 7 =
    // 219 as the first step.
    if (a0 > a1) {
      for (ULONG i = 1; i <= 6; i++) aulAlpha[1 + i] = ((7 - i) * a0 + i * a1 + 3) / 7;
    } else {
      for (ULONG i = 1; i <= 4; i++) aulAlpha[1 + i] = ((5 - i) * a0 + i * a1 + 2) / 5;
      aulAlpha[6] = 0;
      aulAlpha[7] = 255;
    }
    for (INDEX iHalf = 0; iHalf < 2; iHalf++) {
      const UBYTE *pubBits = pub + 2 + 3 * iHalf;
      // The sixteen 3-bit indices are read as two 24-bit halves of two rows each. Pixel 13 is
      // index 5 of the second half, at bit 15, and lands in row 3, column 1.
      const ULONG ulBits = pubBits[0] | ULONG(pubBits[1]) << 8 | ULONG(pubBits[2]) << 16;
      for (INDEX k = 0; k < 8; k++) {
        const INDEX iPixel = 8 * iHalf + k;
        SetAlpha(pul[(iPixel / 4) * iRowLength + iPixel % 4], aulAlpha[(ulBits >> (3 * k)) & 7]);
      }
    }
  });
}

void imgDecodeDXT(const void *pvBlocks, ULONG *pulPixels, INDEX iWidth, INDEX iHeight, GfxColorFormat eFormat) {
  void (*pfDecode)(const void *, ULONG *, INDEX, INDEX) = nullptr;
  if (eFormat == GFX_RGBc) pfDecode = &imgDecodeDXT1Blocks;
  if (eFormat == GFX_RGBcA) pfDecode = &imgDecodeDXT3Blocks;
  if (eFormat == GFX_RGBAc) pfDecode = &imgDecodeDXT5Blocks;
  if (pfDecode == nullptr || iWidth < 1 || iHeight < 1) return;
  if (iWidth >= 4 && iHeight >= 4) {
    pfDecode(pvBlocks, pulPixels, iWidth, iHeight);
    return;
  }
  // A 2 x 1 level still occupies a whole block, so it is decoded as 4 x 4 and only its two pixels
  // are copied out. Decoding straight into the destination would visit no block at all.
  const INDEX iRow = std::max<INDEX>(iWidth, 4), ctRows = std::max<INDEX>(iHeight, 4);
  std::vector<ULONG> aulTemporary(size_t(iRow) * size_t(ctRows));
  pfDecode(pvBlocks, aulTemporary.data(), iRow, ctRows);
  for (INDEX y = 0; y < iHeight; y++) {
    std::copy_n(aulTemporary.data() + size_t(y) * iRow, iWidth, pulPixels + size_t(y) * iWidth);
  }
}

BOOL imgCompressDXT(const ULONG *pulPixels, void *pvBlocks, INDEX iWidth, INDEX iHeight, GfxColorFormat eFormat, BOOL) {
  // Both sides must hold a whole block: 8 x 2 is refused with the output untouched.
  if (iWidth < 4 || iHeight < 4) return FALSE;
  gfxUploadCompressed(pulPixels, pvBlocks, iWidth, iHeight, eFormat);
  return TRUE;
}
