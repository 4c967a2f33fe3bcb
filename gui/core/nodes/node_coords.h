#pragma once
// Node coordinates and rectangles. A node is placed inside its parent by a
// rect of four coordinate objects, one per edge (x0, y0, x1, y1). A
// coordinate holds a rule that computes its edge from the parent's boxes and
// sizes, from another node, from a registered value or from the layout of
// the node's siblings.

#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/math/box.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"

class CGuiNode;

// Edges of a box: 0 = x0, 1 = y0, 2 = x1, 3 = y1.
SLONG &guiBoxEdge(Box2l &box, INDEX iEdge);
// Whether the point lies in the box, both edges counting.
inline BOOL guiIsPointInBox(const Box2l &box, const Vector2l &v) {
  return box.x0 <= v.x && v.x <= box.x1 && box.y0 <= v.y && v.y <= box.y1;
}

// The value of a coordinate that has no fixed position.
constexpr SLONG GNC_NO_VALUE = SLONG(0x80000000u);
// The boxes and sizes of nodes that must be laid out first.
constexpr Box2l GUI_INVALID_BOX = {0x7FFFFFFF, 0x7FFFFFFF, SLONG(0x80000000u), SLONG(0x80000000u)};
constexpr Vector2l GUI_INVALID_SIZE = {0x7FFFFFFF, 0x7FFFFFFF};

enum GNodeCoordMode : SLONG {
  GNCM_LOGICAL = 0,
  GNCM_CLIENT = 1,
  GNCM_ABSOLUTE = 2,
};

enum GNodeSide : SLONG {
  GNS_LEFT = 0,
  GNS_TOP = 1,
  GNS_RIGHT = 2,
  GNS_BOTTOM = 3,
};

// The axis along which a node lays out, grows or moves.
enum GNodeDirection : SLONG {
  GND_HORIZONTAL = 0,
  GND_VERTICAL = 1,
};

class CGNodeCoord : public CObject {
public:
  MD_DECLARE_TYPE()
  ~CGNodeCoord(void) override = 0;

  // The other is of the same class.
  virtual void CopyFrom(const CGNodeCoord &gncOther) = 0;
  // A copy on the engine heap, charged to the class's data type.
  virtual CGNodeCoord *Clone(void) const = 0;
  // The edge position when it is a constant, else GNC_NO_VALUE.
  virtual SLONG GetFixedValue(void) const;
  // Writes the field of the box named by the edge.
  virtual void Resolve(CGuiNode *pgn, Box2l &box, INDEX iEdge, const Box2l &boxParentAbsolute,
                       const Box2l &boxParentClient, const Vector2l &vParentLogical) = 0;
  // Moves the edge by the delta by changing the rule's data.
  virtual void Shift(SLONG slDelta, SLONG slNodeExtent, SLONG slParentLogicalExtent, SLONG slNodeClientExtent,
                     INDEX iEdge, BOOL bShiftTargets);
  // Appends every node whose box this coordinate reads.
  virtual void CollectTargets(CStaticStackArray<CGuiNode *> &apgn);
};

// Implements the copy and clone of a coordinate class.
template <class C> class CGNodeCoordOf : public CGNodeCoord {
public:
  void CopyFrom(const CGNodeCoord &gncOther) override { static_cast<C &>(*this) = static_cast<const C &>(gncOther); }
  CGNodeCoord *Clone(void) const override {
    C *pgnc = new (mdGetType<C>()) C;
    pgnc->CopyFrom(*this);
    return pgnc;
  }
};

// A constant position.
class CGNCFixed : public CGNodeCoordOf<CGNCFixed> {
public:
  MD_DECLARE_TYPE()
  SLONG gncf_slCoord = 0;
  CGNCFixed(void) = default;
  explicit CGNCFixed(SLONG slCoord) : gncf_slCoord(slCoord) {}
  SLONG GetFixedValue(void) const override;
  void Resolve(CGuiNode *pgn, Box2l &box, INDEX iEdge, const Box2l &boxParentAbsolute, const Box2l &boxParentClient,
               const Vector2l &vParentLogical) override;
  void Shift(SLONG slDelta, SLONG slNodeExtent, SLONG slParentLogicalExtent, SLONG slNodeClientExtent, INDEX iEdge,
             BOOL bShiftTargets) override;
};

// A distance from the parent's far side.
class CGNCGlued : public CGNodeCoordOf<CGNCGlued> {
public:
  MD_DECLARE_TYPE()
  SLONG gncg_slGlueOffset = 0;
  CGNCGlued(void) = default;
  explicit CGNCGlued(SLONG slOffset) : gncg_slGlueOffset(slOffset) {}
  void Resolve(CGuiNode *pgn, Box2l &box, INDEX iEdge, const Box2l &boxParentAbsolute, const Box2l &boxParentClient,
               const Vector2l &vParentLogical) override;
  void Shift(SLONG slDelta, SLONG slNodeExtent, SLONG slParentLogicalExtent, SLONG slNodeClientExtent, INDEX iEdge,
             BOOL bShiftTargets) override;
};

