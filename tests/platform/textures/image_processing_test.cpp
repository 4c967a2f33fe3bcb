/*
 * Runs the pixel routines on small images whose results can be worked out by hand: format
 * conversion, halving and mip chains, the 3 x 3 filter, dilation, downsampling and resampling.
 * Pixels are 32-bit values treated channel by channel, so many inputs repeat one byte in all four
 * channels. Each test owns its buffers and shares no state with the others. The caller sizes the
 * outputs, and some start with a filler value that shows whether they were written.
 */
#include "platform/textures/image_processing.h"

#include <vector>

#include "core/errors/code_guard.h"

#include <gtest/gtest.h>

TEST(ImageProcConversion, RGBToARGBAndBack) {
  std::vector<UBYTE> aub = {1, 2, 3, 4, 5, 6, 0, 0};
  std::vector<ULONG> aul(2);
  imgRGBToARGB(aub.data(), aul.data(), 2);
  EXPECT_EQ(aul[0], 0xFF030201u);
  EXPECT_EQ(aul[1], 0xFF060504u);
  // In place: the 32-bit pixels over the 24-bit ones.
  std::vector<ULONG> aulInPlace = {0x04030201, 0x00000605};
  // Pixel 0 grows over byte 3, where pixel 1 begins, so the conversion must have read pixel 1
  // before it writes pixel 0.
  imgRGBToARGB(reinterpret_cast<UBYTE *>(aulInPlace.data()), aulInPlace.data(), 2);
  EXPECT_EQ(aulInPlace, aul);
  imgARGBToRGB(aul.data(), reinterpret_cast<UBYTE *>(aul.data()), 2);
  EXPECT_EQ(reinterpret_cast<UBYTE *>(aul.data())[5], 6);
}

TEST(ImageProcMipmaps, HalvingAndChains) {
  const std::vector<ULONG> aulLine = {0x01010101, 0x01010101, 0x04040404, 0x02020202};
  std::vector<ULONG> aulHalf(2);
  // A line one pixel wide averages pairs, and the expected values are those of halving each source
  // before the addition: 0 + 0 = 0 for 1 and 1, 2 + 1 = 3 for 4 and 2.
  imgHalveImage(aulLine.data(), aulHalf.data(), 1, 4);
  EXPECT_EQ(aulHalf[0], 0u);
  EXPECT_EQ(aulHalf[1], 0x03030303u);
  const std::vector<ULONG> aul2x2 = {0, 0, 0x01010101, 0x01010101};
  imgHalveImage(aul2x2.data(), aulHalf.data(), 2, 2);
  EXPECT_EQ(aulHalf[0], 0x01010101u);
  std::vector<ULONG> aulChain = {0x08080808, 0x08080808, 0x04040404, 0x04040404, 0xAAAAAAAA, 0xAAAAAAAA, 0xBBBBBBBB};
  EXPECT_EQ(imgMipChainTexels(4, 1), 7);
  // The fillers behind the four top texels are replaced level by level: 8 and 4 for width 2, then
  // their mean 6 for width 1.
  imgMakeMipmaps(aulChain.data(), 4, 1, FALSE);
  EXPECT_EQ(aulChain[4], 0x08080808u);
  EXPECT_EQ(aulChain[5], 0x04040404u);
  EXPECT_EQ(aulChain[6], 0x06060606u);
}

// Every pixel of a halved image, whatever the width, is the rounded mean of
// each channel of its four sources; odd sides drop their last row or column.
TEST(ImageProcMipmaps, HalvingRoundsEachChannelAtAnyWidth) {
  struct Size {
    INDEX iWidth, iHeight;
  } const asz[] = {{2, 2}, {4, 2}, {6, 4}, {7, 5}, {10, 3}, {33, 8}, {64, 64}};
  for (const Size &sz : asz) {
    std::vector<ULONG> aul(size_t(sz.iWidth * sz.iHeight));
    ULONG ulSeed = 12345;
    for (ULONG &ul : aul) {
      ulSeed = ulSeed * 1664525u + 1013904223u;
      ul = ulSeed;
    }
    // A white 2 x 2 block sums to 1020 a channel, which must not carry into the next one: (1020 +
    // 2) >> 2 = 255.
    aul[0] = 0xFFFFFFFF;  // the largest sums
    aul[1] = 0xFFFFFFFF;
    aul[size_t(sz.iWidth)] = 0xFFFFFFFF;
    aul[size_t(sz.iWidth) + 1] = 0xFFFFFFFF;
    const INDEX iHalfW = sz.iWidth / 2, iHalfH = sz.iHeight / 2;
    std::vector<ULONG> aulHalf(size_t(iHalfW * iHalfH));
    imgHalveImage(aul.data(), aulHalf.data(), sz.iWidth, sz.iHeight);
    for (INDEX y = 0; y < iHalfH; y++) {
      for (INDEX x = 0; x < iHalfW; x++) {
        ULONG ulExpected = 0;
        for (INDEX c = 0; c < 4; c++) {
          // Starting at 2 rounds the division by four to the nearest, halves upwards.
          ULONG ulSum = 2;
          for (INDEX i : {0, 1}) {
            for (INDEX j : {0, 1}) ulSum += (aul[size_t((2 * y + i) * sz.iWidth + 2 * x + j)] >> (8 * c)) & 0xFF;
          }
          ulExpected |= (ulSum >> 2) << (8 * c);
        }
        ASSERT_EQ(aulHalf[size_t(y * iHalfW + x)], ulExpected) << sz.iWidth << "x" << sz.iHeight << " at " << x;
      }
    }
  }
}

