/*
 * Evaluates curves of one variable, each shaped by a few control points, and gives them common
 * editing, copying and change tracking. Points are stored unstretched: editing calls divide the
 * stretch out and reads multiply it back in, while evaluation brings X into point space with a
 * cached reciprocal of the X stretch. That reciprocal has to be refreshed whenever the stretch is
 * set, loaded or written through the type system. The base class edits and measures points through
 * virtual accessors that the concrete graphs supply, and changes end in a counter increment
 * followed by the OnChanged hook.
 */
#include "engine/render/graph.h"

#include <cmath>
#include <limits>

#include "core/errors/code_guard.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/random.h"

namespace {
// Truncation towards zero as an INDEX, saturating for huge values; NaN gives 0.
INDEX TruncToIndex(FLOAT f) {
  // NaN is the one value that differs from itself.
  if (!(f == f)) return 0;
  // As a FLOAT this constant rounds up to 2147483648, so whatever passes the test is at most
  // 2147483520 and fits an INDEX.
  if (f >= 2147483647.0f) return std::numeric_limits<INDEX>::max();
  if (f <= -2147483648.0f) return std::numeric_limits<INDEX>::min();
  return INDEX(f);
}

void InitTwoPoints(CStaticStackArray<CControlPoint> &acp, Vector2f v0, Vector2f v1) {
  acp.SetGrowStep(16);
  acp.Reserve(16);
  acp.Push().cp_vPos = v0;
  acp.Push().cp_vPos = v1;
}

// The pointer aims into the array's own storage, so use it at once and don't keep it across a
// change to the array. Null for a bad index is what makes the shared point accessors return FALSE.
Vector2f *TwoPointPos(CStaticStackArray<CControlPoint> &acp, INDEX iPoint) {
  if (iPoint < 0 || iPoint > 1 || iPoint >= acp.Count()) return nullptr;
  return &acp[iPoint].cp_vPos;
}

// A graph read from a damaged file may hold fewer points than its class.
INDEX TwoPointCount(const CStaticStackArray<CControlPoint> &acp) { return acp.Count() < 2 ? acp.Count() : 2; }

// Rises linearly from p0 to p1 and stays flat outside them.
FLOAT RampValue(const CStaticStackArray<CControlPoint> &acp, FLOAT fX) {
  if (acp.Count() < 2) return 0.0f;
  const Vector2f p0 = acp[0].cp_vPos, p1 = acp[1].cp_vPos;
  // The flat parts are applied after the division, so they also replace the infinity or NaN that
  // two points with the same X produce. With points (0.5, 2) and (0.5, 4), X 0.4 gives 2 and X 0.5
  // gives 4, because the second test wins. If p1 lies left of p0, the ramp likewise becomes a step
  // at p1.x.
  FLOAT y = p0.y + (p1.y - p0.y) / (p1.x - p0.x) * (fX - p0.x);
  if (fX <= p0.x) y = p0.y;
  if (fX >= p1.x) y = p1.y;
  return y;
}

// Guards the copy methods, which accept any CGraph: on a class mismatch they get null and leave
// the target as it was. A class derived from T passes as well.
template <class T> const T *SameClass(const CGraph &gr) {
  const T *p = dynamic_cast<const T *>(&gr);
  if (CODEGUARD_FAILS(p != nullptr)) return nullptr;
  return p;
}

// T has to be the object's concrete class, which is why each class has its own Clone that passes
// *this. The caller owns the result and can release it with grDeleteGraph.
template <class T> CGraph *CloneGraph(const T &gr) {
  T *pgr = new (mdGetType<T>()) T;
  pgr->CopyFrom(gr);
  return pgr;
}

// The type system hands over an untyped pointer, so it is first read as the CObject it is and only
// then narrowed to CGraph. It serves both loading and copying.
void GraphAfterRead(CDataType *, void *pvObject) {
  static_cast<CGraph *>(static_cast<CObject *>(pvObject))->mdPostRead();
}

// pvMember is the address of the field just written, which mdPostChange compares with the graph's
// own fields.
ULONG GraphAfterChange(CDataType *, void *pvObject, CDataType *, void *pvMember) {
  CObject *pobj = static_cast<CObject *>(pvObject);
  static_cast<CGraph *>(pobj)->mdPostChange(pvMember, pobj);
  return 0;
}
}  // namespace

