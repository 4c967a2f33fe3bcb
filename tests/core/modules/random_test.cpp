/*
 * Checks a random generator with two words of state, its seeding, its conversion to floats and its
 * table of floats. rndStepState advances words that the caller passes in, while the other state
 * functions work on one state shared by the process. Tests therefore set that state first or run
 * in a fresh process.
 */
#include "core/modules/random.h"

#include <gtest/gtest.h>
#include "tests/support/fresh_process.h"

TEST(RandomGenerator, FirstStepFromInitialState) {
  ULONG ulA = RND_INITIAL_A, ulB = RND_INITIAL_B;
  EXPECT_EQ(rndStepState(ulA, ulB), 0xFB03CE09u);
  EXPECT_EQ(ulA, 0x7219E535u);
  EXPECT_EQ(ulB, 0x891A2B3Cu);
}

TEST(RandomGenerator, SharedStateStartsInitialAndSteps) {
  // The shared state before anything else stepped it.
  ExpectInFreshProcess([] {
    ULONG ulA, ulB;
    rndGetState(ulA, ulB);
    EXPECT_EQ(ulA, RND_INITIAL_A);
    EXPECT_EQ(ulB, RND_INITIAL_B);
    EXPECT_EQ(rndGetRandom(), 0xFB03CE09u);
    rndGetState(ulA, ulB);
    EXPECT_EQ(ulA, 0x7219E535u);
    EXPECT_EQ(ulB, 0x891A2B3Cu);
  });
}

TEST(RandomGenerator, SeedFromValue) {
  const ULONG aulSeeds[] = {0u, 1u, 0x12345678u, 0xFFFFFFFFu};
  for (ULONG ulSeed : aulSeeds) {
    rndSeed(ulSeed);
    ULONG ulA, ulB;
    rndGetState(ulA, ulB);
    // The product wraps at 32 bits: seed 0xFFFFFFFF counts as -1 and gives 4294967296 - 1220703125
    // = 3074264171.
    EXPECT_EQ(ulA, ULONG(ulSeed * 1220703125u)) << ulSeed;
    EXPECT_EQ(ulB, ulSeed ^ 0x12345678u) << ulSeed;
  }
}

TEST(RandomGenerator, FloatOutputRoundsOnce) {
  struct Case {
    ULONG ulOutput;
    FLOAT fExpected;
  } const acases[] = {
      {0u, 0.0f},
      {0x80000000u, 0.5f},
      {0xFB03CE09u, FLOAT(4211330569.0 / 4294967296.0)},
      {0xFFFFFF7Fu, 0.99999994f},  // just below the half-way point stays below 1
      {0xFFFFFF80u, 1.0f},         // within 2^-25 of 1
      {0xFFFFFFFFu, 1.0f},
  };
  // Floats just below 2^32 lie 256 apart. 0xFFFFFF7F is 127 above 0xFFFFFF00 and rounds down to
  // it; 0xFFFFFF80 is exactly half-way and goes to the even neighbour, 2^32, giving 1.
  for (const Case &c : acases) EXPECT_EQ(rndToFloat(c.ulOutput), c.fExpected) << std::hex << c.ulOutput;
}

TEST(RandomTable, FillsInStepOrderAndWraps) {
  rndSetState(RND_INITIAL_A, RND_INITIAL_B);
  ULONG ulA = RND_INITIAL_A, ulB = RND_INITIAL_B;
  FLOAT afFirst[RND_TABLE_SIZE];
  for (INDEX i = 0; i < RND_TABLE_SIZE; i++) {
    rndStepState(ulA, ulB);
    rndStepState(ulA, ulB);
    afFirst[i] = rndToFloat(rndStepState(ulA, ulB));  // the third step
  }
  rndFillTable();
  for (INDEX i = 0; i < RND_TABLE_SIZE; i++) ASSERT_EQ(rndGetTableValue(i), afFirst[i]) << i;
  ULONG ulStateA, ulStateB;
  rndGetState(ulStateA, ulStateB);
  // The fill must use up exactly three steps for each entry, or numbers drawn afterwards would
  // differ.
  EXPECT_EQ(ulStateA, ulA);
  EXPECT_EQ(ulStateB, ulB);

  EXPECT_EQ(rndGetTableValue(1024), rndGetTableValue(0));
  // Negative indices wrap too, which a plain % would not do: -1 % 1024 is -1.
  EXPECT_EQ(rndGetTableValue(-1), rndGetTableValue(1023));
  EXPECT_EQ(rndGetTableValue(-1024), rndGetTableValue(0));
}
