/*
 * Checks that infinities and NaN are told apart from finite numbers, alone and inside vectors and
 * placements.
 */
#include "core/math/validity.h"

#include <gtest/gtest.h>

#include <limits>

TEST(MathValidity, FiniteValues) {
  const FLOAT fInf = std::numeric_limits<FLOAT>::infinity(), fNaN = std::numeric_limits<FLOAT>::quiet_NaN();
  const struct {
    FLOAT f;
    // The largest float and the smallest denormal still count as finite.
    BOOL bFinite;
  } aCases[] = {{0, TRUE},
                {-1e38f, TRUE},
                {std::numeric_limits<FLOAT>::max(), TRUE},
                {std::numeric_limits<FLOAT>::denorm_min(), TRUE},
                {fInf, FALSE},
                {-fInf, FALSE},
                {fNaN, FALSE}};
  for (const auto &c : aCases) {
    EXPECT_EQ(mthIsFiniteF(c.f), c.bFinite) << c.f;
    // One bad component among good ones must make the whole value invalid.
    EXPECT_EQ(mthIsValidVector3f({1, 2, c.f}), c.bFinite) << c.f;
    EXPECT_EQ(mthIsValidQuatVect({{c.f, 0, 0, 1}, {0, 0, 0}}), c.bFinite) << c.f;
    EXPECT_EQ(mthIsValidQuatVect({{0, 0, 0, 1}, {0, c.f, 0}}), c.bFinite) << c.f;
  }
}
