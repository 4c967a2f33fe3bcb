/*
 * Implements a strip that can be dragged and reports the movement as messages, leaving it to the
 * receiver to resize anything. A press captures the mouse and records the cursor position; moves
 * while captured, and the release, report the distance along the drag axis. In decorator mode the
 * node also cuts a strip out of its parent's client box. AdjustParentClientBox stores the box it
 * was offered and ComputeBox resolves the node inside it, so the first has to run before the
 * second in a layout pass.
 */
#include "gui/augments/panels/extender_node.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/decorators/base_decorator.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/core/input/captures.h"
#include "gui/core/drawing/cursor_augment.h"
#include "gui/core/gui_args.h"
#include "gui/core/drawing/gui_borders.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_services.h"

namespace {
const char *const EXTENDER_BORDER = "Border.ExtenderNode";
const char *const BORDER_IDENT = "ExtenderNode.BorderDecorator";

IDENT Kind(void) { return IDENT::FromText("Node.Extender"); }

// The one drag of the process (one mouse capture at a time), in screen
// pixels.
struct ExtenderDrag {
  Vector2l exd_vStart = {0, 0};
  // Moves forward with every report, while exd_vStart stays at the press.
  Vector2l exd_vLast = {0, 0};
};

ExtenderDrag &Drag(void) {
  static ExtenderDrag exd;
  return exd;
}

// Also run at every start of the GUI after the first: a new colour scheme
// knows none of the extender's colours.
void SetUpExtenderClass(void) {
  // The colour comes before the border test, because the early return below would otherwise skip
  // it on a restart where the border still exists.
  guiRegisterColor(IDENT::FromText("Color.Extender_Back"), IDENT::FromText("ColorGroup.ExtenderNode"), 0xFFD4D0C8);
  if (guiFindBorder(IDENT::FromText(EXTENDER_BORDER)) != nullptr) return;
  CGuiBorder *pgb = guiRegisterBorder(IDENT::FromText(EXTENDER_BORDER));
  guiAddBorderLine(pgb, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF808080, 0xFF808080);
}

void BeginExtenderCreation(IDENT, IGuiObject *pgoi) {
  // SetInvisible doubles as the maker of the border: asked for FALSE on a node that has none, it
  // creates one.
  IExtenderNode::SetInvisible(static_cast<IExtenderNode *>(pgoi), FALSE);
  // A starting cursor. SetDirection pops it and pushes the one for the axis, so the entries do not
  // pile up.
  guiAddCursorAugment(guiGetNode(pgoi), IDENT::FromText("Cursor.SizeAll"));
}

void StartExtenderNode(void) {
  guiRegisterNodeKind<CExtenderNode, IExtenderNode>(Kind(), &BeginExtenderCreation, &SetUpExtenderClass);
  guiRepeatClassSetUpOnRestart<&SetUpExtenderClass>();
}

SLONG Along(const Vector2l &v, GNodeDirection gnd) {
  switch (gnd) {
    case GND_HORIZONTAL: return v.x;
    case GND_VERTICAL: return v.y;
  }
  // A value that is neither direction measures 0, so both reported distances come out as 0.
  return 0;
}

// Sends the message with the step since the last report and the total since
// the press, on the drag axis, and moves the last report to now.
void Report(CExtenderNode *pen, const char *strMessage) {
  ExtenderDrag &exd = Drag();
  const Vector2l vNow = guiGetCursorPosition();
  // With a press at x = 100, a last report at 130 and the cursor now at 125, a horizontal drag
  // reports a step of -5 and a total of 25.
  const SLONG slStep = Along(vNow, pen->en_gndDirection) - Along(exd.exd_vLast, pen->en_gndDirection);
  const SLONG slTotal = Along(vNow, pen->en_gndDirection) - Along(exd.exd_vStart, pen->en_gndDirection);
  // Updated before the message goes out, so a report made while a receiver is still running does
  // not count this step twice.
  exd.exd_vLast = vNow;
  // Receivers get the step as the first argument and the total as the second. The pop must match
  // this push on every path.
  guiPushArguments();
  guiPushArgumentIndex(slStep);
  guiPushArgumentIndex(slTotal);
  guiSendMessage(pen, IDENT::FromText(strMessage));
  guiPopArguments();
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcExtenderNode, "ExtenderNode", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartExtenderNode,
            nullptr)

void CExtenderNode::ApplyStripPlacement(void) {
  CGNodeRect rc;
  // When no placement can be worked out for the side and size, the node keeps the one it has.
  if (guiGetStripPlacement(en_gns, en_slSize, rc)) guiApplyNodePlacement(this, rc);
}

void CExtenderNode::AdjustParentClientBox(Box2l &boxClient) {
  if (!en_bDecoratorMode) {
    // Invalidated so that a box from an earlier pass in decorator mode is not taken for a current
    // one.
    en_boxPhysical = GUI_INVALID_BOX;
    return;
  }
  // Copied before the strip is cut off: the node is resolved in the whole offered box, while the
  // parent's content gets what guiTakeStrip leaves.
  en_boxPhysical = boxClient;
  guiTakeStrip(boxClient, en_gns, en_slSize);
}

void CExtenderNode::ComputeBox(Box2l &boxOut) {
  if (!en_bDecoratorMode) {
    CGuiNode::ComputeBox(boxOut);
    return;
  }
  guiResolveInOfferedBox(this, en_boxPhysical, boxOut);
}

// In decorator mode the node lies in the strip taken from the client box, so it must not count as
// client content.
BOOL CExtenderNode::IsNonClient(void) { return en_bDecoratorMode; }

BOOL CExtenderNode::PaintContent(CDrawPort *pdpClient) {
  // OnMouse does not test this flag, so an invisible extender handles the mouse as before.
  if (en_bInvisible) return FALSE;
  guiFillBox(pdpClient, IDENT::FromText("Color.Extender_Back"), nullptr);
  return TRUE;
}

BOOL CExtenderNode::OnMouse(MouseEventType met, const Vector2l &vClientPoint) {
  const BOOL bCaptured = guiGetMouseCaptureNode() == this;
  if (met == MET_LMOUSE_DOWN) {
    // Without the capture the shared drag state may belong to another node, so it is left
    // untouched.
    if (!guiSetMouseCapture(this, FALSE)) return CGuiNode::OnMouse(met, vClientPoint);
    ExtenderDrag &exd = Drag();
    exd.exd_vStart = guiGetCursorPosition();
    // Both points start out equal, so the first report's step equals its total.
    exd.exd_vLast = exd.exd_vStart;
    guiSendMessage(this, IDENT::FromText("Message.ExtensionBegun"));
    return TRUE;
  }
  if (met == MET_MOUSE_MOVE) {
    if (bCaptured) Report(this, "Message.ValueExtended");
    // Moves without the capture are consumed too, but send no report.
    return TRUE;
  }
  // A release without the capture ends no drag of this node and goes to the base class.
  if (met == MET_LMOUSE_UP && bCaptured) {
    // The last report covers movement since the previous one, so the steps add up to the total. It
    // is sent before the release, while the drag state still belongs to this node.
    Report(this, "Message.ExtensionComplete");
    guiReleaseMouseCapture();
    return TRUE;
  }
  return CGuiNode::OnMouse(met, vClientPoint);
}

void IExtenderNode::SetDirection(IExtenderNode *peni, GNodeDirection gnd) {
  CExtenderNode *pen = guiGetTypedImpl<CExtenderNode>(peni);
  if (CODEGUARD_FAILS(pen != nullptr)) return;
  pen->en_gndDirection = gnd;
  ICursorAugment *pca = guiGetCursorAugment(pen);
  if (pca == nullptr) return;
  ICursorAugment::PopCursor(pca);
  ICursorAugment::PushCursor(pca, IDENT::FromText(gnd == GND_VERTICAL ? "Cursor.SizeNS" : "Cursor.SizeWE"));
}

void IExtenderNode::SetInvisible(IExtenderNode *peni, BOOL bInvisible) {
  CExtenderNode *pen = guiGetTypedImpl<CExtenderNode>(peni);
  if (CODEGUARD_FAILS(pen != nullptr)) return;
  if (CODEGUARD_FAILS(!pen->en_bInvisible)) return;
  IBorderDecorator *pbd = guiGetBorderDecorator(pen, IDENT::FromText(BORDER_IDENT));
  if (bInvisible) {
    // The border is a node of its own, found by its identifier; if it is already gone there is
    // nothing to remove.
    if (pbd != nullptr) guiTerminateNode(guiGetNode(pbd));
  } else {
    // Visible already: one border is all an extender has.
    if (CODEGUARD_FAILS(pbd == nullptr)) return;
    guiCreateBorderDecorator(pen, IDENT::FromText(EXTENDER_BORDER), FALSE, IDENT::FromText(BORDER_IDENT));
  }
  pen->en_bInvisible = bInvisible;
}

void IExtenderNode::SetDecoratorMode(IExtenderNode *peni, BOOL bDecoratorMode) {
  CExtenderNode *pen = guiGetTypedImpl<CExtenderNode>(peni);
  if (CODEGUARD_FAILS(pen != nullptr)) return;
  pen->en_bDecoratorMode = bDecoratorMode;
  // Turning the mode on places the node along its side. Turning it off keeps that placement and
  // asks the parent for a new layout, in which the strip is no longer cut from its client box.
  if (bDecoratorMode) {
    pen->ApplyStripPlacement();
  } else if (guiGetNodeParent(pen) != nullptr) {
    guiInvalidateNodeLayout(guiGetNodeParent(pen));
  }
}

void IExtenderNode::SetSide(IExtenderNode *peni, GNodeSide gns) {
  CExtenderNode *pen = guiGetTypedImpl<CExtenderNode>(peni);
  if (CODEGUARD_FAILS(pen != nullptr)) return;
  pen->en_gns = gns;
  // Applied in either mode, so SetSide and SetSize can replace the placement passed to
  // guiCreateExtenderNode.
  pen->ApplyStripPlacement();
}

void IExtenderNode::SetSize(IExtenderNode *peni, SLONG slSize) {
  CExtenderNode *pen = guiGetTypedImpl<CExtenderNode>(peni);
  if (CODEGUARD_FAILS(pen != nullptr)) return;
  pen->en_slSize = slSize;
  pen->ApplyStripPlacement();
}

IExtenderNode *guiCreateExtenderNode(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, GNodeDirection gnd,
                                     IDENT idIdentifier) {
  // The callback captures the parameters by reference, so it must not be kept beyond this call.
  return guiCreateNodeOfKind<IExtenderNode>(pgnParent, Kind(), [&](IExtenderNode *peni, CGuiNode *pgn) {
    guiSetNodeIdentifier(pgn, idIdentifier);
    guiApplyNodePlacement(pgn, rcPlacement);
    IExtenderNode::SetDirection(peni, gnd);
  });
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IExtenderNode, IGuiNode, 1)
  MD_END_CLASS()
  MD_CLASS(CExtenderNode, CGuiNode, 1)
    MD_MEMBER(GNodeSide, en_gns, 1, 0)
    MD_MEMBER(SLONG, en_slSize, 2, 0)
    MD_MEMBER(Box2l, en_boxPhysical, 3, 0)
    MD_MEMBER(BOOL, en_bInvisible, 4, 0)
    MD_MEMBER(BOOL, en_bDecoratorMode, 5, 0)
    MD_MEMBER(GNodeDirection, en_gndDirection, 6, 0)
  MD_END_CLASS()
}
