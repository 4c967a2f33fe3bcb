// Node identity, hierarchy, creation steps, messages and the node handle's
// methods.

#include "gui/core/nodes/node_functions.h"

#include "core/errors/code_guard.h"
#include "core/handles/handles.h"
#include "core/ident/ident_text.h"
#include "core/meta/types/data_type.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/core/gui_args.h"
#include "gui/core/nodes/gui_augment.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/nodes/node_services.h"
#include "gui/core/nodes/node_visibility.h"

namespace {
// Reads the private record without a null check; callers guard the node first.
ULONG Flags(const CGuiNode *pgn) { return pgn->gn_pgnp->gnp_ulFlags; }

// Looks at the node's own flag alone: a node under a hidden parent does not count as hidden here.
BOOL IsSelfHidden(const CGuiNode *pgn) { return (Flags(pgn) & GNF_HIDDEN) != 0; }

// Appends the children whose hidden flag is as asked, or all of them.
enum ChildSelection { CS_ALL, CS_VISIBLE, CS_HIDDEN };
// Adds to the array without clearing it, in child order. The caller gets its own list of pointers,
// which stays unchanged when the child container changes later.
void AppendChildren(CGuiNode *pgn, CStaticStackArray<CGuiNode *> &apgn, ChildSelection cs) {
  const CDynamicContainer<CGuiNode> &cgn = pgn->gn_pgnp->gnp_cgnChildNodes;
  for (INDEX i = 0; i < cgn.Count(); i++) {
    switch (cs) {
      case CS_ALL: apgn.Push(cgn[i]); break;
      case CS_VISIBLE:
        if (!IsSelfHidden(cgn[i])) apgn.Push(cgn[i]);
        break;
      case CS_HIDDEN:
        if (IsSelfHidden(cgn[i])) apgn.Push(cgn[i]);
        break;
    }
  }
}

// Checks all direct children before descending, so a direct match beats a deeper one even when the
// deeper one sits under an earlier child. Below that level the search finishes one child's subtree
// before starting the next.
CGuiNode *FindChildIn(CGuiNode *pgn, IDENT id, ULONG ulFlags) {
  const CDynamicContainer<CGuiNode> &cgn = pgn->gn_pgnp->gnp_cgnChildNodes;
  const BOOL bIncludeHidden = (ulFlags & GFC_INCLUDE_HIDDEN) != 0;
  for (INDEX i = 0; i < cgn.Count(); i++) {
    if (cgn[i]->gn_pgnp->gnp_idIdentifier == id && (bIncludeHidden || !IsSelfHidden(cgn[i]))) return cgn[i];
  }
  if (!(ulFlags & GFC_RECURSIVE)) return nullptr;
  for (INDEX i = 0; i < cgn.Count(); i++) {
    // Without GFC_INCLUDE_HIDDEN a hidden child closes off its whole subtree, including
    // descendants that are not hidden themselves.
    if (!bIncludeHidden && IsSelfHidden(cgn[i])) continue;
    CGuiNode *pgnFound = FindChildIn(cgn[i], id, ulFlags);
    if (pgnFound != nullptr) return pgnFound;
  }
  return nullptr;
}

// Sends to the node first, then to its children in order, each with its subtree, and ORs the
// results. A TRUE result does not stop the walk. The starting node gets the message even when it
// is hidden; bIncludeHidden applies to the levels below. A handler may terminate a node on the
// way, because termination leaves the object allocated until deferred destruction.
BOOL Broadcast(CGuiNode *pgn, IDENT idMessage, BOOL bIncludeHidden) {
  BOOL bResult = guiSendMessageImpl(pgn, idMessage);
  const CDynamicContainer<CGuiNode> &cgn = pgn->gn_pgnp->gnp_cgnChildNodes;
  // Index by index: a handler may change the children.
  for (INDEX i = 0; i < cgn.Count(); i++) {
    if (bIncludeHidden || !IsSelfHidden(cgn[i])) bResult |= Broadcast(cgn[i], idMessage, bIncludeHidden);
  }
  return bResult;
}

// The node of a handle method; a handle without a node implementation is a
// code guard.
CGuiNode *HandleNode(IGuiNode *pgni) {
  CGuiNode *pgn = guiGetTypedImpl<CGuiNode>(pgni);
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  return pgn;
}

}  // namespace

