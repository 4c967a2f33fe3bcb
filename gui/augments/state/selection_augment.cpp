/*
 * Keeps the list of groups a node is selected in and tells the node about changes to it. The
 * static handle functions resolve the implementation and pass on to Select and Deselect, which
 * edit the list first and then, when there is a node, send a message and invalidate it. Hover
 * selection drives the same two methods for the default group. Its two subscriptions are made by
 * EnableAutoSelect and dropped on detach, with sa_bAutoSelect recording whether they exist.
 */
#include "gui/augments/state/selection_augment.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"

namespace {
const char *const DESC = "Desc.SelectionAugment";

IDENT Kind(void) { return IDENT::FromText("Augment.Selection"); }
IDENT DefaultGroup(void) { return IDENT::FromText("SelectionGroup.Default"); }
IDENT HoverGained(void) { return IDENT::FromText("Message.HoverStatusGained"); }
IDENT HoverLost(void) { return IDENT::FromText("Message.HoverStatusLost"); }

void StartSelectionAugment(void) { guiRegisterAugmentType<CSelectionAugment, ISelectionAugment>(Kind()); }

// The group name travels as a pushed argument, so the push and the pop must bracket the send; a
// handler reads it while guiSendMessage runs.
void SendGroupMessage(CGuiNode *pgn, const char *strMessage, IDENT idGroup) {
  guiPushArguments();
  guiPushArgumentString(idGroup.GetText());
  guiSendMessage(pgn, IDENT::FromText(strMessage));
  guiPopArguments();
}

ULONG OnHoverGained(void *pvReceiver, CGuiObject *) {
  CSelectionAugment *psa = static_cast<CSelectionAugment *>(pvReceiver);
  // The node may already be in the default group through SelectInGroup; without this test Select
  // would report a duplicate.
  if (psa->FindGroup(DefaultGroup()) < 0) psa->Select(DefaultGroup());
  return 1;
}

ULONG OnHoverLost(void *pvReceiver, CGuiObject *) {
  CSelectionAugment *psa = static_cast<CSelectionAugment *>(pvReceiver);
  // The group may have been left by other means during the hover, which Deselect would report.
  if (psa->FindGroup(DefaultGroup()) >= 0) psa->Deselect(DefaultGroup());
  return 1;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcSelectionAugment, "SelectionAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartSelectionAugment, nullptr)

CSelectionAugment::CSelectionAugment(void) {
  goa_idIdentifier = Kind();
  sa_aidGroupSelected.SetGrowStep(16);
}

void CSelectionAugment::OnDetachedFromNode(CGuiNode *pgn) {
  // Without hover selection there is no subscription to remove.
  if (!sa_bAutoSelect) return;
  guiUnsubscribeEvent(pgn, HoverGained(), this, &OnHoverGained);
  guiUnsubscribeEvent(pgn, HoverLost(), this, &OnHoverLost);
  // Clearing the flag lets EnableAutoSelect subscribe again; left TRUE, it would report the next
  // call as a repeat.
  sa_bAutoSelect = FALSE;
}

// Linear search answering the slot, or -1 when the group is absent. The slot holds only until the
// next Deselect, which may move the last entry.
INDEX CSelectionAugment::FindGroup(IDENT idGroup) const {
  for (INDEX i = 0; i < sa_aidGroupSelected.Count(); i++) {
    if (sa_aidGroupSelected[i] == idGroup) return i;
  }
  return -1;
}

void CSelectionAugment::Select(IDENT idGroup) {
  if (CODEGUARD_FAILS(FindGroup(idGroup) < 0)) return;
  // The list changes before the message goes out, so a handler that asks for the selection sees
  // the new group.
  sa_aidGroupSelected.Push(idGroup);
  CGuiNode *pgn = gna_pgnNode;
  if (pgn == nullptr) return;
  SendGroupMessage(pgn, "Message.NodeSelected", idGroup);
  guiInvalidateNodeImpl(pgn);
}

void CSelectionAugment::Deselect(IDENT idGroup) {
  const INDEX i = FindGroup(idGroup);
  if (CODEGUARD_FAILS(i >= 0)) return;
  const INDEX iLast = sa_aidGroupSelected.Count() - 1;
  // The last entry fills the gap, so order is not kept: removing A from A, B, C copies C to slot 0
  // and drops the count from 3 to 2, leaving C, B. When the group is itself the last entry it is
  // copied onto itself and then cut off.
  sa_aidGroupSelected[i] = sa_aidGroupSelected[iLast];
  sa_aidGroupSelected.ssa_ctUsed--;
  CGuiNode *pgn = gna_pgnNode;
  if (pgn == nullptr) return;
  SendGroupMessage(pgn, "Message.NodeDeselected", idGroup);
  guiInvalidateNodeImpl(pgn);
}

BOOL ISelectionAugment::IsSelected(ISelectionAugment *psa) {
  CSelectionAugment *psaImpl = guiAugmentOf<CSelectionAugment>(psa);
  if (CODEGUARD_FAILS(psaImpl != nullptr)) return FALSE;
  return psaImpl->sa_aidGroupSelected.Count() > 0;
}

INDEX ISelectionAugment::GetGroupCount(ISelectionAugment *psa) {
  CSelectionAugment *psaImpl = guiAugmentOf<CSelectionAugment>(psa);
  if (CODEGUARD_FAILS(psaImpl != nullptr)) return 0;
  return psaImpl->sa_aidGroupSelected.Count();
}

BOOL ISelectionAugment::IsSelectedInGroup(ISelectionAugment *psa, IDENT idGroup) {
  CSelectionAugment *psaImpl = guiAugmentOf<CSelectionAugment>(psa);
  if (CODEGUARD_FAILS(psaImpl != nullptr)) return FALSE;
  return psaImpl->FindGroup(idGroup) >= 0;
}

void ISelectionAugment::SelectInGroup(ISelectionAugment *psa, IDENT idGroup) {
  CSelectionAugment *psaImpl = guiAugmentOf<CSelectionAugment>(psa);
  if (CODEGUARD_FAILS(psaImpl != nullptr)) return;
  psaImpl->Select(idGroup);
}

void ISelectionAugment::DeselectInGroup(ISelectionAugment *psa, IDENT idGroup) {
  CSelectionAugment *psaImpl = guiAugmentOf<CSelectionAugment>(psa);
  if (CODEGUARD_FAILS(psaImpl != nullptr)) return;
  psaImpl->Deselect(idGroup);
}

void ISelectionAugment::EnableAutoSelect(ISelectionAugment *psa) {
  CSelectionAugment *psaImpl = guiAugmentOf<CSelectionAugment>(psa);
  if (CODEGUARD_FAILS(psaImpl != nullptr)) return;
  if (CODEGUARD_FAILS(!psaImpl->sa_bAutoSelect)) return;
  CGuiNode *pgn = psaImpl->GetNode();
  // Returns with the flag still FALSE, so the call can be repeated once there is a node.
  if (pgn == nullptr) return;
  guiSubscribeEvent(pgn, HoverGained(), psaImpl, &OnHoverGained, DESC);
  guiSubscribeEvent(pgn, HoverLost(), psaImpl, &OnHoverLost, DESC);
  psaImpl->sa_bAutoSelect = TRUE;
}

ISelectionAugment *guiGetSelectionAugment(CGuiNode *pgn) {
  return guiGetNodeAugmentOfKind<ISelectionAugment>(pgn, Kind());
}

ISelectionAugment *guiAddSelectionAugment(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  if (CODEGUARD_FAILS(guiGetSelectionAugment(pgn) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<ISelectionAugment>(pgn, Kind());
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(ISelectionAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CSelectionAugment, CGNAugment, 1)
    MD_MEMBER(BOOL, sa_bAutoSelect, 1, 0)
    MD_MEMBER(CStaticStackArray<IDENT>, sa_aidGroupSelected, 2, 0)
  MD_END_CLASS()
}
