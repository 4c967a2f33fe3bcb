/*
 * Turns mouse input into changes of the view, the selection and the control points. OnMouse hands
 * a press to OnButtonDown, which takes the mouse capture and picks a gesture by the modifier keys;
 * most gestures live on as a flag that later moves act on and the button's release clears. Point
 * drags begin in StartDrag, whose copy gc_pgrUndo is restored by MoveSelection and ScaleSelection
 * at each move, so that they apply the whole travel since the press. Zooming and panning end in
 * MoveView, which refuses steps past the bounds.
 */
#include <algorithm>
#include <cmath>

#include "engine/render/graph.h"
#include "gui/augments/commands/menu_augment.h"
#include "gui/controls/graphs/graph_control.h"
#include "gui/controls/graphs/graph_director_control.h"
#include "gui/core/nodes/data_path_walks.h"
#include "gui/core/input/gui_input.h"
#include "gui/core/nodes/node_services.h"
#include "platform/window/keyboard_state.h"

namespace {
// Restores the graph from a copy it may not be handed back to.
void Restore(CGraph &gr, CGraph *pgrCopy) {
  if (pgrCopy != nullptr) gr.CopyFrom(*pgrCopy);
}

// Owns a copy of the graph for the length of one event.
class CGraphCopy {
public:
  explicit CGraphCopy(CGraph &gr) : gcp_pgr(gr.Clone()) {}
  ~CGraphCopy(void) { grDeleteGraph(gcp_pgr); }
  CGraphCopy(const CGraphCopy &) = delete;
  CGraphCopy &operator=(const CGraphCopy &) = delete;
  CGraph *gcp_pgr;
};
}  // namespace

void CGraphControl::Select(INDEX iPoint) {
  for (INDEX i = 0; i < gc_aiSelection.Count(); i++) {
    if (gc_aiSelection[i] == iPoint) return;
  }
  gc_aiSelection.Push() = iPoint;
  CGraphDirectorControl *pgdc = GetDirector();
  if (pgdc != nullptr) pgdc->BindPointsTree();
}

void CGraphControl::Deselect(INDEX iPoint) {
  for (INDEX i = 0; i < gc_aiSelection.Count(); i++) {
    if (gc_aiSelection[i] != iPoint) continue;
    // The last entry fills the gap, so the order of the selection is not kept: taking 4 out of {4,
    // 7, 9} leaves {9, 7}.
    gc_aiSelection[i] = gc_aiSelection[gc_aiSelection.Count() - 1];
    gc_aiSelection.RemoveAt(gc_aiSelection.Count() - 1);
    return;
  }
}

INDEX CGraphControl::HitTest(const Vector2l &vPoint) {
  CGraph *pgr = GetGraph(gc_iCurrentGraph);
  if (pgr == nullptr) return -1;
  const Vector2l vSize = ClientSize();
  INDEX iBest = -1;
  // Distances are cut to whole pixels before the strict comparison, so 9.9 still hits and 10.0
  // does not. Between 3.2 and 3.9, both cut to 3, the lower index wins.
  SLONG slBest = 10;
  for (INDEX i = 0; i < pgr->GetControlPointCount(); i++) {
    Vector2f v;
    if (!pgr->GetControlPoint(i, v)) continue;
    const Vector2l vPix = ViewToPixel(GraphToView(*pgr, v), vSize.x, vSize.y);
    const FLOAT fDX = FLOAT(vPix.x - vPoint.x), fDY = FLOAT(vPix.y - vPoint.y);
    const SLONG slDistance = SLONG(std::sqrt(fDX * fDX + fDY * fDY));
    if (slDistance < slBest) {
      slBest = slDistance;
      iBest = i;
    }
  }
  return iBest;
}

INDEX CGraphControl::NearestGraph(const Vector2l &vPoint) {
  const Vector2l vSize = ClientSize();
  const Vector2f vView = PixelToView(vPoint, vSize.x, vSize.y);
  INDEX iBest = -1;
  FLOAT fBest = 0.0f;
  for (INDEX i = 0; i < gc_apdpGraphs.Count(); i++) {
    CGraph *pgr = GetGraph(i);
    if (pgr == nullptr) return -1;
    const FLOAT fX = ViewToGraph(*pgr, vView).x;
    const FLOAT fY = GraphToView(*pgr, {fX, pgr->GetValue(fX)}).y;
    const FLOAT fDistance = std::fabs(fY - vView.y);
    if (iBest == -1 || fDistance < fBest) {
      iBest = i;
      fBest = fDistance;
    }
  }
  return iBest;
}

