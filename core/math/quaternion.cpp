/*
 * Converts axis-angle values to quaternions and quaternions to matrices, and computes a
 * quaternion's rate of change. Nothing is normalised on the way, so an axis that is not of unit
 * length can give a matrix that is no pure rotation.
 */
#include "core/math/quaternion.h"

#include <cmath>

Matrix33f mthQuatToMatrix(const Quaternion4f &q) {
  const FLOAT x = q.x, y = q.y, z = q.z, w = q.w;
  const FLOAT xx = 2.0f * x * x, yy = 2.0f * y * y, zz = 2.0f * z * z;
  const FLOAT xy = 2.0f * x * y, xz = 2.0f * x * z, yz = 2.0f * y * z;
  const FLOAT wx = 2.0f * w * x, wy = 2.0f * w * y, wz = 2.0f * w * z;
  return {{
      1.0f - yy - zz,
      xy - wz,
      xz + wy,
      xy + wz,
      1.0f - xx - zz,
      yz - wx,
      xz - wy,
      yz + wx,
      1.0f - xx - yy,
  }};
}

Quaternion4f mthAxisAngleToQuat(const Vector4f &vAxisAngle) {
  const FLOAT fHalf = vAxisAngle.w * 0.5f;
  // The angle is in radians: (0, 0, 1, π) gives about (0, 0, 1, 0).
  const FLOAT fSin = std::sin(fHalf);
  return {vAxisAngle.x * fSin, vAxisAngle.y * fSin, vAxisAngle.z * fSin, std::cos(fHalf)};
}

Matrix33f mthAxisAngleToMatrix(const Vector4f &vAxisAngle) { return mthQuatToMatrix(mthAxisAngleToQuat(vAxisAngle)); }

Quaternion4f mthQuatDerivative(const Quaternion4f &q, const Vector3f &vOmega) {
  // With ω on the left, it is measured in the fixed frame, not the rotating body's own.
  const Quaternion4f d = Quaternion4f{vOmega.x, vOmega.y, vOmega.z, 0.0f} * q;
  return {d.x * 0.5f, d.y * 0.5f, d.z * 0.5f, d.w * 0.5f};
}
