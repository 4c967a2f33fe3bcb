/*
 * Looks up a body's placement and velocities in the cluster's block by its cluster index, so
 * joints read the block and not the body. Both velocity getters share one offset check.
 */
#include "engine/physics/joint_equations.h"

#include "engine/physics/body.h"

namespace {
constexpr QuatVect IDENTITY_PLACEMENT = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};

// The body's first velocity element, or -1 outside the block.
INDEX VelocityOffset(const CJointEquations &je, const CBody *pbo) {
  if (pbo == nullptr || pbo->bo_iClusterIndex < 0) return -1;
  const INDEX o = 6 * pbo->bo_iClusterIndex;
  // Six values belong to each body: index 2 starts at 12 and needs at least 18 elements, otherwise
  // it counts as outside.
  return o + 6 <= je.je_vVelocities.fv_ctCount ? o : -1;
}
}  // namespace

QuatVect CJointEquations::GetBodyPlacement(const CBody *pbo) const {
  if (pbo == nullptr) return IDENTITY_PLACEMENT;
  return je_mPlacements.GetPlacement(pbo->bo_iClusterIndex);
}

Vector3f CJointEquations::GetBodyVelocity(const CBody *pbo) const {
  const INDEX o = VelocityOffset(*this, pbo);
  return o < 0 ? Vector3f{0.0f, 0.0f, 0.0f} : je_vVelocities.GetVector3(o);
}

Vector3f CJointEquations::GetBodyAngularVelocity(const CBody *pbo) const {
  const INDEX o = VelocityOffset(*this, pbo);
  return o < 0 ? Vector3f{0.0f, 0.0f, 0.0f} : je_vVelocities.GetVector3(o + 3);
}
