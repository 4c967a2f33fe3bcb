/*
 * Gives an object a journal batch holder and keeps the holder's place on the journal's stack in
 * step with the host's activation. Attaching sets the holder's owner and, for a node, subscribes
 * to the activation events. Their handlers end in MakeCurrent, the one place here that pushes and
 * pops. Detaching and destruction go through it too, so the holder is off the stack before it is
 * freed.
 */
#include "gui/augments/state/journaling_augment.h"

#include <cstring>

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/augment_family.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/journal.h"

namespace {
const char *const DESC = "Desc.JournalingAugment";

IDENT Kind(void) { return IDENT::FromText("Augment.Journaling"); }
IDENT ActivateEvent(void) { return IDENT::FromText("Event.Activate"); }
IDENT DeactivateEvent(void) { return IDENT::FromText("Event.Deactivate"); }

void StartJournalingAugment(void) { guiRegisterAugmentType<CJournalingAugment, IJournalingAugment>(Kind()); }

// Null for an object that is no node, which the callers use to choose between node and plain
// object handling.
CGuiNode *NodeOf(CGuiObject *pgo) {
  return guiIsObjectOfType(pgo, mdGetType<CGuiNode>()) ? static_cast<CGuiNode *>(pgo) : nullptr;
}

// "Event.Activate" and "Event.Deactivate" reach a node only for its default
// group.
ULONG OnHostActivate(void *pvAugment, CGuiObject *) {
  static_cast<CJournalingAugment *>(pvAugment)->MakeCurrent(TRUE);
  return FALSE;
}

ULONG OnHostDeactivate(void *pvAugment, CGuiObject *) {
  static_cast<CJournalingAugment *>(pvAugment)->MakeCurrent(FALSE);
  return FALSE;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcJournalingAugment, "JournalingAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartJournalingAugment, nullptr)

CJournalingAugment::CJournalingAugment(void) : ja_pjbhHolder(new CJournalBatchHolder) { goa_idIdentifier = Kind(); }

CJournalingAugment::~CJournalingAugment(void) {
  // A freed holder must never stay current.
  MakeCurrent(FALSE);
  delete ja_pjbhHolder;
  ja_pjbhHolder = nullptr;
}

void CJournalingAugment::MakeCurrent(BOOL bCurrent) {
  // Keeps pushes and pops paired: activating a holder already on the stack does not push it twice,
  // and destruction after a detach does not pop it again.
  if (bCurrent == ja_bCurrent) return;
  ja_bCurrent = bCurrent;
  if (bCurrent) {
    guiPushJournalHolder(ja_pjbhHolder);
  } else {
    guiPopJournalHolder(ja_pjbhHolder);
  }
}

BOOL CJournalingAugment::HandleMessage(IDENT idMessage) {
  if (strcmp(idMessage.GetText(), "Message.PreCommitBatch") != 0) return FALSE;
  CGuiObject *pgoHost = goa_pgoObject;
  // Without a host there is nobody to pass the message to, so it is answered as not handled.
  if (pgoHost == nullptr) return FALSE;
  CGuiNode *pgn = NodeOf(pgoHost);
  if (pgn != nullptr) {
    guiBroadcastMessage(pgn, idMessage, FALSE);
  } else {
    guiSendMessageImpl(pgoHost, idMessage);
  }
  return TRUE;
}

BOOL CJournalingAugment::AttachToObject(CGuiObject *pgoHost) {
  CJournalBatchHolder::SetOwner(ja_pjbhHolder, this);
  CGuiNode *pgn = NodeOf(pgoHost);
  // A host that is no node has no activation events to follow; its holder has an owner, but
  // attaching does not put it on the stack.
  if (pgn == nullptr) return TRUE;
  guiSubscribeEvent(pgn, ActivateEvent(), this, &OnHostActivate, DESC);
  guiSubscribeEvent(pgn, DeactivateEvent(), this, &OnHostDeactivate, DESC);
  // A node that was active before the subscription will not have been heard, so its state is asked
  // for directly.
  IActivationAugment *paa = guiGetActivationAugment(pgn);
  if (paa != nullptr && IActivationAugment::IsActiveInGroup(paa, IDENT())) MakeCurrent(TRUE);
  return TRUE;
}

void CJournalingAugment::DetachFromObject(CGuiObject *pgoHost) {
  CJournalBatchHolder::SetOwner(ja_pjbhHolder, nullptr);
  // Done before the node check, so that the holder leaves the stack whatever kind of host it had.
  MakeCurrent(FALSE);
  CGuiNode *pgn = NodeOf(pgoHost);
  if (pgn == nullptr) return;
  guiUnsubscribeEvent(pgn, ActivateEvent(), this, &OnHostActivate);
  guiUnsubscribeEvent(pgn, DeactivateEvent(), this, &OnHostDeactivate);
}

IJournalingAugment *guiGetJournalingAugment(CGuiObject *pgo) {
  return guiGetObjectAugmentOfKind<IJournalingAugment>(pgo, Kind());
}

IJournalingAugment *guiAddJournalingAugment(CGuiObject *pgo) {
  if (CODEGUARD_FAILS(pgo != nullptr)) return nullptr;
  IJournalingAugment *pja = guiGetJournalingAugment(pgo);
  // An existing augment is the answer and no report, so the history it holds stays.
  if (pja != nullptr) return pja;
  return guiCreateAttachedAugment<IJournalingAugment>(pgo, Kind());
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IJournalingAugment, IGNAugment, 1)
  MD_END_CLASS()
  // The holder is no metadata class: the augment owns it unseen.
  MD_CLASS(CJournalingAugment, CGuiObjectAugment, 1)
  MD_END_CLASS()
}