// Clears the caller's pointer, so a repeated call does nothing.
void grDeleteGraph(CGraph *&pgr) {
  if (pgr != nullptr) memDeleteObject(pgr);
  pgr = nullptr;
}

// ---- CGraph

void CGraph::UpdateInverseStretch(void) { gr_fInvStretchX = 1.0f / gr_fStretchX; }

// The counter goes up first, so OnChanged already sees the new count. CValueGraph uses the hook to
// bring gr_fSingleValue in line with its point.
void CGraph::NoteChange(void) {
  gr_ctChanges++;
  OnChanged();
}

// Rounds to the nearest whole number with halves going up: 2.5 becomes 3 and -2.5 becomes -2.
FLOAT CGraph::SnapX(FLOAT fX) const { return (gr_ulFlags & GRF_SNAPX) ? std::floor(fX + 0.5f) : fX; }

// The reciprocal is not a registered member, so it has to be derived again from the X stretch
// here.
void CGraph::mdPostRead(void) { UpdateInverseStretch(); }

void CGraph::mdPostChange(const void *pvMember, CObject *pobj) {
  if (pvMember == nullptr || pobj == nullptr) return;
  // This must come before NoteChange. In a CValueGraph the OnChanged hook recomputes
  // gr_fSingleValue from the point, so a newly written value would be overwritten by the old one
  // if it had not reached the point first.
  if (pvMember == &gr_fSingleValue) ApplySingleValue();
  UpdateInverseStretch();
  NoteChange();
}

// Stored points stay as they are and the curve widens around X 0: with a stretch of 2, a point
// stored at 1 reads back as 2. The reciprocal is renewed before OnChanged, so the hook never sees
// a stale one.
void CGraph::SetStretchX(FLOAT fStretch) {
  gr_fStretchX = fStretch;
  gr_ctChanges++;
  UpdateInverseStretch();
  OnChanged();
}

// Y has no cached reciprocal to renew. The hook still matters: a CValueGraph with its point at 3
// goes from 3 to 6 when the stretch goes from 1 to 2.
void CGraph::SetStretchY(FLOAT fStretch) {
  gr_fStretchY = fStretch;
  NoteChange();
}

// Default for graphs whose set of points is fixed: it logs and changes nothing.
void CGraph::DeleteControlPoint(INDEX) { conInfo("Can't delete control point\n"); }

BOOL CGraph::DeleteControlPoints(const CStaticStackArray<INDEX> &) {
  conInfo("Can't delete control points.");
  return FALSE;
}

// Takes stretched coordinates. Snapping comes before the division, so the visible X lands on a
// whole number, not the stored one: with snapping on and an X stretch of 4, 5.6 becomes 6 and is
// stored as 1.5.
BOOL CGraph::SetControlPoint(INDEX iPoint, FLOAT fX, FLOAT fY, BOOL) {
  fX = SnapX(fX);
  Vector2f *pv = GetControlPointPos(iPoint);
  if (pv == nullptr) return FALSE;
  *pv = {fX / gr_fStretchX, fY / gr_fStretchY};
  NoteChange();
  return TRUE;
}

// Returns stretched coordinates, the counterpart of SetControlPoint. vPos stays untouched when the
// point does not exist.
BOOL CGraph::GetControlPoint(INDEX iPoint, Vector2f &vPos) {
  const Vector2f *pv = GetControlPointPos(iPoint);
  if (pv == nullptr) return FALSE;
  vPos = {pv->x * gr_fStretchX, pv->y * gr_fStretchY};
  return TRUE;
}

