#pragma once
// The vector value types and the small operations that every geometry routine
// builds on. All of them are plain aggregates: a default-constructed vector is
// not initialised.

#include <cmath>

#include "core/types.h"

// Stands for infinity throughout the geometry code: the distance of a miss, the
// bounds of the empty and full intervals, and the upper limit of every
// reciprocal length (so that the zero vector normalises to zero, not to NaN).
constexpr FLOAT MTH_INFINITY = 3e38f;

// Two directions count as parallel, and a point as lying on a plane, within this.
constexpr FLOAT MTH_EPSILON = 0.00001f;

struct Vector2l {
  SLONG x, y;
  bool operator==(const Vector2l &) const = default;
};

struct Vector4l {
  SLONG x, y, z, w;
  bool operator==(const Vector4l &) const = default;
};

struct Vector2f {
  FLOAT x, y;
  bool operator==(const Vector2f &) const = default;
};

struct Vector3f {
  FLOAT x, y, z;
  bool operator==(const Vector3f &) const = default;
  FLOAT &operator[](INDEX i) { return i == 0 ? x : (i == 1 ? y : z); }
  FLOAT operator[](INDEX i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

struct Vector4f {
  FLOAT x, y, z, w;
  bool operator==(const Vector4f &) const = default;
};

// Stored formats and the script machine's value slots rely on these sizes.
static_assert(sizeof(Vector2l) == 8 && sizeof(Vector4l) == 16 && sizeof(Vector2f) == 8);
static_assert(sizeof(Vector3f) == 12 && sizeof(Vector4f) == 16);

inline Vector2l operator+(const Vector2l &a, const Vector2l &b) { return {a.x + b.x, a.y + b.y}; }
inline Vector2l operator-(const Vector2l &a, const Vector2l &b) { return {a.x - b.x, a.y - b.y}; }

inline Vector2f operator+(const Vector2f &a, const Vector2f &b) { return {a.x + b.x, a.y + b.y}; }
inline Vector2f operator-(const Vector2f &a, const Vector2f &b) { return {a.x - b.x, a.y - b.y}; }
inline Vector2f operator*(const Vector2f &v, FLOAT f) { return {v.x * f, v.y * f}; }

inline Vector3f operator+(const Vector3f &a, const Vector3f &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3f operator-(const Vector3f &a, const Vector3f &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3f operator-(const Vector3f &v) { return {-v.x, -v.y, -v.z}; }
inline Vector3f operator*(const Vector3f &v, FLOAT f) { return {v.x * f, v.y * f, v.z * f}; }
inline Vector3f operator*(FLOAT f, const Vector3f &v) { return {v.x * f, v.y * f, v.z * f}; }

inline FLOAT mthDot(const Vector3f &a, const Vector3f &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Vector3f mthCross(const Vector3f &a, const Vector3f &b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline FLOAT mthLengthSq(const Vector3f &v) { return mthDot(v, v); }
inline FLOAT mthLength(const Vector3f &v) { return std::sqrt(mthDot(v, v)); }

// 1/x limited to MTH_INFINITY; x is a length or a squared length (never negative).
inline FLOAT mthClampedReciprocal(FLOAT x) {
  const FLOAT r = 1.0f / x;  // IEEE: a zero length gives infinity, then the limit
  return r < MTH_INFINITY ? r : MTH_INFINITY;
}

// Multiplies by the limited reciprocal length: the zero vector stays zero.
inline Vector3f mthNormalize(const Vector3f &v) { return v * mthClampedReciprocal(mthLength(v)); }
