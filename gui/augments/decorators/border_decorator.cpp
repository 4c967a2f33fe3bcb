/*
 * Frames a host with a registered border and lets the user resize the host by dragging its edges.
 * In layout the border records the offered box and takes its line widths off the client box,
 * unless it is a post decorator or the host forbids borders. For the mouse, the point is turned
 * into edge zones; a press captures the mouse and stores the zones, cursor and host placement in
 * one shared drag record, each move recomputes the placement from that record, and the release
 * ends the drag.
 */
#include "gui/augments/decorators/border_decorator.h"

#include <algorithm>

#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/state/blocker_augment.h"
#include "gui/augments/docking/carrier_augment.h"
#include "gui/augments/docking/dock_source_augment.h"
#include "gui/augments/layout/persistent_placement_augment.h"
#include "gui/core/input/captures.h"
#include "gui/core/drawing/cursor_augment.h"
#include "gui/core/gui_args.h"
#include "gui/core/drawing/gui_borders.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_services.h"

namespace {
IDENT Kind(void) { return IDENT::FromText("Decorator.Border"); }

// The one resize drag of the process (only one node holds the mouse
// capture): what the press saw.
struct BorderDrag {
  ULONG bdr_ulZones = 0;
  Vector2l bdr_vPressCursor = {0, 0};
  CGNodeRect bdr_rcPressPlacement;
  // How far the host may shrink from its size at the press: down to its
  // frame (box less client box) plus one pixel.
  Vector2l bdr_vMaxShrink = {0, 0};
};

// Never freed: its placement copy may hold coordinates until the program
// ends, after the engine heap's last user.
BorderDrag &Drag(void) {
  static BorderDrag *pbdr = ::new (memAllocate(sizeof(BorderDrag), nullptr)) BorderDrag;
  return *pbdr;
}

// The cursor augment asks the node which cursor to show.
void BeginBorderCreation(IDENT, IGuiObject *pgoi) {
  ICursorAugment *pca = guiAddCursorAugment(guiGetNode(pgoi), IDENT());
  ICursorAugment::SetCustomCursor(pca, TRUE);
}

void StartBorderDecorator(void) {
  guiRegisterNodeKind<CBorderDecorator, IBorderDecorator>(Kind(), &BeginBorderCreation);
}

// A border without a host is not forbidden; code that needs the host tests for it separately.
BOOL AreBordersForbidden(CGuiNode *pgnHost) {
  return pgnHost != nullptr && guiIsStateBlocked(pgnHost, IDENT::FromText("NodeState.ForbidenBorders"));
}

// (left, top, right, bottom) line counts of the registered border.
Box2l Widths(IDENT idBorder) { return guiGetBorderWidths(guiFindBorder(idBorder)); }

Vector2l SizeOf(const Box2l &box) { return {box.x1 - box.x0, box.y1 - box.y0}; }
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcBorderDecorator, "BorderDecorator", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartBorderDecorator, nullptr)

void CBorderDecorator::AdjustParentClientBox(Box2l &boxClient) {
  // The full box is recorded before the widths come off, so the border itself spans the whole
  // frame. With widths 4, 20, 4, 4 and an offer of 0, 0, 300, 200, the client box left over is 4,
  // 20, 296, 196.
  CBaseDecorator::AdjustParentClientBox(boxClient);
  // A post decorator draws over the host and takes no room from it.
  if (bd_bPostDecorator || AreBordersForbidden(gn_pgnp->gnp_pgnParent)) return;
  if (CODEGUARD_FAILS(bd_idBorderType != IDENT())) return;
  const Box2l boxWidths = Widths(bd_idBorderType);
  boxClient.x0 += boxWidths.x0;
  boxClient.y0 += boxWidths.y0;
  boxClient.x1 -= boxWidths.x1;
  boxClient.y1 -= boxWidths.y1;
}

SLONG CBorderDecorator::GetPriority(void) {
  return bd_bPostDecorator ? GUI_POST_DECORATOR_PRIORITY : GUI_DECORATOR_PRIORITY;
}

void CBorderDecorator::GetDesiredSize(Vector2l &vOut) {
  vOut = {-1, -1};
  if (bd_bPostDecorator || AreBordersForbidden(gn_pgnp->gnp_pgnParent)) return;
  if (CODEGUARD_FAILS(bd_idBorderType != IDENT())) return;
  const Box2l boxWidths = Widths(bd_idBorderType);
  // Opposite sides add up: widths 4, 20, 4, 4 ask for 8 across and 24 down.
  vOut = {boxWidths.x0 + boxWidths.x1, boxWidths.y0 + boxWidths.y1};
}

