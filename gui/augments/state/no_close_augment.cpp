/*
 * Turns a close request on a node into hiding it. Starting the service registers the augment type
 * under its kind, and guiAddNoCloseAugment then creates one on a node. Attaching subscribes
 * OnClose to the node's close event with the augment as receiver, and detaching takes that
 * subscription away. The handler reads nca_bActive on each event, so the behaviour can be switched
 * while the augment stays attached.
 */
#include "gui/augments/state/no_close_augment.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_functions.h"

namespace {
const char *const DESC = "Desc.NoCloseAugment";

IDENT Kind(void) { return IDENT::FromText("Augment.NoClose"); }
IDENT CloseEvent(void) { return IDENT::FromText("Event.Close"); }

void StartNoCloseAugment(void) { guiRegisterAugmentType<CNoCloseAugment, INoCloseAugment>(Kind()); }

// Answering 1 keeps the node open; a node hidden already stays as it is.
ULONG OnClose(void *pvAugment, CGuiObject *pgo) {
  // The cast holds because OnAttachedToNode subscribes with this as the receiver.
  const CNoCloseAugment *pnca = static_cast<const CNoCloseAugment *>(pvAugment);
  if (!pnca->nca_bActive) return 0;
  CGuiNode *pgn = static_cast<CGuiNode *>(pgo);
  if (!guiIsNodeHiddenSelf(pgn)) guiHideNode(pgn);
  return 1;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcNoCloseAugment, "NoCloseAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartNoCloseAugment, nullptr)

CNoCloseAugment::CNoCloseAugment(void) { goa_idIdentifier = Kind(); }

BOOL CNoCloseAugment::OnAttachedToNode(CGuiNode *pgn) {
  guiSubscribeEvent(pgn, CloseEvent(), this, &OnClose, DESC);
  return TRUE;
}

// Names the same event, receiver and handler as the subscription, so OnClose is not left with a
// pointer to a detached augment.
void CNoCloseAugment::OnDetachedFromNode(CGuiNode *pgn) { guiUnsubscribeEvent(pgn, CloseEvent(), this, &OnClose); }

INoCloseAugment *guiGetNoCloseAugment(CGuiNode *pgn) { return guiGetNodeAugmentOfKind<INoCloseAugment>(pgn, Kind()); }

INoCloseAugment *guiAddNoCloseAugment(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  if (CODEGUARD_FAILS(guiGetNoCloseAugment(pgn) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<INoCloseAugment>(pgn, Kind());
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(INoCloseAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CNoCloseAugment, CGNAugment, 1)
    MD_MEMBER(BOOL, nca_bActive, 1, 0)
  MD_END_CLASS()
}
