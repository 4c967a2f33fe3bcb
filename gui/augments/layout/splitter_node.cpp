#include "gui/augments/layout/splitter_node.h"

#include "core/ident/ident_text.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/decorators/base_decorator.h"
#include "gui/augments/state/identifier_augment.h"
#include "gui/core/drawing/cursor_augment.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_services.h"
#include "gui/core/input/captures.h"

namespace {
// The bar's thickness: its far edge lies at the ratio.
constexpr SLONG BAR_SIZE = 2;

IDENT Kind(void) { return Id("Node.Splitter"); }

// The one drag of the process (one mouse capture at a time), in screen
// pixels.
struct SplitterDrag {
  Vector2l spd_vStart = {0, 0};
  FLOAT spd_fStartRatio = 0.0f;
};

SplitterDrag &Drag(void) {
  static SplitterDrag spd;
  return spd;
}

// Also run at every start of the GUI after the first: a new colour scheme
// knows none of the splitter's colours.
void SetUpSplitterClass(void) { guiRegisterColor(Id("Color.Splitter"), Id("ColorGroup.SplitterNode"), 0xFFD4D0C8); }

void BeginSplitterCreation(IDENT, IGuiObject *pgoi) { guiAddCursorAugment(guiGetNode(pgoi), Id("Cursor.SizeAll")); }

void StartSplitterNode(void) {
  guiRegisterNodeKind<CSplitterNode, ISplitterNode>(Kind(), &BeginSplitterCreation, &SetUpSplitterClass);
  guiRepeatClassSetUpOnRestart<&SetUpSplitterClass>();
}

BOOL IsDirection(GNodeDirection gnd) { return gnd == GND_HORIZONTAL || gnd == GND_VERTICAL; }

// The coordinate at the ratio: its far edge lies at ratio x the extent.
CGNCRatio RatioCoord(FLOAT fRatio) { return CGNCRatio(fRatio, -BAR_SIZE, GNCM_LOGICAL); }

}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcSplitterNode, "SplitterNode", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartSplitterNode,
            nullptr)

BOOL CSplitterNode::PaintContent(CDrawPort *pdpClient) {
  guiFillBox(pdpClient, Id("Color.Splitter"), nullptr);
  return TRUE;
}

GNodeDirection CSplitterNode::Axis(void) {
  if (CODEGUARD_FAILS(IsDirection(sn_gndDirection))) sn_gndDirection = sn_gndPlaced;
  return sn_gndDirection;
}

void CSplitterNode::ApplyPlacement(void) {
  IDENT idCursor;
  sn_gndPlaced = Axis();
  switch (sn_gndPlaced) {
    case GND_VERTICAL:
      guiApplyNodePlacement(
          this, CGNodeRect(CGNCFixed(0), RatioCoord(sn_fRatio), CGNCGlued(0), CGNCTarget(nullptr, GNS_TOP, BAR_SIZE)));
      idCursor = Id("Cursor.SizeNS");
      break;
    case GND_HORIZONTAL:
      guiApplyNodePlacement(
          this, CGNodeRect(RatioCoord(sn_fRatio), CGNCFixed(0), CGNCTarget(nullptr, GNS_LEFT, BAR_SIZE), CGNCGlued(0)));
      idCursor = Id("Cursor.SizeWE");
      break;
  }
  // One entry: the first placement replaces the cursor of the creation.
  ICursorAugment *pca = guiGetCursorAugment(this);
  ICursorAugment::PopCursor(pca);
  ICursorAugment::PushCursor(pca, idCursor);
}

BOOL CSplitterNode::OnMouse(MouseEventType met, const Vector2l &vClientPoint) {
  const BOOL bCaptured = guiGetMouseCaptureNode() == this;
  if (met == MET_LMOUSE_DOWN) {
    if (!guiSetMouseCapture(this, FALSE)) return CGuiNode::OnMouse(met, vClientPoint);
    SplitterDrag &spd = Drag();
    spd.spd_vStart = guiGetCursorPosition();
    spd.spd_fStartRatio = sn_fRatio;
    return TRUE;
  }
  if (met == MET_LMOUSE_UP) {
    if (!bCaptured) return CGuiNode::OnMouse(met, vClientPoint);
    guiReleaseMouseCapture();
    return TRUE;
  }
  if (met == MET_MOUSE_MOVE) {
    if (!bCaptured) return TRUE;
    return DragTo();
  }
  return CGuiNode::OnMouse(met, vClientPoint);
}

