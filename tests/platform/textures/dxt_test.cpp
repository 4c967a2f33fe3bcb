/*
 * Feeds small hand-built compressed blocks to the decoder and compares the pixels with palette
 * values worked out beforehand. Dxt1Block packs the colour half; the alpha test puts eight alpha
 * bytes in front of it, as DXT3 and DXT5 store them. The last test covers the compressor's size
 * check and a call that succeeds without touching the output.
 */
#include "platform/textures/dxt_decode.h"

#include <vector>

#include <gtest/gtest.h>

namespace {
// A DXT1 block: two RGB565 end points and a 2-bit index per pixel, rows of
// the given index.
std::vector<UBYTE> Dxt1Block(UWORD uw0, UWORD uw1, const UBYTE aubRows[4]) {
  // End points are stored low byte first. In a row byte the lowest two bits belong to the leftmost
  // pixel, so 0xE4, binary 11 10 01 00, reads as indices 0, 1, 2, 3.
  return {UBYTE(uw0), UBYTE(uw0 >> 8), UBYTE(uw1), UBYTE(uw1 >> 8), aubRows[0], aubRows[1], aubRows[2], aubRows[3]};
}
// Each row: columns with indices 0, 1, 2, 3.
const UBYTE g_aubAllIndices[4] = {0xE4, 0xE4, 0xE4, 0xE4};
}  // namespace

TEST(DxtDecode, ColourPalettes) {
  std::vector<ULONG> aul(16);
  // When the first end point is not greater than the second, the block has three colours and index
  // 3 has alpha 0.
  imgDecodeDXT(Dxt1Block(0xFFFF, 0xFFFF, g_aubAllIndices).data(), aul.data(), 4, 4, GFX_RGBc);
  EXPECT_EQ(aul[2], 0xFFFFFFFFu);
  EXPECT_EQ(aul[3], 0x00FFFF00u);
  // 0xF800 is greater than 0x001F, so indices 2 and 3 are blends at one and two thirds. Exact
  // thirds would be 170 and 85; the decoder gives 169 and 84.
  imgDecodeDXT(Dxt1Block(0xF800, 0x001F, g_aubAllIndices).data(), aul.data(), 4, 4, GFX_RGBc);
  EXPECT_EQ(aul[0], 0xFFFF0000u);
  EXPECT_EQ(aul[1], 0xFF0000FFu);
  EXPECT_EQ(aul[2], 0xFFA90054u);  // red 169, blue 84
  EXPECT_EQ(aul[3], 0xFF5400A9u);
}

TEST(DxtDecode, SmallAndOddSizes) {
  std::vector<UBYTE> aubBlock = Dxt1Block(0xF800, 0x001F, g_aubAllIndices);
  std::vector<ULONG> aul(4, 0x12345678);
  // The image is smaller than the block, so only the block's first two columns and rows are
  // written.
  imgDecodeDXT(aubBlock.data(), aul.data(), 2, 2, GFX_RGBc);
  EXPECT_EQ(aul, (std::vector<ULONG>{0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF}));
  std::vector<ULONG> aul42(8, 0);
  imgDecodeDXT(aubBlock.data(), aul42.data(), 4, 2, GFX_RGBc);
  EXPECT_EQ(aul42[7], 0xFF5400A9u);
  // Width 10: two blocks a row; the last two columns stay as they were.
  std::vector<UBYTE> aubTwo = aubBlock;
  aubTwo.insert(aubTwo.end(), aubBlock.begin(), aubBlock.end());
  std::vector<ULONG> aul10(40, 0x12345678);
  imgDecodeDXT(aubTwo.data(), aul10.data(), 10, 4, GFX_RGBc);
  for (INDEX y = 0; y < 4; y++) {
    // Column 7 is the last of the second block, while the output rows stay 10 pixels apart.
    EXPECT_EQ(aul10[y * 10 + 7], 0xFF5400A9u);
    EXPECT_EQ(aul10[y * 10 + 8], 0x12345678u);
    EXPECT_EQ(aul10[y * 10 + 9], 0x12345678u);
  }
  // Other formats write nothing.
  imgDecodeDXT(aubBlock.data(), aul.data(), 2, 2, GFX_RGBA8);
  EXPECT_EQ(aul[0], 0xFFFF0000u);
}

TEST(DxtDecode, AlphaBlocks) {
  // DXT3: row 0 alphas 0, 1, 2, 15.
  std::vector<UBYTE> aub3 = {0x10, 0xF2, 0, 0, 0, 0, 0, 0};
  const std::vector<UBYTE> aubColor = Dxt1Block(0xFFFF, 0x0000, g_aubAllIndices);
  aub3.insert(aub3.end(), aubColor.begin(), aubColor.end());
  std::vector<ULONG> aul(16);
  imgDecodeDXT(aub3.data(), aul.data(), 4, 4, GFX_RGBcA);
  // Each alpha is 4 bits, low half of the byte first, and is widened by 17: 2 gives 34 and 15
  // gives 255.
  EXPECT_EQ(aul[0] >> 24, 0u);
  EXPECT_EQ(aul[1] >> 24, 17u);
  EXPECT_EQ(aul[2] >> 24, 34u);
  EXPECT_EQ(aul[3] >> 24, 255u);
  EXPECT_EQ(aul[0] & 0xFFFFFF, 0xFFFFFFu);

  // DXT5 with a0 = 255, a1 = 0: pixels 0..7 take indices 0..7.
  ULONG ulBits = 0;
  // Pixel k has its 3-bit index at bit 3k, so eight pixels fill three bytes. The other eight keep
  // index 0, which is why pixel 15 is 255.
  for (ULONG k = 0; k < 8; k++) ulBits |= k << (3 * k);
  std::vector<UBYTE> aub5 = {255, 0, UBYTE(ulBits), UBYTE(ulBits >> 8), UBYTE(ulBits >> 16), 0, 0, 0};
  aub5.insert(aub5.end(), aubColor.begin(), aubColor.end());
  imgDecodeDXT(aub5.data(), aul.data(), 4, 4, GFX_RGBAc);
  // The six steps between are sevenths rounded to nearest: 6 x 255 / 7 is 218.6, giving 219.
  const ULONG aulExpected[8] = {255, 0, 219, 182, 146, 109, 73, 36};
  for (INDEX k = 0; k < 8; k++) EXPECT_EQ(aul[k] >> 24, aulExpected[k]) << k;
  EXPECT_EQ(aul[15] >> 24, 255u);
  // a0 <= a1: the five-step palette with 0 and 255.
  aub5[0] = 0;
  aub5[1] = 100;
  imgDecodeDXT(aub5.data(), aul.data(), 4, 4, GFX_RGBAc);
  // Steps are fifths here: index 2 is (4 x 0 + 100) / 5 = 20.
  const ULONG aulFive[8] = {0, 100, 20, 40, 60, 80, 0, 255};
  for (INDEX k = 0; k < 8; k++) EXPECT_EQ(aul[k] >> 24, aulFive[k]) << k;
}

TEST(DxtCompress, TooSmallIsRefused) {
  std::vector<ULONG> aul(16, 0xFFFFFFFF);
  std::vector<UBYTE> aub(8, 0xAB);
  EXPECT_FALSE(imgCompressDXT(aul.data(), aub.data(), 2, 4, GFX_RGBc, FALSE));
  EXPECT_TRUE(imgCompressDXT(aul.data(), aub.data(), 4, 4, GFX_RGBc, TRUE));
  // Still the fill value, so the accepted call with TRUE left this byte unwritten.
  EXPECT_EQ(aub[0], 0xAB);
}