TEST(ImageProcFilter, UniformImagesStayAndSmallOnesAreCopied) {
  std::vector<ULONG> aul(8 * 8, 0x80402010);
  for (INDEX iStrength = -6; iStrength <= 6; iStrength++) {
    if (iStrength == 0) continue;
    std::vector<ULONG> aulOut(aul.size());
    imgFilter3x3(iStrength, aul.data(), aulOut.data(), 8, 8, 0, 0);
    EXPECT_EQ(aulOut, aul) << iStrength;
  }
  std::vector<ULONG> aulThin(3 * 100);
  for (size_t i = 0; i < aulThin.size(); i++) aulThin[i] = ULONG(i * 77);
  std::vector<ULONG> aulOut(aulThin.size());
  imgFilter3x3(3, aulThin.data(), aulOut.data(), 3, 100, 0, 0);
  EXPECT_EQ(aulOut, aulThin);
  // A blur in place spreads a bright pixel to its neighbours.
  std::vector<ULONG> aulDot(8 * 8, 0);
  aulDot[3 * 8 + 3] = 0xFFFFFFFF;
  // With source and destination the same, rows still needed must be read before they are
  // overwritten. Pixel (0, 0) stays 0 because one 3 x 3 pass from (3, 3) reaches only direct
  // neighbours.
  imgFilter3x3(6, aulDot.data(), aulDot.data(), 8, 8, 0, 0);
  EXPECT_EQ(aulDot[3 * 8 + 3], aulDot[2 * 8 + 2]);
  EXPECT_NE(aulDot[2 * 8 + 2], 0u);
  EXPECT_EQ(aulDot[0], 0u);
}

TEST(ImageProcDilate, PassesGrowWithTheSize) {
  // After n passes an opaque pixel has spread n pixels (within the border).
  struct Case {
    INDEX iW, iH, ctPasses;
  } acase[] = {{64, 64, 3}, {1024, 1024, 6}, {1025, 4, 7}};
  for (const Case &c : acase) {
    std::vector<ULONG> aul(size_t(c.iW) * c.iH, 0);
    // The seed is one pixel in from both edges, so the spread can be counted along row 1 from
    // column 2 on.
    aul[1 * size_t(c.iW) + 1] = 0xFF112233;
    imgDilate(aul.data(), c.iW, c.iH);
    INDEX iReach = 0;
    while (iReach + 2 < c.iW && aul[1 * size_t(c.iW) + 2 + iReach] == 0xFF112233) iReach++;
    EXPECT_EQ(iReach, c.ctPasses) << c.iW;
  }
}

TEST(ImageProcDownsample, FiveByFiveByTwo) {
  std::vector<ULONG> aul(25, 0x10101010);
  aul[0] = 0x13131313;
  std::vector<ULONG> aulOut(4, 0xDEADBEEF);
  imgDownsample(aul.data(), aulOut.data(), 5, 5, 2);
  EXPECT_EQ(aulOut[0], 0x11111111u);  // (0x13 + 3 x 0x10) / 4 = 0x10.C, rounded
  EXPECT_EQ(aulOut[3], 0x10101010u);
}

TEST(ImageProcResample, WrapsAndRefusesDegenerateSizes) {
  const std::vector<ULONG> aul = {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000};
  std::vector<ULONG> aulOut(9, 0x12345678);
  imgResample(aul.data(), aulOut.data(), 2, 2, 1.0f, 1.0f, 3, 3);
  EXPECT_EQ(aulOut[0], 0xFF000000u);
  EXPECT_EQ(aulOut[8], 0xFF000000u);  // wraps to the first row and column
  EXPECT_EQ(aulOut[1], 0xFFFFFFFFu);
  std::vector<ULONG> aulOne(2, 0x12345678);
  // An output one pixel wide is refused, so the filler must survive.
  imgResample(aul.data(), aulOne.data(), 2, 2, 1.0f, 1.0f, 1, 2);
  imgResample(aul.data(), aulOut.data(), 2, 2, 0.0f, 1.0f, 3, 3);
  EXPECT_EQ(aulOne[0], 0x12345678u);
}
