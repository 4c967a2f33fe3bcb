#include "engine/render/generic_grid_2d.h"

#include "core/meta/declare.h"

// Neutral until the grid exists.
CGenericGrid2D::CGenericGrid2D(void) {}

// Neutral until the grid exists.
CGenericGrid2D::~CGenericGrid2D() {}

// Neutral until the grid exists.
void CGenericGrid2D::Initialize(INDEX, FLOAT) {}

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CGenericGrid2D, 1)
  MD_END_CLASS()
}
