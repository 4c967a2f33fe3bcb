/*
 * Turns the four edge rules of a placement rect into a concrete box, and moves edges by editing
 * the data of their rules. CGNodeRect owns one coordinate object per edge and asks them in the
 * order x0, y0, x1, y1, passing each the same box, so a later rule can build on an edge that an
 * earlier one wrote. Rects copy by cloning their coordinates, while target nodes and linked
 * coordinates are only borrowed and must outlive their users. The standard placements are built
 * once, during static initialization, and shared.
 */
#include "gui/core/nodes/node_coords.h"

#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "gui/augments/layout/size_hint_augment.h"
#include "gui/core/nodes/gui_node.h"
#include "gui/core/gui_registries.h"
#include "gui/core/nodes/node_functions.h"

namespace {
// Horizontal edges are 0 and 2.
BOOL IsHorizontal(INDEX iEdge) { return (iEdge & 1) == 0; }

SLONG Width(const Box2l &box) { return box.x1 - box.x0; }
SLONG Height(const Box2l &box) { return box.y1 - box.y0; }

// Nulls the caller's pointer as well, so running Release again cannot delete the same object
// twice.
void DeleteCoord(CGNodeCoord *&pgnc) {
  if (pgnc != nullptr) memDeleteObject(pgnc);
  pgnc = nullptr;
}

CGNodeCoord *CloneOrNull(const CGNodeCoord *pgnc) { return pgnc != nullptr ? pgnc->Clone() : nullptr; }

// The cell of the node in the row of its parent's size hints; FALSE when the
// node is not in the row.
BOOL FindComposedCell(CGuiNode *pgn, CGuiNode *pgnParent, SLONG slRowWidth, SLONG &slPosition, SLONG &slSize) {
  // Two passes: the first sums the fixed sizes and the weights, because a weighted cell can't be
  // sized before both totals are known. The second walks the children in order and adds up sizes
  // until it meets the node. In a row 300 wide with a fixed child of 100 first, 200 remains for
  // the weighted children and the next cell starts at 100.
  CStaticStackArray<CGuiNode *> apgn;
  guiGetVisibleChildren(pgnParent, apgn);
  CStaticStackArray<SLONG> aslSize;
  CStaticStackArray<FLOAT> afWeight;  // negative: not weighted
  CStaticStackArray<BOOL> abInRow;
  SLONG slFixedTotal = 0;
  FLOAT fWeightTotal = 0.0f;
  INDEX ctWeighted = 0;
  for (INDEX i = 0; i < apgn.Count(); i++) {
    // The three arrays run parallel to apgn, so each child pushes an entry even when it stays out
    // of the row.
    aslSize.Push() = 0;
    afWeight.Push() = -1.0f;
    abInRow.Push() = FALSE;
    ISizeHintAugment *psha = guiGetSizeHintAugment(apgn[i]);
    // A child without a size hint, like one with SHT_AUTO, takes no width and doesn't move the
    // cells after it.
    if (psha == nullptr) continue;
    switch (psha->GetType()) {
      case SHT_FIXED:
        aslSize[i] = psha->GetFixedSize();
        slFixedTotal += aslSize[i];
        abInRow[i] = TRUE;
        break;
      case SHT_WEIGHTED:
        afWeight[i] = psha->GetWeight();
        fWeightTotal += afWeight[i];
        ctWeighted++;
        abInRow[i] = TRUE;
        break;
      case SHT_AUTO: break;
    }
  }
  SLONG slRemaining = slRowWidth - slFixedTotal;
  // Fixed sizes may exceed the row; weighted cells then share 0 instead of a negative width.
  if (slRemaining < 0) slRemaining = 0;
  slPosition = 0;
  for (INDEX i = 0; i < apgn.Count(); i++) {
    if (!abInRow[i]) {
      if (apgn[i] == pgn) return FALSE;
      continue;
    }
    if (afWeight[i] >= 0.0f && ctWeighted > 0) aslSize[i] = guiGetSizeHintShare(afWeight[i], fWeightTotal, slRemaining);
    if (apgn[i] == pgn) {
      slSize = aslSize[i];
      return TRUE;
    }
    // Only cells before the node add to its position, so the sum is the node's left edge when the
    // loop returns.
    slPosition += aslSize[i];
  }
  // Reached when the node is not among the visible children, for example because it is hidden
  // itself.
  return FALSE;
}

// A shared empty rect for the standard placements, never freed: they may be
// read until the end of the program.
const CGNodeRect &StandardRect(const CGNodeCoord &gncX0, const CGNodeCoord &gncY0, const CGNodeCoord &gncX1,
                               const CGNodeCoord &gncY1) {
  // Placement new into heap memory registers no destructor at program exit, so the four
  // coordinates stay alive along with the rect.
  void *pv = memAllocate(sizeof(CGNodeRect), nullptr);
  return *::new (pv) CGNodeRect(gncX0, gncY0, gncX1, gncY1);
}
}  // namespace