BOOL CBorderDecorator::PaintContent(CDrawPort *pdpClient) {
  if (CODEGUARD_FAILS(bd_idBorderType != IDENT())) return FALSE;
  if (AreBordersForbidden(gn_pgnp->gnp_pgnParent)) return FALSE;
  guiDrawBorder(pdpClient, bd_idBorderType);
  return TRUE;
}

// Asked afresh for each cursor query and each mouse event outside a drag, so a host that becomes
// carried, docked or blocked stops being resizable at once. A drag already under way does not ask
// again.
BOOL CBorderDecorator::IsResizableNow(void) {
  CGuiNode *pgnHost = gn_pgnp->gnp_pgnParent;
  if (!bd_bResizable || pgnHost == nullptr) return FALSE;
  ICarrierAugment *pca = guiGetCarrierAugment(pgnHost);
  if (pca != nullptr && ICarrierAugment::IsCarried(pca)) return FALSE;
  IDockSourceAugment *pdsa = guiGetDockSourceAugment(pgnHost);
  if (pdsa != nullptr && IDockSourceAugment::GetTargetNode(pdsa) != nullptr) return FALSE;
  if (guiIsStateBlocked(pgnHost, IDENT::FromText("NodeState.Resizable"))) return FALSE;
  return !AreBordersForbidden(pgnHost);
}

ULONG CBorderDecorator::GetZones(const Vector2l &vPoint) {
  const Box2l boxWidths = Widths(bd_idBorderType);
  // The point is relative to the border's own corner while the recorded box lies in the host's
  // space, so only the size of the box is used.
  const Vector2l vSize = HasPhysicalBox() ? SizeOf(bd_boxPhysical) : Vector2l{0, 0};
  ULONG ulZones = 0;
  // Both ends of a zone count. With side widths of 4 and a node 300 wide, x from 0 to 4 is left
  // and 296 to 300 is right. Left is tested first and wins where the two overlap in a narrow node,
  // so opposite edges are never reported together; top and bottom work the same way.
  if (0 <= vPoint.x && vPoint.x <= boxWidths.x0) {
    ulZones |= BZ_LEFT;
  } else if (vSize.x - boxWidths.x1 <= vPoint.x && vPoint.x <= vSize.x) {
    ulZones |= BZ_RIGHT;
  }
  if (0 <= vPoint.y && vPoint.y <= boxWidths.y0) {
    ulZones |= BZ_TOP;
  } else if (vSize.y - boxWidths.y1 <= vPoint.y && vPoint.y <= vSize.y) {
    ulZones |= BZ_BOTTOM;
  }
  return ulZones;
}

IDENT guiGetBorderZoneCursor(ULONG ulZones) {
  const BOOL bHorizontal = (ulZones & (BZ_LEFT | BZ_RIGHT)) != 0;
  const BOOL bVertical = (ulZones & (BZ_TOP | BZ_BOTTOM)) != 0;
  if (bHorizontal && bVertical) {
    // The falling diagonal runs from top left to bottom right, so those two corners share a
    // cursor. Left with bottom, or right with top, gets the other one.
    const BOOL bFalling =
        ((ulZones & BZ_LEFT) && (ulZones & BZ_TOP)) || ((ulZones & BZ_RIGHT) && (ulZones & BZ_BOTTOM));
    return IDENT::FromText(bFalling ? "Cursor.SizeNWSE" : "Cursor.SizeSWNE");
  }
  if (bHorizontal) return IDENT::FromText("Cursor.SizeWE");
  if (bVertical) return IDENT::FromText("Cursor.SizeNS");
  return IDENT();
}

BOOL CBorderDecorator::HandleMessage(IDENT idMessage) {
  if (idMessage != IDENT::FromText("Message.GetCursorType")) return FALSE;
  const CMetaPointer mp = guiGetArgumentPointer(0);
  // The sender passes a string to be filled in. Its type is checked before the cast below, and the
  // string stays untouched whenever the answer is FALSE.
  if (CODEGUARD_FAILS(guiArgumentsOk() && mp.mp_pdtType == mdGetType<CString>() && mp.mp_pvObject != nullptr)) {
    return FALSE;
  }
  if (CODEGUARD_FAILS(gn_pgnp->gnp_pgnParent != nullptr)) return FALSE;
  ULONG ulZones = 0;
  // During a drag the zones of the press hold, wherever the cursor is now; it may have left the
  // border, and the shape must not change on the way.
  if (guiGetMouseCaptureNode() == this) {
    ulZones = Drag().bdr_ulZones;
  } else if (IsResizableNow()) {
    Vector2l vPoint;
    guiRootToClient(vPoint, this, guiGetCursorPosition());
    ulZones = GetZones(vPoint);
  }
  if (ulZones == 0) return FALSE;
  *static_cast<CString *>(mp.mp_pvObject) = guiGetBorderZoneCursor(ulZones).GetText();
  return TRUE;
}