BOOL CGraph::AreControlPointsOrdered(void) { return TRUE; }

// Measures the control points, not the curve between or beyond them. The stretch is applied before
// comparing, so a negative one still gives the true minimum. Without points the result is the
// starting 3e38.
FLOAT CGraph::GetMinValue(void) {
  FLOAT fMin = 3e38f;
  for (INDEX i = 0; i < GetControlPointCount(); i++) {
    const FLOAT fY = GetControlPointPos(i)->y * gr_fStretchY;
    if (fY < fMin) fMin = fY;
  }
  return fMin;
}

// Mirrors GetMinValue; without points the result is -3e38.
FLOAT CGraph::GetMaxValue(void) {
  FLOAT fMax = -3e38f;
  for (INDEX i = 0; i < GetControlPointCount(); i++) {
    const FLOAT fY = GetControlPointPos(i)->y * gr_fStretchY;
    if (fY > fMax) fMax = fY;
  }
  return fMax;
}

// Goes through the stretched accessors, so the offsets are in visible units and each point snaps
// by itself: with snapping on, moving X 2 by 0.3 leaves it at 2. Indices without a point are
// skipped. The change counter rises once per moved point and once more at the end, so two points
// add 3.
BOOL CGraph::MoveControlPoints(FLOAT fDX, FLOAT fDY, const CStaticStackArray<INDEX> &aiPoints) {
  for (INDEX i = 0; i < aiPoints.Count(); i++) {
    Vector2f v;
    if (!GetControlPoint(aiPoints[i], v)) continue;
    SetControlPoint(aiPoints[i], v.x + fDX, v.y + fDY, FALSE);
  }
  NoteChange();
  return TRUE;
}

// -1 tells the caller that no point was added.
INDEX CGraph::AddControlPoint(FLOAT, FLOAT, INDEX) {
  conInfo("Control point can be added only to linear type of graph.\n");
  return -1;
}

// Together with the zero count below, this makes the shared point code work on a graph without
// points: loops run zero times and single accesses return FALSE.
Vector2f *CGraph::GetControlPointPos(INDEX) { return nullptr; }
INDEX CGraph::GetControlPointCount(void) { return 0; }
BOOL CGraph::IsSingleValue(void) { return FALSE; }
void CGraph::ApplySingleValue(void) {}
void CGraph::OnChanged(void) {}
CString CGraph::GetTypeName(void) { return "Base"; }

// Copies the reciprocal along with the stretch, so the two agree without a recalculation. The
// change counter is copied too, and OnChanged is not called. Each derived CopyFrom calls this
// before copying its own fields.
void CGraph::CopyGraphMembers(const CGraph &gr) {
  gr_fStretchY = gr.gr_fStretchY;
  gr_fStretchX = gr.gr_fStretchX;
  gr_ulFlags = gr.gr_ulFlags;
  gr_ctChanges = gr.gr_ctChanges;
  gr_ctControlPointsID = gr.gr_ctControlPointsID;
  gr_fSingleValue = gr.gr_fSingleValue;
  gr_fInvStretchX = gr.gr_fInvStretchX;
}

void CGraph::CopyFrom(const CGraph &gr) { CopyGraphMembers(gr); }

// ---- CValueGraph

CValueGraph::CValueGraph(FLOAT fValue) {
  vg_cpControlPoint.cp_vPos = {0.0f, fValue};
  gr_fSingleValue = fValue;
}

