#pragma once
// Rotations as quaternions: vector part first, scalar last. A rotation by
// `angle` about a unit axis is (axis·sin(angle/2), cos(angle/2)), and rotations
// compose by the Hamilton product.

#include "core/math/matrix.h"
#include "core/math/vector.h"

struct Quaternion4f {
  FLOAT x, y, z, w;
  bool operator==(const Quaternion4f &) const = default;
};

inline constexpr Quaternion4f MTH_IDENTITYQUAT = {0.0f, 0.0f, 0.0f, 1.0f};

// A placement: rotation, then position.
struct QuatVect {
  Quaternion4f q;
  Vector3f v;
  bool operator==(const QuatVect &) const = default;
};

// Stored formats and the script machine's value slots rely on these sizes.
static_assert(sizeof(Quaternion4f) == 16 && sizeof(QuatVect) == 28);

// The Hamilton product a·b (b's rotation applied first).
inline Quaternion4f operator*(const Quaternion4f &a, const Quaternion4f &b) {
  return {
      a.w * b.x + b.w * a.x + (a.y * b.z - a.z * b.y),
      a.w * b.y + b.w * a.y + (a.z * b.x - a.x * b.z),
      a.w * b.z + b.w * a.z + (a.x * b.y - a.y * b.x),
      a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z),
  };
}

inline Quaternion4f mthQuatConjugate(const Quaternion4f &q) { return {-q.x, -q.y, -q.z, q.w}; }

// The rotation matrix of a unit quaternion (the formula is applied as is, the
// quaternion is not normalised first).
Matrix33f mthQuatToMatrix(const Quaternion4f &q);

// {x, y, z, angle} -> (axis·sin(angle/2), cos(angle/2)); the axis is taken as given.
Quaternion4f mthAxisAngleToQuat(const Vector4f &vAxisAngle);
// The rotation matrix of mthAxisAngleToQuat's quaternion.
Matrix33f mthAxisAngleToMatrix(const Vector4f &vAxisAngle);

// ½·(ω, 0)·q: how q changes in time under the angular velocity ω.
Quaternion4f mthQuatDerivative(const Quaternion4f &q, const Vector3f &vOmega);
