/*
 * Checks how animation envelopes are prepared, searched, interpolated and mixed. An envelope holds
 * keys sorted by frame; a query finds the last key at or before its frame and blends it with the
 * following key, or with the first one when looping. The tests cover float, vector, length-scaled
 * vector and quaternion keys, including envelopes with one key or none. Each envelope comes from a
 * helper as a heap object, and the test deletes it.
 */
#include "engine/model/anim_envelope.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "core/memory/memory.h"
#include "tests/engine/model/anim_test_support.h"
#include "tests/engine/model/model_test_support.h"

namespace {
class AnimEnvelopeTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterModelTestTypes(); }
};

AnimKeyPosition At(INDEX iFrame, FLOAT fPosition, BOOL bLooping = FALSE, INDEX ctLoop = 0) {
  AnimKeyPosition akp;
  akp.akp_iFrame = iFrame;
  akp.akp_fPosition = fPosition;
  akp.akp_bLooping = bLooping;
  akp.akp_ctLoopFrames = ctLoop;
  return akp;
}

Quaternion4f AboutZ(FLOAT fDegrees) {
  // Quaternions hold half the angle, and the factor turns degrees into radians: 90 degrees gives z
  // and w of about 0.7071.
  const FLOAT fHalf = fDegrees * 0.017453292f * 0.5f;
  return {0.0f, 0.0f, std::sin(fHalf), std::cos(fHalf)};
}
}  // namespace

TEST_F(AnimEnvelopeTest, PrepareDerivesTheRangeFromTheKeys) {
  CFloatAnimEnvelope *pae = NewFloatEnvelope("Bone", {{0, 1.0f}, {10, 2.0f}, {30, 3.0f}});
  EXPECT_EQ(pae->GetKind(), AEK_FLOAT);
  EXPECT_EQ(pae->ae_iFirstFrame, 0);
  EXPECT_EQ(pae->ae_iLastFrame, 30);
  EXPECT_EQ(pae->ae_ctKeyFrames, 3);
  // Both end frames count, so frames 0 to 30 are 31 frames.
  EXPECT_FLOAT_EQ(pae->ae_fOoFrameNum, 1.0f / 31.0f);
  memDeleteObject(pae);
}

TEST_F(AnimEnvelopeTest, KeySearchFindsTheLastKeyAtOrBeforeTheFrame) {
  CFloatAnimEnvelope *pae = NewFloatEnvelope("Bone", {{0, 1.0f}, {10, 2.0f}, {30, 3.0f}});
  // clang-format off
  const struct { INDEX iFrame; INDEX iKey; } acase[] = {
    {0, 0}, {5, 0}, {10, 1}, {20, 1}, {29, 1}, {30, 2},
  };
  // clang-format on
  for (const auto &c : acase) EXPECT_EQ(anmFindKey(*pae, c.iFrame), c.iKey) << c.iFrame;
  // Far outside the keys the estimate stays within them (ASan watches the reads).
  for (INDEX iFrame : {-1000000, -1, 31, 1000000, INT_MAX, INT_MIN + 1}) {
    const INDEX iKey = anmFindKey(*pae, iFrame);
    // Only a valid index is required here, not a particular key.
    EXPECT_TRUE(iKey >= 0 && iKey < 3) << iFrame;
  }
  memDeleteObject(pae);
}

TEST_F(AnimEnvelopeTest, InterpolationBetweenKeysLoopsAndHolds) {
  // At frame 20 the blend is (20 - 10) / 20 = 0.5, which gives 30. In a loop of 31 frames the last
  // key at 30 is one frame from the first, so 30.5 lies halfway between 50 and 0, at 25. Without
  // looping the last value holds.
  CFloatAnimEnvelope *pae = NewFloatEnvelope("Bone", {{0, 0.0f}, {10, 10.0f}, {30, 50.0f}});
  // clang-format off
  const struct { AnimKeyPosition akp; FLOAT fValue; const char *strWhat; } acase[] = {
    {At(5, 5.5f), 5.5f, "between the first keys"},
    {At(20, 20.0f), 30.0f, "between the last keys"},
    {At(30, 30.0f), 50.0f, "at the last key"},
    {At(30, 30.0f, TRUE, 31), 50.0f, "looping, at the last key"},
    {At(30, 30.5f, TRUE, 31), 25.0f, "looping, halfway from the last key to the first"},
    {At(30, 30.5f, FALSE, 30), 50.0f, "not looping, past the last key"},
  };
  // clang-format on
  for (const auto &c : acase) {
    // Starts at a value that no case expects, so a result that was not written shows up.
    FLOAT f = -1.0f;
    EXPECT_TRUE(anmInterpolate(*pae, c.akp, f)) << c.strWhat;
    EXPECT_FLOAT_EQ(f, c.fValue) << c.strWhat;
  }
  memDeleteObject(pae);
}

