/*
 * Shows a graph holder's value as one of three kinds of row and swaps the row's children when the
 * kind changes. ReadValue resolves the data path, derives the mode from the holder's graph pointer
 * and stops early while that mode equals ghc_iMode. Otherwise it removes the children the new mode
 * has no use for, then finds or makes the others by identifier. The text box is bound to a member
 * below the holder's path, while the button looks up the graph member's path when it is pressed.
 */
#include "gui/controls/graphs/graph_holder_control.h"

#include "core/meta/types/declare.h"
#include "core/meta/types/type_derivation.h"
#include "engine/render/graph.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/graphs/graph_dialog.h"
#include "gui/controls/graphs/graph_row_children.h"
#include "gui/core/input/gui_focus.h"

namespace {
// The identifiers are how a later rebuild finds a child again, so they must differ from each other
// within the row.
const char *const TEXT_BOX = "Text box control in graph Holder";
const char *const LABEL = "Label control in graph Holder";
const char *const SINGLE_BUTTON = "Icon for graph which can editing first control point in meta tree";
const char *const GRAPH_BUTTON = "Icon for standard graph in graph Holder";
constexpr SLONG FAR = GRAPH_ROW_FAR_EDGE;
const Box2l BOX_WHOLE = {0, 0, FAR, FAR};
// With the far edge at 300000 this runs from 299984 to 300000, the last 16 units of the row.
const Box2l BOX_BUTTON = {FAR - 16, 0, FAR, FAR};

// The first argument is the owner that guiEnsureGraphRowButton subscribed with. When the path has
// no such member no dialog opens, and the result is 1 either way.
ULONG OnButton(void *pvHolder, CGuiObject *) {
  CDataPath dpGraph;
  if (static_cast<CGraphHolderControl *>(pvHolder)->bc_pdpDataPath->FindChild(dpGraph, "gh_pgrGraph")) {
    guiOpenGraphDialog(dpGraph);
  }
  return 1;
}

// Binds the text box to the member below the holder's path; a member that
// is not there leaves it unbound.
void BindText(CGraphHolderControl *pghc, CBaseControl *pbcText, const char *strMember, const char *strLabel) {
  CDataPath dp;
  if (pbcText != nullptr && pghc->bc_pdpDataPath->FindChild(dp, strMember)) {
    guiSetControlDataPath(pbcText, dp, strLabel);
  }
}
}  // namespace

CGraphHolderControl::~CGraphHolderControl(void) {}

void CGraphHolderControl::GetStyleIdent(IDENT &idOut) { idOut = IDENT::FromText("Control.GraphHolder"); }

BOOL CGraphHolderControl::ReadValue(void) {
  const CMetaPointer mp = bc_pdpDataPath->ResolveFrom(0, 0);
  // The type is checked before the cast below, which would otherwise read gh_pgrGraph from an
  // unrelated object.
  if (!mp.IsValid() || !CDataType::IsDerivedFrom(mp.mp_pdtType, md_pdtTypeOf<CGraphHolder>)) return FALSE;
  CGraph *pgr = static_cast<CGraphHolder *>(mp.mp_pvObject)->gh_pgrGraph;
  const GraphHolderMode ghm = pgr == nullptr ? GHM_VALUE : pgr->IsSingleValue() ? GHM_SINGLE_VALUE_GRAPH : GHM_GRAPH;
  // ghc_iMode starts as GHM_NONE, which is not among the modes computed above, so the first
  // successful read builds the row.
  if (ghm == ghc_iMode) return TRUE;
  ghc_iMode = ghm;
  const BOOL bText = ghm != GHM_GRAPH;
  const BOOL bSingle = ghm == GHM_SINGLE_VALUE_GRAPH;
  const BOOL bGraph = ghm == GHM_GRAPH;
  // Going from GHM_VALUE to GHM_GRAPH removes the text box here and then adds the button and the
  // label. Going from GHM_VALUE to GHM_SINGLE_VALUE_GRAPH keeps the text box, which is only bound
  // to another member.
  if (!bText) guiRemoveGraphRowChild(this, TEXT_BOX);
  if (!bSingle) guiRemoveGraphRowChild(this, SINGLE_BUTTON);
  if (!bGraph) {
    guiRemoveGraphRowChild(this, LABEL);
    guiRemoveGraphRowChild(this, GRAPH_BUTTON);
  }
  if (bSingle) guiEnsureGraphRowButton(this, SINGLE_BUTTON, "Icon.EFCPGraph", BOX_BUTTON, &OnButton);
  if (bGraph) guiEnsureGraphRowButton(this, GRAPH_BUTTON, "Icon.Graph", BOX_BUTTON, &OnButton);
  CBaseControl *pbcText =
      bText ? guiEnsureGraphRowChild(this, "Control.TextBox_Naked_SL_VC", TEXT_BOX, BOX_WHOLE) : nullptr;
  CBaseControl *pbcLabel = bGraph ? guiEnsureGraphRowChild(this, "Control.Label", LABEL, BOX_WHOLE) : nullptr;
  switch (ghm) {
    case GHM_VALUE: BindText(this, pbcText, "gh_fValue", "Value"); break;
    case GHM_SINGLE_VALUE_GRAPH:
      // The box shows what the point holds.
      pgr->OnChanged();
      BindText(this, pbcText, "gr_fSingleValue", "Single graph value");
      Invalidate();
      break;
    case GHM_GRAPH:
      if (pbcLabel != nullptr) guiSetControlCaption(pbcLabel, guiDescribeGraph(*pgr));
      break;
    case GHM_NONE: break;
  }
  return TRUE;
}

// In GHM_GRAPH mode there is no text box: the focus is not moved, yet the result is still TRUE.
BOOL CGraphHolderControl::OnActivate(void) {
  CBaseControl *pbcText = guiFindGraphRowChild(this, TEXT_BOX);
  if (pbcText != nullptr) guiSetFocusedControl(pbcText);
  return TRUE;
}

CGuiNode *guiNewGraphHolderControl(void) {
  return guiNewControlPair<CGraphHolderControl, IBaseControl>(IDENT::FromText("Control.GraphHolder"));
}

// clang-format off
MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CGraphHolderControl, CBaseControl, 1)
    MD_MEMBER(INDEX, ghc_iMode, 1, SMF_TEMPORARY)
  MD_END_CLASS()
}