BOOL CGraphControl::Zoom(const Vector2l &vPoint, FLOAT fFactor, BOOL bFixedPoint) {
  // Keeps the divisions below from a zero or negative factor, which a fast zoom drag can produce:
  // a y smaller by 120 pixels in one move gives 1 - 1.2 = -0.2.
  fFactor = std::max(fFactor, 1.2e-7f);
  const Vector2l vSize = ClientSize();
  const Vector2f c = PixelToView(vPoint, vSize.x, vSize.y);
  BOOL bMoved = FALSE;
  // Dividing each edge's distance from the fixed point keeps that point in place: 0 to 10 zoomed
  // by 2 about 4 becomes 2 to 7, while the centred branch gives 1.5 to 6.5.
  if (bFixedPoint) {
    bMoved = MoveView(c.x + (gc_fMinX - c.x) / fFactor, c.y + (gc_fMinY - c.y) / fFactor,
                      c.x + (gc_fMaxX - c.x) / fFactor, c.y + (gc_fMaxY - c.y) / fFactor);
  } else {
    const FLOAT fHalfX = (gc_fMaxX - gc_fMinX) / fFactor / 2.0f, fHalfY = (gc_fMaxY - gc_fMinY) / fFactor / 2.0f;
    bMoved = MoveView(c.x - fHalfX, c.y - fHalfY, c.x + fHalfX, c.y + fHalfY);
  }
  Invalidate();
  return bMoved;
}

namespace {
// Whether a step of the view from one range of an axis to another keeps it
// within the bounds, or at least takes it no further past them (a fitted
// view may lie outside them).
BOOL AxisStepAllowed(FLOAT fOldMin, FLOAT fOldMax, FLOAT fNewMin, FLOAT fNewMax) {
  if (!std::isfinite(fNewMin) || !std::isfinite(fNewMax)) return FALSE;
  const FLOAT fNew = fNewMax - fNewMin, fOld = fOldMax - fOldMin;
  if (!(fNew > 0.0f) || !std::isfinite(fNew)) return FALSE;
  if (fNew > GRAPH_MAX_EXTENT && !(fNew <= fOld)) return FALSE;
  const FLOAT fNewDistance = std::max(std::fabs(fNewMin), std::fabs(fNewMax));
  const FLOAT fOldDistance = std::max(std::fabs(fOldMin), std::fabs(fOldMax));
  // The floor grows with the distance from the origin: at 32768 an extent below 2 is too narrow,
  // while near 0 the floor is 1e-6. A view already below it may still move if it gets neither
  // narrower nor farther from the origin.
  const FLOAT fFloor = std::max(GRAPH_MIN_EXTENT, fNewDistance * GRAPH_MIN_RELATIVE_EXTENT);
  if (fNew < fFloor && (fNew < fOld || fNewDistance > fOldDistance)) return FALSE;
  return TRUE;
}
}  // namespace

// Both axes are checked before either is written, so a step refused on one axis leaves the other
// unchanged too.
BOOL CGraphControl::MoveView(FLOAT fMinX, FLOAT fMinY, FLOAT fMaxX, FLOAT fMaxY) {
  if (!AxisStepAllowed(gc_fMinX, gc_fMaxX, fMinX, fMaxX) || !AxisStepAllowed(gc_fMinY, gc_fMaxY, fMinY, fMaxY)) {
    return FALSE;
  }
  gc_fMinX = fMinX;
  gc_fMinY = fMinY;
  gc_fMaxX = fMaxX;
  gc_fMaxY = fMaxY;
  return TRUE;
}

BOOL CGraphControl::StartDrag(BOOL &bFlag, const Vector2l &vPoint) {
  CGraph *pgr = GetGraph(gc_iCurrentGraph);
  if (pgr == nullptr) return FALSE;
  grDeleteGraph(gc_pgrUndo);
  gc_pgrUndo = pgr->Clone();
  bFlag = TRUE;
  gc_vLastPoint = gc_vPressPoint = vPoint;
  return TRUE;
}

INDEX CGraphControl::AddPointAt(const Vector2l &vPoint) {
  CGraph *pgr = GetGraph(gc_iCurrentGraph);
  if (pgr == nullptr) return -1;
  const Vector2l vSize = ClientSize();
  const Vector2f v = ViewToGraph(*pgr, PixelToView(vPoint, vSize.x, vSize.y));
  const CDataPath &dp = *gc_apdpGraphs[gc_iCurrentGraph];
  guiDataPathNotify(dp, 0);
  const INDEX iPoint = pgr->AddControlPoint(v.x, v.y, -1);
  guiDataPathWrite(dp, 0);
  return iPoint;
}

