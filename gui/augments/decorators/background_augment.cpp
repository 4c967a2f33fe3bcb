/*
 * Keeps a node's background as two identifiers, image and colour, and paints it into a draw port
 * on request. Each setter fills one, empties the other and invalidates the node; PaintBackground
 * then reads whichever is set. The service's start function registers the pair of types under the
 * kind by which the get and add functions look them up.
 */
#include "gui/augments/decorators/background_augment.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/drawing/gui_icons.h"
#include "platform/gfx/draw_port.h"

namespace {
// The image is drawn as it is, unmodulated.
constexpr COLOR OPAQUE_WHITE = 0xFFFFFFFF;

IDENT Kind(void) { return IDENT::FromText("Augment.Background"); }

void StartBackgroundAugment(void) { guiRegisterAugmentType<CBackgroundAugment, IBackgroundAugment>(Kind()); }
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcBackgroundAugment, "BackgroundAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartBackgroundAugment, nullptr)

CBackgroundAugment::CBackgroundAugment(void) { goa_idIdentifier = Kind(); }

void IBackgroundAugment::SetColor(IBackgroundAugment *pba, IDENT idColor) {
  CBackgroundAugment *pbaImpl = guiAugmentOf<CBackgroundAugment>(pba);
  if (CODEGUARD_FAILS(pbaImpl != nullptr)) return;
  // An equal colour alone is not enough to skip the work: a stored image would still win in
  // painting and has to be cleared first.
  if (pbaImpl->ba_idImage == IDENT() && pbaImpl->ba_idColor == idColor) return;
  pbaImpl->ba_idColor = idColor;
  // With an empty colour passed in, both identifiers end up empty and nothing is painted.
  pbaImpl->ba_idImage = IDENT();
  if (pbaImpl->gna_pgnNode != nullptr) guiInvalidateNodeImpl(pbaImpl->gna_pgnNode);
}

void IBackgroundAugment::SetImage(IBackgroundAugment *pba, IDENT idImage) {
  CBackgroundAugment *pbaImpl = guiAugmentOf<CBackgroundAugment>(pba);
  if (CODEGUARD_FAILS(pbaImpl != nullptr)) return;
  if (pbaImpl->ba_idColor == IDENT() && pbaImpl->ba_idImage == idImage) return;
  pbaImpl->ba_idImage = idImage;
  pbaImpl->ba_idColor = IDENT();
  // An augment without a node has nothing to repaint; it just keeps the value for later painting.
  if (pbaImpl->gna_pgnNode != nullptr) guiInvalidateNodeImpl(pbaImpl->gna_pgnNode);
}

void IBackgroundAugment::PaintBackground(IBackgroundAugment *pba, CDrawPort *pdp) {
  CBackgroundAugment *pbaImpl = guiAugmentOf<CBackgroundAugment>(pba);
  if (CODEGUARD_FAILS(pbaImpl != nullptr && pdp != nullptr)) return;
  if (pbaImpl->ba_idImage != IDENT()) {
    const GuiIcon gi = guiGetIcon(pbaImpl->ba_idImage);
    // Width and height stretch independently, so the image's proportions are not kept: a 16 by 16
    // icon in a 200 by 50 port fills all of it.
    guiDrawTextureRect(pdp, gi, {0, 0, pdp->GetWidth(), pdp->GetHeight()}, gi.gi_boxRect, OPAQUE_WHITE);
  } else if (pbaImpl->ba_idColor != IDENT()) {
    guiFillBox(pdp, pbaImpl->ba_idColor, nullptr);
  }
}

IBackgroundAugment *guiGetBackgroundAugment(CGuiNode *pgn) {
  return guiGetNodeAugmentOfKind<IBackgroundAugment>(pgn, Kind());
}

IBackgroundAugment *guiAddBackgroundAugment(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  if (CODEGUARD_FAILS(guiGetBackgroundAugment(pgn) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<IBackgroundAugment>(pgn, Kind());
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IBackgroundAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CBackgroundAugment, CGNAugment, 1)
    MD_MEMBER(IDENT, ba_idImage, 1, 0)
    MD_MEMBER(IDENT, ba_idColor, 2, 0)
  MD_END_CLASS()
}
