/*
 * Places decorators inside the box their host offers during layout. AdjustParentClientBox records
 * that box and ComputeBox later resolves the placement in it, so the offer has to come first. The
 * strip functions compute and claim one side of a box, and the host functions request a new layout
 * when a decorator's geometry or rank has changed.
 */
#include "gui/augments/decorators/base_decorator.h"

#include "core/meta/types/declare.h"
#include "gui/core/nodes/node_layout.h"

IBaseDecorator::~IBaseDecorator(void) {}
CBaseDecorator::~CBaseDecorator(void) {}

BOOL CBaseDecorator::HasPhysicalBox(void) const { return bd_boxPhysical != GUI_INVALID_BOX; }

// This is a copy, so a derived class that narrows the box afterwards still covers the part it
// took.
void CBaseDecorator::AdjustParentClientBox(Box2l &boxClient) { bd_boxPhysical = boxClient; }

void CBaseDecorator::ComputeBox(Box2l &boxOut) { guiResolveInOfferedBox(this, bd_boxPhysical, boxOut); }

void guiResolveInOfferedBox(CGuiNode *pgn, const Box2l &boxOffered, Box2l &boxOut) {
  // Before the host offered a box there is neither a size nor a corner to
  // place by: the node sits at the origin with no extent.
  const BOOL bOffered = guiGetNodeParent(pgn) != nullptr && boxOffered != GUI_INVALID_BOX;
  const Vector2l vSize =
      bOffered ? Vector2l{boxOffered.x1 - boxOffered.x0, boxOffered.y1 - boxOffered.y0} : Vector2l{0, 0};
  Box2l box = guiGetNodePlacement(pgn).Resolve(pgn, GUI_INVALID_BOX, GUI_INVALID_BOX, vSize);
  // The result is relative to the offered corner and moves into the host's space here: offered 10
  // to 110, a right strip of 16 resolves to 84 to 100 and becomes 94 to 110. An invalid box passes
  // unshifted, so it can still be recognised.
  if (bOffered && box != GUI_INVALID_BOX) {
    box.x0 += boxOffered.x0;
    box.x1 += boxOffered.x0;
    box.y0 += boxOffered.y0;
    box.y1 += boxOffered.y0;
  }
  boxOut = box;
}

BOOL guiGetStripPlacement(GNodeSide gns, SLONG slSize, CGNodeRect &rcOut) {
  switch (gns) {
    case GNS_LEFT: rcOut = CGNodeRect(CGNCFixed(0), CGNCFixed(0), CGNCFixed(slSize), CGNCGlued(0)); return TRUE;
    case GNS_TOP: rcOut = CGNodeRect(CGNCFixed(0), CGNCFixed(0), CGNCGlued(0), CGNCFixed(slSize)); return TRUE;
    case GNS_RIGHT: rcOut = CGNodeRect(CGNCGlued(slSize), CGNCFixed(0), CGNCGlued(0), CGNCGlued(0)); return TRUE;
    case GNS_BOTTOM: rcOut = CGNodeRect(CGNCFixed(0), CGNCGlued(slSize), CGNCGlued(0), CGNCGlued(0)); return TRUE;
  }
  return FALSE;
}

void guiTakeStrip(Box2l &box, GNodeSide gns, SLONG slSize) {
  switch (gns) {
    case GNS_LEFT: box.x0 += slSize; break;
    case GNS_TOP: box.y0 += slSize; break;
    case GNS_RIGHT: box.x1 -= slSize; break;
    case GNS_BOTTOM: box.y1 -= slSize; break;
  }
}

void guiInvalidateDecoratorLayout(CGuiNode *pgnDecorator) {
  if (CODEGUARD_FAILS(pgnDecorator != nullptr)) return;
  guiInvalidateNodeLayout(pgnDecorator);
  CGuiNode *pgnHost = guiGetNodeParent(pgnDecorator);
  if (pgnHost != nullptr) guiInvalidateNodeLayout(pgnHost);
}

void guiSortDecoratorHost(CGuiNode *pgnDecorator) {
  if (CODEGUARD_FAILS(pgnDecorator != nullptr)) return;
  CGuiNode *pgnHost = guiGetNodeParent(pgnDecorator);
  if (pgnHost == nullptr) return;
  // Sorting comes first, so the layout requested next walks the children in their new order.
  guiSortChildren(pgnHost);
  guiInvalidateNodeLayout(pgnHost);
}

SLONG CBaseDecorator::GetPriority(void) { return GUI_DECORATOR_PRIORITY; }
BOOL CBaseDecorator::IsNonClient(void) { return TRUE; }

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IBaseDecorator, IGuiNode, 1)
  MD_END_CLASS()
  MD_CLASS(CBaseDecorator, CGuiNode, 1)
    MD_MEMBER(Box2l, bd_boxPhysical, 1, 0)
  MD_END_CLASS()
}
