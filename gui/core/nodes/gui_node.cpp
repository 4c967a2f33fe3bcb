/*
 * Carries idle, paint, mouse, keyboard, close and termination calls through the tree of GUI nodes.
 * The public virtuals walk the children and call the matching On... hook or PaintContent, then
 * fire an event to subscribers; derived nodes usually need only the hooks. All walks share the
 * child list, flags and boxes in the node's private record, and convert points or draw ports
 * between coordinate spaces on the way down. Handlers may change the tree during a walk, so the
 * loops read the list anew or hold weak handles.
 */
#include "gui/core/nodes/gui_node.h"

#include <algorithm>

#include "core/errors/code_guard.h"
#include "core/handles/handles.h"
#include "core/meta/types/declare.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/gui_record.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/nodes/node_services.h"
#include "gui/core/nodes/node_visibility.h"
#include "platform/gfx/draw_port.h"

namespace {
constexpr INDEX GNP_CHILDREN_GROW_STEP = 16;
constexpr SLONG GN_DEFAULT_PRIORITY = 100000;

// The events a node fires, interned once.
struct NodeEvents {
  IDENT ne_idIdle = IDENT::FromStaticText("Event.Idle");
  IDENT ne_idPreIdle = IDENT::FromStaticText("Event.PreIdle");
  IDENT ne_idUpdate = IDENT::FromStaticText("Event.Update");
  IDENT ne_idClose = IDENT::FromStaticText("Event.Close");
  IDENT ne_idPaint = IDENT::FromStaticText("Event.Paint");
  IDENT ne_idKeyboard = IDENT::FromStaticText("Event.Keyboard");
  IDENT ne_idMouseHandle = IDENT::FromStaticText("Event.Mouse_Handle");
  IDENT ne_idMouseNC = IDENT::FromStaticText("Event.Mouse_NC");
  IDENT ne_idMouse = IDENT::FromStaticText("Event.Mouse");
  IDENT ne_idPreMouseHandle = IDENT::FromStaticText("Event.PreMouse_Handle");
  IDENT ne_idPreMouseNC = IDENT::FromStaticText("Event.PreMouse_NC");
  IDENT ne_idPreMouse = IDENT::FromStaticText("Event.PreMouse");
};

// The function-local static is built on the first call, so the names are not interned during
// static initialization.
const NodeEvents &Events(void) {
  static const NodeEvents ne;
  return ne;
}

// Looks at the node's own flag only: a walk that skips a hidden node does not reach the nodes
// below it, so GNF_HIDDENBP needs no test here.
BOOL IsSelfHidden(const CGuiNode *pgn) { return (pgn->gn_pgnp->gnp_ulFlags & GNF_HIDDEN) != 0; }

BOOL IsMouseAllowed(CGuiNode *pgn, MouseEventType met) {
  IMouseController *pmc = guiGetMouseController();
  // Without a mouse controller every node is allowed.
  return pmc == nullptr || pmc->IsNodeAllowed(pgn, met);
}

// The three passes of a node's idle kinds: visible children in index order,
// the node's own handler, the subscribers.
template <class ChildPass, class OwnPass>
BOOL DispatchDown(CGuiNode *pgn, IDENT idEvent, ChildPass childPass, OwnPass ownPass) {
  BOOL bResult = FALSE;
  CDynamicContainer<CGuiNode> &cgn = pgn->gn_pgnp->gnp_cgnChildNodes;
  // The count is read in each round, so a handler that removes children cannot leave the index
  // past the end.
  for (INDEX i = 0; i < cgn.Count(); i++) {
    // The results are gathered with |=, which does not short-circuit: a TRUE from one child does
    // not keep its siblings, the own handler or the subscribers from running.
    if (!IsSelfHidden(cgn[i])) bResult |= childPass(cgn[i]);
  }
  bResult |= ownPass();
  bResult |= BOOL(guiFireEvent(pgn, idEvent));
  return bResult;
}

// The entry, NC, children and own points of the mouse and pre-mouse passes.
struct MousePass {
  IDENT mp_idHandle;
  IDENT mp_idNC;
  IDENT mp_idOwn;
  // These point to virtual members, so a call through them still reaches the derived class's
  // override.
  BOOL (CGuiNode::*mp_pfOnNC)(MouseEventType, const Vector2l &);
  BOOL (CGuiNode::*mp_pfOn)(MouseEventType, const Vector2l &);
  BOOL (CGuiNode::*mp_pfChild)(MouseEventType, const Vector2l &);
};

// Offers a mouse event in a fixed order: handle subscribers, the non-client handlers if the point
// is outside the client box, the children from the front, then the node's own handlers if it is
// inside. The first stage after the handle event that returns TRUE ends the walk.
BOOL DispatchMouse(CGuiNode *pgn, const MousePass &mp, MouseEventType met, const Vector2l &vPoint) {
  // The fire functions take the point by pointer, so each gets a fresh copy and the caller's point
  // stays unchanged.
  Vector2l vFired = vPoint;
  // A TRUE from the handle event does not stop the walk; it becomes the result only when nobody
  // further on consumes the event.
  const BOOL bFallback = BOOL(guiFireMouseEvent(pgn, mp.mp_idHandle, met, &vFired));
  const CGNodePrivate &gnp = *pgn->gn_pgnp;
  const Box2l &boxClient = gnp.gnp_boxClient;
  // From own space to client-logical space: with a client box starting at (10, 20) and an offset
  // of (0, 100), the own point (30, 50) becomes (20, 130).
  const Vector2l vClient = {vPoint.x - boxClient.x0 + gnp.gnp_vPhysicalOffset.x,
                            vPoint.y - boxClient.y0 + gnp.gnp_vPhysicalOffset.y};
  const BOOL bInside = guiIsPointInBox(boxClient, vPoint);
  // The controller's permission covers this node's own handlers only; the children are still asked
  // when it is refused.
  if (!bInside && IsMouseAllowed(pgn, met)) {
    BOOL bHandled = (pgn->*mp.mp_pfOnNC)(met, vPoint);
    vFired = vPoint;
    bHandled |= BOOL(guiFireMouseEvent(pgn, mp.mp_idNC, met, &vFired));
    if (bHandled) return TRUE;
  }
  // Index by index: a handler may change the children.
  for (INDEX i = 0; i < gnp.gnp_cgnChildNodes.Count(); i++) {
    CGuiNode *pgnChild = gnp.gnp_cgnChildNodes[i];
    if (IsSelfHidden(pgnChild)) continue;
    // A non-client child's box is given in this node's own space, so it is tested with the
    // unscrolled point.
    const Vector2l vChild = pgnChild->IsNonClient() ? vPoint : vClient;
    const Box2l &boxChild = pgnChild->gn_pgnp->gnp_boxAbsolute;
    if (!guiIsPointInBox(boxChild, vChild)) continue;
    // The point is rebased to the child's top-left corner. A child that answers FALSE lets the
    // event go on to the siblings behind it and then to this node.
    if ((pgnChild->*mp.mp_pfChild)(met, {vChild.x - boxChild.x0, vChild.y - boxChild.y0})) return TRUE;
  }
  if (bInside && IsMouseAllowed(pgn, met)) {
    BOOL bHandled = (pgn->*mp.mp_pfOn)(met, vClient);
    vFired = vClient;
    bHandled |= BOOL(guiFireMouseEvent(pgn, mp.mp_idOwn, met, &vFired));
    if (bHandled) return TRUE;
  }
  return bFallback;
}
}  // namespace