// Null is an ordinary answer here for a handle that is not a node's; HandleNode treats the same
// case as a code guard.
CGuiNode *guiGetNode(IGuiObject *pgoi) { return guiGetTypedImpl<CGuiNode>(pgoi); }

IGuiNode *guiGetNodeInterface(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  IGuiObject *pgoi = pgn->go_pgop->gop_pgoi;
  // The handle comes from the general object record, so its type is checked before the cast; a
  // null or different handle gives null.
  if (!guiIsObjectOfType(pgoi, mdGetType<IGuiNode>())) return nullptr;
  return static_cast<IGuiNode *>(pgoi);
}

CGuiNode *guiNodeFromPointer(const CMetaPointer &mp) {
  if (mp.mp_pdtType == nullptr || mp.mp_pvObject == nullptr) return nullptr;
  if (!CDataType::IsDerivedFrom(mp.mp_pdtType, mdGetType<CGuiNode>())) return nullptr;
  // The void pointer was stored from a CObject pointer, as guiMakeMetaPointer does, so it must go
  // back through CObject before the cast down to the node class.
  return static_cast<CGuiNode *>(static_cast<CObject *>(mp.mp_pvObject));
}

CMetaPointer guiMakeMetaPointer(CObject *pobj) {
  if (pobj == nullptr) return CMetaPointer();
  // Stores the object's actual data type, not CObject, which is what lets guiNodeFromPointer check
  // for a node later. Null gives an empty pointer.
  return CMetaPointer(pobj->mdGetDataType(), pobj);
}

CMetaHandle guiMakeObjectReference(CObject *pobj) {
  if (pobj == nullptr) return CMetaHandle();
  return CMetaHandle(pobj, pobj->mdGetDataType());
}

CGuiNode *guiGetNodeParent(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  return pgn->gn_pgnp->gnp_pgnParent;
}

IDENT guiGetNodeIdentifier(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return IDENT();
  return pgn->gn_pgnp->gnp_idIdentifier;
}

void guiSetNodeIdentifier(CGuiNode *pgn, IDENT id) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  pgn->gn_pgnp->gnp_idIdentifier = id;
}

CString guiGetNodeDisplayName(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return CString();
  ICaptionAugment *pca = guiGetCaptionAugment(pgn);
  // A caption wins even when its text is empty; the data type's name serves only nodes without a
  // caption augment.
  if (pca != nullptr) return pca->GetText();
  return CString(pgn->mdGetDataType()->GetName().GetText());
}

BOOL guiIsNodeTerminated(CGuiNode *pgn) {
  // Null gives TRUE, in line with guiIsObjectTerminated, so callers leave the node alone.
  if (CODEGUARD_FAILS(pgn != nullptr)) return TRUE;
  return guiIsObjectTerminated(pgn);
}

BOOL guiIsNodeHiddenSelf(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return FALSE;
  return (Flags(pgn) & GNF_HIDDEN) != 0;
}

BOOL guiIsNodeHiddenByParent(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return FALSE;
  // Reads a stored flag and does not walk up the parents, so the answer is only as current as the
  // last update of that flag.
  return (Flags(pgn) & GNF_HIDDENBP) != 0;
}

BOOL guiIsNodeHidden(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return FALSE;
  return (Flags(pgn) & (GNF_HIDDEN | GNF_HIDDENBP)) != 0;
}

BOOL guiIsNodeInitialized(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return FALSE;
  return (Flags(pgn) & GNF_INITIALIZED) != 0;
}

void guiSetNodeCustomPaint(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  pgn->gn_pgnp->gnp_ulFlags |= GNF_CUSTOMPAINT;
}

