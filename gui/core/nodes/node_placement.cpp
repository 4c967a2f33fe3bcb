// Node placement, placement codes, geometry read on demand and conversions
// between coordinate spaces.

#include "core/errors/code_guard.h"
#include "core/meta/types/type_variable.h"

#include <algorithm>
#include "gui/core/gui_args.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"

namespace {
// The upper bounds are inclusive and split the codes into three ranges: up to 200000 a fixed
// coordinate, 200001 to 800000 a glued one, anything larger a ratio. Moving a bound changes what
// the codes beside it decode to.
constexpr SLONG PLC_FIXED_LAST = 200000;
constexpr SLONG PLC_GLUED_LAST = 800000;
constexpr SLONG PLC_GLUED_EDGE = 300000;
constexpr SLONG PLC_RATIO_ONE = 900000;

// A box or size equal to its sentinel counts as not computed; the getters below run the on-demand
// layout when they meet one.
BOOL IsInvalid(const Box2l &box) { return box == GUI_INVALID_BOX; }
BOOL IsInvalid(const Vector2l &v) { return v == GUI_INVALID_SIZE; }

// The placement a null node reads.
const CGNodeRect &NeutralPlacement(void) {
  static const CGNodeRect &rc = grcZero;
  return rc;
}

CGuiNode *ParentOf(CGuiNode *pgn) { return pgn->gn_pgnp->gnp_pgnParent; }
const CGNodePrivate &Private(CGuiNode *pgn) { return *pgn->gn_pgnp; }
}  // namespace

const CGNodeRect &guiGetNodePlacement(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return NeutralPlacement();
  return pgn->gn_pgnp->gnp_rcRelative;
}

void guiApplyNodePlacement(CGuiNode *pgn, const CGNodeRect &rc) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  pgn->gn_pgnp->gnp_rcRelative = rc;
  guiInvalidateNodeLayout(pgn);
  // The parent is invalidated too, since its extent is measured from the fixed edges of its
  // children. A root has no parent to tell.
  if (ParentOf(pgn) != nullptr) guiInvalidateNodeLayout(ParentOf(pgn));
}

void guiSetNodePlacementBox(CGuiNode *pgn, SLONG slX0, SLONG slY0, SLONG slX1, SLONG slY1) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  guiApplyNodePlacement(pgn, CGNodeRect::FromFixed(slX0, slY0, slX1, slY1));
}

void guiSetNodeFixedPlacement(CGuiNode *pgn, const Box2l &boxCodes) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  CGNodeRect rc;
  guiRectFromCodes(rc, boxCodes);
  guiApplyNodePlacement(pgn, rc);
}

// The ranges are tested in ascending order, so each test relies on the one before it. For example,
// 150 gives a fixed 150, 299990 gives a glued 10, 300010 a glued -10, and 895000 gives a ratio of
// 1 - 5000 * 0.0001 = 0.5.
CGNodeCoord *guiCoordFromCode(SLONG slCode) {
  if (slCode <= PLC_FIXED_LAST) return new (mdGetType<CGNCFixed>()) CGNCFixed(slCode);
  if (slCode <= PLC_GLUED_LAST) return new (mdGetType<CGNCGlued>()) CGNCGlued(PLC_GLUED_EDGE - slCode);
  // In 32-bit floats, as dialog layouts were always computed.
  const FLOAT fRatio = 1.0f - FLOAT(PLC_RATIO_ONE - slCode) * 0.0001f;
  return new (mdGetType<CGNCRatio>()) CGNCRatio(fRatio, 0, GNCM_LOGICAL);
}

void guiRectFromCodes(CGNodeRect &rcOut, const Box2l &boxCodes) {
  CGNodeRect rc;
  rc.px0 = guiCoordFromCode(boxCodes.x0);
  rc.py0 = guiCoordFromCode(boxCodes.y0);
  rc.px1 = guiCoordFromCode(boxCodes.x1);
  rc.py1 = guiCoordFromCode(boxCodes.y1);
  // Assigned only when all four coordinates are made, so rcOut never holds a mix of old and new
  // ones.
  rcOut = rc;
}

