/*
 * Computes the moments of inertia of solid shapes about their centres, each proportional to the
 * mass, and an inverse that falls back to 0.
 */
#include "engine/physics/inertia.h"

#include "core/math/validity.h"

namespace {
constexpr FLOAT ONE_TWELFTH = 0.083333336f;
}

Vector3f phyGetSphereInertia(FLOAT fMass, FLOAT fRadius) {
  const FLOAT f = 0.4f * fMass * fRadius * fRadius;
  return {f, f, f};
}

Vector3f phyGetBoxInertia(FLOAT fMass, FLOAT x, FLOAT y, FLOAT z) {
  return Vector3f{fMass * (y * y + z * z), fMass * (x * x + z * z), fMass * (x * x + y * y)} * ONE_TWELFTH;
}

Vector3f phyGetCylinderInertia(FLOAT fMass, FLOAT fRadius, FLOAT fLength) {
  const FLOAT fSide = (0.25f * fRadius * fRadius + ONE_TWELFTH * fLength * fLength) * fMass;
  return {fSide, 0.5f * fMass * fRadius * fRadius, fSide};
}

FLOAT phyInverseOf(FLOAT f) {
  // The comparison is negated so that 0 and negative values leave here; the finite test catches
  // NaN and infinity.
  if (!mthIsFiniteF(f) || !(f > 0.0f)) return 0.0f;
  const FLOAT fInverse = 1.0f / f;
  // A denormal mass has no finite inverse either.
  return mthIsFiniteF(fInverse) ? fInverse : 0.0f;
}
