/*
 * Lets a node keep several icons, each under a slot identifier, and draw them aligned in a draw
 * port. SetIcon fills ia_aihIcons; PaintIcon and GetIconSize find the slot through FindSlot and
 * take the measures from the icon's box. A slot must therefore be set before it is painted or
 * measured.
 */
#include "gui/augments/decorators/icon_augment.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/drawing/gui_icons.h"
#include "platform/gfx/draw_port.h"

namespace {
IDENT Kind(void) { return IDENT::FromText("Augment.Icon"); }

void StartIconAugment(void) { guiRegisterAugmentType<CIconAugment, IIconAugment>(Kind()); }

Vector2l IconSize(IDENT idIcon) {
  // The far edges are exclusive: a box from (10, 4) to (26, 20) gives 16 x 16.
  const Box2l box = guiGetIcon(idIcon).gi_boxRect;
  return {box.x1 - box.x0, box.y1 - box.y0};
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcIconAugment, "IconAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartIconAugment,
            nullptr)

CIconAugment::CIconAugment(void) {
  goa_idIdentifier = Kind();
  ia_aihIcons.SetGrowStep(1);
}

// Null when no entry has the slot. The result points into ia_aihIcons, and callers use it at once
// instead of keeping it.
const CIconHolder *CIconAugment::FindSlot(IDENT idSlot) const {
  for (INDEX i = 0; i < ia_aihIcons.Count(); i++) {
    if (ia_aihIcons[i].ih_idIdentififer == idSlot) return &ia_aihIcons[i];
  }
  return nullptr;
}

void IIconAugment::SetIcon(IIconAugment *pia, IDENT idSlot, IDENT idIcon) {
  CIconAugment *piaImpl = guiAugmentOf<CIconAugment>(pia);
  if (CODEGUARD_FAILS(piaImpl != nullptr)) return;
  // The empty identifier is refused as a slot name; idIcon is stored unchecked.
  if (CODEGUARD_FAILS(idSlot != IDENT())) return;
  CIconHolder &ih = piaImpl->ia_aihIcons.Push();
  ih.ih_idIcon = idIcon;
  ih.ih_idIdentififer = idSlot;
}

void IIconAugment::PaintIcon(IIconAugment *pia, CDrawPort *pdp, const CGNodeAlign &gna, const Vector2l &vPosition,
                             IDENT idSlot) {
  CIconAugment *piaImpl = guiAugmentOf<CIconAugment>(pia);
  if (CODEGUARD_FAILS(piaImpl != nullptr && pdp != nullptr)) return;
  const CIconHolder *pih = piaImpl->FindSlot(idSlot);
  if (CODEGUARD_FAILS(pih != nullptr)) return;
  const SLONG slPortWidth = pdp->dp_pixRight - pdp->dp_pixLeft;
  const SLONG slPortHeight = pdp->dp_pixBottom - pdp->dp_pixTop;
  const Vector2l vSize = IconSize(pih->ih_idIcon);
  // vPosition.x is an inset from the aligned edge, or a shift from the middle. With a port 100
  // wide, an icon 16 wide and x = 4, left gives 4, center 4 + 42 = 46 and right 100 - 4 - 16 = 80.
  // Another alignment value leaves 0.
  SLONG slX = 0;
  switch (gna.gna_gnah) {
    case GNAH_LEFT: slX = vPosition.x; break;
    case GNAH_CENTER: slX = vPosition.x + (slPortWidth - vSize.x) / 2; break;
    case GNAH_RIGHT: slX = slPortWidth - vPosition.x - vSize.x; break;
  }
  // The same rule downwards, where a larger vPosition.y moves a bottom-aligned icon up. An icon
  // taller than the port gets a negative offset when centered.
  SLONG slY = 0;
  switch (gna.gna_gnav) {
    case GNAV_TOP: slY = vPosition.y; break;
    case GNAV_CENTER: slY = vPosition.y + (slPortHeight - vSize.y) / 2; break;
    case GNAV_BOTTOM: slY = slPortHeight - vPosition.y - vSize.y; break;
  }
  guiDrawIcon(pdp, slX, slY, pih->ih_idIcon);
}

Vector2l IIconAugment::GetIconSize(IIconAugment *pia, IDENT idSlot) {
  CIconAugment *piaImpl = guiAugmentOf<CIconAugment>(pia);
  // A bad handle answers -1 x -1 and an unknown slot 0 x 0, so a caller can tell them apart.
  if (CODEGUARD_FAILS(piaImpl != nullptr)) return {-1, -1};
  const CIconHolder *pih = piaImpl->FindSlot(idSlot);
  if (CODEGUARD_FAILS(pih != nullptr)) return {0, 0};
  return IconSize(pih->ih_idIcon);
}

IIconAugment *guiGetIconAugment(CGuiNode *pgn) { return guiGetNodeAugmentOfKind<IIconAugment>(pgn, Kind()); }

IIconAugment *guiAddIconAugment(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  if (CODEGUARD_FAILS(guiGetIconAugment(pgn) == nullptr)) return nullptr;
  // The new augment has no slots, so SetIcon has to follow before anything can be painted.
  return guiCreateAttachedAugment<IIconAugment>(pgn, Kind());
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CIconHolder, 1)
    MD_MEMBER(IDENT, ih_idIcon, 1, 0)
    MD_MEMBER(IDENT, ih_idIdentififer, 2, 0)
  MD_END_CLASS()
  MD_CLASS(IIconAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CIconAugment, CGNAugment, 1)
    MD_MEMBER(CStaticStackArray<CIconHolder>, ia_aihIcons, 1, 0)
  MD_END_CLASS()
}