// Returns a reference into the caller's box, so it can be assigned through but must not outlive
// the box. Only the low two bits of the index count.
SLONG &guiBoxEdge(Box2l &box, INDEX iEdge) {
  switch (iEdge & 3) {
    case 0: return box.x0;
    case 1: return box.y0;
    case 2: return box.x1;
    default: return box.y1;
  }
}

// The destructor is pure virtual but still needs a body, because every derived destructor calls
// it.
CGNodeCoord::~CGNodeCoord(void) {}
SLONG CGNodeCoord::GetFixedValue(void) const { return GNC_NO_VALUE; }
// Rules without data to move keep this no-op: shifting a CGNCAuto or CGNCComposed edge changes
// nothing.
void CGNodeCoord::Shift(SLONG, SLONG, SLONG, SLONG, INDEX, BOOL) {}
void CGNodeCoord::CollectTargets(CStaticStackArray<CGuiNode *> &) {}

SLONG CGNCFixed::GetFixedValue(void) const { return gncf_slCoord; }

void CGNCFixed::Resolve(CGuiNode *, Box2l &box, INDEX iEdge, const Box2l &, const Box2l &, const Vector2l &) {
  guiBoxEdge(box, iEdge) = gncf_slCoord;
}

void CGNCFixed::Shift(SLONG slDelta, SLONG, SLONG, SLONG, INDEX, BOOL) { gncf_slCoord += slDelta; }

void CGNCGlued::Resolve(CGuiNode *, Box2l &box, INDEX iEdge, const Box2l &, const Box2l &,
                        const Vector2l &vParentLogical) {
  const SLONG slFar = IsHorizontal(iEdge) ? vParentLogical.x : vParentLogical.y;
  // With a parent 800 wide and an offset of 10 the edge lands on 790, and it follows the far side
  // when the parent grows.
  guiBoxEdge(box, iEdge) = slFar - gncg_slGlueOffset;
}

// The offset counts back from the far side, so moving the edge forward by 5 lowers the offset by
// 5: 10 becomes 5, and 790 becomes 795.
void CGNCGlued::Shift(SLONG slDelta, SLONG, SLONG, SLONG, INDEX, BOOL) { gncg_slGlueOffset -= slDelta; }

void CGNCRatio::Resolve(CGuiNode *, Box2l &box, INDEX iEdge, const Box2l &boxParentAbsolute,
                        const Box2l &boxParentClient, const Vector2l &vParentLogical) {
  const BOOL bHorizontal = IsHorizontal(iEdge);
  SLONG slExtent = 0;
  switch (gncr_gncmMode) {
    case GNCM_LOGICAL: slExtent = bHorizontal ? vParentLogical.x : vParentLogical.y; break;
    case GNCM_CLIENT: slExtent = bHorizontal ? Width(boxParentClient) : Height(boxParentClient); break;
    case GNCM_ABSOLUTE: slExtent = bHorizontal ? Width(boxParentAbsolute) : Height(boxParentAbsolute); break;
  }
  // The offset is added after scaling. In absolute mode, ratio 0.5 of a parent 200 wide with
  // offset 0 gives 100; with the client origin at 10 the edge becomes 90.
  FLOAT fPosition = gncr_fRatio * FLOAT(slExtent) + FLOAT(gncr_slOffset);
  // Measured from the parent's client origin, although the ratio applies to
  // the parent's whole box.
  if (gncr_gncmMode == GNCM_ABSOLUTE) fPosition -= FLOAT(bHorizontal ? boxParentClient.x0 : boxParentClient.y0);
  // The cast drops the fraction, rounding toward zero.
  guiBoxEdge(box, iEdge) = SLONG(fPosition);
}

// Moves the edge through the ratio and leaves gncr_slOffset alone. With a logical extent of 200, a
// delta of 10 turns 0.5 into (100 + 10) / 200 = 0.55. The extent must not be zero.
void CGNCRatio::Shift(SLONG slDelta, SLONG, SLONG slParentLogicalExtent, SLONG, INDEX, BOOL) {
  gncr_fRatio = (FLOAT(slParentLogicalExtent) * gncr_fRatio + FLOAT(slDelta)) / FLOAT(slParentLogicalExtent);
}