// The argument is ignored, as the graph is constant.
FLOAT CValueGraph::GetValue(FLOAT) { return vg_cpControlPoint.cp_vPos.y * gr_fStretchY; }
Vector2f *CValueGraph::GetControlPointPos(INDEX iPoint) { return iPoint == 0 ? &vg_cpControlPoint.cp_vPos : nullptr; }
INDEX CValueGraph::GetControlPointCount(void) { return 1; }
BOOL CValueGraph::IsSingleValue(void) { return TRUE; }
// Inverse of OnChanged below: with a Y stretch of 2, a single value of 6 puts the point at 3, and
// OnChanged turns that back into 6.
void CValueGraph::ApplySingleValue(void) { vg_cpControlPoint.cp_vPos.y = gr_fSingleValue / gr_fStretchY; }
void CValueGraph::OnChanged(void) { gr_fSingleValue = vg_cpControlPoint.cp_vPos.y * gr_fStretchY; }
// The name is the current value with two decimals, so it changes as the graph is edited.
CString CValueGraph::GetTypeName(void) { return strPrintF("%1", strFmt(DOUBLE(GetValue(0.0f)), ".2f")); }

void CValueGraph::CopyFrom(const CGraph &gr) {
  const CValueGraph *p = SameClass<CValueGraph>(gr);
  if (p == nullptr) return;
  CopyGraphMembers(*p);
  vg_cpControlPoint = p->vg_cpControlPoint;
}

CGraph *CValueGraph::Clone(void) { return CloneGraph(*this); }

// ---- CStepUpGraph

CStepUpGraph::CStepUpGraph(void) { InitTwoPoints(sug_acpControlPoints, {0, 0}, {1, 1}); }
// X is brought into point space, the ramp is read there and Y is stretched back. With stretches of
// 10 in X and 2 in Y and the initial points, X 5 becomes 0.5 and the result is 1.
FLOAT CStepUpGraph::GetValue(FLOAT fX) { return RampValue(sug_acpControlPoints, fX * gr_fInvStretchX) * gr_fStretchY; }
Vector2f *CStepUpGraph::GetControlPointPos(INDEX i) { return TwoPointPos(sug_acpControlPoints, i); }
INDEX CStepUpGraph::GetControlPointCount(void) { return TwoPointCount(sug_acpControlPoints); }
CString CStepUpGraph::GetTypeName(void) { return "StepUp"; }

void CStepUpGraph::CopyFrom(const CGraph &gr) {
  const CStepUpGraph *p = SameClass<CStepUpGraph>(gr);
  if (p == nullptr) return;
  CopyGraphMembers(*p);
  sug_acpControlPoints = p->sug_acpControlPoints;
}

CGraph *CStepUpGraph::Clone(void) { return CloneGraph(*this); }

// ---- CStepDownGraph

CStepDownGraph::CStepDownGraph(void) { InitTwoPoints(sdg_acpControlPoints, {0, 1}, {1, 0}); }
// The same ramp as CStepUpGraph; it falls only because of its initial points, where X 0.25 gives
// 0.75.
FLOAT CStepDownGraph::GetValue(FLOAT fX) {
  return RampValue(sdg_acpControlPoints, fX * gr_fInvStretchX) * gr_fStretchY;
}
Vector2f *CStepDownGraph::GetControlPointPos(INDEX i) { return TwoPointPos(sdg_acpControlPoints, i); }
INDEX CStepDownGraph::GetControlPointCount(void) { return TwoPointCount(sdg_acpControlPoints); }
CString CStepDownGraph::GetTypeName(void) { return "StepDown"; }

void CStepDownGraph::CopyFrom(const CGraph &gr) {
  const CStepDownGraph *p = SameClass<CStepDownGraph>(gr);
  if (p == nullptr) return;
  CopyGraphMembers(*p);
  sdg_acpControlPoints = p->sdg_acpControlPoints;
}

CGraph *CStepDownGraph::Clone(void) { return CloneGraph(*this); }

// ---- CStepGraph

CStepGraph::CStepGraph(void) {
  gr_ulFlags = GRF_GUIDELINES;
  InitTwoPoints(sg_acpControlPoints, {0, 0}, {1, 1});
}

