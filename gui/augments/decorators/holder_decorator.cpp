/*
 * Implements a strip along one side of a host node. Side and thickness are the shared state:
 * ApplyStripPlacement turns them into the decorator's own placement, and AdjustParentClientBox
 * takes the same strip off the host's client box, so both must work from the same two values. The
 * setters store a real change first and then place the strip or repaint.
 */
#include "gui/augments/decorators/holder_decorator.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/layout/holder_augment.h"
#include "gui/core/drawing/cursor_augment.h"
#include "gui/core/drawing/gui_draw.h"

namespace {
IDENT Kind(void) { return IDENT::FromText("Decorator.Holder"); }

// Gives each new holder its holder augment, which sizes it to its contents, and an arrow cursor.
void BeginHolderCreation(IDENT, IGuiObject *pgoi) {
  CGuiNode *pgn = guiGetNode(pgoi);
  guiAddHolderAugment(pgn);
  guiAddCursorAugment(pgn, IDENT::FromText("Cursor.Arrow"));
}

void StartHolderDecorator(void) {
  guiRegisterNodeKind<CHolderDecorator, IHolderDecorator>(Kind(), &BeginHolderCreation);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcHolderDecorator, "HolderDecorator", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartHolderDecorator, nullptr)

void CHolderDecorator::ApplyStripPlacement(void) {
  CGNodeRect rc;
  // When no placement results for the current side and size, rc is not applied and the node stays
  // where it was.
  if (guiGetStripPlacement(hd_gns, hd_slSize, rc)) guiApplyNodePlacement(this, rc);
}

void CHolderDecorator::AdjustParentClientBox(Box2l &boxClient) {
  // The base class adjusts the box first, so the strip is cut from what it leaves over.
  CBaseDecorator::AdjustParentClientBox(boxClient);
  guiTakeStrip(boxClient, hd_gns, hd_slSize);
}

BOOL CHolderDecorator::PaintContent(CDrawPort *pdpClient) {
  // The result tells whether anything was drawn: FALSE without a colour, TRUE after a fill.
  if (hd_idBackColor == IDENT()) return FALSE;
  guiFillBox(pdpClient, hd_idBackColor, nullptr);
  return TRUE;
}

void IHolderDecorator::SetSide(IHolderDecorator *phdi, GNodeSide gns) {
  CHolderDecorator *phd = guiGetTypedImpl<CHolderDecorator>(phdi);
  if (CODEGUARD_FAILS(phd != nullptr)) return;
  if (phd->hd_gns == gns) return;
  phd->hd_gns = gns;
  phd->ApplyStripPlacement();
}

void IHolderDecorator::SetSize(IHolderDecorator *phdi, SLONG slSize) {
  CHolderDecorator *phd = guiGetTypedImpl<CHolderDecorator>(phdi);
  if (CODEGUARD_FAILS(phd != nullptr)) return;
  // Zero is allowed. A new decorator holds -1, so even a first SetSize of 0 counts as a change and
  // runs the placement.
  if (CODEGUARD_FAILS(slSize >= 0)) return;
  if (phd->hd_slSize == slSize) return;
  phd->hd_slSize = slSize;
  phd->ApplyStripPlacement();
}

void IHolderDecorator::SetBackColor(IHolderDecorator *phdi, IDENT idColor) {
  CHolderDecorator *phd = guiGetTypedImpl<CHolderDecorator>(phdi);
  if (CODEGUARD_FAILS(phd != nullptr)) return;
  if (phd->hd_idBackColor == idColor) return;
  phd->hd_idBackColor = idColor;
  // The colour has no part in the geometry, so a repaint is enough and the placement is left
  // alone.
  guiInvalidateNodeImpl(phd);
}

GNodeSide IHolderDecorator::GetSide(IHolderDecorator *phdi) {
  CHolderDecorator *phd = guiGetTypedImpl<CHolderDecorator>(phdi);
  // A decorator whose side was not set yet also answers -1, so callers cannot tell the two cases
  // apart.
  if (CODEGUARD_FAILS(phd != nullptr)) return GNodeSide(-1);
  return phd->hd_gns;
}

SLONG IHolderDecorator::GetSize(IHolderDecorator *phdi) {
  CHolderDecorator *phd = guiGetTypedImpl<CHolderDecorator>(phdi);
  if (CODEGUARD_FAILS(phd != nullptr)) return 0;
  return phd->hd_slSize;
}

IHolderDecorator *guiCreateHolderDecorator(CGuiNode *pgnParent, GNodeSide gns, SLONG slSize, IDENT idIdentifier) {
  // SetSide runs while the thickness is still -1; the SetSize after it places the strip again with
  // both values known. A negative slSize is refused there and leaves the -1.
  return guiCreateNodeOfKind<IHolderDecorator>(pgnParent, Kind(), [&](IHolderDecorator *phdi, CGuiNode *pgn) {
    guiSetNodeIdentifier(pgn, idIdentifier);
    IHolderDecorator::SetSide(phdi, gns);
    IHolderDecorator::SetSize(phdi, slSize);
  });
}

IHolderDecorator *guiGetHolderDecorator(CGuiNode *pgn, IDENT idIdentifier, ULONG ulFlags) {
  return guiFindChildOfKind<IHolderDecorator>(pgn, idIdentifier, ulFlags);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IHolderDecorator, IBaseDecorator, 1)
  MD_END_CLASS()
  MD_CLASS(CHolderDecorator, CBaseDecorator, 1)
    MD_MEMBER(SLONG, hd_slSize, 1, 0)
    MD_MEMBER(GNodeSide, hd_gns, 2, 0)
    MD_MEMBER(IDENT, hd_idBackColor, 3, 0)
  MD_END_CLASS()
}