void CGNCAuto::Resolve(CGuiNode *pgn, Box2l &box, INDEX iEdge, const Box2l &, const Box2l &, const Vector2l &) {
  Vector2l vSize;
  guiGetNodeDesiredSize(vSize, pgn);
  // -1 means the node states no size on that axis. Each axis falls back separately, to 100 wide or
  // 20 high.
  if (vSize.x == -1) vSize.x = 100;
  if (vSize.y == -1) vSize.y = 20;
  switch (iEdge & 3) {
    case 0: box.x0 = 0; break;
    case 1: box.y0 = 0; break;
    // Reads the x0 already in the box, so the near edge must be resolved first; it need not be an
    // automatic coordinate itself.
    case 2: box.x1 = box.x0 + vSize.x; break;
    case 3: box.y1 = box.y0 + vSize.y; break;
  }
}

void CGNCTarget::Resolve(CGuiNode *, Box2l &box, INDEX iEdge, const Box2l &, const Box2l &, const Vector2l &) {
  // Without a target the reference is the box being resolved, and only edges written earlier hold
  // real values. An x1 rule with GNS_LEFT and offset 50 therefore makes the node 50 wide, whatever
  // its x0 rule gave.
  Box2l boxReference = box;
  if (gnct_pgnTarget != nullptr) guiGetNodeAbsoluteBox(boxReference, gnct_pgnTarget);
  SLONG slSide = 0;
  switch (gnct_gnsSide) {
    case GNS_LEFT: slSide = boxReference.x0; break;
    case GNS_TOP: slSide = boxReference.y0; break;
    case GNS_RIGHT: slSide = boxReference.x1; break;
    case GNS_BOTTOM: slSide = boxReference.y1; break;
  }
  // A nonempty identifier takes precedence, and gnct_slOffset is then ignored. The registered
  // value is a float, cut to a whole number here.
  const SLONG slOffset = gnct_idOffset.GetText()[0] == 0 ? gnct_slOffset : SLONG(guiGetRegisteredValue(gnct_idOffset));
  guiBoxEdge(box, iEdge) = slSide + slOffset;
}

// A registered offset moves whatever bShiftTargets says. A local offset moves only when the flag
// is set; otherwise the edge keeps its distance from the target.
void CGNCTarget::Shift(SLONG slDelta, SLONG, SLONG, SLONG, INDEX, BOOL bShiftTargets) {
  if (gnct_idOffset.GetText()[0] != 0) {
    // Every coordinate that reads the value moves with it.
    guiSetRegisteredValue(gnct_idOffset, FLOAT(SLONG(guiGetRegisteredValue(gnct_idOffset)) + slDelta));
  } else if (bShiftTargets) {
    gnct_slOffset += slDelta;
  }
}

void CGNCTarget::CollectTargets(CStaticStackArray<CGuiNode *> &apgn) {
  // A null target adds nothing, since the rule then reads no other node's box.
  if (gnct_pgnTarget != nullptr) apgn.Push(gnct_pgnTarget);
}

void CGNCComposed::Resolve(CGuiNode *pgn, Box2l &box, INDEX iEdge, const Box2l &, const Box2l &,
                           const Vector2l &vParentLogical) {
  CGuiNode *pgnParent = guiGetNodeParent(pgn);
  if (CODEGUARD_FAILS(pgnParent != nullptr)) return;
  SLONG slPosition = 0;
  SLONG slSize = 0;
  // When the node has no cell the edge is left unwritten, so under CGNodeRect::Resolve it keeps
  // its value from GUI_INVALID_BOX.
  if (!FindComposedCell(pgn, pgnParent, vParentLogical.x, slPosition, slSize)) return;
  switch (iEdge & 3) {
    // The offset insets the cell on both sides: a cell at 100 that is 50 wide, with offset 1,
    // spans 101 to 149. Vertically the rule takes the parent's whole logical height and ignores
    // the offset.
    case 0: box.x0 = slPosition + gncc_slOffset; break;
    case 1: box.y0 = 0; break;
    case 2: box.x1 = slPosition + slSize - gncc_slOffset; break;
    case 3: box.y1 = vParentLogical.y; break;
  }
}

// Every operation is passed on to the linked coordinate, so a chain of links must end in a rule of
// another class; a cycle would recurse without end.
SLONG CGNCLinked::GetFixedValue(void) const {
  if (CODEGUARD_FAILS(gncl_pgncLink != nullptr)) return GNC_NO_VALUE;
  return gncl_pgncLink->GetFixedValue();
}