FLOAT CStepGraph::GetValue(FLOAT fX) {
  if (sg_acpControlPoints.Count() < 2) return 0.0f;
  const Vector2f p0 = sg_acpControlPoints[0].cp_vPos, p1 = sg_acpControlPoints[1].cp_vPos;
  // Held as a FLOAT so that the divisions below keep their fractions.
  const FLOAT fSteps = FLOAT(sg_ctSteps);
  // The staircase continues beyond both points.
  const INDEX iStep = TruncToIndex((fX * gr_fInvStretchX - p0.x) / ((p1.x - p0.x) / fSteps));
  // With points (0, 0) and (1, 1) and 4 steps, X 0.6 is 2.4 steps along, which truncates to step 2
  // and gives 0.5. Truncation goes towards zero, so step 0 covers a step's width on both sides of
  // p0.x.
  return (p0.y + FLOAT(iStep) * (p1.y - p0.y) / fSteps) * gr_fStretchY;
}

Vector2f *CStepGraph::GetControlPointPos(INDEX i) { return TwoPointPos(sg_acpControlPoints, i); }
INDEX CStepGraph::GetControlPointCount(void) { return TwoPointCount(sg_acpControlPoints); }
CString CStepGraph::GetTypeName(void) { return "Step"; }

void CStepGraph::CopyFrom(const CGraph &gr) {
  const CStepGraph *p = SameClass<CStepGraph>(gr);
  if (p == nullptr) return;
  CopyGraphMembers(*p);
  sg_acpControlPoints = p->sg_acpControlPoints;
  sg_ctSteps = p->sg_ctSteps;
}

CGraph *CStepGraph::Clone(void) { return CloneGraph(*this); }

// ---- CSineGraph

CSineGraph::CSineGraph(void) {
  gr_ulFlags = GRF_GUIDELINES;
  InitTwoPoints(sg_acpControlPoints, {0, 0}, {1, 1});
}

FLOAT CSineGraph::GetValue(FLOAT fX) {
  if (sg_acpControlPoints.Count() < 2) return 0.0f;
  const Vector2f p0 = sg_acpControlPoints[0].cp_vPos, p1 = sg_acpControlPoints[1].cp_vPos;
  // The distance from p0.x to p1.x is one full period, with p0 as the zero crossing and p1.y -
  // p0.y as the amplitude. The initial points give 1 at X 0.25 and -1 at X 0.75, so the curve also
  // swings to the side of p0.y away from p1.
  const FLOAT fAngle = (fX * gr_fInvStretchX - p0.x) * 6.2831855f / (p1.x - p0.x);
  return (p0.y + std::sin(fAngle) * (p1.y - p0.y)) * gr_fStretchY;
}

Vector2f *CSineGraph::GetControlPointPos(INDEX i) { return TwoPointPos(sg_acpControlPoints, i); }
INDEX CSineGraph::GetControlPointCount(void) { return TwoPointCount(sg_acpControlPoints); }
CString CSineGraph::GetTypeName(void) { return "Sine"; }

void CSineGraph::CopyFrom(const CGraph &gr) {
  const CSineGraph *p = SameClass<CSineGraph>(gr);
  if (p == nullptr) return;
  CopyGraphMembers(*p);
  sg_acpControlPoints = p->sg_acpControlPoints;
}

CGraph *CSineGraph::Clone(void) { return CloneGraph(*this); }

// ---- CRandomGraph

CRandomGraph::CRandomGraph(void) {
  gr_ulFlags = GRF_GUIDELINES;
  // The X distance sets how long each random value holds, here 0.2.
  InitTwoPoints(rg_acpControlPoints, {0.0f, 0.0f}, {0.2f, 1.0f});
}

FLOAT CRandomGraph::GetValue(FLOAT fX) {
  if (rg_acpControlPoints.Count() < 2) return 0.0f;
  const Vector2f p0 = rg_acpControlPoints[0].cp_vPos, p1 = rg_acpControlPoints[1].cp_vPos;
  // Constant within each period p1.x - p0.x.
  const INDEX iPeriod = TruncToIndex((fX * gr_fInvStretchX - p0.x) / (p1.x - p0.x) + FLOAT(rg_iRndBase));
  // The table value scales the distance from p0.y to p1.y. With p0.x 0, a period of 0.2 and a base
  // of 7, X 0.5 gives 2.5 + 7 = 9.5 and so table index 9; changing the base shifts the pattern
  // along X.
  return (p0.y + rndGetTableValue(iPeriod) * (p1.y - p0.y)) * gr_fStretchY;
}

