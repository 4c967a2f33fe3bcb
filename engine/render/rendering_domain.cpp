#include "engine/render/rendering_domain.h"

#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "engine/render/generic_grid_2d.h"

namespace {
CGenericGrid2D *NewGrid(void) { return new (mdGetType<CGenericGrid2D>()) CGenericGrid2D; }
void DeleteGrid(CGenericGrid2D *&pgg) {
  if (pgg != nullptr) memDeleteObject(pgg);
  pgg = nullptr;
}
}  // namespace

// Neutral until the rendering domain exists: three empty grids and no lists.
CRenderingDomain::CRenderingDomain(void) {
  rd_plgLightGrid = NewGrid();
  rd_prgVisGroups = NewGrid();
  rd_prgRenderables = NewGrid();
}

CRenderingDomain::~CRenderingDomain() {
  DeleteGrid(rd_plgLightGrid);
  DeleteGrid(rd_prgVisGroups);
  DeleteGrid(rd_prgRenderables);
}

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CRenderingDomain, 9)
  MD_END_CLASS()
}
