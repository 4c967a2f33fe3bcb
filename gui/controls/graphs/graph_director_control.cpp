/*
 * Puts one graph control together with a list of the displayed graphs and two meta trees, for the
 * current graph and for its selected points. BuildStyle creates the four children under fixed
 * identifiers; later calls look them up again instead of keeping pointers, and cope with a missing
 * one. The trees are bound to two small roots that ask the owner's graph control for the current
 * graph and selection at each query. A new graph has its path spelt out, goes to the graph control
 * and then gets a row in the list.
 */
#include "gui/controls/graphs/graph_director_control.h"

#include "core/meta/types/declare.h"
#include "engine/render/graph.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/graphs/graph_control.h"
#include "gui/controls/lists/list_control.h"
#include "gui/core/nodes/layout_helpers.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/dialogs/resources/resource_list_items.h"

namespace {
struct DirectorIdents {
  IDENT di_idType = IDENT::FromText("Control.GraphDirector");
  IDENT di_idGraph = IDENT::FromText("Graph control in graph director control");
  IDENT di_idList = IDENT::FromText("List control in graph director control");
  IDENT di_idGraphTree = IDENT::FromText("Meta tree control for selected graphs");
  IDENT di_idPointsTree = IDENT::FromText("Meta tree control for selected control points");
};
const DirectorIdents &Idents(void) {
  static const DirectorIdents di;
  return di;
}

// Hidden children too: the list and the trees keep their data while folded.
CBaseControl *Child(CGraphDirectorControl *pgdc, IDENT idChild) {
  return guiAsControl(guiFindChild(pgdc, idChild, GFC_INCLUDE_HIDDEN));
}

// The current graph of the owner's graph control, or null.
CGraph *CurrentGraph(CGraphDirectorControl *pgdc, CGraphControl *&pgc) {
  // pgc is set even when the result is null, and a graph that is not null implies a pgc that is
  // not null, which the points root relies on.
  pgc = pgdc != nullptr ? pgdc->GetGraphControl() : nullptr;
  return pgc != nullptr ? pgc->GetGraph(pgc->gc_iCurrentGraph) : nullptr;
}

// The director whose current graph the root offers; null for other roots.
CGraphDirectorControl *OfferingDirector(CDataPathRoot *pdpr) {
  CSelectedGraphRoot *psgr = dynamic_cast<CSelectedGraphRoot *>(pdpr);
  return psgr != nullptr ? psgr->sgr_pgdcOwner : nullptr;
}

// The path of the director's current graph, or null.
const CDataPath *CurrentPath(CGraphDirectorControl *pgdc) {
  CGraphControl *pgc = pgdc->GetGraphControl();
  if (pgc == nullptr || pgc->gc_iCurrentGraph < 0 || pgc->gc_iCurrentGraph >= pgc->gc_apdpGraphs.Count()) {
    return nullptr;
  }
  return pgc->gc_apdpGraphs[pgc->gc_iCurrentGraph];
}
}  // namespace

// One object is announced even without a current graph; GetObject then returns an empty pointer.
INDEX CSelectedGraphRoot::GetObjectCount(void) const { return 1; }

CMetaPointer CSelectedGraphRoot::GetObject(INDEX iObject) const {
  CGraphControl *pgc = nullptr;
  CGraph *pgr = iObject == 0 ? CurrentGraph(sgr_pgdcOwner, pgc) : nullptr;
  if (pgr == nullptr) return CMetaPointer();
  return CMetaPointer(pgr->mdGetDataType(), pgr);
}

INDEX CSelectedPointsRoot::GetObjectCount(void) const {
  CGraphControl *pgc = nullptr;
  return CurrentGraph(spr_pgdcOwner, pgc) != nullptr ? pgc->gc_aiSelection.Count() : 0;
}

// iObject counts within the selection, not within the graph: with {4, 1} selected, object 0 is
// control point 4.
CMetaPointer CSelectedPointsRoot::GetObject(INDEX iObject) const {
  CGraphControl *pgc = nullptr;
  CGraph *pgr = CurrentGraph(spr_pgdcOwner, pgc);
  if (pgr == nullptr || iObject < 0 || iObject >= pgc->gc_aiSelection.Count()) return CMetaPointer();
  Vector2f *pv = pgr->GetControlPointPos(pgc->gc_aiSelection[iObject]);
  if (pv == nullptr) return CMetaPointer();
  // Every class keeps its points as CControlPoint records, whose position
  // is their first member.
  return CMetaPointer(md_pdtTypeOf<CControlPoint>, reinterpret_cast<CControlPoint *>(pv));
}

