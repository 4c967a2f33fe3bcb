#pragma once
// The process-wide ray query: one ray, its limits and the nearest hit so far
// among the hulls of the current world. Every test of something against the
// ray (hulls, gizmos, renderables, models) reads the same ray and applies the
// same acceptance rule to the same hit distance, so the nearest hit wins and
// the first of equal hits stays. A query runs: reset, set the ray and its
// options, check, read the results.
//
// The state is unguarded: queries must not overlap, and the calls of one
// query come from one thread.

#include "core/containers/list.h"
#include "core/ident/ident.h"
#include "core/math/ray.h"
#include "core/math/vector.h"
#include "core/types.h"

class CEntity;
class CHull;
class CMechanism;

// Something that keeps results of a query: reset when the next query starts.
class CRayResultHolder : public CListNode {
public:
  CRayResultHolder(void) = default;
  // Unlinks itself.
  virtual ~CRayResultHolder();
  virtual void Reset(void) = 0;
};
void cldLinkRayResultHolder(CRayResultHolder *prrh);
void cldUnlinkRayResultHolder(CRayResultHolder *prrh);

// Resets every linked holder, then: origin (0, 0, 0), direction (0, 0, -1),
// near distance 0, ray radius 0, hit distance 3e38.
void cldResetRayQuery(void);
void cldSetRay(const Ray3f &ray);
Ray3f cldGetRay(void);
// Hits at or beyond this distance are not accepted.
void cldSetRayMaxDistance(FLOAT fDistance);
// Also sets the secondary category while that is still empty.
void cldSetRayCategory(IDENT idCategory);
void cldSetRayIgnoredEntity(CEntity *pen);
void cldSetRayIgnoredMechanism(CMechanism *pmch);
// Walks the current world's grid; TRUE when a hull was hit.
BOOL cldCheckRay(void);

FLOAT cldGetRayHitDistance(void);
Vector3f cldGetRayHitPoint(void);
Vector3f cldGetRayHitNormal(void);
// For tests that take the hit first and find its normal afterwards.
void cldSetRayHitNormal(const Vector3f &vNormal);
CHull *cldGetRayHitHull(void);
FLOAT cldGetRayRadius(void);
FLOAT cldGetRayNearDistance(void);
BOOL cldIsRayTestingFluids(void);
// The radius the hull being tested uses: 0 or the ray radius.
FLOAT cldGetRayCurrentThickness(void);

// A hit at distance t counts when near distance - ray radius < t < hit
// distance; the hit distance then becomes t.
BOOL cldTakeRayHitDistance(FLOAT t);
// The same, also storing the surface normal of the hit.
BOOL cldTakeRayHit(FLOAT t, const Vector3f &vNormal);
// The thick-ray acceptance: also a distance within 1e-5 of the hit distance.
BOOL cldAcceptRayHitDistance(FLOAT t);

// Combination flags of a pair of collision categories.
enum HullCombinationFlags : ULONG {
  HCF_COLLIDE = 0,
  HCF_IGNORE = 1,
  HCF_NOTIFY = 2,
  HCF_PASS = 4,
  HCF_REGISTERED = 8,
};
// The flags of the pair (A, B) and of the pair (B, A).
void cldGetCategoryPairFlags(IDENT idA, IDENT idB, ULONG &ulAB, ULONG &ulBA);
// The category registry, empty until something registers: a category's
// default flags, and the flags of an ordered pair (stored with
// HCF_REGISTERED).
void cldRegisterCategory(IDENT idCategory, ULONG ulDefaultFlags);
void cldSetCategoryPairFlags(IDENT idA, IDENT idB, ULONG ulFlags);
void cldClearCategories(void);