BOOL CBorderDecorator::OnMouse(MouseEventType met, const Vector2l &vClientPoint) {
  CGuiNode *pgnHost = gn_pgnp->gnp_pgnParent;
  if (CODEGUARD_FAILS(pgnHost != nullptr)) return FALSE;
  if (CODEGUARD_FAILS(bd_idBorderType != IDENT())) return FALSE;
  BorderDrag &bdr = Drag();
  const BOOL bCaptured = guiGetMouseCaptureNode() == this;
  ULONG ulZones = 0;
  // The same edges stay in hand for the whole drag, even when the cursor runs off the border or
  // the host stops being resizable.
  if (bCaptured) {
    ulZones = bdr.bdr_ulZones;
  } else if (IsResizableNow()) {
    ulZones = GetZones(vClientPoint);
  }
  // The border covers the host's whole offered box, so a point away from its edges is answered as
  // not handled.
  if (ulZones == 0) return FALSE;
  if (met == MET_LMOUSE_DOWN) {
    // The shared record is written only once the capture is granted, so a refused press leaves it
    // as it was.
    if (!guiSetMouseCapture(this, FALSE)) return CGuiNode::OnMouse(met, vClientPoint);
    Box2l boxClient;
    guiGetNodeClientBox(boxClient, pgnHost);
    // The client size sets the limit for shrinking: a client area of 200 by 100 may lose 199 and
    // 99 pixels, and one that is already empty may lose none.
    const Vector2l vClient = SizeOf(boxClient);
    bdr.bdr_ulZones = ulZones;
    bdr.bdr_vPressCursor = guiGetCursorPosition();
    bdr.bdr_rcPressPlacement = guiGetNodePlacement(pgnHost);
    // The frame is what the decorators take; one pixel of content stays.
    bdr.bdr_vMaxShrink = {std::max(SLONG(0), vClient.x - 1), std::max(SLONG(0), vClient.y - 1)};
    return TRUE;
  }
  if (met == MET_LMOUSE_UP) {
    if (bCaptured) {
      guiReleaseMouseCapture();
      // The record lives as long as the program, so the placement it holds is emptied by hand when
      // the drag ends.
      bdr.bdr_rcPressPlacement = CGNodeRect();
    }
    return TRUE;
  }
  if (met == MET_MOUSE_MOVE) {
    // Without the capture a move over an edge is only hovering: it counts as handled but changes
    // nothing.
    if (!bCaptured) return TRUE;
    // Every move starts again from the placement of the press, so the whole
    // travel applies once, never a sum of steps.
    CGNodeRect rc = bdr.bdr_rcPressPlacement;
    // All four coordinates must exist, though a drag shifts only one or two of them.
    if (CODEGUARD_FAILS(rc.px0 != nullptr && rc.py0 != nullptr && rc.px1 != nullptr && rc.py1 != nullptr)) {
      return FALSE;
    }
    Box2l boxHost;
    Box2l boxClient;
    guiGetNodeAbsoluteBox(boxHost, pgnHost);
    guiGetNodeClientBox(boxClient, pgnHost);
    const Vector2l vSize = SizeOf(boxHost);
    const Vector2l vClient = SizeOf(boxClient);
    Vector2l vParentLogical = {0, 0};
    // A host without a parent leaves this size at 0 by 0.
    if (guiGetNodeParent(pgnHost) != nullptr) guiGetNodeLogicalSize(vParentLogical, guiGetNodeParent(pgnHost));
    const Vector2l vCursor = guiGetCursorPosition();
    // The travel is counted from the press, not from the last move: pressed at x 500 and now at
    // 470, it is -30.
    SLONG slDX = vCursor.x - bdr.bdr_vPressCursor.x;
    SLONG slDY = vCursor.y - bdr.bdr_vPressCursor.y;
    // An edge stops before it would squeeze the content out, instead of
    // passing the opposite edge and turning the box inside out.
    const ULONG ulDrag = bdr.bdr_ulZones;
    // The left and top edges shrink the host with positive travel, the right and bottom edges with
    // negative travel, so each is limited on that side only. With a limit of 199, a left travel of
    // 250 becomes 199 and a right travel of -250 becomes -199, while growing is not limited here.
    if (ulDrag & BZ_LEFT) slDX = std::min(slDX, bdr.bdr_vMaxShrink.x);
    if (ulDrag & BZ_RIGHT) slDX = std::max(slDX, -bdr.bdr_vMaxShrink.x);
    if (ulDrag & BZ_TOP) slDY = std::min(slDY, bdr.bdr_vMaxShrink.y);
    if (ulDrag & BZ_BOTTOM) slDY = std::max(slDY, -bdr.bdr_vMaxShrink.y);
    // Only the edges in hand shift and the others keep their press coordinates; a corner drag
    // shifts one edge on each axis.
    if (ulDrag & BZ_LEFT) rc.px0->Shift(slDX, vSize.x, vParentLogical.x, vClient.x, 0, TRUE);
    if (ulDrag & BZ_TOP) rc.py0->Shift(slDY, vSize.y, vParentLogical.y, vClient.y, 1, TRUE);
    if (ulDrag & BZ_RIGHT) rc.px1->Shift(slDX, vSize.x, vParentLogical.x, vClient.x, 2, TRUE);
    if (ulDrag & BZ_BOTTOM) rc.py1->Shift(slDY, vSize.y, vParentLogical.y, vClient.y, 3, TRUE);
    guiApplyNodePlacement(pgnHost, rc);
    // Stored on every move, so the release has nothing left to save.
    guiStoreNodePlacement(pgnHost);
    return TRUE;
  }
  return CGuiNode::OnMouse(met, vClientPoint);
}

