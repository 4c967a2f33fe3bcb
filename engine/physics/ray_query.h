#pragma once
// The collision system's one ray query: every ray test (hulls, meshes,
// renderables, models) reads the same ray and lowers the same hit distance,
// so the nearest hit of all wins. Callers reset it before each query.

#include "core/math/ray.h"
#include "core/types.h"

struct CRayQueryState {
  Vector3f rq_vOrigin = {0.0f, 0.0f, 0.0f};
  Vector3f rq_vDirection = {0.0f, 0.0f, -1.0f};
  // The limit for the next hit: the caller's maximum, then the nearest hit.
  FLOAT rq_fHitDistance = 3.0e38f;
  // Hits must lie beyond the near distance less the ray radius.
  FLOAT rq_fNearDistance = 0.0f;
  FLOAT rq_fRayRadius = 0.0f;
};

// The process-wide query state.
CRayQueryState &cldGetRayQuery(void);

// Origin (0, 0, 0), direction (0, 0, -1), both lower bounds 0, no hit yet
// (3e38).
void cldResetRayQuery(void);
void cldSetRay(const Ray3f &ray);
Ray3f cldGetRay(void);
// Hits at or beyond the distance are not taken.
void cldSetRayMaxDistance(FLOAT fDistance);
FLOAT cldGetRayHitDistance(void);
FLOAT cldGetRayRadius(void);
