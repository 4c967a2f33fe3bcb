/*
 * Checks the colour functions against tables of inputs and exact results: channel arithmetic, grey
 * and HSV conversion, adjustments, and tests over whole arrays. Each test walks its table, picks
 * the function by the row's operation where there are several, and puts the inputs in the failure
 * message. The expected values fix rounding, clamping and the treatment of alpha to the last bit,
 * so even a change of one step in a channel fails.
 */
#include "core/color/color.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ColourArithmetic, ChannelOperations) {
  enum Op { LERP, MULTIPLY, MODULATE2X, ADDSATURATED };
  const struct {
    Op op;
    COLOR a, b;
    INDEX iFactor;
    COLOR colExpected;
  } aCases[] = {
      {LERP, 0xFF000000, 0xFFFFFFFF, 128, 0xFF7F7F7F},
      {LERP, 0xFFFFFFFF, 0x00000000, 128, 0x7F7F7F7F},  // a negative step rounds down
      {LERP, 0x12345678, 0x9ABCDEF0, 0, 0x12345678},
      {LERP, 0x12345678, 0x9ABCDEF0, 255, 0x9ABCDEF0},
      {LERP, 0x00000000, 0xFFFFFFFF, 1, 0x00000000},
      {LERP, 0x00000000, 0xFFFFFFFF, 64, 0x3F3F3F3F},
      {MULTIPLY, 0xFFFFFFFF, 0x12345678, 0, 0x12345678},
      {MULTIPLY, 0x80808080, 0x80808080, 0, 0x40404040},
      {MULTIPLY, 0xFF00FF00, 0x00FFFF80, 0, 0x0000FF00},
      {MODULATE2X, 0xC8C8C8C8, 0xFFFFFFFF, 0, 0xFFFFFFFF},
      {MODULATE2X, 0x12345678, 0x7F7F7F7F, 0, 0x12345678},
      {MODULATE2X, 0x40404040, 0x00000000, 0, 0x00000000},
      {MODULATE2X, 0x40404040, 0xFF3F0000, 0, 0x80200000},
      {ADDSATURATED, 0x80808080, 0x90909090, 0, 0xFFFFFFFF},
      {ADDSATURATED, 0x01020304, 0x10203040, 0, 0x11223344},
  };
  for (const auto &c : aCases) {
    COLOR col = 0;
    switch (c.op) {
      // From 0 to 255 at factor 128 the step is 255 * 128 / 256 = 127.5, cut to 0x7F. Factor 255
      // must still give the second colour exactly.
      case LERP: col = colLerp(c.a, c.b, c.iFactor); break;
      // 0xFF leaves the other channel as it is, and 0x80 by 0x80 gives 0x40; alpha is multiplied
      // like the rest.
      case MULTIPLY: col = colMultiply(c.a, c.b); break;
      // 0x7F is the neutral value and 0xFF doubles: 0x40 becomes 0x80, while 0xC8 would reach 400
      // and stops at 255.
      case MODULATE2X: col = colModulate2x(c.a, c.b); break;
      // Each channel stops at 0xFF by itself: 0x80 + 0x90 is 0x110, and the carry must not reach
      // the channel above.
      case ADDSATURATED: col = colAddSaturated(c.a, c.b); break;
    }
    EXPECT_EQ(col, c.colExpected) << std::hex << c.op << ": " << c.a << ", " << c.b << ", " << c.iFactor;
  }
}

// Red alone gives 71 and green alone 151, so the channels are weighted, not averaged. Alpha passes
// through, and white must stay 255 in spite of rounding.
TEST(ColourArithmetic, ToGray) {
  EXPECT_EQ(colToGray(0x80FF0000), 0x80474747u);
  EXPECT_EQ(colToGray(0x1200FF00), 0x12979797u);
  EXPECT_EQ(colToGray(0xFFFFFFFF), 0xFFFFFFFFu);
}

TEST(ColourHSV, Conversions) {
  // Colour -> HSV, and HSV -> colour (alpha 0) where the colour comes back.
  const struct {
    COLOR col;
    UBYTE ubH, ubS, ubV;
    // Hue has 256 steps to the circle, so a third of it, 85.33, is cut to 85 and pure green comes
    // back slightly off. Rows with false skip the way back.
    bool bRoundTrip;
  } aCases[] = {
      {0xFFFF0000, 0, 255, 255, true},    {0x0000FF00, 85, 255, 255, false},  // back as 0x0002FF00
      {0x000000FF, 170, 255, 255, false},                                     // back as 0x000004FF
      {0x00FF00FF, 214, 255, 255, false},                                     // hue −42 wraps
      {0x00FFFF00, 42, 255, 255, false},  {0x000A0A0A, 0, 0, 10, true},       {0x00FFFFFF, 0, 0, 255, true},
      {0x00000000, 0, 0, 0, true},        {0x0064C8C8, 127, 127, 200, false},  // green and blue tie: green counts as
                                                                               // the largest
  };
  for (const auto &c : aCases) {
    UBYTE ubH, ubS, ubV;
    colRGBToHSV(c.col, ubH, ubS, ubV);
    EXPECT_EQ(ubH, c.ubH) << std::hex << c.col;
    EXPECT_EQ(ubS, c.ubS) << std::hex << c.col;
    EXPECT_EQ(ubV, c.ubV) << std::hex << c.col;
    if (c.bRoundTrip) {
      // HSV carries no alpha, so it is masked off before comparing.
      EXPECT_EQ(colHSVToRGB(c.ubH, c.ubS, c.ubV), c.col & 0x00FFFFFF) << std::hex << c.col;
    }
  }

  // Hue wraps, so 256 + 85 gives the same colour as 85. With a saturation of zero or below, the
  // hue no longer matters and the value alone makes a grey.
  const struct {
    INDEX iH, iS, iV;
    COLOR colExpected;
  } aToRGB[] = {
      {0, 255, 255, 0x00FF0000},  {85, 255, 255, 0x0002FF00},  {170, 255, 255, 0x000004FF},
      {43, 255, 255, 0x00FEFF00}, {128, 128, 200, 0x0064C8C8}, {255, 255, 255, 0x00FF0006},
      {77, 0, 200, 0x00C8C8C8},   {77, -5, 200, 0x00C8C8C8},   {256 + 85, 255, 255, 0x0002FF00},
  };
  for (const auto &c : aToRGB) {
    EXPECT_EQ(colHSVToRGB(c.iH, c.iS, c.iV), c.colExpected) << c.iH << ", " << c.iS << ", " << c.iV;
  }
}