void IBorderDecorator::SetBorderType(IBorderDecorator *pbdi, IDENT idBorder) {
  CBorderDecorator *pbd = guiGetTypedImpl<CBorderDecorator>(pbdi);
  if (CODEGUARD_FAILS(pbd != nullptr)) return;
  pbd->bd_idBorderType = idBorder;
  // Another border may have other widths, which changes the host's client box, so the host is laid
  // out again as well.
  guiInvalidateDecoratorLayout(pbd);
}

void IBorderDecorator::SetResizable(IBorderDecorator *pbdi, BOOL bResizable) {
  CBorderDecorator *pbd = guiGetTypedImpl<CBorderDecorator>(pbdi);
  if (CODEGUARD_FAILS(pbd != nullptr)) return;
  // No new layout is needed: the flag is read only when the mouse or the cursor query asks whether
  // the border can resize.
  pbd->bd_bResizable = bResizable;
}

void IBorderDecorator::SetPostDecorator(IBorderDecorator *pbdi, BOOL bPost) {
  CBorderDecorator *pbd = guiGetTypedImpl<CBorderDecorator>(pbdi);
  if (CODEGUARD_FAILS(pbd != nullptr)) return;
  pbd->bd_bPostDecorator = bPost;
  // The priority changed: a post decorator claims first and paints last.
  guiInvalidateNodeLayout(pbd);
  // The flag must be set before this call, because the sort reads the rank through GetPriority.
  guiSortDecoratorHost(pbd);
}

IBorderDecorator *guiCreateBorderDecorator(CGuiNode *pgnParent, IDENT idBorder, BOOL bResizable, IDENT idIdentifier) {
  return guiCreateNodeOfKind<IBorderDecorator>(pgnParent, Kind(), [&](IBorderDecorator *pbdi, CGuiNode *pgn) {
    guiApplyNodePlacement(pgn, guiDecoratorFullArea());
    guiSetNodeIdentifier(pgn, idIdentifier);
    // The type is set before the node is initialised, since layout, painting and mouse handling
    // all report an empty one.
    IBorderDecorator::SetBorderType(pbdi, idBorder);
    IBorderDecorator::SetResizable(pbdi, bResizable);
  });
}

IBorderDecorator *guiGetBorderDecorator(CGuiNode *pgn, IDENT idIdentifier) {
  // With no search flags, only a direct child that is not hidden is found.
  return guiFindChildOfKind<IBorderDecorator>(pgn, idIdentifier, 0);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IBorderDecorator, IBaseDecorator, 1)
  MD_END_CLASS()
  MD_CLASS(CBorderDecorator, CBaseDecorator, 1)
    MD_MEMBER(IDENT, bd_idBorderType, 1, 0)
    MD_MEMBER(BOOL, bd_bResizable, 2, 0)
    MD_MEMBER(BOOL, bd_bPostDecorator, 3, 0)
  MD_END_CLASS()
}
