/*
 * Stands in for a real hull with a box that answers rays by narrowing an entry and exit distance
 * over three axes. The ray is first brought into the box's frame, where the faces lie along the
 * axes, and the normal of a hit is turned back to world axes before it is reported.
 */
#include "tests/support/test_box_hull.h"

#include <cmath>
#include <utility>

#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/declare.h"
#include "engine/physics/joint.h"
#include "engine/physics/ray_query.h"

FLOAT tstRayIntoBox(const Ray3f &ray, const Vector3f &vHalfSize, Vector3f &vNormal) {
  FLOAT fEnter = -3e38f, fExit = 3e38f;
  for (INDEX i = 0; i < 3; i++) {
    const FLOAT o = ray.pos[i], d = ray.dir[i], h = vHalfSize[i];
    // A ray parallel to these faces would divide by about zero: it misses outright or this axis
    // sets no limit.
    if (std::fabs(d) < 1e-12f) {
      if (o < -h || o > h) return 3e38f;
      continue;
    }
    FLOAT t0 = (-h - o) / d, t1 = (h - o) / d;
    FLOAT fSign = -1.0f;
    if (t0 > t1) {
      std::swap(t0, t1);
      fSign = 1.0f;
    }
    // From y = 2 straight down on half size 0.5, the distances 2.5 and 1.5 are swapped: entry 1.5,
    // normal +y.
    if (t0 > fEnter) {
      fEnter = t0;
      vNormal = {0.0f, 0.0f, 0.0f};
      vNormal[i] = fSign;
    }
    if (t1 < fExit) fExit = t1;
  }
  return fEnter <= fExit ? fEnter : 3e38f;
}

Box3f CTestBoxHull::GetLocalBox(void) {
  return {-tbh_vHalfSize.x, -tbh_vHalfSize.y, -tbh_vHalfSize.z, tbh_vHalfSize.x, tbh_vHalfSize.y, tbh_vHalfSize.z};
}

Box3f CTestBoxHull::GetAbsoluteBox(void) {
  return mthTransformBox(phyPlacementMatrix(as_qvAbsPlacement), GetLocalBox());
}

BOOL CTestBoxHull::CheckRay(void) {
  tbh_ctRayTests++;
  const Ray3f rayLocal = phyRayIntoPlacement(as_qvAbsPlacement, cldGetRay());
  Vector3f vNormal = {0.0f, 1.0f, 0.0f};
  const FLOAT t = tstRayIntoBox(rayLocal, tbh_vHalfSize, vNormal);
  if (t >= 3e38f) return FALSE;
  return cldTakeRayHit(t, mthQuatToMatrix(as_qvAbsPlacement.q) * vNormal);
}

MD_DECLARATIONS(TestHulls) {
  MD_CLASS(CTestBoxHull, CHull, 1)
    MD_MEMBER(Vector3f, tbh_vHalfSize, 1, 0)
  MD_END_CLASS()
}

void tstRegisterTestHulls(void) { mdProcessModuleDeclarations("TestHulls"); }
