/*
 * Compares a node's logical size with the last recorded one whenever the node is resized, and
 * reports a difference in two steps. The resize handler records the new size and schedules an
 * internal message; the handler of that message sends the public one if the node is not hidden.
 * Listeners thus run outside the resize dispatch.
 */
#include "gui/augments/layout/logical_tracker_augment.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/scheduled_actions.h"

namespace {
const char *const DESC = "Desc.LogicalTrackerAugment";

IDENT Kind(void) { return IDENT::FromText("Augment.LogicalTracker"); }
IDENT Resized(void) { return IDENT::FromText("Event.Resized"); }
IDENT ChangedInternal(void) { return IDENT::FromText("Message.LogicalSizeChanged_internal"); }

void StartLogicalTrackerAugment(void) {
  guiRegisterAugmentType<CLogicalTrackerAugment, ILogicalTrackerAugment>(Kind());
}

// A changed size is told after the current dispatch, when the layout that
// changed it is done.
ULONG OnResized(void *pvTracker, CGuiObject *pgo) {
  CLogicalTrackerAugment *plta = static_cast<CLogicalTrackerAugment *>(pvTracker);
  CGuiNode *pgn = static_cast<CGuiNode *>(pgo);
  Vector2l vLogical;
  guiGetNodeLogicalSize(vLogical, pgn);
  // A difference on one axis is enough. The record starts at (0, 0), so a first resize to (300,
  // 200) is reported, a second one with the same logical size is not, and one to (300, 250) is
  // again.
  if (vLogical.x != plta->lta_vLastLogicalSize.x || vLogical.y != plta->lta_vLastLogicalSize.y) {
    // Recorded before the message is delivered, so another resize event with the same size in the
    // meantime does not schedule a second message.
    plta->lta_vLastLogicalSize = vLogical;
    guiScheduleMessage(pgn, ChangedInternal(), nullptr, SAO_AFTER);
  }
  return TRUE;
}

ULONG OnLogicalSizeChangedInternal(void *, CGuiObject *pgo) {
  CGuiNode *pgn = static_cast<CGuiNode *>(pgo);
  // Tested on delivery, not when the message was scheduled, so a node hidden in between gets no
  // notice. As the size is already recorded, a later resize has to bring a different size before a
  // notice is scheduled again.
  if (guiIsNodeHidden(pgn)) return FALSE;
  // The message carries no size; a listener has to ask the node for it.
  guiSendMessage(pgn, IDENT::FromText("Message.LogicalSizeChanged"));
  return TRUE;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcLogicalTrackerAugment, "LogicalTrackerAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartLogicalTrackerAugment, nullptr)

CLogicalTrackerAugment::CLogicalTrackerAugment(void) { goa_idIdentifier = Kind(); }

BOOL CLogicalTrackerAugment::OnAttachedToNode(CGuiNode *pgn) {
  guiSubscribeEvent(pgn, Resized(), this, &OnResized, DESC);
  // Needed as well as the resize subscription: this handler turns the scheduled internal message
  // into the public one.
  guiSubscribeEvent(pgn, ChangedInternal(), this, &OnLogicalSizeChangedInternal, DESC);
  return TRUE;
}

void CLogicalTrackerAugment::OnDetachedFromNode(CGuiNode *pgn) {
  guiUnsubscribeEvent(pgn, Resized(), this, &OnResized);
  guiUnsubscribeEvent(pgn, ChangedInternal(), this, &OnLogicalSizeChangedInternal);
}

ILogicalTrackerAugment *guiGetLogicalTrackerAugment(CGuiNode *pgn) {
  return guiGetNodeAugmentOfKind<ILogicalTrackerAugment>(pgn, Kind());
}

ILogicalTrackerAugment *guiAddLogicalTrackerAugment(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  if (CODEGUARD_FAILS(guiGetLogicalTrackerAugment(pgn) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<ILogicalTrackerAugment>(pgn, Kind());
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(ILogicalTrackerAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CLogicalTrackerAugment, CGNAugment, 1)
    MD_MEMBER(Vector2l, lta_vLastLogicalSize, 1, 0)
  MD_END_CLASS()
}
