#pragma once
// A sparse loose quadtree over the square of a world's horizontal plane: it
// keeps abstract entries (an index and the cells its rectangle covers) and
// answers which entries may touch a rectangle. The rendering domain keeps its
// renderables, visibility groups and lights in three of them.

#include "core/containers/element_type.h"
#include "core/containers/static_array.h"
#include "core/containers/static_stack_array.h"
#include "core/math/box.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/types.h"

// One node of the tree; a node with all five fields -1 is empty.
class CGridNode2D {
public:
  // Child slot = 2 * (y half) + (x half).
  INDEX gn_aiChild[4] = {-1, -1, -1, -1};
  INDEX gn_iFirstLink = -1;

  BOOL IsEmpty(void) const {
    return gn_iFirstLink == -1 && gn_aiChild[0] == -1 && gn_aiChild[1] == -1 && gn_aiChild[2] == -1 &&
           gn_aiChild[3] == -1;
  }
};

// One element of a node's singly linked list of entries.
class CGridLink2D {
public:
  INDEX gl_iEntry = -1;  // -1 once freed
  INDEX gl_iNextLink = -1;
};

// One stored item: the inclusive cell range it covers at its level.
class CGridEntry2D {
public:
  INDEX ge_ix0 = 0;
  INDEX ge_ix1 = -1;
  INDEX ge_iy0 = 0;
  INDEX ge_iy1 = -1;
  INDEX ge_iSubLevel = -1;
};

template <> struct ContainerElementType<CGridNode2D> {
  static CDataType *Get(void) { return md_pdtTypeOf<CGridNode2D>; }
};
template <> struct ContainerElementType<CGridLink2D> {
  static CDataType *Get(void) { return md_pdtTypeOf<CGridLink2D>; }
};
template <> struct ContainerElementType<CGridEntry2D> {
  static CDataType *Get(void) { return md_pdtTypeOf<CGridEntry2D>; }
};

class CGenericGrid2D : public CObject {
public:
  MD_DECLARE_TYPE()
  CStaticArray<CGridNode2D> gg_agnNodes;  // node 0 is the root
  CStaticStackArray<INDEX> gg_aiFreeNodes;
  CStaticArray<CGridLink2D> gg_aglLinks;
  CStaticStackArray<INDEX> gg_aiFreeLinks;
  CStaticArray<CGridEntry2D> gg_aglEntries;  // the entry index is the caller's handle
  CStaticStackArray<INDEX> gg_aiFreeEntries;
  INDEX gg_iGridLevels = 12;
  FLOAT gg_fGridWorldSize = 4096.0f;
  // One byte per entry slot, set only while a query runs.
  CStaticArray<UBYTE> gg_aubMarks;

  CGenericGrid2D(void);
  ~CGenericGrid2D() override;
  CGenericGrid2D(const CGenericGrid2D &) = delete;
  CGenericGrid2D &operator=(const CGenericGrid2D &) = delete;

  // Sets the depth of the tree (at most 30) and the side of the covered
  // square, discards every entry and allocates the root.
  void Initialize(INDEX iGridLevels, FLOAT fGridWorldSize);
  INDEX AddEntry(const Box2f &box);
  void MoveEntry(INDEX iEntry, const Box2f &box);
  void RemoveEntry(INDEX iEntry);
  // Appends, once each, every entry linked to a cell that overlaps the box
  // and returns the result's count. A superset: callers filter.
  INDEX FindEntries(CStaticStackArray<INDEX> &aiResult, const Box2f &box);

private:
  void ComputeCells(CGridEntry2D &ge, const Box2f &box) const;
  INDEX AllocateNode(void);
  INDEX AllocateLink(void);
  INDEX AllocateEntry(void);
  void LinkCell(INDEX iEntry, INDEX x, INDEX y, INDEX iLevel);
  void UnlinkCell(INDEX iEntry, INDEX x, INDEX y, INDEX iLevel);
  void VisitNode(INDEX iNode, const Box2f &boxNode, const Box2f &box, CStaticStackArray<INDEX> &aiResult);
};