void CGNCLinked::Resolve(CGuiNode *pgn, Box2l &box, INDEX iEdge, const Box2l &boxParentAbsolute,
                         const Box2l &boxParentClient, const Vector2l &vParentLogical) {
  if (CODEGUARD_FAILS(gncl_pgncLink != nullptr)) return;
  gncl_pgncLink->Resolve(pgn, box, iEdge, boxParentAbsolute, boxParentClient, vParentLogical);
}

// Changes the linked coordinate's own data, so the rect that owns it and any other link to it move
// too.
void CGNCLinked::Shift(SLONG slDelta, SLONG slNodeExtent, SLONG slParentLogicalExtent, SLONG slNodeClientExtent,
                       INDEX iEdge, BOOL bShiftTargets) {
  if (CODEGUARD_FAILS(gncl_pgncLink != nullptr)) return;
  gncl_pgncLink->Shift(slDelta, slNodeExtent, slParentLogicalExtent, slNodeClientExtent, iEdge, bShiftTargets);
}

void CGNCLinked::CollectTargets(CStaticStackArray<CGuiNode *> &apgn) {
  if (CODEGUARD_FAILS(gncl_pgncLink != nullptr)) return;
  gncl_pgncLink->CollectTargets(apgn);
}

CGNodeRect::CGNodeRect(const CGNodeCoord &gncX0, const CGNodeCoord &gncY0, const CGNodeCoord &gncX1,
                       const CGNodeCoord &gncY1)
    : px0(gncX0.Clone()), py0(gncY0.Clone()), px1(gncX1.Clone()), py1(gncY1.Clone()) {}

// Null coordinates stay null, so a default-constructed rect can be copied.
CGNodeRect::CGNodeRect(const CGNodeRect &rc)
    : px0(CloneOrNull(rc.px0)), py0(CloneOrNull(rc.py0)), px1(CloneOrNull(rc.px1)), py1(CloneOrNull(rc.py1)) {}

CGNodeRect &CGNodeRect::operator=(const CGNodeRect &rc) {
  if (this == &rc) return *this;
  // Clones first: the other rect may own what this one deletes.
  CGNodeRect rcCopy(rc);
  Release();
  px0 = rcCopy.px0;
  py0 = rcCopy.py0;
  px1 = rcCopy.px1;
  py1 = rcCopy.py1;
  // The four pointers now belong to this rect. They must be nulled in the copy, or its destructor
  // would delete them on return.
  rcCopy.px0 = rcCopy.py0 = rcCopy.px1 = rcCopy.py1 = nullptr;
  return *this;
}

CGNodeRect::~CGNodeRect(void) { Release(); }

void CGNodeRect::Release(void) {
  DeleteCoord(px0);
  DeleteCoord(py0);
  DeleteCoord(px1);
  DeleteCoord(py1);
}

CGNodeRect CGNodeRect::FromFixed(SLONG slX0, SLONG slY0, SLONG slX1, SLONG slY1) {
  return CGNodeRect(CGNCFixed(slX0), CGNCFixed(slY0), CGNCFixed(slX1), CGNCFixed(slY1));
}

CGNodeRect CGNodeRect::FromBox(const Box2l &box) { return FromFixed(box.x0, box.y0, box.x1, box.y1); }

void CGNodeRect::SetX1(const CGNodeCoord &gnc) {
  // Cloning comes before the delete, because the argument may be the very coordinate stored in
  // px1.
  CGNodeCoord *pgnc = gnc.Clone();
  DeleteCoord(px1);
  px1 = pgnc;
}

void CGNodeRect::SetY1(const CGNodeCoord &gnc) {
  CGNodeCoord *pgnc = gnc.Clone();
  DeleteCoord(py1);
  py1 = pgnc;
}

// The pointer stays owned by the rect and may be null. Assigning the rect or replacing that edge
// deletes the object behind it.
CGNodeCoord *CGNodeRect::GetCoord(INDEX iEdge) const {
  switch (iEdge & 3) {
    case 0: return px0;
    case 1: return py0;
    case 2: return px1;
    default: return py1;
  }
}

Box2l CGNodeRect::Resolve(CGuiNode *pgn, const Box2l &boxParentAbsolute, const Box2l &boxParentClient,
                          const Vector2l &vParentLogical) const {
  if (CODEGUARD_FAILS(pgn != nullptr)) return GUI_INVALID_BOX;
  if (CODEGUARD_FAILS(px0 != nullptr)) return GUI_INVALID_BOX;
  if (CODEGUARD_FAILS(py0 != nullptr)) return GUI_INVALID_BOX;
  if (CODEGUARD_FAILS(px1 != nullptr)) return GUI_INVALID_BOX;
  if (CODEGUARD_FAILS(py1 != nullptr)) return GUI_INVALID_BOX;
  // The order is fixed: later rules may read edges written before them.
  Box2l box = GUI_INVALID_BOX;
  px0->Resolve(pgn, box, 0, boxParentAbsolute, boxParentClient, vParentLogical);
  py0->Resolve(pgn, box, 1, boxParentAbsolute, boxParentClient, vParentLogical);
  px1->Resolve(pgn, box, 2, boxParentAbsolute, boxParentClient, vParentLogical);
  py1->Resolve(pgn, box, 3, boxParentAbsolute, boxParentClient, vParentLogical);
  return box;
}