IGuiNode::~IGuiNode(void) {}

CGNodePrivate::CGNodePrivate(void) { gnp_cgnChildNodes.SetGrowStep(GNP_CHILDREN_GROW_STEP); }

CGuiNode::CGuiNode(void) : gn_pgnp(guiNewRecord<CGNodePrivate>()) {}

CGuiNode::~CGuiNode(void) {
  guiDeleteRecord(gn_pgnp);
  gn_pgnp = nullptr;
}

// Leaves the tree from the bottom up: the node's state and timers go first, then the children, and
// the link to the parent last, so the children terminate while this node still has its place in
// the tree.
BOOL CGuiNode::OnTerminate(void) {
  guiReleaseNodeState(this);
  guiKillNodeTimers(this);
  CDynamicContainer<CGuiNode> &cgn = gn_pgnp->gnp_cgnChildNodes;
  // Takes the last child and reads the count again each time, because terminating one child may
  // remove others.
  while (cgn.Count() > 0) {
    CGuiNode *pgnChild = cgn[cgn.Count() - 1];
    guiTerminateObject(pgnChild);
    // A child that did not leave by itself (its class skipped the base's
    // termination) is taken off here, or this loop would never end.
    if (CODEGUARD_FAILS(cgn.Find(pgnChild) < 0)) guiSetNodeParent(pgnChild, nullptr);
  }
  CGuiNode *pgnParent = gn_pgnp->gnp_pgnParent;
  if (pgnParent != nullptr) {
    // Hidden while the parent link still exists, since the next call cuts it.
    if (!IsSelfHidden(this)) guiHideNode(this);
    guiSetNodeParent(this, nullptr);
  }
  return TRUE;
}

