/*
 * The overloads share one name, and the matrix ones hand their element arrays to the array
 * template. A mismatch does not stop the remaining components from being checked, and a NaN fails.
 * Failures are reported at lines in this header, so callers that loop add a SCOPED_TRACE.
 */
#pragma once
// Component-wise comparisons of math values within a tolerance.

#include <gtest/gtest.h>

#include "core/math/box.h"
#include "core/math/matrix.h"
#include "core/math/quaternion.h"

constexpr FLOAT PI_F = 3.14159265f;

inline void ExpectNear(const Vector3f &a, const Vector3f &b, FLOAT fTolerance) {
  EXPECT_NEAR(a.x, b.x, fTolerance);
  EXPECT_NEAR(a.y, b.y, fTolerance);
  EXPECT_NEAR(a.z, b.z, fTolerance);
}

inline void ExpectNear(const Box1f &a, const Box1f &b, FLOAT fTolerance) {
  EXPECT_NEAR(a.x0, b.x0, fTolerance);
  EXPECT_NEAR(a.x1, b.x1, fTolerance);
}

// N is deduced from both arrays, so different lengths do not compile.
template <size_t N> void ExpectNear(const FLOAT (&a)[N], const FLOAT (&b)[N], FLOAT fTolerance) {
  for (size_t i = 0; i < N; i++) EXPECT_NEAR(a[i], b[i], fTolerance) << "element " << i;
}

inline void ExpectNear(const Matrix33f &a, const Matrix33f &b, FLOAT fTolerance) { ExpectNear(a.m, b.m, fTolerance); }
inline void ExpectNear(const Matrix34f &a, const Matrix34f &b, FLOAT fTolerance) { ExpectNear(a.m, b.m, fTolerance); }
