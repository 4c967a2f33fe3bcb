#pragma once
// The per-world registry of renderables and lights, with the three grids
// that answer queries by area.

#include "core/types.h"

class CGenericGrid2D;

class CRenderingDomain {
public:
  // Owned; the domain creates them and the world sets them up.
  CGenericGrid2D *rd_plgLightGrid = nullptr;
  CGenericGrid2D *rd_prgVisGroups = nullptr;
  CGenericGrid2D *rd_prgRenderables = nullptr;

  CRenderingDomain(void);
  ~CRenderingDomain();
  CRenderingDomain(const CRenderingDomain &) = delete;
  CRenderingDomain &operator=(const CRenderingDomain &) = delete;
};
