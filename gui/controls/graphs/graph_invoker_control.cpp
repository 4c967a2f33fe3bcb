/*
 * Keeps the children inside a pointer-to-graph row in step with the graph that the pointer leads
 * to. ReadValue runs the base class's read, fetches the target and compares its control point
 * count with gic_ctControlPoints, which is -1 while the row shows no graph. A different count
 * swaps the children: a text box and its button for a single value, a label and another button
 * otherwise. Both buttons share one callback, which opens the dialog on the control's own path.
 */
#include "gui/controls/graphs/graph_invoker_control.h"

#include "core/meta/types/declare.h"
#include "core/meta/types/type_derivation.h"
#include "engine/render/graph.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/graphs/graph_dialog.h"
#include "gui/controls/graphs/graph_row_children.h"
#include "gui/core/input/gui_focus.h"

namespace {
const char *const TEXT_BOX = "Text box control in graph invoker";
const char *const LABEL = "Label control in graph invoker";
const char *const SINGLE_BUTTON = "Icon for graph which can editing first control point in meta tree";
const char *const GRAPH_BUTTON = "Icon for standard graph in graph invoker";
constexpr SLONG FAR = GRAPH_ROW_FAR_EDGE;
// The text ends at 299968, where the button begins. The button ends at 299984, so the last 16
// units of the row stay free of both.
const Box2l BOX_TEXT = {0, 0, FAR - 32, FAR};
const Box2l BOX_BUTTON = {FAR - 32, 0, FAR - 16, FAR};

ULONG OnButton(void *pvInvoker, CGuiObject *) {
  // The control's own path already leads to the graph, so it is passed on without looking up a
  // child.
  guiOpenGraphDialog(*static_cast<CGraphInvokerControl *>(pvInvoker)->bc_pdpDataPath);
  return 1;
}

// The children that no graph is shown with.
void RemoveAll(CGraphInvokerControl *pgic) {
  // Removing a child that is not there does nothing, so it does not matter which of the two pairs
  // is present.
  for (const char *strChild : {TEXT_BOX, LABEL, SINGLE_BUTTON, GRAPH_BUTTON}) guiRemoveGraphRowChild(pgic, strChild);
}
}  // namespace

CGraphInvokerControl::~CGraphInvokerControl(void) {}

void CGraphInvokerControl::GetStyleIdent(IDENT &idOut) { idOut = IDENT::FromText("Control.GraphInvoker"); }

BOOL CGraphInvokerControl::ReadValue(void) {
  CMetaPointerControl::ReadValue();
  const CMetaPointer mpTarget = GetTarget();
  // An empty pointer and a target that is no graph are treated alike. The type check also guards
  // the cast to CGraph below.
  if (!mpTarget.IsValid() || !CDataType::IsDerivedFrom(mpTarget.mp_pdtType, mdGetType<CGraph>())) {
    // A cleared pointer leaves nothing of the graph it had in the row.
    const BOOL bHad = gic_ctControlPoints != -1;
    if (bHad) RemoveAll(this);
    gic_ctControlPoints = -1;
    // The first read after the graph has gone returns TRUE. The next one finds -1 and returns
    // FALSE, leaving the children alone.
    return bHad;
  }
  CGraph *pgr = static_cast<CGraph *>(mpTarget.mp_pvObject);
  const INDEX ct = pgr->GetControlPointCount();
  // Since -1 stands for no graph, even a graph with 0 control points differs from it and gets its
  // row built.
  if (ct == gic_ctControlPoints) return FALSE;
  gic_ctControlPoints = ct;
  if (pgr->IsSingleValue()) {
    // The other kind's children go first, as the label and the text box take up the same box.
    guiRemoveGraphRowChild(this, LABEL);
    guiRemoveGraphRowChild(this, GRAPH_BUTTON);
    guiEnsureGraphRowButton(this, SINGLE_BUTTON, "Icon.EFCPGraph", BOX_BUTTON, &OnButton);
    CBaseControl *pbcText = guiEnsureGraphRowChild(this, "Control.TextBox_Naked_SL_VC", TEXT_BOX, BOX_TEXT);
    CDataPath dpValue;
    if (!bc_pdpDataPath->FindChild(dpValue, "gr_fSingleValue")) return FALSE;
    // The box shows what the point holds.
    pgr->OnChanged();
    if (pbcText != nullptr) guiSetControlDataPath(pbcText, dpValue, "Single graph value");
    Invalidate();
    return TRUE;
  }
  guiRemoveGraphRowChild(this, TEXT_BOX);
  guiRemoveGraphRowChild(this, SINGLE_BUTTON);
  guiEnsureGraphRowButton(this, GRAPH_BUTTON, "Icon.Graph", BOX_BUTTON, &OnButton);
  CBaseControl *pbcLabel = guiEnsureGraphRowChild(this, "Control.Label", LABEL, BOX_TEXT);
  if (pbcLabel != nullptr) {
    guiSetControlCaption(pbcLabel, guiDescribeGraph(*pgr));
  }
  return TRUE;
}

// The text box is there only for a single-value graph. With a label the focus is not moved, and
// the result is TRUE all the same.
BOOL CGraphInvokerControl::OnActivate(void) {
  CBaseControl *pbcText = guiFindGraphRowChild(this, TEXT_BOX);
  if (pbcText != nullptr) guiSetFocusedControl(pbcText);
  return TRUE;
}

CGuiNode *guiNewGraphInvokerControl(void) {
  return guiNewControlPair<CGraphInvokerControl, IBaseControl>(IDENT::FromText("Control.GraphInvoker"));
}

// clang-format off
MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CGraphInvokerControl, CMetaPointerControl, 1)
    MD_MEMBER(INDEX, gic_ctControlPoints, 1, SMF_TEMPORARY)
  MD_END_CLASS()
}