void guiSetNodeClientSize(CGuiNode *pgn, const Vector2l &vSize) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  Box2l boxAbsolute;
  Box2l boxClient;
  // Both boxes go through the getters, which compute stale ones; differences taken from the
  // sentinels would be meaningless.
  guiGetNodeAbsoluteBox(boxAbsolute, pgn);
  guiGetNodeClientBox(boxClient, pgn);
  const SLONG slDecorationX = (boxAbsolute.x1 - boxAbsolute.x0) - (boxClient.x1 - boxClient.x0);
  const SLONG slDecorationY = (boxAbsolute.y1 - boxAbsolute.y0) - (boxClient.y1 - boxClient.y0);
  CGNodeRect &rc = pgn->gn_pgnp->gnp_rcRelative;
  // With an absolute width of 120 and a client width of 100 the decoration is 20, so asking for a
  // client width of 200 stores 220. x0 and y0 keep their coordinates.
  rc.SetX1(CGNCTarget(nullptr, GNS_LEFT, vSize.x + slDecorationX));
  rc.SetY1(CGNCTarget(nullptr, GNS_TOP, vSize.y + slDecorationY));
  guiInvalidateNodeLayout(pgn);
}

void guiGetNodeAbsoluteBox(Box2l &boxOut, CGuiNode *pgn) {
  boxOut = GUI_INVALID_BOX;
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  // Layout runs only when the box is stale, so reading a valid box costs just a comparison. A null
  // node leaves the sentinel in boxOut.
  if (IsInvalid(Private(pgn).gnp_boxAbsolute)) guiUpdateNodeLayout(pgn);
  boxOut = Private(pgn).gnp_boxAbsolute;
}

void guiGetNodeClientBox(Box2l &boxOut, CGuiNode *pgn) {
  boxOut = GUI_INVALID_BOX;
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  if (IsInvalid(Private(pgn).gnp_boxClient)) guiUpdateNodeLayout(pgn);
  boxOut = Private(pgn).gnp_boxClient;
}

void guiGetNodeLogicalSize(Vector2l &vOut, CGuiNode *pgn) {
  vOut = GUI_INVALID_SIZE;
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  if (IsInvalid(Private(pgn).gnp_vLogicalSize)) guiUpdateNodeLayout(pgn);
  vOut = Private(pgn).gnp_vLogicalSize;
}

void guiGetNodePhysicalOffset(Vector2l &vOut, CGuiNode *pgn) {
  vOut = GUI_INVALID_SIZE;
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  // The offset is stored state, not a layout result, so reading it computes nothing.
  vOut = Private(pgn).gnp_vPhysicalOffset;
}

void guiSetNodePhysicalOffset(CGuiNode *pgn, const Vector2l &vOffset) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  CGNodePrivate &gnp = *pgn->gn_pgnp;
  // The request is compared before clamping; one equal to the stored offset ends here without a
  // message or a repaint.
  if (gnp.gnp_vPhysicalOffset == vOffset) return;
  Vector2l vClamped;
  pgn->ClampPhysicalOffset(vClamped, gnp.gnp_boxClient, gnp.gnp_vLogicalSize, vOffset);
  // Stored before the message goes out, so a handler that reads the offset back gets the clamped
  // value.
  gnp.gnp_vPhysicalOffset = vClamped;
  guiSendMessageImpl(pgn, IDENT::FromText("Message.PhysicalOffsetChanged"));
  guiQueueInvalidate(pgn);
}

void guiGetNodeDesiredSize(Vector2l &vOut, CGuiNode *pgn) {
  vOut = {-1, -1};
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  pgn->GetDesiredSize(vOut);
  // -1 on an axis means that no size is given for it. With none on either axis there is nothing
  // for the decorators to add to.
  if (vOut.x == -1 && vOut.y == -1) return;
  // Decorators add their own size around the node's.
  const CDynamicContainer<CGuiNode> &cgn = pgn->gn_pgnp->gnp_cgnChildNodes;
  for (INDEX i = 0; i < cgn.Count(); i++) {
    if ((cgn[i]->gn_pgnp->gnp_ulFlags & GNF_HIDDEN) || !cgn[i]->IsNonClient()) continue;
    Vector2l vDecorator;
    guiGetNodeDesiredSize(vDecorator, cgn[i]);
    // Each axis is added only if both sides give a size: a node of 100 by -1 with a decorator of
    // 10 by 20 yields 110 by -1. The decorator's size already includes its own decorators.
    if (vOut.x != -1 && vDecorator.x != -1) vOut.x += vDecorator.x;
    if (vOut.y != -1 && vDecorator.y != -1) vOut.y += vDecorator.y;
  }
}

