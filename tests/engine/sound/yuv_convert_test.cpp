#include <vector>

#include "engine/sound/yuv_convert.h"
#include "platform/gfx/texture_objects.h"
#include "tests/engine/sound/sound_test_support.h"

namespace {
// A YV12 frame whose samples are numbered: Y(r, x) = 10 r + x, U(r, k) =
// 100 + 10 r + k, V(r, k) = 200 + 10 r + k, in planes with pitches wider
// than the rows.
struct Frame {
  std::vector<UBYTE> f_aubY, f_aubU, f_aubV;
  MovieFramePlanes f_mfp;
  Frame(PIX pixWidth, PIX pixHeight) {
    const SLONG slPitchY = pixWidth + 3, slPitchC = (pixWidth + 1) / 2 + 5;
    const PIX pixChromaRows = (pixHeight + 1) / 2;
    f_aubY.assign(size_t(slPitchY * pixHeight), 0xEE);
    f_aubU.assign(size_t(slPitchC * pixChromaRows), 0xEE);
    f_aubV.assign(size_t(slPitchC * pixChromaRows), 0xEE);
    for (PIX r = 0; r < pixHeight; r++) {
      for (PIX x = 0; x < pixWidth; x++) f_aubY[r * slPitchY + x] = UBYTE(10 * r + x);
    }
    for (PIX r = 0; r < pixChromaRows; r++) {
      for (PIX k = 0; k < (pixWidth + 1) / 2; k++) {
        f_aubU[r * slPitchC + k] = UBYTE(100 + 10 * r + k);
        f_aubV[r * slPitchC + k] = UBYTE(200 + 10 * r + k);
      }
    }
    f_mfp = MovieFramePlanes{f_aubY.data(), f_aubU.data(), f_aubV.data(), slPitchY, slPitchC};
  }
};

// One frame of uniform Y, U and V.
struct FlatFrame {
  UBYTE ff_aubY[4], ff_ubU, ff_ubV;
  MovieFramePlanes ff_mfp;
  FlatFrame(UBYTE ubY, UBYTE ubU, UBYTE ubV) : ff_aubY{ubY, ubY, ubY, ubY}, ff_ubU(ubU), ff_ubV(ubV) {
    ff_mfp = MovieFramePlanes{ff_aubY, &ff_ubU, &ff_ubV, 2, 1};
  }
};
}  // namespace

TEST(YUVConvert, BT601GivesWhiteBlackAndClampedColours) {
  struct Case {
    UBYTE ubY, ubU, ubV;
    ULONG ulPixel;
  };
  // C = Y - 16, D = U - 128, E = V - 128; 81, 90, 240 gives R 65306 >> 8
  // clamped to 255, G 2 >> 8 = 0 and B -110 >> 8 clamped to 0.
  for (const Case &c :
       {Case{235, 128, 128, 0xFFFFFFFFu}, Case{16, 128, 128, 0xFF000000u}, Case{126, 128, 128, 0xFF808080u},
        Case{0, 128, 128, 0xFF000000u}, Case{255, 128, 128, 0xFFFFFFFFu}, Case{81, 90, 240, 0xFFFF0000u}}) {
    FlatFrame ff(c.ubY, c.ubU, c.ubV);
    ULONG aulOut[4] = {};
    movConvertYUVFrame(&ff.ff_mfp, aulOut, 2, 2, GFX_YV12, GFX_RGBA8);
    for (ULONG ul : aulOut) EXPECT_EQ(ul, c.ulPixel) << int(c.ubY) << " " << int(c.ubU) << " " << int(c.ubV);
  }
  // In memory: B, G, R, 255.
  FlatFrame ffRed(81, 90, 240);
  UBYTE aubOut[16] = {};
  movConvertYUVFrame(&ffRed.ff_mfp, aubOut, 2, 2, GFX_YV12, GFX_RGB8);
  EXPECT_EQ(std::vector<UBYTE>(aubOut, aubOut + 4), (std::vector<UBYTE>{0, 0, 255, 255}));
}

TEST(YUVConvert, YV12PacksTo422WithEachChromaRowServingTwoLumaRows) {
  for (PIX pixWidth : {16, 11}) {
    Frame f(pixWidth, 4);
    std::vector<UBYTE> aubOut(size_t(gfxGetFormatSize(pixWidth, 4, 1, GFX_YUV)) + 8, 0xAB);
    movConvertYUVFrame(&f.f_mfp, aubOut.data(), pixWidth, 4, GFX_YV12, GFX_YUV);
    std::vector<UBYTE> aubExpected;
    for (PIX r = 0; r < 4; r++) {
      for (PIX x = 0; x < pixWidth; x++) {
        aubExpected.push_back(UBYTE(10 * r + x));
        aubExpected.push_back(UBYTE((x % 2 == 0 ? 100 : 200) + 10 * (r / 2) + x / 2));
      }
    }
    // Nothing is written past the frame.
    aubExpected.insert(aubExpected.end(), 8, 0xAB);
    EXPECT_EQ(aubOut, aubExpected) << pixWidth;
  }
}

TEST(YUVConvert, SameFormatsCopyAndOtherSourcesWriteNothing) {
  const std::vector<UBYTE> aubSource = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  std::vector<UBYTE> aubOut(16, 0);
  movConvertYUVFrame(aubSource.data(), aubOut.data(), 2, 2, GFX_YUV, GFX_YUV);
  EXPECT_EQ(aubOut, (std::vector<UBYTE>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0}));
  std::vector<UBYTE> aubUntouched(16, 0x5A);
  movConvertYUVFrame(aubSource.data(), aubUntouched.data(), 2, 2, GFX_RGBA8, GFX_YUV);
  EXPECT_EQ(aubUntouched, std::vector<UBYTE>(16, 0x5A));

  // A YV12 frame copied whole: its planes in YV12 order (Y, V, U), without
  // the planes' row padding.
  Frame f(4, 2);
  std::vector<UBYTE> aubFrame(size_t(gfxGetFormatSize(4, 2, 1, GFX_YV12)), 0);
  movConvertYUVFrame(&f.f_mfp, aubFrame.data(), 4, 2, GFX_YV12, GFX_YV12);
  EXPECT_EQ(aubFrame, (std::vector<UBYTE>{0, 1, 2, 3, 10, 11, 12, 13, 200, 201, 100, 101}));
}