void CGraphControl::RemovePoint(INDEX iPoint) {
  CGraph *pgr = GetGraph(gc_iCurrentGraph);
  if (pgr == nullptr) return;
  // Later points move down by one and the selection follows: removing point 3 turns {2, 5} into
  // {2, 4}. An entry for iPoint itself would stay and name the next point, so OnButtonDown calls
  // Deselect first.
  for (INDEX i = 0; i < gc_aiSelection.Count(); i++) {
    if (gc_aiSelection[i] > iPoint) gc_aiSelection[i]--;
  }
  pgr->DeleteControlPoint(iPoint);
}

BOOL CGraphControl::OnButtonDown(BOOL bLeft, const Vector2l &vPoint) {
  if (!guiSetMouseCapture(this, FALSE)) return FALSE;
  const ULONG ulMods = guiGetModifierKeys();
  const BOOL bCtrl = (ulMods & WND_MOD_CONTROL) != 0, bAlt = (ulMods & WND_MOD_ALT) != 0;
  const BOOL bShift = (ulMods & WND_MOD_SHIFT) != 0, bSpace = (ulMods & WND_MOD_SPACE) != 0;
  if (bLeft) {
    if (bCtrl && bSpace) {
      Zoom(vPoint, 2.0f, FALSE);
    } else if (bCtrl && bAlt) {
      DeselectAll();
      const INDEX iGraph = NearestGraph(vPoint);
      if (iGraph != -1) SetCurrentGraph(iGraph);
    } else if (bCtrl && bShift) {
      StartDrag(gc_bScaling, vPoint);
    } else if (bCtrl) {
      StartDrag(gc_bMoving, vPoint);
    } else if (bShift) {
      // The press only arms the rubber band; a move with the left button held starts it. The
      // backup is taken before the hit point is toggled, so a drag sets out from the selection
      // before the press, while a click without a move keeps the toggle.
      gc_bRubberBandPending = TRUE;
      gc_bRubberBand = FALSE;
      gc_vLastPoint = gc_vPressPoint = vPoint;
      gc_aiSelectionBackup.Clear();
      for (INDEX i = 0; i < gc_aiSelection.Count(); i++) gc_aiSelectionBackup.Push() = gc_aiSelection[i];
      const INDEX iHit = HitTest(vPoint);
      if (iHit != -1) {
        BOOL bSelected = FALSE;
        for (INDEX i = 0; i < gc_aiSelection.Count(); i++) bSelected = bSelected || gc_aiSelection[i] == iHit;
        bSelected ? Deselect(iHit) : Select(iHit);
      }
    } else if (bSpace) {
      gc_bPanning = TRUE;
      gc_vLastPoint = vPoint;
    } else {
      gc_vLastPoint = vPoint;
      const INDEX iHit = HitTest(vPoint);
      if (iHit != -1) {
        DeselectAll();
        Select(iHit);
        StartDrag(gc_bMoving, vPoint);
      }
    }
  } else {
    if (bCtrl && bSpace) {
      Zoom(vPoint, 0.5f, TRUE);
    } else if (bCtrl && bAlt) {
      const INDEX iHit = HitTest(vPoint);
      if (iHit != -1) {
        Deselect(iHit);
        RemovePoint(iHit);
      }
    } else if (bSpace) {
      gc_bZooming = TRUE;
      gc_vLastPoint = vPoint;
    } else if (bShift) {
      const INDEX iHit = HitTest(vPoint);
      if (iHit != -1) {
        Deselect(iHit);
        RemovePoint(iHit);
      } else {
        // The point is added before StartDrag copies the graph. In the other order MoveSelection
        // would restore a graph without the new point at the first move.
        const INDEX iNew = AddPointAt(vPoint);
        if (StartDrag(gc_bMoving, vPoint)) {
          DeselectAll();
          if (iNew != -1) Select(iNew);
        }
      }
    } else {
      IMenuAugment::SpawnMenu(guiGetMenuAugment(this), IDENT::FromText("Menu.Default"), nullptr);
    }
  }
  Invalidate();
  return TRUE;
}

