#pragma once
// The per-world registry of renderables and lights: lists that views walk,
// three grids that answer queries by area (renderables, visibility groups,
// lights), and the assignment of every renderable to the smallest
// visibility group that encloses it.

#include "core/containers/dynamic_container.h"
#include "core/containers/static_stack_array.h"
#include "core/math/box.h"
#include "core/types.h"
#include "engine/render/generic_grid_2d.h"

class CLightSource;
class CRenderable;
class CVisGroupRenderable;

class CRenderableGrid : public CGenericGrid2D {
public:
  MD_DECLARE_TYPE()
  // By grid entry; null where the entry is free.
  CStaticStackArray<CRenderable *> rg_creRenderables;

  void AddRenderable(CRenderable *pre);
  void MoveRenderable(CRenderable *pre);
  void RemoveRenderable(CRenderable *pre);
  // Appends the candidates (a superset) to the result; returns their count.
  INDEX GetRenderablesInBox(CStaticStackArray<CRenderable *> &apre, const Box3f &box);
};

class CLightGrid : public CGenericGrid2D {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<CLightSource *> lg_clsLights;

  void AddLight(CLightSource *pls);
  void MoveLight(CLightSource *pls);
  void RemoveLight(CLightSource *pls);
  INDEX GetLightsInBox(CStaticStackArray<CLightSource *> &apls, const Box3f &box);
};

class CRenderingDomain {
public:
  CDynamicContainer<CRenderable> rd_creRenderables;  // every registered renderable
  CDynamicContainer<CLightSource> rd_cliLights;
  CLightGrid *rd_plgLightGrid = nullptr;         // owned
  CRenderableGrid *rd_prgVisGroups = nullptr;    // owned
  CRenderableGrid *rd_prgRenderables = nullptr;  // owned
  CDynamicContainer<CRenderable> rd_creHiPriRenderables;
  // Registered, not high-priority and in no visibility group.
  CDynamicContainer<CRenderable> rd_creRootRenderables;

  // Empty lists; the three grids set up with the grid defaults, so that the
  // domain works before its world sets its own.
  CRenderingDomain(void);
  // Frees grids and lists; whatever is still registered is detached first,
  // so that no renderable or light keeps a pointer to the freed domain.
  ~CRenderingDomain();
  CRenderingDomain(const CRenderingDomain &) = delete;
  CRenderingDomain &operator=(const CRenderingDomain &) = delete;

  // Sets the three grids up again and enters everything registered anew,
  // so that the entries the renderables and lights keep stay valid.
  void InitializeGrids(INDEX iGridLevels, FLOAT fGridWorldSize);

  void AddRenderable(CRenderable *pre);
  void UpdateRenderable(CRenderable *pre);
  void RemoveRenderable(CRenderable *pre);
  // Places the renderable in the smallest enclosing group or the root list.
  void AssignVisGroup(CRenderable *pre);
  // Re-places everything that may lie inside the group.
  void RegroupVisGroup(CRenderable *preGroup);
  void DetachRenderable(CRenderable *pre);
  // Into the group, or at the end of the root list without one.
  void AttachRenderable(CRenderable *pre, CVisGroupRenderable *preGroup);

  void AddLight(CLightSource *pls);
  void UpdateLight(CLightSource *pls);
  void RemoveLight(CLightSource *pls);
  INDEX GetLightsInBox(CStaticStackArray<CLightSource *> &apls, const Box3f &box);
};