void CGuiNode::OnCreate(void) {}
void CGuiNode::OnInitialize(void) {}
void CGuiNode::AdjustParentClientBox(Box2l &) {}

void CGuiNode::ComputeBox(Box2l &boxOut) {
  CGuiNode *pgnParent = gn_pgnp->gnp_pgnParent;
  if (pgnParent == nullptr) {
    // Without a parent the placement resolves against empty boxes and a zero size, so only its
    // absolute parts can give the box an extent.
    boxOut = gn_pgnp->gnp_rcRelative.Resolve(this, Box2l{0, 0, 0, 0}, Box2l{0, 0, 0, 0}, Vector2l{0, 0});
    return;
  }
  const CGNodePrivate &gnpParent = *pgnParent->gn_pgnp;
  boxOut = gn_pgnp->gnp_rcRelative.Resolve(this, gnpParent.gnp_boxAbsolute, gnpParent.gnp_boxClient,
                                           gnpParent.gnp_vLogicalSize);
}

void CGuiNode::ComputeLogicalSize(Vector2l &vOut, const Box2l &boxClient) {
  vOut = {boxClient.x1 - boxClient.x0, boxClient.y1 - boxClient.y0};
}

// Limits the offset so that the view stays within the logical area. With a client 200 wide and a
// logical width of 300, the limit is 100: a request of 150 gives 100 and one of -20 gives 0. With
// a logical width of 150 the limit is -50, and that is the result for both requests.
void CGuiNode::ClampPhysicalOffset(Vector2l &vOut, const Box2l &boxClient, const Vector2l &vLogical,
                                   const Vector2l &vRequested) {
  // Max first: a logical size below the client's gives a negative offset.
  const SLONG slMaxX = vLogical.x - (boxClient.x1 - boxClient.x0);
  const SLONG slMaxY = vLogical.y - (boxClient.y1 - boxClient.y0);
  vOut.x = std::min(std::max(vRequested.x, SLONG(0)), slMaxX);
  vOut.y = std::min(std::max(vRequested.y, SLONG(0)), slMaxY);
}

SLONG CGuiNode::GetPriority(void) { return GN_DEFAULT_PRIORITY; }
BOOL CGuiNode::IsNonClient(void) { return FALSE; }
void CGuiNode::GetDesiredSize(Vector2l &vOut) { vOut = {-1, -1}; }

BOOL CGuiNode::Idle(void) {
  // The child pass calls the virtual Idle, so a child that overrides it controls the walk through
  // its own subtree.
  return DispatchDown(
      this, Events().ne_idIdle, [](CGuiNode *pgn) { return pgn->Idle(); }, [this] { return OnIdle(); });
}

BOOL CGuiNode::PreIdle(void) {
  return DispatchDown(
      this, Events().ne_idPreIdle, [](CGuiNode *pgn) { return pgn->PreIdle(); }, [this] { return OnPreIdle(); });
}

BOOL CGuiNode::Update(void) {
  return DispatchDown(
      this, Events().ne_idUpdate, [](CGuiNode *pgn) { return pgn->Update(); }, [this] { return OnUpdate(); });
}