void CGraphControl::MoveSelection(const Vector2l &vPoint) {
  CGraph *pgr = GetGraph(gc_iCurrentGraph);
  if (pgr == nullptr || gc_pgrUndo == nullptr) return;
  const CGraphCopy gcp(*pgr);
  Restore(*pgr, gc_pgrUndo);
  const Vector2l vSize = ClientSize();
  const Vector2f vTarget = Snap(PixelToView(vPoint, vSize.x, vSize.y));
  // A single snapped point is measured from its own position instead of the press, so that it
  // lands on the grid: from 1.3 to a target of 2.0 it moves by 0.7, where a press at 1.25 would
  // take it to 2.05. Reference reads the graph as it stands at the call, so it depends on which
  // copy was restored last.
  const BOOL bSingleSnap = (gc_bSnapX || gc_bSnapY) && gc_aiSelection.Count() == 1;
  const auto Reference = [&](const Vector2l &vFrom) {
    Vector2f v;
    if (bSingleSnap && pgr->GetControlPoint(gc_aiSelection[0], v)) return GraphToView(*pgr, v);
    return PixelToView(vFrom, vSize.x, vSize.y);
  };
  const Vector2f vRef = Reference(gc_vPressPoint);
  const Vector2f vTargetGraph = ViewToGraph(*pgr, vTarget), vRefGraph = ViewToGraph(*pgr, vRef);
  if (pgr->MoveControlPoints(vTargetGraph.x - vRefGraph.x, vTargetGraph.y - vRefGraph.y, gc_aiSelection)) {
    gc_vLastPoint = vPoint;
    gc_pgrUndo->gr_ctChanges = pgr->gr_ctChanges;
    Invalidate();
    return;
  }
  // Only the vertical part of a move that would reorder the points.
  Restore(*pgr, gcp.gcp_pgr);
  // The graph is back as this event found it, so the vertical step is counted from gc_vLastPoint
  // and not from the press. Its y then advances, or the next refused move would apply the same
  // step again.
  const Vector2f vRefLast = ViewToGraph(*pgr, Reference(gc_vLastPoint));
  pgr->MoveControlPoints(0.0f, vTargetGraph.y - vRefLast.y, gc_aiSelection);
  gc_vLastPoint.y = vPoint.y;
  Invalidate();
}

void CGraphControl::ScaleSelection(const Vector2l &vPoint) {
  CGraph *pgr = GetGraph(gc_iCurrentGraph);
  if (pgr == nullptr || gc_pgrUndo == nullptr) return;
  const CGraphCopy gcp(*pgr);
  Restore(*pgr, gc_pgrUndo);
  const Vector2l vSize = ClientSize();
  const Vector2f vAnchor = PixelToView(gc_vPressPoint, vSize.x, vSize.y);
  const FLOAT fDX = FLOAT(vPoint.x - gc_vPressPoint.x), fDY = FLOAT(vPoint.y - gc_vPressPoint.y);
  // Each pixel of travel adds one percent of the point's distance from the press point, along the
  // axis with the longer travel: with fDX = 50 a point 2 units away ends 3 units away, with -100
  // it falls onto the anchor. Vertically a negative fDY enlarges.
  for (INDEX i = 0; i < gc_aiSelection.Count(); i++) {
    Vector2f v;
    if (!pgr->GetControlPoint(gc_aiSelection[i], v)) continue;
    v = GraphToView(*pgr, v);
    if (std::fabs(fDX) < std::fabs(fDY)) {
      v.y -= (v.y - vAnchor.y) * fDY * 0.01f;
    } else {
      v.x += (v.x - vAnchor.x) * fDX * 0.01f;
    }
    v = ViewToGraph(*pgr, v);
    pgr->SetControlPoint(gc_aiSelection[i], v.x, v.y, TRUE);
  }
  // The order is judged only after the whole selection is placed: doubling 1.0 and 1.5 about 0
  // takes the first to 2.0, past the second, until that reaches 3.0.
  if (!pgr->AreControlPointsOrdered()) Restore(*pgr, gcp.gcp_pgr);
}

