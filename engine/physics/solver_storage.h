#pragma once
// The solver's number containers: a vector and a row-major matrix of FLOAT
// whose rows are padded to a multiple of four columns. Both are reused from
// step to step: a resize reallocates only when the new size exceeds the
// storage, never keeps the contents, and never shrinks the storage.

#include "core/math/matrix.h"
#include "core/math/quaternion.h"
#include "core/math/vector.h"
#include "core/types.h"

class CFloatVector {
public:
  FLOAT *fv_pfData = nullptr;  // null until something was allocated
  INDEX fv_ctCount = 0;
  INDEX fv_ctAllocated = -1;

  CFloatVector(void) = default;
  ~CFloatVector();
  CFloatVector(const CFloatVector &) = delete;
  CFloatVector &operator=(const CFloatVector &) = delete;

  // A negative count changes nothing; growing gives zeroed storage.
  void Resize(INDEX ctCount);
  // Zeroes the whole storage.
  void Clear(void);
  // Sets every allocated element.
  void Fill(FLOAT f);
  // Sets the elements in use only: what a step reads of storage left larger
  // by an earlier, bigger cluster.
  void FillUsed(FLOAT f);

  FLOAT &operator[](INDEX i) { return fv_pfData[i]; }
  FLOAT operator[](INDEX i) const { return fv_pfData[i]; }
  Vector3f GetVector3(INDEX i) const { return {fv_pfData[i], fv_pfData[i + 1], fv_pfData[i + 2]}; }
  void SetVector3(INDEX i, const Vector3f &v) {
    fv_pfData[i] = v.x;
    fv_pfData[i + 1] = v.y;
    fv_pfData[i + 2] = v.z;
  }
};

class CFloatMatrix {
public:
  FLOAT *fm_pfData = nullptr;
  INDEX fm_ctAllocated = 0;
  INDEX fm_ctStride = 0;  // the column count rounded up to a multiple of 4
  INDEX fm_ctColumns = 0;
  INDEX fm_ctRows = 0;

  CFloatMatrix(void) = default;
  ~CFloatMatrix();
  CFloatMatrix(const CFloatMatrix &) = delete;
  CFloatMatrix &operator=(const CFloatMatrix &) = delete;

  // A negative argument changes nothing; growing gives zeroed storage.
  void Resize(INDEX ctRows, INDEX ctColumns);
  // Zeroes the rows in use, padding included.
  void Clear(void);

  FLOAT *Row(INDEX iRow) { return fm_pfData + iRow * fm_ctStride; }
  const FLOAT *Row(INDEX iRow) const { return fm_pfData + iRow * fm_ctStride; }
  FLOAT &At(INDEX iRow, INDEX iColumn) { return fm_pfData[iRow * fm_ctStride + iColumn]; }
  FLOAT At(INDEX iRow, INDEX iColumn) const { return fm_pfData[iRow * fm_ctStride + iColumn]; }

  // Here, not out of line: the joints write every row through these.
  Vector3f GetVector3(INDEX iRow, INDEX iColumn) const {
    const FLOAT *pf = Row(iRow) + iColumn;
    return {pf[0], pf[1], pf[2]};
  }
  void SetVector3(INDEX iRow, INDEX iColumn, const Vector3f &v) {
    FLOAT *pf = Row(iRow) + iColumn;
    pf[0] = v.x;
    pf[1] = v.y;
    pf[2] = v.z;
  }
  // Row k of the result is the three elements at (iRow + k, iColumn ..).
  Matrix33f GetBlock33(INDEX iRow, INDEX iColumn) const;
  // Nine values read row by row.
  void SetBlock33(INDEX iRow, INDEX iColumn, const FLOAT *pfValues);

  // A placement row holds the position, then the quaternion x, y, z, w. Rows
  // outside the matrix, or a matrix of fewer than 7 columns, read as the
  // identity and are not written.
  QuatVect GetPlacement(INDEX iRow) const;
  void SetPlacement(INDEX iRow, const QuatVect &qv);
};
