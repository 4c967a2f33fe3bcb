/*
 * Keeps a list of key records per augment and turns a fresh key press into a message to the first
 * matching node that accepts it. Records enter through Add and leave through Remove; with
 * infiltration on, both calls repeat on the nearest augment above, and so on upwards for as long
 * as each augment on the way has it on too. HandleKey reads only its own augment's list, so a
 * parent answers for a child's keys solely through those copies. The static interface methods
 * check the handle and forward to the implementing class.
 */
#include "gui/augments/commands/accelerator_augment.h"

#include "core/handles/handles.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/augments/state/locker_augment.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/input/gui_input.h"

namespace {
const char *const DESC = "Desc.AcceleratorAugment";

IDENT Kind(void) { return IDENT::FromText("Augment.Accelerator"); }
IDENT Terminate(void) { return IDENT::FromText("Event.Terminate"); }
IDENT InfiltrationGroup(void) { return IDENT::FromText("AccelerationGroup.AcceleratorInfiltration"); }

void StartAcceleratorAugment(void) { guiRegisterAugmentType<CAcceleratorAugment, IAcceleratorAugment>(Kind()); }

CAcceleratorAugment *AugmentOf(IAcceleratorAugment *paa) { return guiAugmentOf<CAcceleratorAugment>(paa); }

// The augment of the nearest node above this one's.
CAcceleratorAugment *AugmentAbove(CAcceleratorAugment *paa) {
  return AugmentOf(guiFindAcceleratorAugmentUp(static_cast<IAcceleratorAugment *>(guiGetAugmentInterface(paa))));
}

// The empty group makes Remove drop the ending node's records whatever group they were added
// under.
ULONG OnNodeTerminate(void *pvAugment, CGuiObject *pgo) {
  static_cast<CAcceleratorAugment *>(pvAugment)->Remove(static_cast<CGuiNode *>(pgo), IDENT());
  return TRUE;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcAcceleratorAugment, "AcceleratorAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartAcceleratorAugment, nullptr)

CAcceleratorAugment::CAcceleratorAugment(void) {
  goa_idIdentifier = Kind();
  aa_anaAccelerators.SetGrowStep(1);
}

BOOL CAcceleratorAugment::OnAttachedToNode(CGuiNode *pgn) {
  // The subscription holds a bare pointer to this augment, so OnDetachedFromNode has to withdraw
  // it with the same event, pointer and callback.
  guiSubscribeEvent(pgn, Terminate(), this, &OnNodeTerminate, DESC);
  return TRUE;
}

void CAcceleratorAugment::OnDetachedFromNode(CGuiNode *pgn) {
  guiUnsubscribeEvent(pgn, Terminate(), this, &OnNodeTerminate);
}

// Does not look for duplicates: adding the same key twice gives two records. The copy for the
// augment above gains this augment's infiltration states, so with the defaults a plain key (states
// 0) is stored there as 0x40000000. The copy also trades its own group for the infiltration group.
void CAcceleratorAugment::Add(CGuiNode *pgn, INDEX iKey, ULONG ulKeyStates, IDENT idGroup) {
  CNodeAccelerator &na = aa_anaAccelerators.Push();
  na.na_iKID = iKey;
  na.na_ulKeyStates = ulKeyStates;
  na.na_idGroup = idGroup;
  na.na_hgnNode = hdlPointerToHandle(pgn);
  if (!aa_bInfiltrateInParent) return;
  CAcceleratorAugment *paaAbove = AugmentAbove(this);
  if (paaAbove != nullptr) paaAbove->Add(pgn, iKey, ulKeyStates | aa_ulInfiltrateKeyStates, InfiltrationGroup());
}

void CAcceleratorAugment::Remove(CGuiNode *pgn, IDENT idGroup) {
  const ULONG hgn = hdlPointerToHandle(pgn);
  // Runs backwards so that RemoveAt shifts only records already visited; an empty list starts at
  // -1 and skips the loop.
  for (INDEX i = aa_anaAccelerators.Count() - 1; i >= 0; i--) {
    const CNodeAccelerator &na = aa_anaAccelerators[i];
    if (na.na_hgnNode == hgn && (idGroup == IDENT() || na.na_idGroup == idGroup)) aa_anaAccelerators.RemoveAt(i);
  }
  if (!aa_bInfiltrateInParent) return;
  CAcceleratorAugment *paaAbove = AugmentAbove(this);
  // Copies above carry the infiltration group instead of the caller's, so they can only be found
  // by that one. Records the node has there under other groups stay.
  if (paaAbove != nullptr) paaAbove->Remove(pgn, InfiltrationGroup());
}

BOOL CAcceleratorAugment::HandleKey(KeyboardEventType ket, INDEX iKey, BOOL bRepeat) {
  const ULONG ulHeld = guiGetModifierKeys();
  // Auto-repeat is dropped, so holding a key down accelerates once.
  if (ket != KET_KEY_PRESS || bRepeat) return FALSE;
  const IDENT idAccelerate = IDENT::FromText("Message.Accelerate");
  // The first pass wants the held modifiers to equal the record's; the second is looser. Finishing
  // the exact pass over the whole list first lets a precise match win over a loose one that was
  // added earlier.
  for (INDEX iPass = 0; iPass < 2; iPass++) {
    const BOOL bExact = iPass == 0;
    // Forbidden states rule out only the loose pass. With the default mask 0x1E000000, holding
    // 0x02000000 ends the search here, though an exact match was still possible before.
    if (!bExact && (ulHeld & aa_ulForbidenKeyStates) != 0) break;
    // By index, each record copied: a node's answer may add or remove
    // accelerators.
    for (INDEX i = 0; i < aa_anaAccelerators.Count(); i++) {
      const CNodeAccelerator na = aa_anaAccelerators[i];
      if (na.na_iKID != iKey) continue;
      const ULONG ulStates = na.na_bForcedKeys ? na.na_ulKeyStates : (na.na_ulKeyStates | aa_ulRequiredKeyStates);
      // In the loose pass one shared bit is enough, and a record without states matches whatever
      // is held. For example, states 0x40000000 with 0x60000000 held fail the exact test but pass
      // this one.
      const BOOL bMatch = bExact ? ulStates == ulHeld : (ulStates == 0 || (ulStates & ulHeld) != 0);
      if (!bMatch) continue;
      // A node that is gone never takes a key.
      CGuiNode *pgn = static_cast<CGuiNode *>(hdlHandleToPointer(na.na_hgnNode));
      if (pgn == nullptr || guiIsNodeLocked(pgn) || guiIsNodeHidden(pgn)) continue;
      // A node that answers FALSE leaves the press to later records. An exact match also meets the
      // loose test, so the same node may be asked again in the second pass.
      if (guiSendMessage(pgn, idAccelerate)) return TRUE;
    }
  }
  return FALSE;
}

void IAcceleratorAugment::AddAccelerator(IAcceleratorAugment *paa, CGuiNode *pgn, INDEX iKey, ULONG ulKeyStates,
                                         IDENT idGroup) {
  CAcceleratorAugment *paaImpl = AugmentOf(paa);
  if (CODEGUARD_FAILS(paaImpl != nullptr)) return;
  paaImpl->Add(pgn, iKey, ulKeyStates, idGroup);
}

void IAcceleratorAugment::RemoveAccelerators(IAcceleratorAugment *paa, CGuiNode *pgn, IDENT idGroup) {
  CAcceleratorAugment *paaImpl = AugmentOf(paa);
  if (CODEGUARD_FAILS(paaImpl != nullptr)) return;
  paaImpl->Remove(pgn, idGroup);
}

void IAcceleratorAugment::SetInfiltrateInParent(IAcceleratorAugment *paa, BOOL bInfiltrate) {
  CAcceleratorAugment *paaImpl = AugmentOf(paa);
  if (CODEGUARD_FAILS(paaImpl != nullptr)) return;
  paaImpl->aa_bInfiltrateInParent = bInfiltrate;
}

BOOL IAcceleratorAugment::HandleKeyEvent(IAcceleratorAugment *paa, KeyboardEventType ket, INDEX iKey, BOOL bRepeat) {
  CAcceleratorAugment *paaImpl = AugmentOf(paa);
  if (CODEGUARD_FAILS(paaImpl != nullptr)) return FALSE;
  return paaImpl->HandleKey(ket, iKey, bRepeat);
}

IAcceleratorAugment *guiGetAcceleratorAugment(CGuiNode *pgn) {
  return guiGetNodeAugmentOfKind<IAcceleratorAugment>(pgn, Kind());
}

// The walk starts at the parent, so an augment never finds itself; one that is not attached to a
// node gets null without a report.
IAcceleratorAugment *guiFindAcceleratorAugmentUp(IAcceleratorAugment *paa) {
  CAcceleratorAugment *paaImpl = AugmentOf(paa);
  if (CODEGUARD_FAILS(paaImpl != nullptr)) return nullptr;
  if (paaImpl->gna_pgnNode == nullptr) return nullptr;
  for (CGuiNode *pgn = guiGetNodeParent(paaImpl->gna_pgnNode); pgn != nullptr; pgn = guiGetNodeParent(pgn)) {
    if (guiFindNodeAugment(pgn, Kind()) == nullptr) continue;
    IAcceleratorAugment *paaAbove = guiGetAcceleratorAugment(pgn);
    // An augment of that identifier but another class: not one to add to.
    if (CODEGUARD_FAILS(paaAbove != nullptr)) return nullptr;
    return paaAbove;
  }
  return nullptr;
}

IAcceleratorAugment *guiAddAcceleratorAugment(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  if (CODEGUARD_FAILS(guiGetAcceleratorAugment(pgn) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<IAcceleratorAugment>(pgn, Kind());
}

MD_DECLARATIONS(DovuvaDuz) {
  // The node handle is marked as not saved, since a handle has meaning only while the program
  // runs.
  MD_STRUCT(CNodeAccelerator, 1)
    MD_MEMBER(INDEX, na_iKID, 1, 0)
    MD_MEMBER(ULONG, na_ulKeyStates, 2, 0)
    MD_MEMBER(BOOL, na_bForcedKeys, 3, 0)
    MD_MEMBER(IDENT, na_idGroup, 4, 0)
    MD_MEMBER(ULONG, na_hgnNode, 5, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_CLASS(IAcceleratorAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CAcceleratorAugment, CGNAugment, 1)
    MD_MEMBER(BOOL, aa_bInfiltrateInParent, 1, 0)
    MD_MEMBER(ULONG, aa_ulRequiredKeyStates, 2, 0)
    MD_MEMBER(ULONG, aa_ulForbidenKeyStates, 3, 0)
    MD_MEMBER(ULONG, aa_ulInfiltrateKeyStates, 4, 0)
    MD_MEMBER(CStaticStackArray<CNodeAccelerator>, aa_anaAccelerators, 5, 0)
  MD_END_CLASS()
}
