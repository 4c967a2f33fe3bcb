/*
 * Keeps parent links and the two hidden flags of nodes in step and reports each change. GNF_HIDDEN
 * is a node's own state, GNF_HIDDENBP says that a node above it is hidden, and a node is visible
 * only with both clear. Showing, hiding, attaching and detaching change one child and then, where
 * its visibility changes, walk its subtree. The walk stops at a node with its own GNF_HIDDEN,
 * whose descendants are marked already. Handlers run between these steps and may change the tree,
 * so walks hold children by handle.
 */
#include "gui/core/nodes/node_visibility.h"

#include "core/errors/code_guard.h"
#include "core/handles/handles.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"

namespace {
struct VisibilityEvents {
  IDENT ve_idBecomeVisible = IDENT::FromStaticText("Event.BecomeVisible");
  IDENT ve_idBecomeHidden = IDENT::FromStaticText("Event.BecomeHidden");
  IDENT ve_idShow = IDENT::FromStaticText("Event.Show");
  IDENT ve_idHide = IDENT::FromStaticText("Event.Hide");
  IDENT ve_idParentSet = IDENT::FromStaticText("Message.ParentSet");
  IDENT ve_idChildAdded = IDENT::FromStaticText("Message.ChildAdded");
  IDENT ve_idParentUnset = IDENT::FromStaticText("Message.ParentUnset");
  IDENT ve_idChildRemoved = IDENT::FromStaticText("Message.ChildRemoved");
};

const VisibilityEvents &Events(void) {
  // The identifiers are made once, at the first use.
  static const VisibilityEvents ve;
  return ve;
}

// Returns a reference to the live flags, so reading again after an event picks up what a handler
// changed.
ULONG &Flags(CGuiNode *pgn) { return pgn->gn_pgnp->gnp_ulFlags; }
BOOL IsParentHidden(CGuiNode *pgnParent) { return (Flags(pgnParent) & (GNF_HIDDEN | GNF_HIDDENBP)) != 0; }
// Whether the node is the other or lies above it.
BOOL IsSelfOrAncestor(CGuiNode *pgn, CGuiNode *pgnOther) {
  // Starts at the other node itself, so a node counts as its own ancestor.
  for (CGuiNode *pgnAt = pgnOther; pgnAt != nullptr; pgnAt = pgnAt->gn_pgnp->gnp_pgnParent) {
    if (pgnAt == pgn) return TRUE;
  }
  return FALSE;
}

BOOL IsInList(CGuiNode *pgnParent, CGuiNode *pgnChild) {
  return pgnParent->gn_pgnp->gnp_cgnChildNodes.Find(pgnChild) >= 0;
}

// Queues the parent for the child-order pass, and for resize and repaint.
void QueueParent(CGuiNode *pgnParent) {
  guiQueueSortChildren(pgnParent);
  guiInvalidateNodeLayout(pgnParent);
}

// The children of a level when its walk begins, by weak handle: a handler
// may detach, terminate or even free a later sibling.
class CChildWalk {
public:
  explicit CChildWalk(CGuiNode *pgn) : cw_pgnParent(pgn) {
    const CDynamicContainer<CGuiNode> &cgn = pgn->gn_pgnp->gnp_cgnChildNodes;
    // A child added by a handler during the walk is not in this list and is not visited.
    for (INDEX i = 0; i < cgn.Count(); i++) cw_aulChildren.Push(hdlPointerToHandle(cgn[i]));
  }
  INDEX Count(void) const { return cw_aulChildren.Count(); }
  // The child, or null when it is gone, terminated or no longer a child.
  CGuiNode *Get(INDEX i) const {
    CGuiNode *pgn = static_cast<CGuiNode *>(hdlHandleToPointer(cw_aulChildren[i]));
    // The null test must come first. The parent test also skips a child that a handler has moved
    // to another parent.
    if (pgn == nullptr || guiIsObjectTerminated(pgn) || pgn->gn_pgnp->gnp_pgnParent != cw_pgnParent) return nullptr;
    return pgn;
  }

private:
  CGuiNode *cw_pgnParent;
  CStaticStackArray<ULONG> cw_aulChildren;
};

// Sends a message with the parent and the child as its arguments.
void SendPair(CGuiNode *pgnParent, CGuiNode *pgnChild, IDENT idToChild, IDENT idToParent) {
  guiPushArguments();
  guiPushArgument(CVariant::FromMetaPointer(guiMakeMetaPointer(pgnParent)));
  guiPushArgument(CVariant::FromMetaPointer(guiMakeMetaPointer(pgnChild)));
  // Both messages share one set of arguments, parent first and then child, and the child is told
  // before the parent.
  guiSendMessageImpl(pgnChild, idToChild);
  guiSendMessageImpl(pgnParent, idToParent);
  guiPopArguments();
}
}  // namespace

