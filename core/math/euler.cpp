/*
 * Converts heading, pitch and banking to a matrix or quaternion, and reads them back from a unit
 * quaternion by computing just the matrix elements it needs.
 */
#include "core/math/euler.h"

#include <algorithm>
#include <cmath>

// Below this cos(pitch) the pitch counts as ±90°.
static constexpr FLOAT PITCH_SINGULARITY = 0.001f;

Matrix33f mthEulerToMatrix(const Vector3f &vAngles) {
  const FLOAT sh = std::sin(vAngles.x), ch = std::cos(vAngles.x);
  const FLOAT sp = std::sin(vAngles.y), cp = std::cos(vAngles.y);
  const FLOAT sb = std::sin(vAngles.z), cb = std::cos(vAngles.z);
  return {{
      ch * cb + sh * sp * sb,
      sh * sp * cb - ch * sb,
      sh * cp,
      sb * cp,
      cb * cp,
      -sp,
      ch * sp * sb - sh * cb,
      sh * sb + ch * sp * cb,
      ch * cp,
  }};
}

Quaternion4f mthEulerToQuat(const Vector3f &vAngles) {
  const FLOAT h = vAngles.x * 0.5f, p = vAngles.y * 0.5f, b = vAngles.z * 0.5f;
  const Quaternion4f qH = {0.0f, std::sin(h), 0.0f, std::cos(h)};
  const Quaternion4f qP = {std::sin(p), 0.0f, 0.0f, std::cos(p)};
  const Quaternion4f qB = {0.0f, 0.0f, std::sin(b), std::cos(b)};
  return qH * qP * qB;
}

Vector3f mthQuatToEuler(const Quaternion4f &q) {
  const FLOAT x = q.x, y = q.y, z = q.z, w = q.w;
  const FLOAT fSinPitch = 2.0f * (w * x - y * z);
  // Rounding can push the sine slightly past 1, where asin would return NaN.
  const FLOAT fPitch = std::asin(std::clamp(fSinPitch, -1.0f, 1.0f));
  const FLOAT e = std::clamp(-fSinPitch, -1.0f, 1.0f);
  if (std::sqrt(1.0f - e * e) < PITCH_SINGULARITY) {
    // With banking set to 0, m01 is sin(heading) times sin(pitch), so the division removes the
    // pitch's sign. At pitch 90°, heading 50° and banking 20° come back as heading 30° and banking
    // 0.
    const FLOAT m01 = 2.0f * (x * y - w * z);
    const FLOAT m00 = 1.0f - 2.0f * (y * y + z * z);
    return {std::atan2(m01 / fSinPitch, m00), fPitch, 0.0f};
  }
  const FLOAT m02 = 2.0f * (x * z + w * y);
  const FLOAT m22 = 1.0f - 2.0f * (x * x + y * y);
  const FLOAT m10 = 2.0f * (x * y + w * z);
  const FLOAT m11 = 1.0f - 2.0f * (x * x + z * z);
  // Both arguments of each atan2 carry the factor cos(pitch), which is positive here and cancels
  // without changing the quadrant.
  return {std::atan2(m02, m22), fPitch, std::atan2(m10, m11)};
}