BOOL guiIsNodeNonClient(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return FALSE;
  return pgn->IsNonClient();
}

CGNAugment *guiFindNodeAugment(CGuiNode *pgn, IDENT idAugment) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  CGuiObjectAugment *pgoa = guiFindAugment(pgn, idAugment);
  // Covers both a missing augment and one of another class, since guiIsObjectOfType is FALSE for
  // null.
  if (!guiIsObjectOfType(pgoa, mdGetType<CGNAugment>())) return nullptr;
  return static_cast<CGNAugment *>(pgoa);
}

CICEHolder *guiGetNodeEventHolder(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  return guiGetObjectEventHolder(pgn);
}

void guiGetChildren(CGuiNode *pgn, CStaticStackArray<CGuiNode *> &apgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  AppendChildren(pgn, apgn, CS_ALL);
}

void guiGetVisibleChildren(CGuiNode *pgn, CStaticStackArray<CGuiNode *> &apgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  AppendChildren(pgn, apgn, CS_VISIBLE);
}

void guiCollectHiddenChildren(CGuiNode *pgn, CStaticStackArray<CGuiNode *> &apgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  AppendChildren(pgn, apgn, CS_HIDDEN);
}

CGuiNode *guiFindChild(CGuiNode *pgn, IDENT id, ULONG ulFlags) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  return FindChildIn(pgn, id, ulFlags);
}

void guiCallNodeOnCreate(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  pgn->OnCreate();
}

// The node's own handler runs first, then the message, and the flag is set last. While either
// runs, guiIsNodeInitialized still answers FALSE on a first call. Nothing here stops a second call
// from running both steps again.
void guiInitializeNode(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  pgn->OnInitialize();
  guiSendMessageImpl(pgn, Id("Message.Initialize"));
  pgn->gn_pgnp->gnp_ulFlags |= GNF_INITIALIZED;
}

void guiShowNode(CGuiNode *pgn) {
  // Showing and hiding go through the parent, so a node without one, such as a detached node, is a
  // code guard.
  if (CODEGUARD_FAILS(pgn != nullptr && pgn->gn_pgnp->gnp_pgnParent != nullptr)) return;
  guiShowNodeUnder(pgn->gn_pgnp->gnp_pgnParent, pgn);
}

void guiHideNode(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr && pgn->gn_pgnp->gnp_pgnParent != nullptr)) return;
  guiHideNodeUnder(pgn->gn_pgnp->gnp_pgnParent, pgn);
}

// Detaches from the old parent before attaching to the new one; a null parent leaves the node
// detached. Passing the current parent still detaches and reattaches the node, but sends no
// messages.
void guiSetNodeParent(CGuiNode *pgn, CGuiNode *pgnParent) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  CGuiNode *pgnOld = pgn->gn_pgnp->gnp_pgnParent;
  if (pgnOld != nullptr) guiDetachChild(pgnOld, pgn);
  if (pgnParent != nullptr) guiAttachChild(pgnParent, pgn);
  if (pgnOld == pgnParent) return;
  guiPushArguments();
  // Argument order is old parent, then new parent, either of which may be an empty pointer. Both
  // messages below are sent within the same argument list.
  guiPushArgumentPointer(guiMakeMetaPointer(pgnOld));
  guiPushArgumentPointer(guiMakeMetaPointer(pgnParent));
  guiSendMessageImpl(pgn, Id("Event.ParentChanged"));
  // Hidden descendants are told too, because their chain of ancestors has changed as well.
  Broadcast(pgn, Id("Message.HierarchyChanged"), TRUE);
  guiPopArguments();
}

void guiInvalidateNodeImpl(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  guiQueueInvalidate(pgn);
}

void guiInvalidateNodeLayout(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  guiQueueResize(pgn);
  guiQueueInvalidate(pgn);
}

void guiUpdateChildOrder(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  guiQueueSortChildren(pgn);
}