// A ratio of one of the parent's extents.
class CGNCRatio : public CGNodeCoordOf<CGNCRatio> {
public:
  MD_DECLARE_TYPE()
  FLOAT gncr_fRatio = 0.0f;
  SLONG gncr_slOffset = 0;
  GNodeCoordMode gncr_gncmMode = GNCM_LOGICAL;
  CGNCRatio(void) = default;
  CGNCRatio(FLOAT fRatio, SLONG slOffset, GNodeCoordMode gncm)
      : gncr_fRatio(fRatio), gncr_slOffset(slOffset), gncr_gncmMode(gncm) {}
  void Resolve(CGuiNode *pgn, Box2l &box, INDEX iEdge, const Box2l &boxParentAbsolute, const Box2l &boxParentClient,
               const Vector2l &vParentLogical) override;
  void Shift(SLONG slDelta, SLONG slNodeExtent, SLONG slParentLogicalExtent, SLONG slNodeClientExtent, INDEX iEdge,
             BOOL bShiftTargets) override;
};

// The node's desired size from its origin.
class CGNCAuto : public CGNodeCoordOf<CGNCAuto> {
public:
  MD_DECLARE_TYPE()
  void Resolve(CGuiNode *pgn, Box2l &box, INDEX iEdge, const Box2l &boxParentAbsolute, const Box2l &boxParentClient,
               const Vector2l &vParentLogical) override;
};

// A side of another node's box (or of the box being resolved) plus an
// offset, fixed or named by a registered value. The target is not owned.
class CGNCTarget : public CGNodeCoordOf<CGNCTarget> {
public:
  MD_DECLARE_TYPE()
  CGuiNode *gnct_pgnTarget = nullptr;
  GNodeSide gnct_gnsSide = GNS_LEFT;
  SLONG gnct_slOffset = 0;
  IDENT gnct_idOffset;
  CGNCTarget(void) = default;
  CGNCTarget(CGuiNode *pgnTarget, GNodeSide gns, SLONG slOffset)
      : gnct_pgnTarget(pgnTarget), gnct_gnsSide(gns), gnct_slOffset(slOffset) {}
  void Resolve(CGuiNode *pgn, Box2l &box, INDEX iEdge, const Box2l &boxParentAbsolute, const Box2l &boxParentClient,
               const Vector2l &vParentLogical) override;
  void Shift(SLONG slDelta, SLONG slNodeExtent, SLONG slParentLogicalExtent, SLONG slNodeClientExtent, INDEX iEdge,
             BOOL bShiftTargets) override;
  void CollectTargets(CStaticStackArray<CGuiNode *> &apgn) override;
};

// A cell of the row that the size hints of the parent's visible children make.
class CGNCComposed : public CGNodeCoordOf<CGNCComposed> {
public:
  MD_DECLARE_TYPE()
  SLONG gncc_slOffset = 0;
  CGNCComposed(void) = default;
  explicit CGNCComposed(SLONG slOffset) : gncc_slOffset(slOffset) {}
  void Resolve(CGuiNode *pgn, Box2l &box, INDEX iEdge, const Box2l &boxParentAbsolute, const Box2l &boxParentClient,
               const Vector2l &vParentLogical) override;
};

// Another coordinate's rule; the link is not owned.
class CGNCLinked : public CGNodeCoordOf<CGNCLinked> {
public:
  MD_DECLARE_TYPE()
  CGNodeCoord *gncl_pgncLink = nullptr;
  SLONG GetFixedValue(void) const override;
  void Resolve(CGuiNode *pgn, Box2l &box, INDEX iEdge, const Box2l &boxParentAbsolute, const Box2l &boxParentClient,
               const Vector2l &vParentLogical) override;
  void Shift(SLONG slDelta, SLONG slNodeExtent, SLONG slParentLogicalExtent, SLONG slNodeClientExtent, INDEX iEdge,
             BOOL bShiftTargets) override;
  void CollectTargets(CStaticStackArray<CGuiNode *> &apgn) override;
};

// A node's placement: four owned coordinates. A value type: copies clone the
// coordinates. Default-constructed, all four are null.
class CGNodeRect {
public:
  CGNodeCoord *px0 = nullptr;
  CGNodeCoord *py0 = nullptr;
  CGNodeCoord *px1 = nullptr;
  CGNodeCoord *py1 = nullptr;

  CGNodeRect(void) = default;
  // Clones of the four; they stay the caller's.
  CGNodeRect(const CGNodeCoord &gncX0, const CGNodeCoord &gncY0, const CGNodeCoord &gncX1, const CGNodeCoord &gncY1);
  CGNodeRect(const CGNodeRect &rc);
  CGNodeRect &operator=(const CGNodeRect &rc);
  ~CGNodeRect(void);

  static CGNodeRect FromFixed(SLONG slX0, SLONG slY0, SLONG slX1, SLONG slY1);
  static CGNodeRect FromBox(const Box2l &box);
  // Deletes the current x1 (y1) and stores a clone of the coordinate.
  void SetX1(const CGNodeCoord &gnc);
  void SetY1(const CGNodeCoord &gnc);
  // The coordinate of an edge (0 = x0 ... 3 = y1).
  CGNodeCoord *GetCoord(INDEX iEdge) const;

  // The box of the node's placement; a null node or coordinate is a code
  // guard and the invalid box.
  Box2l Resolve(CGuiNode *pgn, const Box2l &boxParentAbsolute, const Box2l &boxParentClient,
                const Vector2l &vParentLogical) const;

private:
  void Release(void);
};

// Standard placements.
extern const CGNodeRect &grcFullArea;
extern const CGNodeRect &grcComposed;
extern const CGNodeRect &grcComposedSpaced;
extern const CGNodeRect &grcZero;
