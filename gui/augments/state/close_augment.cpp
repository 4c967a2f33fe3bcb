/*
 * Lets a node be closed by a message. Attaching adds a "Close" action to the node's action stock
 * and subscribes a handler to the close request message, which the action carries as well. The
 * action and any other sender of that message therefore end in the same handler, which tries to
 * close the node.
 */
#include "gui/augments/state/close_augment.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/commands/action_stock_augment.h"
#include "gui/augments/activation/activation_requests.h"
#include "gui/augments/augment_family.h"
#include "gui/core/input/gui_events.h"

namespace {
const char *const DESC = "Desc.CloseAugment";

IDENT Kind(void) { return IDENT::FromText("Augment.Close"); }
IDENT CloseRequest(void) { return IDENT::FromText("Message.CloseRequest"); }

void StartCloseAugment(void) { guiRegisterAugmentType<CCloseAugment, ICloseAugment>(Kind()); }

// Closes the node unless "Message.AllowClose" refuses; a closed node gives
// the activation back after the current dispatch.
ULONG OnCloseRequest(void *, CGuiObject *pgo) {
  if (guiCloseNode(static_cast<CGuiNode *>(pgo), FALSE)) guiRestoreActivation(TRUE);
  // TRUE is returned even when the close was refused; the result does not tell whether the node
  // closed.
  return TRUE;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcCloseAugment, "CloseAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartCloseAugment,
            nullptr)

CCloseAugment::CCloseAugment(void) { goa_idIdentifier = Kind(); }

BOOL CCloseAugment::OnAttachedToNode(CGuiNode *pgn) {
  // Without an action stock only the action is left out; the subscription below is still made, so
  // the node answers close requests.
  IActionStockAugment *pasa = guiAddActionStockAugment(pgn);
  if (pasa != nullptr) {
    IActionStockAugment::AddAction(pasa, "&Close", CloseRequest(), nullptr, IDENT::FromText("Icon.Close_Enabled"),
                                   IDENT::FromText("StockAction.CloseNodeRequest"));
  }
  guiSubscribeEvent(pgn, CloseRequest(), this, &OnCloseRequest, DESC);
  return TRUE;
}

void CCloseAugment::OnDetachedFromNode(CGuiNode *pgn) {
  // Must name the same message, subscriber and handler as the subscription in OnAttachedToNode.
  guiUnsubscribeEvent(pgn, CloseRequest(), this, &OnCloseRequest);
}

ICloseAugment *guiGetCloseAugment(CGuiNode *pgn) { return guiGetNodeAugmentOfKind<ICloseAugment>(pgn, Kind()); }

ICloseAugment *guiAddCloseAugment(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  // A second close augment would subscribe the handler again, so a node that has one is turned
  // down.
  if (CODEGUARD_FAILS(guiGetCloseAugment(pgn) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<ICloseAugment>(pgn, Kind());
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(ICloseAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CCloseAugment, CGNAugment, 1)
  MD_END_CLASS()
}