// The node must not be null. It is queued itself even when hidden, but a hidden child ends the
// descent into its branch.
void guiInvalidateSubtree(CGuiNode *pgn) {
  guiQueueInvalidate(pgn);
  const CDynamicContainer<CGuiNode> &cgn = pgn->gn_pgnp->gnp_cgnChildNodes;
  for (INDEX i = 0; i < cgn.Count(); i++) {
    if (!IsSelfHidden(cgn[i])) guiInvalidateSubtree(cgn[i]);
  }
}

void guiReleaseNodeState(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  guiDequeueNode(pgn);
  guiReleaseNodeCaptures(pgn);
}

BOOL guiSendMessage(CGuiNode *pgn, IDENT idMessage) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return FALSE;
  return guiSendMessageImpl(pgn, idMessage);
}

BOOL guiBroadcastMessage(CGuiNode *pgn, IDENT idMessage, BOOL bIncludeHidden) {
  // Null means the whole tree. Without a root there is no one to ask, and the result is FALSE.
  if (pgn == nullptr) pgn = guiGetRootNode();
  if (pgn == nullptr) return FALSE;
  return Broadcast(pgn, idMessage, bIncludeHidden);
}

// TRUE means the node is terminated on return; FALSE means that closing was refused or that the
// node's own Close took it over.
BOOL guiCloseNode(CGuiNode *pgn, BOOL bForce) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return FALSE;
  BOOL bAllow = TRUE;
  guiPushArguments();
  guiPushArgumentPointer(guiMakeMetaPointer(pgn));
  // Passes the address of the local, so any handler in the subtree can veto by writing FALSE
  // through it. The broadcast's own result is ignored. The list is popped before the function
  // returns, while the local still exists.
  guiPushArgumentPointer(CMetaPointer(mdGetType<BOOL>(), &bAllow));
  guiPushArgumentIndex(bForce ? 1 : 0);
  Broadcast(pgn, Id("Message.AllowClose"), TRUE);
  guiPopArguments();
  // The veto also holds for a forced close: bForce is passed to the handlers as 1, but it skips
  // only the node's own Close.
  if (!bAllow) return FALSE;
  if (!bForce) {
    // A TRUE from Close ends the attempt here without terminating the node.
    if (pgn->Close()) return FALSE;
    // Close may have terminated the node itself. The check can still read it, as deletion is
    // deferred, and it keeps the termination sequence from being started twice.
    if (guiIsObjectTerminated(pgn)) return TRUE;
  }
  guiTerminateObject(pgn);
  return TRUE;
}

SLONG guiBoostNodePriority(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return 0;
  INDEX iPriority = pgn->GetPriority();
  guiPushArguments();
  // Handlers adjust the local copy through the pointer: with priority 10, a handler that adds 5
  // makes the result 15. Nothing is written back to the node here.
  guiPushArgumentPointer(CMetaPointer(mdGetType<INDEX>(), &iPriority));
  guiSendMessageImpl(pgn, Id("Message.BoostNodePriority"));
  guiPopArguments();
  return iPriority;
}

void guiTerminateNode(CGuiNode *pgn) { guiTerminateObject(pgn); }

void guiSetNodeBox(CGuiNode *pgn, const Box2l &box) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  // Replaces all four rules with constants, so the node no longer follows its parent's size or a
  // target.
  guiApplyNodePlacement(pgn, CGNodeRect::FromFixed(box.x0, box.y0, box.x1, box.y1));
}

// The handle methods share one pattern: HandleNode reports a handle without a node, the method
// then returns a neutral value or does nothing, and otherwise the work goes to the node function.
CGuiNode *IGuiNode::GetParent(void) {
  CGuiNode *pgn = HandleNode(this);
  return pgn != nullptr ? guiGetNodeParent(pgn) : nullptr;
}

IDENT IGuiNode::GetIdentifier(void) {
  CGuiNode *pgn = HandleNode(this);
  return pgn != nullptr ? guiGetNodeIdentifier(pgn) : IDENT();
}

void IGuiNode::SetIdentifier(IDENT id) {
  CGuiNode *pgn = HandleNode(this);
  if (pgn != nullptr) guiSetNodeIdentifier(pgn, id);
}