// These references are bound during static initialization, whose order between source files is not
// fixed. Static initializers elsewhere must not read them.
const CGNodeRect &grcFullArea = StandardRect(CGNCFixed(0), CGNCFixed(0), CGNCGlued(0), CGNCGlued(0));
const CGNodeRect &grcComposed = StandardRect(CGNCComposed(0), CGNCComposed(0), CGNCComposed(0), CGNCComposed(0));
// Offset 1 insets each cell on both sides, so neighbouring cells end up 2 apart: 0 to 50 becomes 1
// to 49, and 50 to 100 becomes 51 to 99.
const CGNodeRect &grcComposedSpaced = StandardRect(CGNCComposed(1), CGNCFixed(0), CGNCComposed(1), CGNCGlued(0));
const CGNodeRect &grcZero = StandardRect(CGNCFixed(0), CGNCFixed(0), CGNCFixed(0), CGNCFixed(0));

// Only the rect's members carry SMF_OWNED, matching the deletes in Release. gnct_pgnTarget and
// gncl_pgncLink have flag 0 because a coordinate merely borrows them.
MD_DECLARATIONS(DovuvaDuz) {
  MD_ENUM(GNodeCoordMode, 0)
    MD_VALUE(GNCM_LOGICAL, "Logical")
    MD_VALUE(GNCM_CLIENT, "Client")
    MD_VALUE(GNCM_ABSOLUTE, "Absolute")
  MD_END_ENUM()
  MD_ENUM(GNodeSide, 0)
    MD_VALUE(GNS_LEFT, "Left")
    MD_VALUE(GNS_TOP, "Top")
    MD_VALUE(GNS_RIGHT, "Right")
    MD_VALUE(GNS_BOTTOM, "Bottom")
  MD_END_ENUM()
  MD_ENUM(GNodeDirection, 0)
    MD_VALUE(GND_HORIZONTAL, "Horizontal")
    MD_VALUE(GND_VERTICAL, "Vertical")
  MD_END_ENUM()
  MD_CLASS(CGNodeCoord, CObject, 1)
  MD_END_CLASS()
  MD_CLASS(CGNCFixed, CGNodeCoord, 1)
    MD_MEMBER(SLONG, gncf_slCoord, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CGNCGlued, CGNodeCoord, 1)
    MD_MEMBER(SLONG, gncg_slGlueOffset, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CGNCRatio, CGNodeCoord, 2)
    MD_MEMBER(FLOAT, gncr_fRatio, 1, 0)
    MD_MEMBER(SLONG, gncr_slOffset, 2, 0)
    MD_MEMBER(GNodeCoordMode, gncr_gncmMode, 3, 0)
  MD_END_CLASS()
  MD_CLASS(CGNCAuto, CGNodeCoord, 1)
  MD_END_CLASS()
  MD_CLASS(CGNCTarget, CGNodeCoord, 1)
    MD_MEMBER(CGuiNode *, gnct_pgnTarget, 1, 0)
    MD_MEMBER(GNodeSide, gnct_gnsSide, 2, 0)
    MD_MEMBER(SLONG, gnct_slOffset, 3, 0)
    MD_MEMBER(IDENT, gnct_idOffset, 4, 0)
  MD_END_CLASS()
  MD_CLASS(CGNCComposed, CGNodeCoord, 1)
    MD_MEMBER(SLONG, gncc_slOffset, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CGNCLinked, CGNodeCoord, 1)
    MD_MEMBER(CGNodeCoord *, gncl_pgncLink, 1, 0)
  MD_END_CLASS()
  MD_STRUCT(CGNodeRect, 1)
    MD_MEMBER(CGNodeCoord *, px0, 1, SMF_OWNED)
    MD_MEMBER(CGNodeCoord *, py0, 2, SMF_OWNED)
    MD_MEMBER(CGNodeCoord *, px1, 3, SMF_OWNED)
    MD_MEMBER(CGNodeCoord *, py1, 4, SMF_OWNED)
  MD_END_CLASS()
}
