#include "engine/physics/ray_query.h"

CRayQueryState &cldGetRayQuery(void) {
  static CRayQueryState s_rq;
  return s_rq;
}

void cldResetRayQuery(void) { cldGetRayQuery() = CRayQueryState(); }

void cldSetRay(const Ray3f &ray) {
  cldGetRayQuery().rq_vOrigin = ray.pos;
  cldGetRayQuery().rq_vDirection = ray.dir;
}

Ray3f cldGetRay(void) { return {cldGetRayQuery().rq_vOrigin, cldGetRayQuery().rq_vDirection}; }

void cldSetRayMaxDistance(FLOAT fDistance) { cldGetRayQuery().rq_fHitDistance = fDistance; }

FLOAT cldGetRayHitDistance(void) { return cldGetRayQuery().rq_fHitDistance; }

FLOAT cldGetRayRadius(void) { return cldGetRayQuery().rq_fRayRadius; }