TEST_F(AnimEnvelopeTest, SingleKeysAndEmptyEnvelopes) {
  CVec3AnimEnvelope *paeOne = NewVec3Envelope("Bone", {{12, {1.0f, 2.0f, 3.0f}}});
  // One key answers for every position: before it, on it, after it, and even with a loop length of
  // 0.
  for (const AnimKeyPosition &akp : {At(0, 0.0f), At(12, 12.0f), At(40, 40.5f, TRUE, 31), At(-3, -3.0f, TRUE, 0)}) {
    Vector3f v = {0.0f, 0.0f, 0.0f};
    EXPECT_TRUE(anmInterpolate(*paeOne, akp, v));
    EXPECT_EQ(v, Vector3f({1.0f, 2.0f, 3.0f}));
  }
  CQuatAnimEnvelope *paeNone = NewQuatEnvelope("Bone", {});
  Quaternion4f q = {1.0f, 2.0f, 3.0f, 4.0f};
  // Without keys the call returns FALSE and leaves the output as it was. The key search still
  // returns 0, so its result alone does not prove that a key exists.
  EXPECT_FALSE(anmInterpolate(*paeNone, At(5, 5.0f, TRUE, 31), q));
  EXPECT_EQ(q, Quaternion4f({1.0f, 2.0f, 3.0f, 4.0f}));
  EXPECT_EQ(anmFindKey(*paeNone, 5), 0);
  memDeleteObject(paeOne);
  memDeleteObject(paeNone);
}

TEST_F(AnimEnvelopeTest, RotationsTurnTheShortWay) {
  // 0° and 270° about Z: the short way is -90°, so halfway is -45°.
  CQuatAnimEnvelope *pae = NewQuatEnvelope("Bone", {{0, AboutZ(0.0f)}, {10, AboutZ(270.0f)}});
  Quaternion4f q;
  ASSERT_TRUE(anmInterpolate(*pae, At(5, 5.0f), q));
  const Quaternion4f qExpected = AboutZ(-45.0f);
  // The parts are compared with their signs, so the negated quaternion would fail although it is
  // the same rotation.
  EXPECT_NEAR(q.x, qExpected.x, 1e-5f);
  EXPECT_NEAR(q.y, qExpected.y, 1e-5f);
  EXPECT_NEAR(q.z, qExpected.z, 1e-5f);
  EXPECT_NEAR(q.w, qExpected.w, 1e-5f);
  memDeleteObject(pae);
}

TEST_F(AnimEnvelopeTest, NearlyEqualRotationsBlendLinearlyWithoutNormalising) {
  const Quaternion4f qA = AboutZ(0.0f), qB = AboutZ(10.0f);
  const Quaternion4f q = anmSlerp(qA, qB, 0.5f);
  // The two differ by only 10 degrees, so the parts are averaged directly and the result is
  // slightly shorter than 1.
  EXPECT_FLOAT_EQ(q.z, 0.5f * qB.z);
  EXPECT_FLOAT_EQ(q.w, 0.5f * (1.0f + qB.w));
  EXPECT_LT(q.z * q.z + q.w * q.w, 1.0f);
}

TEST_F(AnimEnvelopeTest, LengthEnvelopesScaleBothKeysByTheQueriedLength) {
  CVec3LenAnimEnvelope *pae = NewVec3LenEnvelope("Bone", 0.5f, {{0, {1.0f, 0.0f, 0.0f}}, {10, {3.0f, 0.0f, 2.0f}}});
  EXPECT_EQ(pae->GetKind(), AEK_VEC3LEN);
  Vector3f v;
  ASSERT_TRUE(anmInterpolate(*pae, At(5, 5.0f), 4.0f, v));
  // Halfway between the keys is (2, 0, 1); the queried length 4 times the envelope's 0.5 scales it
  // by 2.
  EXPECT_EQ(v, Vector3f({4.0f, 0.0f, 2.0f}));
  memDeleteObject(pae);
}

TEST_F(AnimEnvelopeTest, MixingByStrength) {
  FLOAT f = 10.0f;
  // Mixing changes the first argument in place: 10 + (20 - 10) * 0.25 = 12.5. Strength 1 gives the
  // second value.
  anmMix(f, 20.0f, 0.25f);
  EXPECT_FLOAT_EQ(f, 12.5f);
  Vector3f v = {0.0f, 4.0f, 0.0f};
  anmMix(v, {8.0f, 0.0f, 0.0f}, 0.5f);
  EXPECT_EQ(v, Vector3f({4.0f, 2.0f, 0.0f}));
  Quaternion4f q = AboutZ(0.0f);
  anmMix(q, AboutZ(90.0f), 1.0f);
  EXPECT_NEAR(q.z, AboutZ(90.0f).z, 1e-6f);
}