void guiPropagateVisible(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  const CChildWalk cw(pgn);
  for (INDEX i = 0; i < cw.Count(); i++) {
    CGuiNode *pgnChild = cw.Get(i);
    if (pgnChild == nullptr) continue;
    // Cleared even on a child that stays hidden by itself, so that showing it later makes it
    // visible.
    Flags(pgnChild) &= ~ULONG(GNF_HIDDENBP);
    // Its descendants remain hidden on its account. With A over B over C and B hidden, showing A
    // clears GNF_HIDDENBP on B and leaves C alone.
    if (Flags(pgnChild) & GNF_HIDDEN) continue;
    guiFireEvent(pgnChild, Events().ve_idBecomeVisible);
    QueueParent(pgn);
    guiPropagateVisible(pgnChild);
  }
}

void guiPropagateHidden(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  const CChildWalk cw(pgn);
  for (INDEX i = 0; i < cw.Count(); i++) {
    CGuiNode *pgnChild = cw.Get(i);
    if (pgnChild == nullptr) continue;
    // Set even on a child hidden by itself; without it, showing that child under a hidden parent
    // would wrongly report it visible.
    Flags(pgnChild) |= GNF_HIDDENBP;
    if (Flags(pgnChild) & GNF_HIDDEN) continue;
    // Within the walk a child hears the event before its own descendants, unlike the top node in
    // guiHideNodeUnder, which hears it last.
    guiFireEvent(pgnChild, Events().ve_idBecomeHidden);
    guiPropagateHidden(pgnChild);
  }
}

void guiShowNodeUnder(CGuiNode *pgnParent, CGuiNode *pgnChild) {
  if (CODEGUARD_FAILS(pgnParent != nullptr && pgnChild != nullptr)) return;
  if (CODEGUARD_FAILS(IsInList(pgnParent, pgnChild) && (Flags(pgnChild) & GNF_HIDDEN))) return;
  Flags(pgnChild) &= ~ULONG(GNF_HIDDEN);
  // Under a hidden parent only the node's own flag changes and Event.Show is sent;
  // Event.BecomeVisible follows when guiPropagateVisible reaches the node.
  if (!(Flags(pgnChild) & GNF_HIDDENBP)) {
    guiFireEvent(pgnChild, Events().ve_idBecomeVisible);
    guiPropagateVisible(pgnChild);
  }
  guiFireEvent(pgnChild, Events().ve_idShow);
  QueueParent(pgnParent);
  guiInvalidateNodeLayout(pgnChild);
}

