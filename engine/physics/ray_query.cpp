#include "engine/physics/ray_query.h"

namespace {
constexpr FLOAT UNBOUNDED = 3e38f;

struct RayQueryState {
  Vector3f rq_vOrigin = {0.0f, 0.0f, 0.0f};
  Vector3f rq_vDirection = {0.0f, 0.0f, -1.0f};
  FLOAT rq_fHitDistance = UNBOUNDED;
  FLOAT rq_fNearDistance = 0.0f;
  FLOAT rq_fRayRadius = 0.0f;
};

RayQueryState &State(void) {
  static RayQueryState rqs;
  return rqs;
}
}  // namespace

void cldResetRayQuery(void) {
  RayQueryState &rqs = State();
  rqs.rq_vOrigin = {0.0f, 0.0f, 0.0f};
  rqs.rq_vDirection = {0.0f, 0.0f, -1.0f};
  rqs.rq_fNearDistance = 0.0f;
  rqs.rq_fRayRadius = 0.0f;
  rqs.rq_fHitDistance = UNBOUNDED;
}

void cldSetRay(const Ray3f &ray) {
  State().rq_vOrigin = ray.pos;
  State().rq_vDirection = ray.dir;
}

Ray3f cldGetRay(void) { return {State().rq_vOrigin, State().rq_vDirection}; }

void cldSetRayMaxDistance(FLOAT fDistance) { State().rq_fHitDistance = fDistance; }

FLOAT cldGetRayHitDistance(void) { return State().rq_fHitDistance; }

FLOAT cldGetRayRadius(void) { return State().rq_fRayRadius; }

BOOL cldTakeRayHitDistance(FLOAT t) {
  RayQueryState &rqs = State();
  if (!(rqs.rq_fNearDistance - rqs.rq_fRayRadius < t && t < rqs.rq_fHitDistance)) return FALSE;
  rqs.rq_fHitDistance = t;
  return TRUE;
}
