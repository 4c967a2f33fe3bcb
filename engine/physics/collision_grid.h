#pragma once
// The broad-phase grid of a world: a quadtree over the horizontal plane
// (world x and z). Each hull is stored at one level, in the one to four cells
// its box covers there. Nodes and links are recycled through free lists.

#include "core/containers/dynamic_container.h"
#include "core/containers/static_array.h"
#include "core/containers/static_stack_array.h"
#include "core/math/box.h"
#include "core/types.h"

class CHull;

// Quadrant bit 0 is the x half (0 lower, 1 upper), bit 1 the z half.
class CGridNode {
public:
  INDEX gnd_aiChild[4] = {-1, -1, -1, -1};
  INDEX gnd_iFirstLink = -1;
};

class CGridLink {
public:
  CHull *glnk_pHull = nullptr;  // null while free
  INDEX glnk_iNextLink = -1;
};

// A hull's cells: columns, rows and their level.
struct GridCellRange {
  INDEX gcr_ix0, gcr_ix1, gcr_iy0, gcr_iy1, gcr_iLevel;
};

class CCollisionGrid {
public:
  CStaticArray<CGridNode> cgd_agndNodes;  // node 0 is the root
  CStaticStackArray<INDEX> cgd_aNodesFreeIndices;
  CStaticArray<CGridLink> cgd_aglnkLinks;
  CStaticStackArray<INDEX> cgd_aLinksFreeIndices;
  INDEX cgd_iGridLevels = 12;
  FLOAT cgd_fGridWorldSize = 4096.0f;

  CCollisionGrid(void);
  ~CCollisionGrid();
  CCollisionGrid(const CCollisionGrid &) = delete;
  CCollisionGrid &operator=(const CCollisionGrid &) = delete;

  // Sets the deepest level and the side of the covered square, forgets every
  // hull and makes the root.
  void Initialize(INDEX iGridLevels, FLOAT fGridWorldSize);
  BOOL IsInitialized(void) const { return cgd_agndNodes.Count() > 0; }
  void AddHull(CHull *phu);
  void UpdateHull(CHull *phu);
  void RemoveHull(CHull *phu);
  // Appends every hull stored at a node whose area touches the box's (x, z)
  // extent, each once, in visiting order.
  void GetCollisionHullsNearBox(CDynamicContainer<CHull> &chu, const Box3f &box);

  // The cells a world box goes to.
  GridCellRange GetCellRange(const Box3f &boxAbsolute) const;
  // The node of a cell at a level, or -1 when its path is missing.
  INDEX FindNode(INDEX ix, INDEX iy, INDEX iLevel) const;
  FLOAT WorldMin(void) const { return -cgd_fGridWorldSize / 2; }

private:
  INDEX AllocateNode(void);
  INDEX AllocateLink(void);
  void LinkHull(CHull *phu, INDEX ix, INDEX iy, INDEX iLevel);
  void UnlinkHull(CHull *phu, INDEX ix, INDEX iy, INDEX iLevel);
  void CollectNear(INDEX iNode, FLOAT x0, FLOAT z0, FLOAT fSize, const Box3f &box, CDynamicContainer<CHull> &chu);
};
