/*
 * Checks matrix inverses, transposes and box transforms on row-major elements; in a Matrix34f the
 * fourth column is the position. Failed inverses are expected as all zeros, which callers can test
 * for.
 */
#include "core/math/matrix.h"

#include <gtest/gtest.h>

#include "core/math/euler.h"
#include "tests/core/math/expect_near.h"

namespace {
Matrix34f Placement(const Vector3f &vAngles, const Vector3f &vPos) {
  Matrix34f m;
  m.SetRotation(mthEulerToMatrix(vAngles));
  m.SetColumn(3, vPos);
  return m;
}
}  // namespace

TEST(MathMatrix, SkewMatrixIsTheCrossProduct) {
  const Vector3f v = {1, -2, 3}, u = {4, 5, -6};
  // Small whole numbers are exact in FLOAT, so no tolerance is needed.
  EXPECT_EQ(mthSkewMatrix(v) * u, mthCross(v, u));
}

TEST(MathMatrix, Invert33) {
  const Matrix33f m = {{2, 1, 0, 0, 3, 1, 1, 0, 4}};
  ExpectNear(m * mthInvertMatrix33(m), MTH_IDENTITY33, 1e-6f);
  // Singular: the third row is the sum of the first two.
  const Matrix33f mSingular = {{1, 2, 3, 4, 5, 6, 5, 7, 9}};
  EXPECT_EQ(mthInvertMatrix33(mSingular), Matrix33f{});
}

TEST(MathMatrix, Invert34) {
  const Matrix34f mRigid = Placement({0.3f, -0.4f, 1.1f}, {1, 2, 3});
  ExpectNear(mthInvertMatrix34(mRigid), mthInvertRigidMatrix34(mRigid), 1e-5f);
  ExpectNear(mRigid * mthInvertRigidMatrix34(mRigid), MTH_IDENTITY34, 1e-5f);

  Matrix34f mScaled = mRigid;
  // Doubling the first column makes the matrix no longer rigid, so only the general inverse
  // applies.
  for (INDEX i = 0; i < 3; i++) mScaled(i, 0) *= 2.0f;
  ExpectNear(mthInvertMatrix34(mScaled) * mScaled, MTH_IDENTITY34, 1e-5f);

  // The same singular 3x3 part as above, with 7, 8, 9 as the position.
  const Matrix34f mSingular = {{1, 2, 3, 7, 4, 5, 6, 8, 5, 7, 9, 9}};
  EXPECT_EQ(mthInvertMatrix34(mSingular), Matrix34f{});
}

TEST(MathMatrix, Transpose) {
  const Matrix34f m = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
  // Only the 3x3 part is transposed; the position 4, 8, 12 stays in its column.
  EXPECT_EQ(mthTransposeMatrix34(m), (Matrix34f{{1, 5, 9, 4, 2, 6, 10, 8, 3, 7, 11, 12}}));
  EXPECT_EQ(mthTransposeMatrix33(m.Rotation()), (Matrix33f{{1, 5, 9, 2, 6, 10, 3, 7, 11}}));
}

TEST(MathMatrix, TransformBox) {
  // A quarter turn about Z (X goes to Y) and a move.
  const Matrix34f m = {{0, -1, 0, 10, 1, 0, 0, 20, 0, 0, 1, 30}};
  // New x is 10 - y, from 9 to 10, and new y is 20 + x, from 20 to 22. The minus sign swaps the
  // ends, so they must be sorted again.
  EXPECT_EQ(mthTransformBox(m, {0, 0, 0, 2, 1, 1}), (Box3f{9, 20, 30, 10, 22, 31}));
  // An eighth turn encloses the rotated square.
  const FLOAT c = 0.70710677f;
  const Matrix34f m45 = {{c, -c, 0, 0, c, c, 0, 0, 0, 0, 1, 0}};
  const Box3f b = mthTransformBox(m45, {-1, -1, -1, 1, 1, 1});
  // The corner (1, -1) lands at x = c + c, about 1.414, the half diagonal.
  EXPECT_NEAR(b.x1, 2 * c, 1e-6f);
  EXPECT_NEAR(b.y0, -2 * c, 1e-6f);
  EXPECT_EQ(b.z1, 1.0f);
}