TEST(ColourHSV, Adjustments) {
  const struct {
    COLOR col;
    // A factor of 256 keeps the saturation and 512 doubles the distance from the grey. In the last
    // row that grey is 142: 100 becomes 58, 150 becomes 158, and 200 would become 258 and is
    // clamped to 255.
    INDEX iShift, iFactor;
    COLOR colExpected;
  } aCases[] = {
      {0x12345678, 0, 256, 0x12345678},  {0x12345678, 256, 256, 0x12345678},  // the shift counts as a byte
      {0x80FF0000, 0, 0, 0x80474747},                                         // no saturation: the grey
      {0xFFFF0000, 85, 256, 0xFF02FF00}, {0x116496C8, 0, 512, 0x113A9EFF},    // oversaturated and clamped
  };
  for (const auto &c : aCases) {
    EXPECT_EQ(colAdjustSaturationHue(c.col, c.iShift, c.iFactor), c.colExpected) << std::hex << c.col;
  }

  const struct {
    COLOR col;
    // The change relative to the present value: 1.0 doubles 100 to 200, -0.5 halves, and results
    // outside 0 to 255 are clamped.
    FLOAT fFactor;
    COLOR colExpected;
  } aScales[] = {
      {0xFFFF0000, -0.5f, 0xFF7F0000},  // 127.5 truncated
      {0x22640000, 1.0f, 0x22C80000},
      {0x22640000, 10.0f, 0x22FF0000},
      {0x22640000, -2.0f, 0x22000000},
  };
  for (const auto &c : aScales) {
    EXPECT_EQ(colScaleValue(c.col, c.fFactor), c.colExpected) << std::hex << c.col << " " << c.fFactor;
  }
}

TEST(ColourImage, WholeArrayTests) {
  // Near black allows 2 per channel, near white asks for at least 0xFE, and grey allows a spread
  // of 2 between channels; these three ignore alpha. Alphas 0 and 2 together count as translucent,
  // but 0 and 1 do not, nor does 2 alone, though 3 alone does.
  enum Test { NEARBLACK, NEARWHITE, GRAY, SAME, TRANSLUCENT };
  const struct {
    Test test;
    std::vector<COLOR> acol;
    BOOL bExpected;
  } aCases[] = {
      {NEARBLACK, {0x00020202, 0xFF000000}, TRUE},
      {NEARBLACK, {0x00000000, 0x00030000}, FALSE},
      {NEARBLACK, {}, TRUE},
      {NEARWHITE, {0x00FEFEFE, 0xFFFFFFFF}, TRUE},
      {NEARWHITE, {0xFFFFFDFF}, FALSE},
      {GRAY, {0x000A0C0B}, TRUE},
      {GRAY, {0x000A0C0B, 0x000A0D0B}, FALSE},
      {SAME, {}, TRUE},
      {SAME, {0x12345678}, TRUE},
      {SAME, {0x12345678, 0x12345678}, TRUE},
      {SAME, {0x12345678, 0x13345678}, FALSE},  // alpha counts too
      {TRANSLUCENT, {0xFF000000, 0xFF000000, 0xFE000000}, FALSE},
      {TRANSLUCENT, {0xFF000000, 0xFD000000}, TRUE},
      {TRANSLUCENT, {0x80000000}, TRUE},
      {TRANSLUCENT, {0x00000000, 0x01000000}, FALSE},
      {TRANSLUCENT, {0x00000000, 0x02000000}, TRUE},
      {TRANSLUCENT, {0x02000000}, FALSE},
      {TRANSLUCENT, {0x03000000}, TRUE},
      {TRANSLUCENT, {0xFD000000}, TRUE},
      {TRANSLUCENT, {}, FALSE},
  };
  for (const auto &c : aCases) {
    const COLOR *acol = c.acol.data();
    // An empty vector may give a null pointer, so the empty rows also require that nothing is read
    // when the count is 0.
    const INDEX ct = INDEX(c.acol.size());
    BOOL b = FALSE;
    switch (c.test) {
      case NEARBLACK: b = colAllNearBlack(acol, ct); break;
      case NEARWHITE: b = colAllNearWhite(acol, ct); break;
      case GRAY: b = colAllGray(acol, ct); break;
      case SAME: b = colAllSame(acol, ct); break;
      case TRANSLUCENT: b = colHasTranslucentAlpha(acol, ct); break;
    }
    EXPECT_EQ(b, c.bExpected) << c.test << " of " << ct << " colours";
  }
}
