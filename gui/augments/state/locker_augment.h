#pragma once
// Node locks ("Augment.Locker"): a locked node is shown and kept but takes
// neither mouse nor keys, fires no accelerators and cannot be activated.
// Locks are taken per lock group ("LockGroup.DisableState",
// "LockGroup.InaccessibleCommand"), so independent reasons to lock a node
// come and go independently. A lock covers the node's whole subtree: each
// descendant is locked by its parent in the same group, children added
// later included.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "gui/core/nodes/gui_augment.h"

class CGuiNode;

// One group the node was ever locked in.
class CLockGroup {
public:
  IDENT lg_idGroup;
  BOOL lg_bLocked = FALSE;        // the node's own lock
  BOOL lg_bParentLocked = FALSE;  // the lock that comes from the parent
};

template <> struct ContainerElementType<CLockGroup> {
  static CDataType *Get(void) { return md_pdtTypeOf<CLockGroup>; }
};

class ILockerAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report and the
  // neutral answer. Locking a group twice, or unlocking a group that is not
  // locked, is a report and changes nothing.
  static void Lock(ILockerAugment *pla, IDENT idGroup);
  static void Unlock(ILockerAugment *pla, IDENT idGroup);
  // Own or parent lock in any group.
  static BOOL IsLocked(ILockerAugment *pla);
  // The node's own lock in the group only.
  static BOOL IsLockedInGroup(ILockerAugment *pla, IDENT idGroup);
};

class CLockerAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  INDEX la_ctLockCount = 0;                    // groups with an own lock
  INDEX la_ctParentLockCount = 0;              // groups locked by the parent
  CStaticStackArray<CLockGroup> la_algGroups;  // first seen first; never removed

  CLockerAugment(void);
  // A node's locks leave with it: its subscriptions go when it is detached.
  void OnDetachedFromNode(CGuiNode *pgn) override;

  // Own lock (bByParent FALSE) or the parent's.
  void LockGroup(IDENT idGroup, BOOL bByParent);
  void UnlockGroup(IDENT idGroup, BOOL bByParent);
  BOOL IsLocked(void) const { return la_ctLockCount + la_ctParentLockCount > 0; }
  // The group's record; null when the node was never locked in it.
  CLockGroup *FindGroup(IDENT idGroup);
};

ILockerAugment *guiGetLockerAugment(CGuiNode *pgn);
// A null node or one that has a locker is a report and null.
ILockerAugment *guiAddLockerAugment(CGuiNode *pgn);
// Nodes without a locker augment are not locked.
BOOL guiIsNodeLocked(CGuiNode *pgn);
BOOL guiIsNodeLockedInGroup(CGuiNode *pgn, IDENT idGroup);
// Gives the node a locker augment first when it has none.
void guiLockNodeInGroup(CGuiNode *pgn, IDENT idGroup);
// Nothing for a node without a locker augment.
void guiUnlockNodeInGroup(CGuiNode *pgn, IDENT idGroup);
