/*
 * Checks the vector and matrix buffers behind the solver: how they are sized and reused, how
 * matrix rows are padded, and where placements, 3x3 blocks and three-part vectors land in them.
 * Each test registers the physics types before it makes a buffer.
 */
#include <gtest/gtest.h>

#include "engine/physics/solver_storage.h"
#include "tests/engine/physics/physics_test_support.h"

TEST(SolverStorage, ResizingDownKeepsTheStorage) {
  RegisterPhysicsTestTypes();
  CFloatVector v;
  EXPECT_EQ(v.fv_ctAllocated, -1);
  v.Resize(0);
  EXPECT_EQ(v.fv_pfData, nullptr);
  EXPECT_EQ(v.fv_ctCount, 0);
  v.Resize(10);
  FLOAT *pf = v.fv_pfData;
  for (INDEX i = 0; i < 10; i++) EXPECT_EQ(v[i], 0.0f);
  v[3] = 7.0f;
  v.Resize(4);
  // A negative size is ignored: the count stays 4, and the pointer and contents survive.
  v.Resize(-1);
  EXPECT_EQ(v.fv_pfData, pf);
  EXPECT_EQ(v.fv_ctAllocated, 10);
  EXPECT_EQ(v.fv_ctCount, 4);
  EXPECT_EQ(v[3], 7.0f);

  CFloatMatrix m;
  m.Resize(5, 6);
  pf = m.fm_pfData;
  m.Resize(2, 3);
  m.Resize(-1, 2);
  EXPECT_EQ(m.fm_pfData, pf);
  // Five rows of six columns padded to eight take 40 floats. The smaller size needs only 2 * 4 but
  // keeps the 40.
  EXPECT_EQ(m.fm_ctAllocated, 40);
  EXPECT_EQ(m.fm_ctRows, 2);
  EXPECT_EQ(m.fm_ctColumns, 3);
  EXPECT_EQ(m.fm_ctStride, 4);
}

TEST(SolverStorage, RowsArePaddedToFourColumns) {
  RegisterPhysicsTestTypes();
  const INDEX aiCases[][2] = {{6, 8}, {7, 8}, {4, 4}, {0, 0}, {1, 4}};
  for (const auto &c : aiCases) {
    CFloatMatrix m;
    m.Resize(3, c[0]);
    EXPECT_EQ(m.fm_ctStride, c[1]) << c[0];
  }
}

TEST(SolverStorage, PlacementRowsSwapTheOrderAndAreGuarded) {
  RegisterPhysicsTestTypes();
  const QuatVect qv = {{0.1f, 0.2f, 0.3f, 0.9f}, {1.0f, 2.0f, 3.0f}};
  const QuatVect qvIdentity = Placement(0, 0, 0);
  CFloatMatrix m;
  m.Resize(2, 7);
  m.SetPlacement(1, qv);
  EXPECT_EQ(m.GetPlacement(1), qv);
  EXPECT_EQ(m.At(1, 0), 1.0f);  // position first
  EXPECT_EQ(m.At(1, 6), 0.9f);
  // A row outside the matrix reads as the identity and ignores writes, so row 0 is still all zeros
  // below.
  for (INDEX iRow : {-1, 2}) {
    EXPECT_EQ(m.GetPlacement(iRow), qvIdentity);
    m.SetPlacement(iRow, qv);
  }
  EXPECT_EQ(m.GetPlacement(0), (QuatVect{{0, 0, 0, 0}, {0, 0, 0}}));
  CFloatMatrix mNarrow;
  // A placement takes seven columns, so six are refused in both directions.
  mNarrow.Resize(2, 6);
  mNarrow.SetPlacement(0, qv);
  EXPECT_EQ(mNarrow.At(0, 0), 0.0f);
  EXPECT_EQ(mNarrow.GetPlacement(0), qvIdentity);
}

TEST(SolverStorage, BlocksAndVectors) {
  RegisterPhysicsTestTypes();
  CFloatMatrix m;
  m.Resize(6, 6);
  const FLOAT af[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  m.SetBlock33(3, 3, af);
  const Matrix33f mBlock = m.GetBlock33(3, 3);
  // The nine values are read row by row: (1, 2) is af[5], and matrix cell (5, 3) is block cell (2,
  // 0), af[6].
  EXPECT_EQ(mBlock(1, 2), 6.0f);
  EXPECT_EQ(m.At(5, 3), 7.0f);
  m.SetVector3(0, 2, {1, 2, 3});
  EXPECT_EQ(m.GetVector3(0, 2), (Vector3f{1, 2, 3}));
  CFloatVector v;
  v.Resize(6);
  v.SetVector3(3, {4, 5, 6});
  EXPECT_EQ(v.GetVector3(3), (Vector3f{4, 5, 6}));
}
