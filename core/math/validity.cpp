/*
 * Accepts a value only when each component is finite; a quaternion's length is not checked, so a
 * zero one passes.
 */
#include "core/math/validity.h"

#include <cmath>

BOOL mthIsFiniteF(FLOAT f) { return std::isfinite(f) ? TRUE : FALSE; }

BOOL mthIsValidVector3f(const Vector3f &v) { return mthIsFiniteF(v.x) && mthIsFiniteF(v.y) && mthIsFiniteF(v.z); }

BOOL mthIsValidQuatVect(const QuatVect &qv) {
  return mthIsFiniteF(qv.q.x) && mthIsFiniteF(qv.q.y) && mthIsFiniteF(qv.q.z) && mthIsFiniteF(qv.q.w) &&
         mthIsValidVector3f(qv.v);
}