void guiHideNodeUnder(CGuiNode *pgnParent, CGuiNode *pgnChild) {
  if (CODEGUARD_FAILS(pgnParent != nullptr && pgnChild != nullptr)) return;
  guiReleaseNodeState(pgnChild);
  if (CODEGUARD_FAILS(IsInList(pgnParent, pgnChild) && !(Flags(pgnChild) & GNF_HIDDEN))) return;
  // Set before the events, so that handlers already see the node as hidden.
  Flags(pgnChild) |= GNF_HIDDEN;
  if (!(Flags(pgnChild) & GNF_HIDDENBP)) {
    // Descendants hear it before the node itself.
    guiPropagateHidden(pgnChild);
    guiFireEvent(pgnChild, Events().ve_idBecomeHidden);
  }
  guiFireEvent(pgnChild, Events().ve_idHide);
  QueueParent(pgnParent);
}

void guiDetachChild(CGuiNode *pgnParent, CGuiNode *pgnChild) {
  if (CODEGUARD_FAILS(pgnParent != nullptr && pgnChild != nullptr)) return;
  guiReleaseNodeState(pgnChild);
  if (CODEGUARD_FAILS(pgnChild->gn_pgnp->gnp_pgnParent == pgnParent && IsInList(pgnParent, pgnChild))) return;
  const ULONG ulFlags = Flags(pgnChild);
  // Once detached, the node has no hidden parent, so one that was hidden only through its parent
  // becomes visible with its subtree. One hidden by itself just loses the flag, and its
  // descendants stay marked.
  if ((ulFlags & GNF_HIDDENBP) && !(ulFlags & GNF_HIDDEN)) {
    Flags(pgnChild) &= ~ULONG(GNF_HIDDENBP);
    guiFireEvent(pgnChild, Events().ve_idBecomeVisible);
    guiPropagateVisible(pgnChild);
  } else if (ulFlags & GNF_HIDDENBP) {
    Flags(pgnChild) &= ~ULONG(GNF_HIDDENBP);
  }
  pgnChild->OnParentUnset(pgnParent);
  // A handler may have taken it off already.
  if (IsInList(pgnParent, pgnChild)) pgnParent->gn_pgnp->gnp_cgnChildNodes.RemoveOrdered(pgnChild);
  // Cleared after OnParentUnset, which still sees the old link, and before the messages, whose
  // handlers find the node detached.
  pgnChild->gn_pgnp->gnp_pgnParent = nullptr;
  SendPair(pgnParent, pgnChild, Events().ve_idParentUnset, Events().ve_idChildRemoved);
  // The flags are read again because handlers have run since the copy was taken.
  if (!(Flags(pgnChild) & GNF_HIDDEN)) QueueParent(pgnParent);
}

void guiAttachChild(CGuiNode *pgnParent, CGuiNode *pgnChild) {
  if (CODEGUARD_FAILS(pgnParent != nullptr && pgnChild != nullptr)) return;
  if (CODEGUARD_FAILS(pgnChild->gn_pgnp->gnp_pgnParent == nullptr && !IsInList(pgnParent, pgnChild))) return;
  // A node under itself would make every walk of the tree endless.
  if (CODEGUARD_FAILS(!IsSelfOrAncestor(pgnChild, pgnParent))) return;
  // The list entry and the parent link are both in place before any callback runs.
  pgnParent->gn_pgnp->gnp_cgnChildNodes.Add(pgnChild);
  pgnChild->gn_pgnp->gnp_pgnParent = pgnParent;
  pgnChild->OnParentSet(pgnParent);
  SendPair(pgnParent, pgnChild, Events().ve_idParentSet, Events().ve_idChildAdded);
  if (Flags(pgnChild) & GNF_HIDDEN) {
    // No walk or event is needed: the child was not visible before, and its descendants are marked
    // on its account.
    if (IsParentHidden(pgnParent)) Flags(pgnChild) |= GNF_HIDDENBP;
    return;
  }
  QueueParent(pgnParent);
  if (IsParentHidden(pgnParent)) {
    Flags(pgnChild) |= GNF_HIDDENBP;
    // As in guiHideNodeUnder, the descendants hear of it before the node itself.
    guiPropagateHidden(pgnChild);
    guiFireEvent(pgnChild, Events().ve_idBecomeHidden);
  }
}
