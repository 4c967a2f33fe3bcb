#pragma once
// A hull for tests: a box of given half sizes around its placement,
// answering rays by the slab test, until the real hull kinds exist.

#include "core/math/ray.h"
#include "core/math/vector.h"
#include "engine/physics/hull.h"

class CTestBoxHull : public CHull {
public:
  MD_DECLARE_TYPE()
  Vector3f tbh_vHalfSize = {0.5f, 0.5f, 0.5f};
  INDEX tbh_ctRayTests = 0;  // not declared

  Box3f GetAbsoluteBox(void) override;
  Box3f GetLocalBox(void) override;
  BOOL CheckRay(void) override;
  void RenderDebug(void) override {}
};

// The entry distance of a ray into the box, with the face's normal in the
// box's frame; 3e38 for a miss.
FLOAT tstRayIntoBox(const Ray3f &ray, const Vector3f &vHalfSize, Vector3f &vNormal);

// Registers the declarations of the test hull (once).
void tstRegisterTestHulls(void);