void guiCalculateLogicalSize(Vector2l &vOut, CGuiNode *pgn, const Box2l &boxClient) {
  vOut = {0, 0};
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  Vector2l vSize;
  pgn->ComputeLogicalSize(vSize, boxClient);
  // The handler gets pointers to these locals: it can change vSize in place, while changes to the
  // box copy are dropped. Neither pointer is valid after the message returns.
  Box2l boxCopy = boxClient;
  guiPushArguments();
  guiPushArgumentPointer(CMetaPointer(mdGetType<Box2l>(), &boxCopy));
  guiPushArgumentPointer(CMetaPointer(mdGetType<Vector2l>(), &vSize));
  guiSendMessageImpl(pgn, IDENT::FromText("Message.CalculateLogicalSize"));
  guiPopArguments();
  // The logical size never falls below the client area: 300 by 50 in a client box of 200 by 100
  // becomes 300 by 100.
  vOut.x = std::max(vSize.x, boxClient.x1 - boxClient.x0);
  vOut.y = std::max(vSize.y, boxClient.y1 - boxClient.y0);
}

// Climbs to the root one parent at a time, taking turns with guiClientToRoot. vOut is written
// before v is read, here and in the three conversions below, so the two must not be the same
// variable.
void guiNodeToRoot(Vector2l &vOut, CGuiNode *pgn, const Vector2l &v) {
  vOut = GUI_INVALID_SIZE;
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  Box2l boxAbsolute;
  guiGetNodeAbsoluteBox(boxAbsolute, pgn);
  const Vector2l vInParent = {v.x + boxAbsolute.x0, v.y + boxAbsolute.y0};
  CGuiNode *pgnParent = ParentOf(pgn);
  if (pgnParent == nullptr) {
    vOut = vInParent;
  } else if (pgn->IsNonClient()) {
    // A non-client node is placed in its parent's own box, so the parent's client origin and
    // scroll offset must not be applied; other nodes go through the client step.
    guiNodeToRoot(vOut, pgnParent, vInParent);
  } else {
    guiClientToRoot(vOut, pgnParent, vInParent);
  }
}

void guiClientToRoot(Vector2l &vOut, CGuiNode *pgn, const Vector2l &v) {
  vOut = GUI_INVALID_SIZE;
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, pgn);
  const Vector2l &vOffset = Private(pgn).gnp_vPhysicalOffset;
  // A client point of 13 with the client box at 5 and an offset of 20 becomes 13 + 5 - 20 = -2 in
  // node coordinates.
  guiNodeToRoot(vOut, pgn, {v.x + boxClient.x0 - vOffset.x, v.y + boxClient.y0 - vOffset.y});
}

void guiRootToNode(Vector2l &vOut, CGuiNode *pgn, const Vector2l &v) {
  vOut = GUI_INVALID_SIZE;
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  // A root has no parent space to convert from, so the point is used as it is and only the root's
  // own box is subtracted.
  Vector2l vInParent = v;
  CGuiNode *pgnParent = ParentOf(pgn);
  if (pgnParent != nullptr) {
    if (pgn->IsNonClient()) {
      guiRootToNode(vInParent, pgnParent, v);
    } else {
      guiRootToClient(vInParent, pgnParent, v);
    }
  }
  Box2l boxAbsolute;
  guiGetNodeAbsoluteBox(boxAbsolute, pgn);
  vOut = {vInParent.x - boxAbsolute.x0, vInParent.y - boxAbsolute.y0};
}

void guiRootToClient(Vector2l &vOut, CGuiNode *pgn, const Vector2l &v) {
  vOut = GUI_INVALID_SIZE;
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  Vector2l vNode;
  guiRootToNode(vNode, pgn, v);
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, pgn);
  const Vector2l &vOffset = Private(pgn).gnp_vPhysicalOffset;
  // Mirrors guiClientToRoot: -2 with the client box at 5 and an offset of 20 gives -2 - 5 + 20 =
  // 13. A change to one must be made in the other.
  vOut = {vNode.x - boxClient.x0 + vOffset.x, vNode.y - boxClient.y0 + vOffset.y};
}
