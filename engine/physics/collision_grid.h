#pragma once
// The broad-phase grid of a world: a quadtree over the horizontal plane
// (world x and z). Each hull is stored at one level, in the one to four cells
// its box covers there. Nodes and links are recycled through free lists.

#include <vector>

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

// The tree laid out for walks along rays: nodes in depth-first order with
// the children of a node side by side, and the hulls of every node in one
// array in link order. The linked nodes are scattered over their arrays in
// the order they were allocated, so a walk through them misses the cache at
// nearly every node, link and hull.
struct GridWalkNode {
  INDEX gwn_iFirstChild;  // the existing children follow one another in quadrant order
  INDEX gwn_iChildMask;   // bit q set when quadrant q has a child
  INDEX gwn_iFirstHull;
  INDEX gwn_ctHulls;
  CHull *gwn_phuFirst;  // the first of them, or null: most nodes hold one hull
};

struct GridWalkCopy {
  std::vector<GridWalkNode> gwc_agwn;  // [0] is the root
  std::vector<CHull *> gwc_aphu;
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

  // The walk copy of the tree as it is now, or null while walks should read
  // the tree itself. The copy is made once the tree has stayed unchanged for
  // a number of walks that grows with its size, so that a tree changing
  // between every few walks does not pay for copies it hardly uses.
  const GridWalkCopy *GetWalkCopy(void);

private:
  // Bumped by every change of nodes or links.
  ULONG cgd_ulChangeStamp = 0;
  ULONG cgd_ulCopyStamp = 0;
  BOOL cgd_bCopyValid = FALSE;
  INDEX cgd_ctWalksSinceChange = 0;
  // What the copy was made from; a tree whose arrays were replaced wholesale
  // is copied again.
  const CGridNode *cgd_pgndCopiedNodes = nullptr;
  const CGridLink *cgd_pglnkCopiedLinks = nullptr;
  INDEX cgd_ctCopiedNodes = 0;
  INDEX cgd_ctCopiedLinks = 0;
  GridWalkCopy cgd_gwcWalkCopy;

  void Changed(void) {
    cgd_ulChangeStamp++;
    cgd_ctWalksSinceChange = 0;
  }
  void MakeWalkCopy(void);
  void CopyNode(INDEX iNode, INDEX iCopy);
  INDEX AllocateNode(void);
  INDEX AllocateLink(void);
  void LinkHull(CHull *phu, INDEX ix, INDEX iy, INDEX iLevel);
  void UnlinkHull(CHull *phu, INDEX ix, INDEX iy, INDEX iLevel);
  void CollectNear(INDEX iNode, FLOAT x0, FLOAT z0, FLOAT fSize, const Box3f &box, CDynamicContainer<CHull> &chu);
};
