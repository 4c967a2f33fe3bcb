#pragma once
// Matrices, stored row by row. They act on column vectors (v' = M·v), so a
// matrix's columns are the images of the X, Y and Z axes. In a Matrix34f the
// left 3×3 block is the linear part and the fourth column the translation;
// a Matrix44f keeps the same layout with the projective row last.

#include "core/math/box.h"
#include "core/math/vector.h"

struct Matrix33f {
  FLOAT m[9];
  bool operator==(const Matrix33f &) const = default;
  FLOAT &operator()(INDEX r, INDEX c) { return m[r * 3 + c]; }
  FLOAT operator()(INDEX r, INDEX c) const { return m[r * 3 + c]; }
  Vector3f Row(INDEX r) const { return {m[r * 3], m[r * 3 + 1], m[r * 3 + 2]}; }
  Vector3f Column(INDEX c) const { return {m[c], m[3 + c], m[6 + c]}; }
  void SetColumn(INDEX c, const Vector3f &v) {
    m[c] = v.x;
    m[3 + c] = v.y;
    m[6 + c] = v.z;
  }
};

struct Matrix34f {
  FLOAT m[12];
  bool operator==(const Matrix34f &) const = default;
  FLOAT &operator()(INDEX r, INDEX c) { return m[r * 4 + c]; }
  FLOAT operator()(INDEX r, INDEX c) const { return m[r * 4 + c]; }
  Vector3f Column(INDEX c) const { return {m[c], m[4 + c], m[8 + c]}; }
  void SetColumn(INDEX c, const Vector3f &v) {
    m[c] = v.x;
    m[4 + c] = v.y;
    m[8 + c] = v.z;
  }
  Matrix33f Rotation(void) const { return {{m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]}}; }
  void SetRotation(const Matrix33f &r) {
    for (INDEX i = 0; i < 3; i++) SetColumn(i, r.Column(i));
  }
};

struct Matrix44f {
  FLOAT m[16];
  bool operator==(const Matrix44f &) const = default;
  FLOAT &operator()(INDEX r, INDEX c) { return m[r * 4 + c]; }
  FLOAT operator()(INDEX r, INDEX c) const { return m[r * 4 + c]; }
  Vector4f Row(INDEX r) const { return {m[r * 4], m[r * 4 + 1], m[r * 4 + 2], m[r * 4 + 3]}; }
};

// Stored formats and the script machine's value slots rely on these sizes.
static_assert(sizeof(Matrix33f) == 36 && sizeof(Matrix34f) == 48 && sizeof(Matrix44f) == 64);

inline constexpr Matrix33f MTH_IDENTITY33 = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
inline constexpr Matrix34f MTH_IDENTITY34 = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}};

inline Vector3f operator*(const Matrix33f &a, const Vector3f &v) {
  return {mthDot(a.Row(0), v), mthDot(a.Row(1), v), mthDot(a.Row(2), v)};
}

// A point: the linear part and then the translation.
inline Vector3f operator*(const Matrix34f &a, const Vector3f &v) { return a.Rotation() * v + a.Column(3); }

Matrix33f operator*(const Matrix33f &a, const Matrix33f &b);
Matrix34f operator*(const Matrix34f &a, const Matrix34f &b);

// The cross-product matrix of v: M·u = v × u.
Matrix33f mthSkewMatrix(const Vector3f &v);

// Inverse by cofactors over the determinant; a determinant of exactly 0 gives
// the zero matrix.
Matrix33f mthInvertMatrix33(const Matrix33f &m);
// General inverse: R⁻¹ (zero when singular) and translation −R⁻¹·t.
Matrix34f mthInvertMatrix34(const Matrix34f &m);
// Inverse of a rotation and translation: Rᵀ and translation −Rᵀ·t.
Matrix34f mthInvertRigidMatrix34(const Matrix34f &m);

Matrix33f mthTransposeMatrix33(const Matrix33f &m);
// Transposes the 3×3 block and keeps the translation column.
Matrix34f mthTransposeMatrix34(const Matrix34f &m);

// The axis-aligned box that encloses the box transformed by m.
Box3f mthTransformBox(const Matrix34f &m, const Box3f &b);