BOOL CSplitterNode::DragTo(void) {
  const CGNodeRect &rcOld = guiGetNodePlacement(this);
  if (CODEGUARD_FAILS(rcOld.px0 != nullptr && rcOld.py0 != nullptr && rcOld.px1 != nullptr && rcOld.py1 != nullptr)) {
    return FALSE;
  }
  CGuiNode *pgnParent = guiGetNodeParent(this);
  Vector2l vParent = {0, 0};
  if (pgnParent != nullptr) guiGetNodeLogicalSize(vParent, pgnParent);
  const Vector2l vNow = guiGetCursorPosition();
  const SplitterDrag &spd = Drag();
  SLONG slDelta = 0;
  SLONG slExtent = 0;
  const GNodeDirection gnd = Axis();
  switch (gnd) {
    case GND_VERTICAL:
      slDelta = vNow.y - spd.spd_vStart.y;
      slExtent = vParent.y;
      break;
    case GND_HORIZONTAL:
      slDelta = vNow.x - spd.spd_vStart.x;
      slExtent = vParent.x;
      break;
  }
  // Over no extent a pixel is no fraction of anything: the bar stays at the
  // ratio it had at the press instead of dividing by zero.
  if (slExtent != 0) {
    sn_fRatio = (FLOAT(slExtent) * spd.spd_fStartRatio + FLOAT(slDelta)) / FLOAT(slExtent);
  } else {
    sn_fRatio = spd.spd_fStartRatio;
  }
  CGNodeRect rcNew = rcOld;
  switch (gnd) {
    case GND_VERTICAL: rcNew = CGNodeRect(*rcOld.px0, RatioCoord(sn_fRatio), *rcOld.px1, *rcOld.py1); break;
    case GND_HORIZONTAL: rcNew = CGNodeRect(RatioCoord(sn_fRatio), *rcOld.py0, *rcOld.px1, *rcOld.py1); break;
  }
  guiApplyNodePlacement(this, rcNew);
  if (pgnParent != nullptr) guiInvalidateNodeLayout(pgnParent);
  PreserveRatio();
  return TRUE;
}

void CSplitterNode::PreserveRatio(void) {
  const IDENT idFull = guiGetNodeFullIdentifier(this);
  if (idFull == IDENT()) return;
  CPersistentSplitterData *ppsd = guiFindOrAddCustomData<CPersistentSplitterData>(guiGetPreservedData(), idFull, TRUE);
  if (ppsd == nullptr) return;
  ppsd->psd_fRatio = sn_fRatio;
}

void CSplitterNode::RestoreRatio(void) {
  const IDENT idFull = guiGetNodeFullIdentifier(this);
  if (idFull == IDENT()) return;
  const CPersistentSplitterData *ppsd =
      guiFindOrAddCustomData<CPersistentSplitterData>(guiGetPreservedData(), idFull, FALSE);
  // A ratio no bar can be placed at leaves the node where it is.
  if (ppsd == nullptr || !guiIsRestorableRatio(ppsd->psd_fRatio)) return;
  sn_fRatio = ppsd->psd_fRatio;
  ApplyPlacement();
}

void ISplitterNode::SetRatio(ISplitterNode *psn, FLOAT fRatio) {
  CSplitterNode *psnImpl = guiGetTypedImpl<CSplitterNode>(psn);
  if (CODEGUARD_FAILS(psnImpl != nullptr)) return;
  psnImpl->sn_fRatio = fRatio;
  psnImpl->ApplyPlacement();
}

void ISplitterNode::SetDirection(ISplitterNode *psn, GNodeDirection gnd) {
  CSplitterNode *psnImpl = guiGetTypedImpl<CSplitterNode>(psn);
  if (CODEGUARD_FAILS(psnImpl != nullptr)) return;
  // The bar knows no other axis: it could neither be placed nor dragged.
  if (CODEGUARD_FAILS(IsDirection(gnd))) return;
  psnImpl->sn_gndDirection = gnd;
  psnImpl->ApplyPlacement();
}

void ISplitterNode::RestoreRatio(ISplitterNode *psn) {
  CSplitterNode *psnImpl = guiGetTypedImpl<CSplitterNode>(psn);
  if (CODEGUARD_FAILS(psnImpl != nullptr)) return;
  psnImpl->RestoreRatio();
}

ISplitterNode *guiCreateSplitterNode(CGuiNode *pgnParent, FLOAT fRatio, GNodeDirection gnd, IDENT idIdentifier) {
  // Refused before anything is made, rather than a bar of another axis.
  if (CODEGUARD_FAILS(IsDirection(gnd))) return nullptr;
  return guiCreateNodeOfKind<ISplitterNode>(pgnParent, Kind(), [&](ISplitterNode *psn, CGuiNode *pgn) {
    guiSetNodeIdentifier(pgn, idIdentifier);
    ISplitterNode::SetDirection(psn, gnd);
    ISplitterNode::SetRatio(psn, fRatio);
  });
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(ISplitterNode, IGuiNode, 1)
  MD_END_CLASS()
  MD_CLASS(CSplitterNode, CGuiNode, 1)
    MD_MEMBER(FLOAT, sn_fRatio, 1, 0)
    MD_MEMBER(GNodeDirection, sn_gndDirection, 2, 0)
    MD_MEMBER(BOOL, sn_bPreserveData, 3, 0)
  MD_END_CLASS()
  MD_CLASS(CPersistentSplitterData, CCustomData, 1)
    MD_MEMBER(FLOAT, psd_fRatio, 1, 0)
  MD_END_CLASS()
}
