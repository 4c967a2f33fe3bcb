#pragma once
// The per-world registry of collision hulls: every registered hull, the
// active ones, and the broad-phase grid. Hulls keep it up to date themselves
// through their placement-tree operations; the domain never deletes a hull.
// Also the collision record that an entity class may own.

#include "core/containers/dynamic_container.h"
#include "core/math/box.h"
#include "core/types.h"
#include "engine/physics/collision_grid.h"

class CHull;

class CCollisionDomain {
public:
  CDynamicContainer<CHull> cd_chuHulls;
  CCollisionGrid *cd_pcgCollisionGrid = nullptr;  // owned
  CDynamicContainer<CHull> cd_chuActiveHulls;
  // Set while a walk over the active hulls is in progress.
  BOOL cd_bProcessingCollisions = FALSE;

  CCollisionDomain(void);
  ~CCollisionDomain();
  CCollisionDomain(const CCollisionDomain &) = delete;
  CCollisionDomain &operator=(const CCollisionDomain &) = delete;

  void RegisterHull(CHull *phu);
  void RemoveHull(CHull *phu);
  void UpdateHull(CHull *phu);
  void AddActiveHull(CHull *phu);
  // During a walk over the active hulls only nulls the hull's entry.
  void RemoveActiveHull(CHull *phu);
};

// The collision domain of the current world, or null.
CCollisionDomain *cldGetCurrentDomain(void);
// The hulls near a world box in the current world's grid.
void cldGetHullsNearBox(CDynamicContainer<CHull> &chu, const Box3f &box);

extern BOOL cld_bUseCollisionGrid;

class CCollisionRecord {
public:
  CCollisionRecord(void);
  ~CCollisionRecord();
  CCollisionRecord(const CCollisionRecord &) = delete;
  CCollisionRecord &operator=(const CCollisionRecord &) = delete;
};
