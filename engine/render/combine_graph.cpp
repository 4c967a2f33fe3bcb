/*
 * Evaluates two owned child graphs at the same position and joins their values with one operation.
 * Copying clones the children, so no two combine graphs share one.
 */
#include "core/errors/code_guard.h"
#include "core/meta/types/type_variable.h"
#include "engine/render/graph.h"

// Both children start as value graphs, so a new combine graph can be evaluated at once.
CCombineGraph::CCombineGraph(void) {
  cg_pgrFirst = new (mdGetType<CValueGraph>()) CValueGraph;
  cg_pgrSecond = new (mdGetType<CValueGraph>()) CValueGraph;
}

CCombineGraph::~CCombineGraph() {
  grDeleteGraph(cg_pgrFirst);
  grDeleteGraph(cg_pgrSecond);
}

FLOAT CCombineGraph::GetValue(FLOAT fX) {
  // A combine graph read without one of its graphs has no value.
  if (cg_pgrFirst == nullptr || cg_pgrSecond == nullptr) return 0.0f;
  const FLOAT a = cg_pgrFirst->GetValue(fX);
  const FLOAT b = cg_pgrSecond->GetValue(fX);
  // For a = 2 and b = 5, min gives 2, max 5 and sub -3. With a NaN operand the comparison fails,
  // so min returns b and max returns a.
  switch (cg_gcoOperation) {
    case GCO_MIN: return b >= a ? a : b;
    case GCO_MAX: return b >= a ? b : a;
    case GCO_MULTIPLY: return a * b;
    case GCO_ADD: return a + b;
    case GCO_SUB: return a - b;
  }
  // A value outside the enumeration, as a damaged file may give.
  return 0.0f;
}

// The curve is derived from the children, so it has no control points of its own: the count is 0
// and the position null.
Vector2f *CCombineGraph::GetControlPointPos(INDEX) { return nullptr; }
INDEX CCombineGraph::GetControlPointCount(void) { return 0; }

CString CCombineGraph::GetTypeName(void) {
  const CString strFirst = cg_pgrFirst != nullptr ? cg_pgrFirst->GetTypeName() : CString();
  const CString strSecond = cg_pgrSecond != nullptr ? cg_pgrSecond->GetTypeName() : CString();
  switch (cg_gcoOperation) {
    case GCO_MIN: return "Min(" + strFirst + ", " + strSecond + ")";
    case GCO_MAX: return "Max(" + strFirst + ", " + strSecond + ")";
    case GCO_MULTIPLY: return strFirst + "*" + strSecond;
    case GCO_ADD: return strFirst + "+" + strSecond;
    case GCO_SUB: return strFirst + "-" + strSecond;
  }
  return CString();
}

void CCombineGraph::CopyFrom(const CGraph &gr) {
  const CCombineGraph *p = dynamic_cast<const CCombineGraph *>(&gr);
  // Copying onto itself must stop here, or the children would be deleted before they are cloned.
  if (CODEGUARD_FAILS(p != nullptr) || p == this) return;
  CopyGraphMembers(*p);
  cg_gcoOperation = p->cg_gcoOperation;
  grDeleteGraph(cg_pgrFirst);
  grDeleteGraph(cg_pgrSecond);
  cg_pgrFirst = p->cg_pgrFirst != nullptr ? p->cg_pgrFirst->Clone() : nullptr;
  cg_pgrSecond = p->cg_pgrSecond != nullptr ? p->cg_pgrSecond->Clone() : nullptr;
}

// The value graphs made by the constructor are deleted and replaced inside CopyFrom.
CGraph *CCombineGraph::Clone(void) {
  CCombineGraph *pgr = new (mdGetType<CCombineGraph>()) CCombineGraph;
  pgr->CopyFrom(*this);
  return pgr;
}