CGraphDirectorControl::~CGraphDirectorControl(void) {}

void CGraphDirectorControl::GetStyleIdent(IDENT &idOut) { idOut = Idents().di_idType; }

BOOL CGraphDirectorControl::ReadValue(void) { return TRUE; }

void CGraphDirectorControl::BuildStyle(IDENT) {
  const DirectorIdents &di = Idents();
  const Box2l boxEmpty = {0, 0, 0, 0};
  guiCreateControl(this, IDENT::FromText("Control.Graph"), boxEmpty, di.di_idGraph);
  CListControl *plc = guiAsListControl(guiCreateControl(this, IDENT::FromText("Control.List"), boxEmpty, di.di_idList));
  guiCreateControl(this, IDENT::FromText("Control.MetaTree"), boxEmpty, di.di_idGraphTree);
  guiCreateControl(this, IDENT::FromText("Control.MetaTree"), boxEmpty, di.di_idPointsTree);
  if (plc != nullptr) {
    plc->AddColumn("Displayed graphs", 1.0f, TRUE, TRUE, TRUE, 0, TRUE, TRUE);
    plc->SetViewMode(0);
  }
  // Set before Layout, which shows or hides only when this differs from gdc_bTreesWanted: with the
  // trees unwanted, the children just created get hidden.
  gdc_bTreesShown = TRUE;
  Layout();
  gdc_sgrGraph.sgr_pgdcOwner = this;
  gdc_sprPoints.spr_pgdcOwner = this;
}

void CGraphDirectorControl::Layout(void) {
  const DirectorIdents &di = Idents();
  // With the trees wanted the graph keeps the top 0.67 of the height, and the list and trees share
  // the rest in thirds of the width; folded, s is 0 and the graph takes it all.
  const FLOAT s = gdc_bTreesWanted ? 0.33f : 0.0f;
  struct Place {
    IDENT p_idChild;
    Box2l p_boxCodes;
  };
  const Place ap[] = {
      {di.di_idGraph, guiEncodeRatioBox(0.0f, 0.0f, 1.0f, 1.0f - s)},
      {di.di_idList, guiEncodeRatioBox(0.0f, 1.0f - s, 0.33f, 1.0f)},
      {di.di_idGraphTree, guiEncodeRatioBox(0.33f, 1.0f - s, 0.66f, 1.0f)},
      {di.di_idPointsTree, guiEncodeRatioBox(0.66f, 1.0f - s, 1.0f, 1.0f)},
  };
  for (const Place &p : ap) {
    CBaseControl *pbc = Child(this, p.p_idChild);
    if (pbc != nullptr) guiSetNodeFixedPlacement(pbc, p.p_boxCodes);
  }
  if (gdc_bTreesWanted != gdc_bTreesShown) {
    for (IDENT idChild : {di.di_idList, di.di_idGraphTree, di.di_idPointsTree}) {
      CBaseControl *pbc = Child(this, idChild);
      if (pbc == nullptr) continue;
      gdc_bTreesWanted ? guiShowControl(pbc) : guiHideControl(pbc);
    }
  }
  gdc_bTreesShown = gdc_bTreesWanted;
}

void CGraphDirectorControl::ToggleTrees(void) {
  gdc_bTreesWanted = !gdc_bTreesWanted;
  Layout();
}

CGraphControl *CGraphDirectorControl::GetGraphControl(void) {
  CBaseControl *pbc = Child(this, Idents().di_idGraph);
  if (pbc == nullptr || !guiIsObjectOfType(pbc, mdGetType<CGraphControl>())) return nullptr;
  return static_cast<CGraphControl *>(pbc);
}

