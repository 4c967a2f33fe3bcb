/*
 * Checks how a colour gradient looks up, inserts, removes, copies and compares its colour keys.
 * Keys stay sorted by ratio: AddKeyFrame returns the index where the new key landed, and
 * GetColorAt blends between neighbours and holds the end colours outside them. Several tests reach
 * into the key array directly to create states that the methods refuse to produce. The fixture
 * registers the render types before each test.
 */
#include "engine/render/gradient.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/render/render_test_support.h"

namespace {
class GradientTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterRenderTestTypes(); }
};

TEST_F(GradientTest, DefaultGradientIsWhiteEverywhere) {
  const CGradient grad;
  EXPECT_EQ(grad.grad_ackfColorKeyFrames.Count(), 1);
  // One key is in use, but room for 16 is reserved, so count and capacity differ from the start.
  EXPECT_EQ(grad.grad_ackfColorKeyFrames.ssa_saStorage.Count(), 16);
  for (FLOAT f : {-5.0f, 0.0f, 0.5f, 1e30f, NAN}) EXPECT_EQ(grad.GetColorAt(f), 0xFFFFFFFFu) << f;
  EXPECT_EQ(CGradient(0x80402010).GetColorAt(0.7f), 0x80402010u);
}

TEST_F(GradientTest, ColoursBetweenAndBeyondKeys) {
  CGradient grad(0xFF000000);
  EXPECT_EQ(grad.AddKeyFrame(1.0f, 0xFFFFFFFF), 1);
  struct {
    FLOAT fRatio;
    COLOR col;
  } acase[] = {
      {0.5f, 0xFF7F7F7F},  // 127.5 rounds to 128 (ties to even)
      {-1.0f, 0xFF000000}, {2.0f, 0xFFFFFFFF}, {0.0f, 0xFF000000},
      {1.0f, 0xFFFFFFFF},  {NAN, 0xFFFF00FF},  // no key answers a ratio that is not a number
  };
  for (const auto &c : acase) EXPECT_EQ(grad.GetColorAt(c.fRatio), c.col) << c.fRatio;
}

class GradientLastKey : public GradientTest {};

TEST_F(GradientLastKey, RemovingTheOnlyKeyIsRefused) {
  CGradient grad(0xFF102030);
  EXPECT_FALSE(grad.RemoveKeyFrame(0));
  ASSERT_EQ(grad.grad_ackfColorKeyFrames.Count(), 1);
  EXPECT_EQ(grad.GetColorAt(0.5f), 0xFF102030u);
  grad.AddKeyFrame(1.0f, 0xFF405060);
  // Two keys exist now, at indices 0 and 1, so index 2 is out of range and must be refused.
  EXPECT_FALSE(grad.RemoveKeyFrame(2));
  EXPECT_TRUE(grad.RemoveKeyFrame(0));
  // With the key at 0 gone, the one at ratio 1 also answers for ratios below it.
  EXPECT_EQ(grad.GetColorAt(0.0f), 0xFF405060u);
}

TEST_F(GradientTest, KeysWithoutAnyGiveMagenta) {
  CGradient grad;
  grad.grad_ackfColorKeyFrames.ssa_ctUsed = 0;  // as a damaged file leaves it
  EXPECT_EQ(grad.GetColorAt(0.5f), 0xFFFF00FFu);
}

// Keys end up as -1 red, 0 black, 0 green, 1 blue: the later key at ratio 0 goes behind the
// earlier one, and the key at -1 moves the rest up by one.
TEST_F(GradientTest, EqualRatioGoesAfterAndEqualityIgnoresCapacity) {
  CGradient grad(0xFF000000);
  grad.AddKeyFrame(1.0f, 0xFF0000FF);
  EXPECT_EQ(grad.AddKeyFrame(0.0f, 0xFF00FF00), 1);
  EXPECT_EQ(grad.AddKeyFrame(-1.0f, 0xFFFF0000), 0);
  ASSERT_EQ(grad.grad_ackfColorKeyFrames.Count(), 4);
  EXPECT_EQ(grad.grad_ackfColorKeyFrames[1].ckf_colColor, 0xFF000000u);
  EXPECT_EQ(grad.grad_ackfColorKeyFrames[2].ckf_colColor, 0xFF00FF00u);

  CGradient gradOther;
  gradOther.grad_ackfColorKeyFrames.Clear();
  // A capacity of 64 against the other gradient's smaller one, with the same keys, must not make
  // the two unequal.
  gradOther.grad_ackfColorKeyFrames.Reserve(64);
  for (INDEX i = 0; i < grad.grad_ackfColorKeyFrames.Count(); i++) {
    gradOther.grad_ackfColorKeyFrames.Push() = grad.grad_ackfColorKeyFrames[i];
  }
  EXPECT_TRUE(grad.IsEqual(gradOther));
  // One step in the blue of the last key is enough to break equality.
  gradOther.grad_ackfColorKeyFrames[3].ckf_colColor = 0xFF0000FE;
  EXPECT_FALSE(grad.IsEqual(gradOther));
  gradOther.CopyFrom(grad);
  EXPECT_TRUE(gradOther.IsEqual(grad));
  EXPECT_FALSE(CGradient().IsEqual(grad));
}
}  // namespace
