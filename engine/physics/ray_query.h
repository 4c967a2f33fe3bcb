#pragma once
// The process-wide ray query: one ray, its limits and the nearest hit so far.
// Every test of something against the ray (hulls, gizmos, renderables, models)
// reads the same ray and applies the same acceptance rule to the same hit
// distance, so the nearest hit wins and the first of equal hits stays.
//
// The state is unguarded: queries must not overlap, and the calls of one
// query come from one thread.

#include "core/math/ray.h"
#include "core/math/vector.h"
#include "core/types.h"

// Origin (0, 0, 0), direction (0, 0, -1), near distance 0, ray radius 0, hit
// distance 3e38. Every query starts with it.
void cldResetRayQuery(void);
void cldSetRay(const Ray3f &ray);
Ray3f cldGetRay(void);
// Hits at or beyond this distance are not accepted.
void cldSetRayMaxDistance(FLOAT fDistance);
FLOAT cldGetRayHitDistance(void);
FLOAT cldGetRayRadius(void);
// A hit at distance t counts when near distance - ray radius < t < hit
// distance; the hit distance then becomes t.
BOOL cldTakeRayHitDistance(FLOAT t);