void CGraphControl::DragRubberBand(const Vector2l &vPoint) {
  gc_bRubberBand = TRUE;
  gc_bRubberBandPending = FALSE;
  gc_boxRubberBand = {std::min(gc_vPressPoint.x, vPoint.x), std::min(gc_vPressPoint.y, vPoint.y),
                      std::max(gc_vPressPoint.x, vPoint.x), std::max(gc_vPressPoint.y, vPoint.y)};
  // Each move starts over from the backup, so that points the band no longer covers drop out again
  // unless they were selected before the press.
  gc_aiSelection.Clear();
  for (INDEX i = 0; i < gc_aiSelectionBackup.Count(); i++) gc_aiSelection.Push() = gc_aiSelectionBackup[i];
  CGraph *pgr = GetGraph(gc_iCurrentGraph);
  if (pgr != nullptr) {
    const Vector2l vSize = ClientSize();
    const Box2l &b = gc_boxRubberBand;
    for (INDEX i = 0; i < pgr->GetControlPointCount(); i++) {
      Vector2f v;
      if (!pgr->GetControlPoint(i, v)) continue;
      const Vector2l vPix = ViewToPixel(GraphToView(*pgr, v), vSize.x, vSize.y);
      if (vPix.x >= b.x0 && vPix.x <= b.x1 && vPix.y >= b.y0 && vPix.y <= b.y1) Select(i);
    }
  }
  Invalidate();
}

BOOL CGraphControl::OnMouse(MouseEventType met, const Vector2l &vPoint) {
  switch (met) {
    case MET_LMOUSE_DOWN:
    case MET_LMOUSE_DOWN2X: return OnButtonDown(TRUE, vPoint);
    case MET_RMOUSE_DOWN:
    case MET_RMOUSE_DOWN2X: return OnButtonDown(FALSE, vPoint);
    case MET_MOUSE_MOVE: {
      const ULONG ulMods = guiGetModifierKeys();
      gc_bHovering = HitTest(vPoint) != -1 && (ulMods & WND_MOD_RBUTTON) == 0;
      const Vector2l vSize = ClientSize();
      // MoveSelection keeps gc_vLastPoint itself, so this branch returns before the assignment
      // below.
      if (gc_bMoving) {
        MoveSelection(vPoint);
        return TRUE;
      }
      if (gc_bPanning) {
        // Both pixels are converted with the current view, and the view shifts against the
        // pointer: dragging from 2 to 3 in a range of 0 to 10 gives -1 to 9, which keeps the
        // grabbed spot under the pointer.
        const Vector2f vNow = PixelToView(vPoint, vSize.x, vSize.y);
        const Vector2f vLast = PixelToView(gc_vLastPoint, vSize.x, vSize.y);
        const FLOAT fDX = vNow.x - vLast.x, fDY = vNow.y - vLast.y;
        MoveView(gc_fMinX - fDX, gc_fMinY - fDY, gc_fMaxX - fDX, gc_fMaxY - fDY);
      } else if (gc_bZooming) {
        // The horizontal shift is measured before Zoom changes the scale. Vertical travel since
        // the last move sets the factor: a y larger by 10 pixels gives 1.1.
        const FLOAT fDX = PixelToView(gc_vLastPoint, vSize.x, vSize.y).x - PixelToView(vPoint, vSize.x, vSize.y).x;
        Zoom({vSize.x / 2, vSize.y / 2}, 1.0f + 0.01f * FLOAT(vPoint.y - gc_vLastPoint.y), FALSE);
        MoveView(gc_fMinX + fDX, gc_fMinY, gc_fMaxX + fDX, gc_fMaxY);
      } else if ((ulMods & WND_MOD_LBUTTON) != 0 && (gc_bRubberBand || gc_bRubberBandPending)) {
        DragRubberBand(vPoint);
        return TRUE;
      } else if (gc_bScaling) {
        ScaleSelection(vPoint);
      }
      gc_vLastPoint = vPoint;
      Invalidate();
      return TRUE;
    }
    case MET_LMOUSE_UP:
      if (guiGetMouseCaptureNode() == this) guiReleaseNodeCaptures(this);
      gc_bMoving = gc_bPanning = gc_bScaling = gc_bRubberBand = gc_bRubberBandPending = FALSE;
      Invalidate();
      return TRUE;
    case MET_RMOUSE_UP:
      if (guiGetMouseCaptureNode() == this) guiReleaseNodeCaptures(this);
      // gc_bMoving is cleared for both buttons, because Shift with the right button also starts a
      // drag, that of the point it added.
      gc_bZooming = gc_bMoving = FALSE;
      Invalidate();
      return TRUE;
    case MET_MOUSEWHEELUP:
    case MET_MOUSEWHEELDOWN: Zoom(vPoint, met == MET_MOUSEWHEELUP ? 0.9f : 1.1f, TRUE); return TRUE;
    case MET_MOUSE_PROBE:
    case MET_MMOUSE_UP:
    case MET_MMOUSE_DOWN:
    case MET_MMOUSE_DOWN2X: break;
  }
  return guiIsConsumedMouseEvent(met);
}
