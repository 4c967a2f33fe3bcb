#pragma once
// Axis-aligned boxes: the minimum corner, then the maximum corner.

#include "core/math/vector.h"

// An interval of ray parameters {entry, exit}.
struct Box1f {
  FLOAT x0, x1;
  bool operator==(const Box1f &) const = default;
  bool IsEmpty(void) const { return x0 > x1; }
};

// No parameter at all, and every parameter.
constexpr Box1f MTH_EMPTYINTERVAL = {MTH_INFINITY, -MTH_INFINITY};
constexpr Box1f MTH_FULLINTERVAL = {-MTH_INFINITY, MTH_INFINITY};

struct Box2f {
  FLOAT x0, y0, x1, y1;
  bool operator==(const Box2f &) const = default;
  Vector2f Min(void) const { return {x0, y0}; }
  Vector2f Max(void) const { return {x1, y1}; }
};

// A pixel box.
struct Box2l {
  SLONG x0, y0, x1, y1;
  bool operator==(const Box2l &) const = default;
  Vector2l Min(void) const { return {x0, y0}; }
  Vector2l Max(void) const { return {x1, y1}; }
};

struct Box3f {
  FLOAT x0, y0, z0, x1, y1, z1;
  bool operator==(const Box3f &) const = default;
  Vector3f Min(void) const { return {x0, y0, z0}; }
  Vector3f Max(void) const { return {x1, y1, z1}; }
};

// Stored formats rely on these sizes.
static_assert(sizeof(Box1f) == 8 && sizeof(Box2f) == 16 && sizeof(Box2l) == 16 && sizeof(Box3f) == 24);