Vector2f *CRandomGraph::GetControlPointPos(INDEX i) { return TwoPointPos(rg_acpControlPoints, i); }
INDEX CRandomGraph::GetControlPointCount(void) { return TwoPointCount(rg_acpControlPoints); }
CString CRandomGraph::GetTypeName(void) { return "Random"; }

void CRandomGraph::CopyFrom(const CGraph &gr) {
  const CRandomGraph *p = SameClass<CRandomGraph>(gr);
  if (p == nullptr) return;
  CopyGraphMembers(*p);
  rg_acpControlPoints = p->rg_acpControlPoints;
  // With the same base and points, the copy looks up the same table indices as its source.
  rg_iRndBase = p->rg_iRndBase;
}

CGraph *CRandomGraph::Clone(void) { return CloneGraph(*this); }

// ---- CGraphHolder

CGraphHolder::~CGraphHolder() { grDeleteGraph(gh_pgrGraph); }

// Every graph class lists the same three operations: GraphAfterRead after loading and after
// copying, to restore the unregistered reciprocal, and GraphAfterChange after a write to a member,
// to update dependent values and the change counter.
MD_DECLARATIONS(Engine) {
  MD_STRUCT(CControlPoint, 2)
    MD_MEMBER(Vector2f, cp_vPos, 1, 0, "Position")
    MD_MEMBER(INDEX, cp_iID, 2, 0)
  MD_END_CLASS()

  MD_ENUM(GraphCombineOperation, 0)
    MD_VALUE(GCO_MIN, "Min")
    MD_VALUE(GCO_MAX, "Max")
    MD_VALUE(GCO_MULTIPLY, "Multiply")
    MD_VALUE(GCO_ADD, "Add")
    MD_VALUE(GCO_SUB, "Subtract")
  MD_END_ENUM()

  MD_CLASS(CGraph, CObject, 3)
    MD_MEMBER(FLOAT, gr_fStretchY, 1, 0, "Stretch Y")
    MD_MEMBER(FLOAT, gr_fStretchX, 2, 0, "Stretch X")
    MD_MEMBER(ULONG, gr_ulFlags, 3, 0)
    MD_MEMBER(INDEX, gr_ctChanges, 4, 0)
    MD_MEMBER(INDEX, gr_ctControlPointsID, 5, 0)
    MD_MEMBER(FLOAT, gr_fSingleValue, 6, 0)
    MD_OPERATION(MDF_AFTERREAD, &GraphAfterRead)
    MD_OPERATION(MDF_AFTERCOPY, &GraphAfterRead)
    MD_OPERATION(MDF_WRITTENTHROUGH, &GraphAfterChange)
  MD_END_CLASS()

  MD_CLASS(CValueGraph, CGraph, 1)
    MD_CAPTION("Single value")
    MD_MEMBER(CControlPoint, vg_cpControlPoint, 1, 0)
    MD_OPERATION(MDF_AFTERREAD, &GraphAfterRead)
    MD_OPERATION(MDF_AFTERCOPY, &GraphAfterRead)
    MD_OPERATION(MDF_WRITTENTHROUGH, &GraphAfterChange)
  MD_END_CLASS()

  MD_CLASS(CStepUpGraph, CGraph, 1)
    MD_CAPTION("Step up")
    MD_MEMBER(CStaticStackArray<CControlPoint>, sug_acpControlPoints, 1, 0)
    MD_OPERATION(MDF_AFTERREAD, &GraphAfterRead)
    MD_OPERATION(MDF_AFTERCOPY, &GraphAfterRead)
    MD_OPERATION(MDF_WRITTENTHROUGH, &GraphAfterChange)
  MD_END_CLASS()

  MD_CLASS(CStepGraph, CGraph, 1)
    MD_CAPTION("Steps")
    MD_MEMBER(CStaticStackArray<CControlPoint>, sg_acpControlPoints, 1, 0)
    MD_MEMBER(INDEX, sg_ctSteps, 2, 0, "Count of steps")
    MD_OPERATION(MDF_AFTERREAD, &GraphAfterRead)
    MD_OPERATION(MDF_AFTERCOPY, &GraphAfterRead)
    MD_OPERATION(MDF_WRITTENTHROUGH, &GraphAfterChange)
  MD_END_CLASS()

  MD_CLASS(CStepDownGraph, CGraph, 1)
    MD_CAPTION("Step down")
    MD_MEMBER(CStaticStackArray<CControlPoint>, sdg_acpControlPoints, 1, 0)
    MD_OPERATION(MDF_AFTERREAD, &GraphAfterRead)
    MD_OPERATION(MDF_AFTERCOPY, &GraphAfterRead)
    MD_OPERATION(MDF_WRITTENTHROUGH, &GraphAfterChange)
  MD_END_CLASS()

  MD_CLASS(CSineGraph, CGraph, 1)
    MD_CAPTION("Sine")
    MD_MEMBER(CStaticStackArray<CControlPoint>, sg_acpControlPoints, 1, 0)
    MD_OPERATION(MDF_AFTERREAD, &GraphAfterRead)
    MD_OPERATION(MDF_AFTERCOPY, &GraphAfterRead)
    MD_OPERATION(MDF_WRITTENTHROUGH, &GraphAfterChange)
  MD_END_CLASS()

  MD_CLASS(CRandomGraph, CGraph, 1)
    MD_CAPTION("Random")
    MD_MEMBER(INDEX, rg_iRndBase, 1, 0, "Random base")
    MD_MEMBER(CStaticStackArray<CControlPoint>, rg_acpControlPoints, 2, 0)
    MD_OPERATION(MDF_AFTERREAD, &GraphAfterRead)
    MD_OPERATION(MDF_AFTERCOPY, &GraphAfterRead)
    MD_OPERATION(MDF_WRITTENTHROUGH, &GraphAfterChange)
  MD_END_CLASS()

  MD_CLASS(CLinearGraph, CGraph, 1)
    MD_CAPTION("Linear")
    MD_MEMBER(FLOAT, lg_fRepeatFactor, 1, 0, "Repeat factor")
    MD_MEMBER(CStaticStackArray<CControlPoint>, lg_acpControlPoints, 2, 0)
    MD_OPERATION(MDF_AFTERREAD, &GraphAfterRead)
    MD_OPERATION(MDF_AFTERCOPY, &GraphAfterRead)
    MD_OPERATION(MDF_WRITTENTHROUGH, &GraphAfterChange)
  MD_END_CLASS()

  MD_CLASS(CCombineGraph, CGraph, 1)
    MD_CAPTION("Combine graphs")
    MD_MEMBER(GraphCombineOperation, cg_gcoOperation, 1, 0, "Operation")
    MD_MEMBER(CGraph *, cg_pgrFirst, 2, SMF_NEW | SMF_OWNED, "First graph")
    MD_MEMBER(CGraph *, cg_pgrSecond, 3, SMF_NEW | SMF_OWNED, "Second graph")
    MD_OPERATION(MDF_AFTERREAD, &GraphAfterRead)
    MD_OPERATION(MDF_AFTERCOPY, &GraphAfterRead)
    MD_OPERATION(MDF_WRITTENTHROUGH, &GraphAfterChange)
  MD_END_CLASS()

  MD_STRUCT(CGraphHolder, 1)
    MD_MEMBER(FLOAT, gh_fValue, 1, 0, "Single value")
    MD_MEMBER(CGraph *, gh_pgrGraph, 2, SMF_NEW | SMF_NONE | SMF_OWNED, "Graph")
  MD_END_CLASS()
}
