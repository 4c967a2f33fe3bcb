/*
 * Spreads locks down the node tree and keeps them right as children come and go. The free
 * functions and the handle methods end in LockGroup or UnlockGroup for the node's own lock; these
 * two update the record and the counts, send the messages, and call themselves on the children for
 * the inherited lock. A locked node listens for children added and removed, and OnChild brings
 * those in line. Own and inherited locks have separate flags, so either can end without the other.
 */
#include "gui/augments/state/locker_augment.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"

namespace {
const char *const DESC = "Desc.LockerAugment";

IDENT Kind(void) { return IDENT::FromText("Augment.Locker"); }

struct LockerMessages {
  IDENT lm_idTerminate = IDENT::FromStaticText("Event.Terminate");
  IDENT lm_idChildAdded = IDENT::FromStaticText("Message.ChildAdded");
  IDENT lm_idChildRemoved = IDENT::FromStaticText("Message.ChildRemoved");
};

const LockerMessages &Messages(void) {
  // Built on the first call and shared from then on, so the identifiers are not made anew at each
  // lock and unlock.
  static const LockerMessages lm;
  return lm;
}

void StartLockerAugment(void) { guiRegisterAugmentType<CLockerAugment, ILockerAugment>(Kind()); }

CLockerAugment *LockerOf(CGuiNode *pgn) { return guiAugmentOf<CLockerAugment>(guiGetLockerAugment(pgn)); }

// The node's locker, made when it has none.
CLockerAugment *ObtainLocker(CGuiNode *pgn) {
  CLockerAugment *pla = LockerOf(pgn);
  if (pla == nullptr) pla = guiAugmentOf<CLockerAugment>(guiAddLockerAugment(pgn));
  return pla;
}

// Sends the message with the group's name as its one argument.
void SendGroupMessage(CGuiNode *pgn, const char *strMessage, IDENT idGroup) {
  guiPushArguments();
  guiPushArgumentString(idGroup.GetText());
  guiSendMessage(pgn, IDENT::FromText(strMessage));
  guiPopArguments();
}

// Subscribed only while the node is locked; the handler's whole effect is its answer.
ULONG OnNodeTerminate(void *, CGuiObject *) { return TRUE; }

// A child that joins a locked node takes its locks; one that leaves, frees
// them.
ULONG OnChild(void *pvLocker, CGuiObject *pgo, BOOL bAdded) {
  CLockerAugment *pla = static_cast<CLockerAugment *>(pvLocker);
  if (guiIsObjectTerminated(pgo)) return FALSE;
  CGuiNode *pgnParent = guiNodeFromPointer(guiGetArgumentPointer(0));
  CGuiNode *pgnChild = guiNodeFromPointer(guiGetArgumentPointer(1));
  // Asked after both reads, so that it covers a failure in either.
  const BOOL bRead = guiArgumentsOk();
  if (CODEGUARD_FAILS(bRead && pgnParent != nullptr && pgnChild != nullptr)) return FALSE;
  // By index, each record copied: a handler of the child's messages may lock
  // this node in a new group, which moves the array.
  for (INDEX i = 0; i < pla->la_algGroups.Count(); i++) {
    const CLockGroup lg = pla->la_algGroups[i];
    // Records are kept after unlocking, so the list also holds groups without a lock now.
    if (!lg.lg_bLocked && !lg.lg_bParentLocked) continue;
    // A child leaving without a locker never took the lock: nothing to free.
    CLockerAugment *plaChild = bAdded ? ObtainLocker(pgnChild) : LockerOf(pgnChild);
    if (plaChild == nullptr) continue;
    // Both branches touch the inherited lock only, so a child's own lock in the same group
    // survives leaving the parent.
    if (bAdded) {
      plaChild->LockGroup(lg.lg_idGroup, TRUE);
    } else {
      plaChild->UnlockGroup(lg.lg_idGroup, TRUE);
    }
  }
  return TRUE;
}

ULONG OnChildAdded(void *pvLocker, CGuiObject *pgo) { return OnChild(pvLocker, pgo, TRUE); }
ULONG OnChildRemoved(void *pvLocker, CGuiObject *pgo) { return OnChild(pvLocker, pgo, FALSE); }

void Subscribe(CLockerAugment *pla, CGuiNode *pgn) {
  guiSubscribeEvent(pgn, Messages().lm_idTerminate, pla, &OnNodeTerminate, DESC);
  guiSubscribeEvent(pgn, Messages().lm_idChildAdded, pla, &OnChildAdded, DESC);
  guiSubscribeEvent(pgn, Messages().lm_idChildRemoved, pla, &OnChildRemoved, DESC);
}

// Must mirror Subscribe with the same events, locker and handlers, or a subscription stays behind.
void Unsubscribe(CLockerAugment *pla, CGuiNode *pgn) {
  guiUnsubscribeEvent(pgn, Messages().lm_idTerminate, pla, &OnNodeTerminate);
  guiUnsubscribeEvent(pgn, Messages().lm_idChildAdded, pla, &OnChildAdded);
  guiUnsubscribeEvent(pgn, Messages().lm_idChildRemoved, pla, &OnChildRemoved);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcLockerAugment, "LockerAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartLockerAugment,
            nullptr)

CLockerAugment::CLockerAugment(void) {
  goa_idIdentifier = Kind();
  la_algGroups.SetGrowStep(1);
}

void CLockerAugment::OnDetachedFromNode(CGuiNode *pgn) {
  // The subscriptions exist only while a lock is held, so a free node has none to remove.
  if (IsLocked()) Unsubscribe(this, pgn);
}

CLockGroup *CLockerAugment::FindGroup(IDENT idGroup) {
  for (INDEX i = 0; i < la_algGroups.Count(); i++) {
    if (la_algGroups[i].lg_idGroup == idGroup) return &la_algGroups[i];
  }
  return nullptr;
}

// Takes an own or inherited lock in a group and hands it to the children as an inherited one. A
// group may be locked both ways at once, but not the same way twice.
void CLockerAugment::LockGroup(IDENT idGroup, BOOL bByParent) {
  CGuiNode *pgn = gna_pgnNode;
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  CLockGroup *plg = FindGroup(idGroup);
  if (plg == nullptr) {
    plg = &la_algGroups.Push();
    plg->lg_idGroup = idGroup;
  }
  BOOL &bThisWay = bByParent ? plg->lg_bParentLocked : plg->lg_bLocked;
  if (CODEGUARD_FAILS(!bThisWay)) return;
  bThisWay = TRUE;
  // Worked out before any message is sent: a handler may lock another group and move the array, so
  // neither the record nor bThisWay is used after that. With the parent's lock already set, an own
  // lock gives FALSE here, and the children, locked since then, are not locked a second time.
  const BOOL bWasFreeInGroup = bByParent ? !plg->lg_bLocked : !plg->lg_bParentLocked;
  (bByParent ? la_ctParentLockCount : la_ctLockCount)++;
  SendGroupMessage(pgn, bByParent ? "Message.NodeLockedByParentInGroup" : "Message.NodeLockedInGroup", idGroup);
  if (bWasFreeInGroup) {
    CStaticStackArray<CGuiNode *> apgnChildren;
    guiGetChildren(pgn, apgnChildren);
    for (INDEX i = 0; i < apgnChildren.Count(); i++) {
      CLockerAugment *plaChild = ObtainLocker(apgnChildren[i]);
      if (plaChild != nullptr) plaChild->LockGroup(idGroup, TRUE);
    }
  }
  // A group locked both ways counts twice: an own lock in one group gives 1 and announces the node
  // as locked; the parent's lock in the same group gives 2 and sends only the group message.
  if (la_ctLockCount + la_ctParentLockCount == 1) {
    Subscribe(this, pgn);
    guiSendMessage(pgn, IDENT::FromText("Message.NodeLocked"));
    guiInvalidateNodeImpl(pgn);
  }
}

// Reverse of LockGroup. The record stays in the list with its flag cleared, ready for the next
// lock in the group.
void CLockerAugment::UnlockGroup(IDENT idGroup, BOOL bByParent) {
  CGuiNode *pgn = gna_pgnNode;
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  CLockGroup *plg = FindGroup(idGroup);
  if (CODEGUARD_FAILS(plg != nullptr)) return;
  BOOL &bThisWay = bByParent ? plg->lg_bParentLocked : plg->lg_bLocked;
  if (CODEGUARD_FAILS(bThisWay)) return;
  bThisWay = FALSE;
  // With both flags set, removing the parent's lock leaves the own one, so this is FALSE and the
  // children stay locked; removing the own lock next gives TRUE and frees them.
  const BOOL bFreeInGroup = bByParent ? !plg->lg_bLocked : !plg->lg_bParentLocked;
  (bByParent ? la_ctParentLockCount : la_ctLockCount)--;
  SendGroupMessage(pgn, bByParent ? "Message.NodeUnlockedByParentInGroup" : "Message.NodeUnlockedInGroup", idGroup);
  if (bFreeInGroup) {
    CStaticStackArray<CGuiNode *> apgnChildren;
    guiGetChildren(pgn, apgnChildren);
    for (INDEX i = 0; i < apgnChildren.Count(); i++) {
      // Looked up, not made: a child without a locker holds no inherited lock.
      CLockerAugment *plaChild = LockerOf(apgnChildren[i]);
      if (plaChild != nullptr) plaChild->UnlockGroup(idGroup, TRUE);
    }
  }
  // Going from 2 locks to 1 does nothing here; from 1 to 0 the node stops listening and is
  // announced as free.
  if (la_ctLockCount + la_ctParentLockCount == 0) {
    Unsubscribe(this, pgn);
    guiSendMessage(pgn, IDENT::FromText("Message.NodeUnlocked"));
    guiInvalidateNodeImpl(pgn);
  }
}

void ILockerAugment::Lock(ILockerAugment *pla, IDENT idGroup) {
  CLockerAugment *plaImpl = guiAugmentOf<CLockerAugment>(pla);
  if (CODEGUARD_FAILS(plaImpl != nullptr)) return;
  plaImpl->LockGroup(idGroup, FALSE);
}

void ILockerAugment::Unlock(ILockerAugment *pla, IDENT idGroup) {
  CLockerAugment *plaImpl = guiAugmentOf<CLockerAugment>(pla);
  if (CODEGUARD_FAILS(plaImpl != nullptr)) return;
  plaImpl->UnlockGroup(idGroup, FALSE);
}

BOOL ILockerAugment::IsLocked(ILockerAugment *pla) {
  CLockerAugment *plaImpl = guiAugmentOf<CLockerAugment>(pla);
  if (CODEGUARD_FAILS(plaImpl != nullptr)) return FALSE;
  return plaImpl->IsLocked();
}

BOOL ILockerAugment::IsLockedInGroup(ILockerAugment *pla, IDENT idGroup) {
  CLockerAugment *plaImpl = guiAugmentOf<CLockerAugment>(pla);
  if (CODEGUARD_FAILS(plaImpl != nullptr)) return FALSE;
  const CLockGroup *plg = plaImpl->FindGroup(idGroup);
  // A group held only through the parent answers FALSE here, though IsLocked answers TRUE for the
  // same node.
  return plg != nullptr && plg->lg_bLocked;
}

ILockerAugment *guiGetLockerAugment(CGuiNode *pgn) { return guiGetNodeAugmentOfKind<ILockerAugment>(pgn, Kind()); }

ILockerAugment *guiAddLockerAugment(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  if (CODEGUARD_FAILS(guiGetLockerAugment(pgn) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<ILockerAugment>(pgn, Kind());
}

BOOL guiIsNodeLocked(CGuiNode *pgn) {
  ILockerAugment *pla = pgn != nullptr ? guiGetLockerAugment(pgn) : nullptr;
  return pla != nullptr && ILockerAugment::IsLocked(pla);
}

BOOL guiIsNodeLockedInGroup(CGuiNode *pgn, IDENT idGroup) {
  ILockerAugment *pla = pgn != nullptr ? guiGetLockerAugment(pgn) : nullptr;
  return pla != nullptr && ILockerAugment::IsLockedInGroup(pla, idGroup);
}

void guiLockNodeInGroup(CGuiNode *pgn, IDENT idGroup) {
  CLockerAugment *pla = pgn != nullptr ? ObtainLocker(pgn) : nullptr;
  // Reports a null node as well as a locker that could not be made.
  if (CODEGUARD_FAILS(pla != nullptr)) return;
  pla->LockGroup(idGroup, FALSE);
}

void guiUnlockNodeInGroup(CGuiNode *pgn, IDENT idGroup) {
  // Unlocking makes no locker, and a null node is passed over without a report.
  CLockerAugment *pla = pgn != nullptr ? LockerOf(pgn) : nullptr;
  if (pla != nullptr) pla->UnlockGroup(idGroup, FALSE);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CLockGroup, 1)
    MD_MEMBER(IDENT, lg_idGroup, 1, 0)
    MD_MEMBER(BOOL, lg_bLocked, 2, 0)
    MD_MEMBER(BOOL, lg_bParentLocked, 3, 0)
  MD_END_CLASS()
  MD_CLASS(ILockerAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CLockerAugment, CGNAugment, 1)
    MD_MEMBER(INDEX, la_ctLockCount, 1, 0)
    MD_MEMBER(INDEX, la_ctParentLockCount, 2, 0)
    MD_MEMBER(CStaticStackArray<CLockGroup>, la_algGroups, 3, 0)
  MD_END_CLASS()
}
