/*
 * Answers a node's logical size calculation by growing the proposed size until it covers the
 * visible children. The augment keeps no state of its own: the handler reads the client box from
 * the first message argument and writes the result in place into the second.
 */
#include "gui/augments/layout/holder_augment.h"

#include "core/meta/types/declare.h"
#include "core/meta/types/type_registry.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_layout.h"

namespace {
const char *const DESC = "Desc.HolderAugment";

IDENT Kind(void) { return IDENT::FromText("Augment.Holder"); }
IDENT CalculateLogicalSize(void) { return IDENT::FromText("Message.CalculateLogicalSize"); }

void StartHolderAugment(void) { guiRegisterAugmentType<CHolderAugment, IHolderAugment>(Kind()); }

// Raises the proposed logical size (argument 1) to the extent of the
// visible children within the client box (argument 0).
ULONG OnCalculateLogicalSize(void *, CGuiObject *pgo) {
  // The argument arrives as an untyped pointer with a type descriptor. The descriptor is compared
  // before the cast further down, because a static_cast from void does no check and would read any
  // other object as a box.
  const CMetaPointer mpBox = guiGetArgumentPointer(0);
  if (CODEGUARD_FAILS(mpBox.mp_pvObject != nullptr && mpBox.mp_pdtType != nullptr &&
                      mpBox.mp_pdtType == mdFindDataTypeByName("Box2l"))) {
    return FALSE;
  }
  const CMetaPointer mpSize = guiGetArgumentPointer(1);
  if (CODEGUARD_FAILS(mpSize.mp_pvObject != nullptr && mpSize.mp_pdtType != nullptr &&
                      mpSize.mp_pdtType == mdFindDataTypeByName("Vector2l"))) {
    return FALSE;
  }
  // Tested after both arguments are fetched and before anything is written, so each failing path
  // leaves the proposed size as it came.
  if (CODEGUARD_FAILS(guiArgumentsOk())) return FALSE;
  Vector2l vExtent;
  guiGetChildrenExtent(vExtent, static_cast<CGuiNode *>(pgo), *static_cast<const Box2l *>(mpBox.mp_pvObject));
  // A reference to the sender's own vector: the assignments below are the handler's result.
  Vector2l &vSize = *static_cast<Vector2l *>(mpSize.mp_pvObject);
  // Each axis is raised separately and never lowered. A proposed size of (200, 100) with a
  // children's extent of (150, 300) becomes (200, 300).
  if (vSize.x < vExtent.x) vSize.x = vExtent.x;
  if (vSize.y < vExtent.y) vSize.y = vExtent.y;
  return TRUE;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcHolderAugment, "HolderAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartHolderAugment,
            nullptr)

CHolderAugment::CHolderAugment(void) { goa_idIdentifier = Kind(); }

BOOL CHolderAugment::OnAttachedToNode(CGuiNode *pgn) {
  // The handler ignores its augment argument, but the same pointer is passed again when the
  // subscription is removed on detaching.
  guiSubscribeEvent(pgn, CalculateLogicalSize(), this, &OnCalculateLogicalSize, DESC);
  return TRUE;
}

void CHolderAugment::OnDetachedFromNode(CGuiNode *pgn) {
  guiUnsubscribeEvent(pgn, CalculateLogicalSize(), this, &OnCalculateLogicalSize);
}

IHolderAugment *guiGetHolderAugment(CGuiNode *pgn) { return guiGetNodeAugmentOfKind<IHolderAugment>(pgn, Kind()); }

IHolderAugment *guiAddHolderAugment(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  // A second augment is refused rather than the first one returned; callers that may meet a node
  // with one ask guiGetHolderAugment first.
  if (CODEGUARD_FAILS(guiGetHolderAugment(pgn) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<IHolderAugment>(pgn, Kind());
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IHolderAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CHolderAugment, CGNAugment, 1)
  MD_END_CLASS()
}