// Asks the node first and then its children, last child first. A refusal by the node's handler or
// subscribers ends it before any child is asked; a refusal by a child does not stop its siblings
// from being asked.
BOOL CGuiNode::Close(void) {
  BOOL bRefused = OnClose();
  bRefused |= BOOL(guiFireEvent(this, Events().ne_idClose));
  if (bRefused) return TRUE;
  CStaticStackArray<ULONG> aulAgreed;
  CStaticStackArray<ULONG> aulRefused;
  // The children as the walk begins, by weak handle: a child's handler may
  // detach or free its siblings.
  CStaticStackArray<ULONG> ahgnChildren;
  const CDynamicContainer<CGuiNode> &cgn = gn_pgnp->gnp_cgnChildNodes;
  for (INDEX i = 0; i < cgn.Count(); i++) ahgnChildren.Push(hdlPointerToHandle(cgn[i]));
  for (INDEX i = ahgnChildren.Count() - 1; i >= 0; i--) {
    CGuiNode *pgnChild = static_cast<CGuiNode *>(hdlHandleToPointer(ahgnChildren[i]));
    // Skips children that were freed or moved to another parent by an earlier child's handler.
    if (pgnChild == nullptr || pgnChild->gn_pgnp->gnp_pgnParent != this) continue;
    const BOOL bChildRefused = pgnChild->Close();
    (bChildRefused ? aulRefused : aulAgreed).Push(hdlPointerToHandle(pgnChild));
    bRefused |= bChildRefused;
  }
  // Only a mixed answer terminates children here. If one of three refuses, this node stays open
  // and the two that agreed are terminated now. If all agree, they are left alone, and go when
  // this node is terminated.
  if (aulRefused.Count() > 0 && aulAgreed.Count() > 0) {
    for (INDEX i = 0; i < aulAgreed.Count(); i++) {
      // Looked up by handle again, because terminating one child may have freed another.
      CGuiNode *pgnChild = static_cast<CGuiNode *>(hdlHandleToPointer(aulAgreed[i]));
      if (pgnChild != nullptr && !guiIsObjectTerminated(pgnChild)) guiTerminateObject(pgnChild);
    }
  }
  return bRefused;
}

// Paints the content, then lets subscribers paint over it, then the children on top. The port must
// cover the node's box, since the client box and the non-client children are placed in it
// directly.
BOOL CGuiNode::Paint(CDrawPort *pdp) {
  if (CODEGUARD_FAILS(pdp != nullptr)) return FALSE;
  const CGNodePrivate &gnp = *gn_pgnp;
  // The client port shows the logical area scrolled by the offset; its
  // scissor stays the client box.
  CDrawPort dpClient;
  dpClient.InitSubPortFromBox(*pdp, gnp.gnp_boxClient);
  const Vector2l &vOffset = gnp.gnp_vPhysicalOffset;
  const Vector2l &vLogical = gnp.gnp_vLogicalSize;
  // With a logical size of 100 by 400 and an offset of (0, 50) the content rectangle is (0, -50)
  // to (100, 350), so logical row 50 falls on the top row of the client box.
  dpClient.SetContentRect(-vOffset.x, -vOffset.y, vLogical.x - vOffset.x, vLogical.y - vOffset.y);
  BOOL bResult = PaintContent(&dpClient);
  bResult |= BOOL(guiFirePaintEvent(this, Events().ne_idPaint, &dpClient));
  // Back to front: index 0 is painted last.
  for (INDEX i = gnp.gnp_cgnChildNodes.Count() - 1; i >= 0; i--) {
    if (i >= gnp.gnp_cgnChildNodes.Count()) continue;  // a painter took children away
    CGuiNode *pgnChild = gnp.gnp_cgnChildNodes[i];
    // Checked at painting time, so a child hidden by an earlier painter in this pass is skipped as
    // well.
    if (pgnChild->gn_pgnp->gnp_ulFlags & (GNF_HIDDEN | GNF_CUSTOMPAINT)) continue;
    CDrawPort dpChild;
    // A non-client child gets its port from the node's whole port, so it neither scrolls nor is
    // clipped to the client box.
    dpChild.InitSubPortFromBox(pgnChild->IsNonClient() ? *pdp : dpClient, pgnChild->gn_pgnp->gnp_boxAbsolute);
    bResult |= pgnChild->Paint(&dpChild);
  }
  return bResult;
}

