#pragma once
// The two-dimensional grid that the rendering domain keeps its renderables,
// visibility groups and lights in.

#include "core/meta/type_variable.h"
#include "core/objects/object.h"
#include "core/types.h"

class CGenericGrid2D : public CObject {
public:
  MD_DECLARE_TYPE()
  CGenericGrid2D(void);
  ~CGenericGrid2D() override;

  // Sets the depth of the tree and the side of the covered square and
  // discards every entry.
  void Initialize(INDEX iGridLevels, FLOAT fGridWorldSize);
};
