#pragma once
// Placements of the world: a rotation quaternion followed by a position.
// Composing a parent placement P with a relative placement R gives the
// placement R has in P's frame; the relative placement of a world placement W
// under P undoes that.

#include "core/math/quaternion.h"

inline constexpr QuatVect ASP_IDENTITYPLACEMENT = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};

// The vector rotated by the rotation matrix of the quaternion.
inline Vector3f aspRotate(const Quaternion4f &q, const Vector3f &v) { return mthQuatToMatrix(q) * v; }

// C.q = P.q · R.q, C.pos = P.pos + rotate(P.q, R.pos).
inline QuatVect aspComposePlacement(const QuatVect &qvParent, const QuatVect &qvRelative) {
  return {qvParent.q * qvRelative.q, qvParent.v + aspRotate(qvParent.q, qvRelative.v)};
}

// R.q = conj(P.q) · W.q, R.pos = rotate(conj(P.q), W.pos − P.pos).
inline QuatVect aspRelativePlacement(const QuatVect &qvParent, const QuatVect &qvWorld) {
  const Quaternion4f qInverse = mthQuatConjugate(qvParent.q);
  return {qInverse * qvWorld.q, aspRotate(qInverse, qvWorld.v - qvParent.v)};
}