BOOL CGuiNode::Mouse(MouseEventType met, const Vector2l &vPoint) {
  const NodeEvents &ne = Events();
  const MousePass mp = {ne.ne_idMouseHandle,  ne.ne_idMouseNC,    ne.ne_idMouse,
                        &CGuiNode::OnMouseNC, &CGuiNode::OnMouse, &CGuiNode::Mouse};
  return DispatchMouse(this, mp, met, vPoint);
}

BOOL CGuiNode::PreMouse(MouseEventType met, const Vector2l &vPoint) {
  const NodeEvents &ne = Events();
  const MousePass mp = {ne.ne_idPreMouseHandle,  ne.ne_idPreMouseNC,    ne.ne_idPreMouse,
                        &CGuiNode::OnPreMouseNC, &CGuiNode::OnPreMouse, &CGuiNode::PreMouse};
  return DispatchMouse(this, mp, met, vPoint);
}

// Keys are not passed to the children. Subscribers hear the key even when the node's own handler
// took it.
BOOL CGuiNode::Keyboard(KeyboardEventType ket, SLONG slKey, SLONG slRepeat) {
  BOOL bResult = OnKeyboard(ket, slKey, slRepeat);
  bResult |= BOOL(guiFireKeyboardEvent(this, Events().ne_idKeyboard, ket, slKey, slRepeat));
  return bResult;
}

void CGuiNode::OnParentSet(CGuiNode *) {}
void CGuiNode::OnParentUnset(CGuiNode *) {}
BOOL CGuiNode::OnIdle(void) { return FALSE; }
BOOL CGuiNode::OnPreIdle(void) { return FALSE; }
BOOL CGuiNode::OnUpdate(void) { return FALSE; }
BOOL CGuiNode::OnResized(void) { return FALSE; }
BOOL CGuiNode::OnClose(void) { return FALSE; }
BOOL CGuiNode::PaintContent(CDrawPort *) { return TRUE; }
// Types that are not consumed go back to the parent's walk, so a wheel turn over a plain child can
// still reach a parent that scrolls.
BOOL CGuiNode::OnMouse(MouseEventType met, const Vector2l &) { return guiIsConsumedMouseEvent(met); }
BOOL CGuiNode::OnMouseNC(MouseEventType, const Vector2l &) { return FALSE; }
BOOL CGuiNode::OnPreMouse(MouseEventType, const Vector2l &) { return FALSE; }
BOOL CGuiNode::OnPreMouseNC(MouseEventType, const Vector2l &) { return FALSE; }
BOOL CGuiNode::OnKeyboard(KeyboardEventType, SLONG, SLONG) { return FALSE; }

BOOL guiIsConsumedMouseEvent(MouseEventType met) {
  return met != MET_MOUSEWHEELUP && met != MET_MOUSEWHEELDOWN && met != MET_DATA_DRAG_OVER &&
         met != MET_REQUEST_INFOTIP;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CGNodePrivate, 1)
    MD_MEMBER(CGuiNode *, gnp_pgnParent, 1, SMF_DONTSAVE)
    MD_MEMBER(Box2l, gnp_boxClient, 2, 0)
    MD_MEMBER(Box2l, gnp_boxAbsolute, 3, 0)
    MD_MEMBER(CGNodeRect, gnp_rcRelative, 4, 0)
    MD_MEMBER(Vector2l, gnp_vLogicalSize, 5, 0)
    MD_MEMBER(Vector2l, gnp_vPhysicalOffset, 6, 0)
    MD_MEMBER(IDENT, gnp_idIdentifier, 7, 0)
    MD_MEMBER(ULONG, gnp_ulFlags, 8, 0)
    MD_MEMBER(CDynamicContainer<CGuiNode>, gnp_cgnChildNodes, 9, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_CLASS(IGuiNode, IGuiObject, 1)
  MD_END_CLASS()
  MD_CLASS(CGuiNode, CGuiObject, 1)
    MD_MEMBER(CGNodePrivate *, gn_pgnp, 1, SMF_DONTSAVE)
  MD_END_CLASS()
}