BOOL IGuiNode::IsHidden(void) {
  CGuiNode *pgn = HandleNode(this);
  return pgn != nullptr ? guiIsNodeHiddenSelf(pgn) : FALSE;
}

void IGuiNode::SetPlacement(const CGNodeRect &rc) {
  CGuiNode *pgn = HandleNode(this);
  if (pgn != nullptr) guiApplyNodePlacement(pgn, rc);
}

void IGuiNode::SetPlacementBox(SLONG slX0, SLONG slY0, SLONG slX1, SLONG slY1) {
  CGuiNode *pgn = HandleNode(this);
  if (pgn != nullptr) guiSetNodePlacementBox(pgn, slX0, slY0, slX1, slY1);
}

void IGuiNode::SetPlacementCodes(const Box2l &boxCodes) {
  CGuiNode *pgn = HandleNode(this);
  if (pgn != nullptr) guiSetNodeFixedPlacement(pgn, boxCodes);
}

void IGuiNode::SetClientSize(const Vector2l &vSize) {
  CGuiNode *pgn = HandleNode(this);
  if (pgn != nullptr) guiSetNodeClientSize(pgn, vSize);
}

void IGuiNode::GetAbsoluteBox(Box2l &boxOut) {
  // Written before the lookup, so a handle without a node yields the invalid box and not the
  // caller's old contents. The other box getters do the same.
  boxOut = GUI_INVALID_BOX;
  CGuiNode *pgn = HandleNode(this);
  if (pgn != nullptr) guiGetNodeAbsoluteBox(boxOut, pgn);
}

void IGuiNode::GetClientBox(Box2l &boxOut) {
  boxOut = GUI_INVALID_BOX;
  CGuiNode *pgn = HandleNode(this);
  if (pgn != nullptr) guiGetNodeClientBox(boxOut, pgn);
}

void IGuiNode::GetTranslatedBox(Box2l &boxOut) {
  boxOut = GUI_INVALID_BOX;
  CGuiNode *pgn = HandleNode(this);
  if (pgn != nullptr) guiGetNodeTranslatedBox(boxOut, pgn);
}

void IGuiNode::GetDesiredSize(Vector2l &vOut) {
  // -1 is the same marker for no stated size that CGNCAuto replaces with its fallback.
  vOut = {-1, -1};
  CGuiNode *pgn = HandleNode(this);
  if (pgn != nullptr) guiGetNodeDesiredSize(vOut, pgn);
}

void IGuiNode::GetOwnDesiredSize(Vector2l &vOut) {
  vOut = {-1, -1};
  CGuiNode *pgn = HandleNode(this);
  // Asks the node class directly, where GetDesiredSize goes through guiGetNodeDesiredSize.
  if (pgn != nullptr) pgn->GetDesiredSize(vOut);
}

void IGuiNode::Show(void) {
  CGuiNode *pgn = HandleNode(this);
  if (pgn != nullptr) guiShowNode(pgn);
}

void IGuiNode::Hide(void) {
  CGuiNode *pgn = HandleNode(this);
  if (pgn != nullptr) guiHideNode(pgn);
}

// Takes the parent's implementation, not its handle; null detaches the node.
void IGuiNode::SetParent(CGuiNode *pgnParent) {
  CGuiNode *pgn = HandleNode(this);
  if (pgn != nullptr) guiSetNodeParent(pgn, pgnParent);
}

void IGuiNode::Invalidate(void) {
  CGuiNode *pgn = HandleNode(this);
  if (pgn != nullptr) guiInvalidateNodeImpl(pgn);
}

void IGuiNode::InvalidateLayout(void) {
  CGuiNode *pgn = HandleNode(this);
  if (pgn != nullptr) guiInvalidateNodeLayout(pgn);
}

BOOL IGuiNode::Close(BOOL bForce) {
  CGuiNode *pgn = HandleNode(this);
  return pgn != nullptr ? guiCloseNode(pgn, bForce) : FALSE;
}
