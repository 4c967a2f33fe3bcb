/*
 * Evaluates and edits a curve of straight segments between control points whose x is expected not
 * to decrease. Points are stored without the stretch: the editing calls take stretched
 * coordinates, snap x and divide, and GetValue multiplies y back. Setting or moving points works
 * on a copy that is swapped in only once accepted, so a refused edit leaves the curve as it was.
 */
#include <cmath>

#include "core/errors/code_guard.h"
#include "core/log/console.h"
#include "core/meta/types/type_variable.h"
#include "engine/render/graph.h"

namespace {
// Equal x values pass, so two points may form a vertical step. An array of none or one is ordered.
BOOL IsOrdered(const CStaticStackArray<CControlPoint> &acp) {
  for (INDEX i = 1; i < acp.Count(); i++) {
    if (acp[i].cp_vPos.x < acp[i - 1].cp_vPos.x) return FALSE;
  }
  return TRUE;
}
}  // namespace

CLinearGraph::CLinearGraph(void) {
  gr_ulFlags = 3;
  lg_acpControlPoints.SetGrowStep(16);
  lg_acpControlPoints.Push();
}

void CLinearGraph::DeleteControlPoint(INDEX iPoint) {
  if (iPoint < 0 || iPoint >= lg_acpControlPoints.Count()) return;
  if (lg_acpControlPoints.Count() == 1) {
    conInfo("Can't delete last control point. \n");
    return;
  }
  lg_acpControlPoints.RemoveAt(iPoint);
  NoteChange();
}

// The indices refer to the array before the call, because the kept points are gathered into a new
// one instead of being removed one by one. An index outside the array matches nothing.
BOOL CLinearGraph::DeleteControlPoints(const CStaticStackArray<INDEX> &aiPoints) {
  INDEX ctListed = aiPoints.Count();
  if (ctListed == lg_acpControlPoints.Count()) {
    conInfo("Can't delete all control points.\n");
    // Drops the last entry of the list so that its point survives: with three points and the list
    // {2, 0, 1}, point 1 remains.
    ctListed--;
  }
  CStaticStackArray<CControlPoint> acpKept;
  acpKept.SetGrowStep(16);
  for (INDEX i = 0; i < lg_acpControlPoints.Count(); i++) {
    BOOL bListed = FALSE;
    for (INDEX j = 0; j < ctListed; j++) bListed |= aiPoints[j] == i;
    if (!bListed) acpKept.Push() = lg_acpControlPoints[i];
  }
  lg_acpControlPoints.Swap(acpKept);
  NoteChange();
  return TRUE;
}

BOOL CLinearGraph::SetControlPoint(INDEX iPoint, FLOAT fX, FLOAT fY, BOOL bForce) {
  if (iPoint < 0 || iPoint >= lg_acpControlPoints.Count()) return FALSE;
  CStaticStackArray<CControlPoint> acp = lg_acpControlPoints;
  acp[iPoint].cp_vPos = {SnapX(fX) / gr_fStretchX, fY / gr_fStretchY};
  // A forced edit may leave the points unordered; AreControlPointsOrdered tells.
  if (!bForce && !IsOrdered(acp)) return FALSE;
  lg_acpControlPoints.Swap(acp);
  NoteChange();
  return TRUE;
}

FLOAT CLinearGraph::GetValue(FLOAT fX) {
  const CStaticStackArray<CControlPoint> &acp = lg_acpControlPoints;
  const INDEX ct = acp.Count();
  // A graph read from a damaged file may hold no point.
  if (ct == 0) return 0.0f;
  const FLOAT x = fX * gr_fInvStretchX;
  const Vector2f q0 = acp[0].cp_vPos, qLast = acp[ct - 1].cp_vPos;
  if (ct == 1 || x <= q0.x) return q0.y * gr_fStretchY;
  if (x >= qLast.x) return qLast.y * gr_fStretchY;
  // The point pattern repeats lg_fRepeatFactor times across the span.
  const FLOAT fSpan = qLast.x - q0.x;
  const FLOAT d = (x - q0.x) * lg_fRepeatFactor;
  // The span is above zero here, since x lies strictly between the end points. With ends at 0 and
  // 10 and a repeat factor of 2, x = 7 gives d = 14 and f = 4.
  const FLOAT f = q0.x + d - fSpan * std::trunc(d / fSpan);
  for (INDEX i = 1; i < ct; i++) {
    const Vector2f a = acp[i - 1].cp_vPos, b = acp[i].cp_vPos;
    if (b.x >= f) {
      // Avoids a division by zero. In an ordered curve only a step at the very first x gets here;
      // a later step is answered by the segment that ends at its first point.
      if (b.x == a.x) return (a.y + b.y) / 2.0f * gr_fStretchY;
      return (a.y + (b.y - a.y) * (f - a.x) / (b.x - a.x)) * gr_fStretchY;
    }
  }
  // A NaN position fails each comparison above and ends here.
  return 0.0f;
}