// Rewrites a path that leads through this director's current graph, so that it no longer depends
// on which graph is current. If that graph lies at [a] below a root S, the path [curve] below this
// director's root becomes [a, pointer, curve] below S. The result is FALSE when a director on the
// way has no current graph; dp may then be partly rewritten.
BOOL CGraphDirectorControl::SpellOutPath(CDataPath &dp) {
  BOOL bThroughThis = FALSE;
  // This pass only reads: it follows the path from director to director until it meets this one, a
  // root that offers no current graph, or a director without one.
  for (const CDataPath *pdp = &dp; pdp != nullptr && !bThroughThis;) {
    CGraphDirectorControl *pgdc = OfferingDirector(pdp->dp_pdprRoot);
    if (pgdc == nullptr) break;
    bThroughThis = pgdc == this;
    pdp = CurrentPath(pgdc);
  }
  // A path through other views keeps following them, as they show it.
  if (!bThroughThis) return TRUE;
  for (CGraphDirectorControl *pgdc = OfferingDirector(dp.dp_pdprRoot); pgdc != nullptr;
       pgdc = OfferingDirector(dp.dp_pdprRoot)) {
    const CDataPath *pdpCurrent = CurrentPath(pgdc);
    if (pdpCurrent == nullptr) return FALSE;
    // The current graph's pointer, through to the graph the root offered.
    CDataPath dpOwn(*pdpCurrent);
    CDataPathElement dpePointer;
    dpePointer.dpe_dtkKind = DTT_POINTER;
    dpOwn.dp_adpeElements.Push(dpePointer);
    for (INDEX i = 0; i < dp.dp_adpeElements.Count(); i++) dpOwn.dp_adpeElements.Push(dp.dp_adpeElements[i]);
    dp = dpOwn;
  }
  return TRUE;
}

BOOL CGraphDirectorControl::AddGraph(CDataPath dp) {
  CGraphControl *pgc = GetGraphControl();
  // The list gets a row only after the graph control took the graph, so a refused duplicate adds
  // none. dp is the method's own copy, so spelling it out leaves the caller's path alone.
  if (pgc == nullptr || !SpellOutPath(dp) || !pgc->AddGraph(dp)) return FALSE;
  CListControl *plc = guiAsListControl(Child(this, Idents().di_idList));
  if (plc == nullptr) return TRUE;
  CStringSubItem *pssi = new (mdGetType<CStringSubItem>()) CStringSubItem;
  // The row is named after the last element of the path; an empty path leaves the text as
  // constructed.
  const INDEX ct = dp.dp_adpeElements.Count();
  if (ct > 0) pssi->ssi_strText = dp.dp_adpeElements[ct - 1].dpe_strEditorName;
  CListControlItem *plci = new (mdGetType<CListControlItem>()) CListControlItem;
  plci->AddSubItem(0, pssi);
  plc->AddItem(plci, FALSE, FALSE);
  return TRUE;
}

// Empties the list and the graph control together, so that no row is left for a graph that is
// gone.
void CGraphDirectorControl::ClearGraphs(void) {
  CListControl *plc = guiAsListControl(Child(this, Idents().di_idList));
  if (plc != nullptr) plc->DeleteAllItems();
  CGraphControl *pgc = GetGraphControl();
  if (pgc != nullptr) pgc->ClearGraphs();
}

void CGraphDirectorControl::BindGraphTree(void) {
  CBaseControl *pbc = Child(this, Idents().di_idGraphTree);
  if (pbc != nullptr) guiBindControlToObject(pbc, &gdc_sgrGraph);
}

// The same root is bound each time and keeps no selection itself, so its answers follow
// gc_aiSelection. CGraphControl::Select calls this after adding a point.
void CGraphDirectorControl::BindPointsTree(void) {
  CBaseControl *pbc = Child(this, Idents().di_idPointsTree);
  if (pbc != nullptr) guiBindControlToObject(pbc, &gdc_sprPoints);
}

CGraphDirectorControl *guiAsGraphDirector(CGuiNode *pgn) {
  // The type is checked before the cast, so a null or foreign node gives null.
  if (pgn == nullptr || !guiIsObjectOfType(pgn, mdGetType<CGraphDirectorControl>())) return nullptr;
  return static_cast<CGraphDirectorControl *>(pgn);
}

CGuiNode *guiNewGraphDirectorControl(void) {
  return guiNewControlPair<CGraphDirectorControl, IBaseControl>(Idents().di_idType);
}

// clang-format off
MD_DECLARATIONS(DovuvaDuz) {
  // The roots offer what the director shows, and store nothing.
  MD_CLASS(CSelectedGraphRoot, CDataPathRoot, 1)
  MD_END_CLASS()
  MD_CLASS(CSelectedPointsRoot, CDataPathRoot, 1)
  MD_END_CLASS()
  MD_CLASS(CGraphDirectorControl, CBaseControl, 1)
    MD_MEMBER(BOOL, gdc_bTreesWanted, 1, 0)
    MD_MEMBER(BOOL, gdc_bTreesShown, 2, 0)
  MD_END_CLASS()
}
