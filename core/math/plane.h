#pragma once
// A plane: normal (x, y, z) and offset w. A point p lies on it when
// n·p + w = 0 and in front of it when n·p + w > 0.

#include "core/math/vector.h"

struct Plane4f {
  FLOAT x, y, z, w;
  bool operator==(const Plane4f &) const = default;
  Vector3f Normal(void) const { return {x, y, z}; }
  // Signed distance in units of the normal's length.
  FLOAT Distance(const Vector3f &p) const { return x * p.x + y * p.y + z * p.z + w; }
};