BOOL CLinearGraph::AreControlPointsOrdered(void) { return IsOrdered(lg_acpControlPoints); }

BOOL CLinearGraph::MoveControlPoints(FLOAT fDX, FLOAT fDY, const CStaticStackArray<INDEX> &aiPoints) {
  CStaticStackArray<CControlPoint> acp = lg_acpControlPoints;
  for (INDEX j = 0; j < aiPoints.Count(); j++) {
    const INDEX i = aiPoints[j];
    if (i < 0 || i >= acp.Count()) continue;
    const Vector2f v = acp[i].cp_vPos;
    acp[i].cp_vPos = {SnapX(v.x * gr_fStretchX + fDX) / gr_fStretchX, (v.y * gr_fStretchY + fDY) / gr_fStretchY};
  }
  // Tested once after all moves, so neighbours can shift together: x values 1 and 2 moved by 5
  // pass as 6 and 7, though 6 and 2 in between would not.
  if (!IsOrdered(acp)) return FALSE;
  lg_acpControlPoints.Swap(acp);
  NoteChange();
  return TRUE;
}

INDEX CLinearGraph::AddControlPoint(FLOAT fX, FLOAT fY, INDEX iID) {
  CControlPoint cp;
  cp.cp_vPos = {SnapX(fX) / gr_fStretchX, fY / gr_fStretchY};
  cp.cp_iID = iID != -1 ? iID : gr_ctControlPointsID++;
  INDEX iNew = lg_acpControlPoints.Count();
  for (INDEX i = 0; i < lg_acpControlPoints.Count(); i++) {
    // The strict comparison puts a new point behind those of equal x: adding 3 to 1, 3, 5 returns
    // index 2.
    if (lg_acpControlPoints[i].cp_vPos.x > cp.cp_vPos.x) {
      iNew = i;
      break;
    }
  }
  lg_acpControlPoints.Push();
  // Runs from the end downwards so that no point is overwritten before it has been copied.
  for (INDEX i = lg_acpControlPoints.Count() - 1; i > iNew; i--) lg_acpControlPoints[i] = lg_acpControlPoints[i - 1];
  lg_acpControlPoints[iNew] = cp;
  NoteChange();
  return iNew;
}

// Points into the array itself: a write through it bypasses snapping, the order test and
// NoteChange, and an edit may replace the array.
Vector2f *CLinearGraph::GetControlPointPos(INDEX iPoint) {
  if (iPoint < 0 || iPoint >= lg_acpControlPoints.Count()) return nullptr;
  return &lg_acpControlPoints[iPoint].cp_vPos;
}

INDEX CLinearGraph::GetControlPointCount(void) { return lg_acpControlPoints.Count(); }
CString CLinearGraph::GetTypeName(void) { return "Linear"; }

void CLinearGraph::CopyFrom(const CGraph &gr) {
  const CLinearGraph *p = dynamic_cast<const CLinearGraph *>(&gr);
  if (CODEGUARD_FAILS(p != nullptr)) return;
  CopyGraphMembers(*p);
  lg_fRepeatFactor = p->lg_fRepeatFactor;
  lg_acpControlPoints = p->lg_acpControlPoints;
}

CGraph *CLinearGraph::Clone(void) {
  CLinearGraph *pgr = new (mdGetType<CLinearGraph>()) CLinearGraph;
  pgr->CopyFrom(*this);
  return pgr;
}
