#pragma once
// A ray: the point of parameter t is pos + t·dir. Parameters are measured in
// units of dir, which need not be of unit length unless an operation says so.

#include "core/math/vector.h"

struct Ray3f {
  Vector3f pos;
  Vector3f dir;
  bool operator==(const Ray3f &) const = default;
  Vector3f At(FLOAT t) const { return pos + dir * t; }
};
