/*
 * Hides a node on the enter message and shows it on the leave message, while a flag in the augment
 * remembers whether the hiding was done here. The process-wide state is only a stored value:
 * setting it sends no message, and the augment reads it just once, on attaching. Whoever switches
 * the mode therefore has to both set the state and send the messages.
 */
#include "gui/augments/layout/full_screen_augment.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/scheduled_actions.h"

namespace {
const char *const DESC = "Desc.FullScreenAugment";

IDENT Kind(void) { return IDENT::FromText("Augment.FullScreen"); }
IDENT EnterMessage(void) { return IDENT::FromText("Message.EnterFullScreen"); }
IDENT LeaveMessage(void) { return IDENT::FromText("Message.LeaveFullScreen"); }

// The local static is set up on the first call and returned by reference, so the getter, the
// setter and the attach code share one variable.
BOOL &FullScreenState(void) {
  static BOOL bFullScreen = FALSE;
  return bFullScreen;
}

void StartFullScreenAugment(void) { guiRegisterAugmentType<CFullScreenAugment, IFullScreenAugment>(Kind()); }

ULONG OnEnterFullScreen(void *pvAugment, CGuiObject *) {
  CFullScreenAugment *pfsa = static_cast<CFullScreenAugment *>(pvAugment);
  CGuiNode *pgn = pfsa->gna_pgnNode;
  // A node that is already hidden is not marked, which is how the leave handler knows to keep it
  // hidden. A repeated enter message changes nothing either: the node is hidden by then and its
  // mark stays.
  if (pgn != nullptr && !guiIsNodeHiddenSelf(pgn)) {
    guiHideNode(pgn);
    pfsa->fsa_bHidden = TRUE;
  }
  return TRUE;
}

ULONG OnLeaveFullScreen(void *pvAugment, CGuiObject *) {
  CFullScreenAugment *pfsa = static_cast<CFullScreenAugment *>(pvAugment);
  CGuiNode *pgn = pfsa->gna_pgnNode;
  if (pgn != nullptr && guiIsNodeHiddenSelf(pgn)) {
    if (pfsa->fsa_bHidden) guiShowNode(pgn);
    // Cleared so that the mark covers one mode only: if other code hides the node later, the next
    // enter message does not mark it and the next leave message does not show it.
    pfsa->fsa_bHidden = FALSE;
  }
  return TRUE;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcFullScreenAugment, "FullScreenAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartFullScreenAugment, nullptr)

CFullScreenAugment::CFullScreenAugment(void) { goa_idIdentifier = Kind(); }

BOOL CFullScreenAugment::OnAttachedToNode(CGuiNode *pgn) {
  guiSubscribeEvent(pgn, EnterMessage(), this, &OnEnterFullScreen, DESC);
  guiSubscribeEvent(pgn, LeaveMessage(), this, &OnLeaveFullScreen, DESC);
  // The subscription above must exist by the time this message arrives, as OnEnterFullScreen does
  // the hiding and sets the mark.
  if (FullScreenState()) guiScheduleMessage(pgn, EnterMessage(), nullptr, SAO_AFTER);
  return TRUE;
}

void CFullScreenAugment::OnDetachedFromNode(CGuiNode *pgn) {
  guiUnsubscribeEvent(pgn, EnterMessage(), this, &OnEnterFullScreen);
  guiUnsubscribeEvent(pgn, LeaveMessage(), this, &OnLeaveFullScreen);
}

IFullScreenAugment *guiGetFullScreenAugment(CGuiNode *pgn) {
  return guiGetNodeAugmentOfKind<IFullScreenAugment>(pgn, Kind());
}

IFullScreenAugment *guiAddFullScreenAugment(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  if (CODEGUARD_FAILS(guiGetFullScreenAugment(pgn) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<IFullScreenAugment>(pgn, Kind());
}

BOOL guiIsFullScreenState(void) { return FullScreenState(); }
void guiSetFullScreenState(BOOL bFullScreen) { FullScreenState() = bFullScreen; }

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IFullScreenAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CFullScreenAugment, CGNAugment, 1)
    MD_MEMBER(BOOL, fsa_bHidden, 1, 0)
  MD_END_CLASS()
}
