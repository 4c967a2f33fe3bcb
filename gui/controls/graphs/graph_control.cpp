/*
 * Shows and edits a set of graphs, each found through a data path that is resolved anew at every
 * use. Three spaces meet here: a graph's own units, the view (graph units, divided by the graph's
 * stretch on a fitted axis) and pixels; painting goes through them with GraphToView and
 * ViewToPixel, and back with the inverse pair. The selection holds control point indices of the
 * current graph only. Commands and menu entries meet by their identifier strings, and OnIdle
 * notices changed graphs by their counters. guiSetupGraphControl registers the colours and
 * commands that the control looks up by name.
 */
#include "gui/controls/graphs/graph_control.h"

#include <algorithm>
#include <cmath>

#include "core/errors/code_guard.h"
#include "core/format/format_args.h"
#include "core/format/print.h"
#include "core/handles/handles.h"
#include "core/ident/ident_text.h"
#include "core/meta/types/container_by_type.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declare.h"
#include "engine/render/graph.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/augments/commands/menu_augment.h"
#include "gui/controls/meta/data_path_root.h"
#include "gui/controls/graphs/graph_director_control.h"
#include "gui/controls/basic/pixel_frame.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_services.h"
#include "gui/core/input/shortcut_keys.h"
#include "gui/core/drawing/text_measure.h"
#include "gui/dialogs/menus/menu_check.h"
#include "gui/dialogs/menus/menu_filler.h"
#include "gui/dialogs/menus/menu_node.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_api_table.h"

namespace {
// Half a pixel is added to both ends, so whole pixel coordinates address pixel centres: pixel 10
// is drawn at 10.5.
void Line(FLOAT fX0, FLOAT fY0, FLOAT fX1, FLOAT fY1, COLOR col) {
  gfuDrawLine({fX0 + 0.5f, fY0 + 0.5f, 0.0f}, {fX1 + 0.5f, fY1 + 0.5f, 0.0f}, col, 0xFFFFFFFFu);
}

// Sets the alpha to 0x80 whatever it was, and keeps the colour: 0xFFFF0000 becomes 0x80FF0000.
COLOR HalfAlpha(COLOR col) { return (col & 0x00FFFFFFu) | 0x80000000u; }

// A command receives an untyped pointer that must stem from a CObject pointer; the type is checked
// before the downcast, and a null or foreign object gives null.
CGraphControl *GraphOf(void *pv) {
  CObject *pobj = static_cast<CObject *>(pv);
  if (CODEGUARD_FAILS(pobj != nullptr && guiIsObjectOfType(pobj, mdGetType<CGraphControl>()))) return nullptr;
  return static_cast<CGraphControl *>(pobj);
}

// Turns an action on the control into the function form that the command table takes, one instance
// per action. Returns 0 only when the object is no graph control; an action that changed nothing
// still returns 1.
template <void (*Action)(CGraphControl &)> ULONG GraphCommand(void *pv) {
  CGraphControl *pgc = GraphOf(pv);
  if (pgc == nullptr) return 0;
  Action(*pgc);
  return 1;
}
void AlignToAll(CGraphControl &gc) { gc.FitToControlPoints(); }
void SelectAll(CGraphControl &gc) { gc.SelectAll(); }
void DeselectAll(CGraphControl &gc) { gc.DeselectAll(); }
void Invert(CGraphControl &gc) { gc.InvertSelection(); }
void DeleteSelected(CGraphControl &gc) { gc.DeleteSelected(); }
// The advanced options belong to the director, so without one this does nothing.
void ToggleAdvanced(CGraphControl &gc) {
  CGraphDirectorControl *pgdc = gc.GetDirector();
  if (pgdc != nullptr) pgdc->ToggleTrees();
}
void ToggleFitX(CGraphControl &gc) {
  gc.gc_bFitX = !gc.gc_bFitX;
  gc.Invalidate();
}
void ToggleFitY(CGraphControl &gc) {
  gc.gc_bFitY = !gc.gc_bFitY;
  gc.Invalidate();
}
// No repaint is needed: painting does not read the snap flags, unlike the fit flags above.
void ToggleSnapX(CGraphControl &gc) { gc.gc_bSnapX = !gc.gc_bSnapX; }
void ToggleSnapY(CGraphControl &gc) { gc.gc_bSnapY = !gc.gc_bSnapY; }

// clang-format off
const CommandTableRow _actr[] = {
    {"CGraphControl.AlignToAllGraphs",               "Align to all graphs",               &GraphCommand<&AlignToAll>,     {KEY_A, 0}},
    {"CGraphControl.SelectAllControlPoints",         "Select all control points",         &GraphCommand<&SelectAll>,      {KEY_NUM_PLUS, CTRL | KEY_A}},
    {"CGraphControl.DeselectAllControlPoints",       "Deselect all control points",       &GraphCommand<&DeselectAll>,    {KEY_NUM_MINUS, KEY_TILDE}},
    {"CGraphControl.InvertSelectionOfControlPoints", "Invert selection of control points", &GraphCommand<&Invert>,        {KEY_NUM_MULTIPLY, 0}},
    {"CGraphControl.DeleteSelectedControlPoints",    "Delete selected control points",    &GraphCommand<&DeleteSelected>, {KEY_DELETE, 0}},
    {"GraphControl.OnToggleAdvancedOptions",         "Toggle advanced options",           &GraphCommand<&ToggleAdvanced>, {0, 0}},
    {"GraphControl.OnToggleFitX",                    "Toggle fit X",                      &GraphCommand<&ToggleFitX>,     {0, 0}},
    {"GraphControl.OnToggleFitY",                    "Toggle fit Y",                      &GraphCommand<&ToggleFitY>,     {0, 0}},
    {"GraphControl.OnToggleSnapToGridX",             "Toggle snap to grid X",             &GraphCommand<&ToggleSnapX>,    {0, 0}},
    {"GraphControl.OnToggleSnapToGridY",             "Toggle snap to grid Y",             &GraphCommand<&ToggleSnapY>,    {0, 0}},
};

// A colour's registered name with the value it has by default. The painting code looks colours up
// by these same strings, so a renamed row must be renamed there too.
struct ColorRow {
  const char *cr_strColor;
  COLOR cr_colDefault;
};
const ColorRow _acolr[] = {
    {"GraphControl.BackgroundColor",           0xFFFFFFFF},
    {"GraphControl.ControlPointColor",         0xFF000000},
    {"GraphControl.SelectedControlPointColor", 0xFFFF0000},
    {"GraphControl.LinesColor",                0xFF000000},
    {"GraphControl.LinesOfSelectedGraphColor", 0xFF0000FF},
    {"GraphControl.TextColor",                 0xFF000000},
    {"GraphControl.AxesColor",                 0xFF1F1F1F},
    {"GraphControl.Inactive_TextColor",        0x80000000},
    {"GraphControl.Inactive_AxesColor",        0x801F1F1F},
    {"GraphControl.GridColor",                 0xFFDFDFDF},
    {"GraphControl.SelectionFillColor",        0x80DFDFDF},
    {"GraphControl.SelectionBorderColor",      0xFF1F1F1F},
};
// clang-format on

void AddCheck(IMenuNode *pmn, const char *strCaption, const char *strCommand, BOOL bChecked) {
  // The entry carries only the command's identifier, so choosing it runs through the command
  // table; the check mark shows the state at the moment the menu is filled.
  IMenuCheck *pmc = IMenuNode::AddCheck(pmn, strCaption);
  if (pmc == nullptr) return;
  IMenuCheck::SetCommand(pmc, Id(strCommand), nullptr);
  if (bChecked) IMenuCheck::Check(pmc);
}

// The command strings must equal those in the command table above. The advanced entry appears only
// when there is a director to act on it.
SLONG FillGraphMenu(void *pvControl, IMenuNode *pmn) {
  CGraphControl *pgc = static_cast<CGraphControl *>(pvControl);
  CGraphDirectorControl *pgdc = pgc->GetDirector();
  if (pgdc != nullptr) {
    AddCheck(pmn, "&Advanced options", "GraphControl.OnToggleAdvancedOptions", pgdc->gdc_bTreesShown);
  }
  AddCheck(pmn, "Fit to &X", "GraphControl.OnToggleFitX", pgc->gc_bFitX);
  AddCheck(pmn, "Fit to &Y", "GraphControl.OnToggleFitY", pgc->gc_bFitY);
  AddCheck(pmn, "Snap to grid X", "GraphControl.OnToggleSnapToGridX", pgc->gc_bSnapX);
  AddCheck(pmn, "Snap to grid Y", "GraphControl.OnToggleSnapToGridY", pgc->gc_bSnapY);
  return 1;
}

// A linear search: the selection is unsorted, as inverting it appends indices at the end.
BOOL IsInSelection(const CStaticStackArray<INDEX> &ai, INDEX i) {
  for (INDEX j = 0; j < ai.Count(); j++) {
    if (ai[j] == i) return TRUE;
  }
  return FALSE;
}

}  // namespace

CGraphControl::CGraphControl(void) {
  gc_aiSelection.SetGrowStep(16);
  gc_aiSelectionBackup.SetGrowStep(16);
  gc_apdpGraphs.SetGrowStep(16);
  gc_actChanges.SetGrowStep(16);
}

// ClearGraphs also takes the control out of the roots' bound lists, which would otherwise still
// name it after it is gone.
CGraphControl::~CGraphControl(void) {
  gc_actChanges.Clear();
  ClearGraphs();
  gc_aiSelection.Clear();
  gc_aiSelectionBackup.Clear();
  grDeleteGraph(gc_pgrUndo);
}

void CGraphControl::GetStyleIdent(IDENT &idOut) { idOut = Id("Control.Graph"); }

// There is no value to copy in: GetGraph resolves the paths whenever a graph is needed.
BOOL CGraphControl::ReadValue(void) { return TRUE; }

// Gaining or losing the focus changes the colours PaintContent chooses, hence the repaint here and
// in OnDeactivate.
BOOL CGraphControl::OnActivate(void) {
  Invalidate();
  return TRUE;
}

BOOL CGraphControl::OnDeactivate(void) {
  Invalidate();
  return TRUE;
}

// Puts the view and all mouse states back to their start and attaches the augments. The parent
// becomes the director candidate; GetDirector checks whether it really is one.
void CGraphControl::BuildStyle(IDENT) {
  guiCreateBorderDecorator(this, Id("Border.M3D_In"), FALSE, IDENT());
  FitToGraphs();
  gc_iCurrentGraph = 0;
  gc_bMoving = gc_bPanning = gc_bZooming = gc_bRubberBand = gc_bRubberBandPending = gc_bScaling = FALSE;
  grDeleteGraph(gc_pgrUndo);
  gc_hDirector = hdlPointerToHandle(GetParentControl());
  const IDENT idFocus = Id("ActivationGroup.FocusedControl");
  IActivationAugment *paa = guiAddActivationAugment(this);
  IActivationAugment::AddGroup(paa, idFocus, TRUE);
  IActivationAugment::SetHoverAutoActivate(paa, idFocus, TRUE);
  // The router is given the identifier under which guiSetupGraphControl registers the command
  // table; the two strings must stay equal.
  ICommandRouterAugment::AddRouter(guiAddCommandRouterAugment(this), guiGetGlobalCommandRouter(), 1000, FALSE,
                                   Id("CommandHandler.GraphControl"), TRUE);
  const IDENT idMenu = Id("Menu.Default");
  IMenuAugment *pma = guiAddMenuAugment(this, idMenu);
  const CCustomMenuFiller cmf(this, &FillGraphMenu);
  IMenuAugment::SetMenuFiller(pma, &cmf, idMenu);
}

// Refuses a path equal to one already shown and returns FALSE. A new graph becomes the current one
// and the view is refitted to all control points.
BOOL CGraphControl::AddGraph(CDataPath dp) {
  for (INDEX i = 0; i < gc_apdpGraphs.Count(); i++) {
    if (gc_apdpGraphs[i]->IsEqual(dp)) return FALSE;
  }
  gc_apdpGraphs.Push() = new CDataPath(dp);
  // Starting the seen counter at 0 lets OnIdle treat any other count of the graph as a change.
  gc_actChanges.Push() = 0;
  // Several graphs may start at one root, but the control is entered in its bound list once, which
  // ClearGraphs relies on.
  if (dp.HasRoot() && dp.dp_pdprRoot->dpr_cbcBound.Find(this) < 0) dp.dp_pdprRoot->dpr_cbcBound.Add(this);
  SetCurrentGraph(gc_apdpGraphs.Count() - 1);
  FitToControlPoints();
  return TRUE;
}

void CGraphControl::ClearGraphs(void) {
  for (INDEX i = 0; i < gc_apdpGraphs.Count(); i++) {
    CDataPathRoot *pdpr = gc_apdpGraphs[i]->dp_pdprRoot;
    // Bound once per root, however many graphs start there.
    if (pdpr != nullptr && pdpr->dpr_cbcBound.Find(this) >= 0) pdpr->dpr_cbcBound.Remove(this);
    delete gc_apdpGraphs[i];
  }
  gc_apdpGraphs.Clear();
  gc_iCurrentGraph = -1;
}

// With a director the clearing goes through it, otherwise the control drops its graphs itself. The
// selection is emptied in both cases, since its indices have no graph left to refer to.
void CGraphControl::ClearDataPath(void) {
  CBaseControl::ClearDataPath();
  // The going root does not say which it is, and no path of it may be
  // resolved again: all graphs go.
  CGraphDirectorControl *pgdc = GetDirector();
  if (pgdc != nullptr) {
    pgdc->ClearGraphs();
  } else {
    ClearGraphs();
  }
  gc_aiSelection.Clear();
  Invalidate();
}

// Resolves the path for its first object and follows the pointer found there. Null comes back for
// an index out of range, a path without root or objects, a value that is not a pointer, a null
// pointer, or a target that is not a CGraph; every caller has to allow for that.
CGraph *CGraphControl::GetGraph(INDEX iGraph) const {
  if (iGraph < 0 || iGraph >= gc_apdpGraphs.Count()) return nullptr;
  const CDataPath &dp = *gc_apdpGraphs[iGraph];
  if (!dp.HasRoot() || dp.GetObjectCount() == 0) return nullptr;
  const CMetaPointer mp = dp.ResolveFrom(0, 0);
  if (!mp.IsValid()) return nullptr;
  CDataType *pdt = CDataType::SkipTypedefs(mp.mp_pdtType);
  if (pdt == nullptr || pdt->dt_slKind != DTT_POINTER) return nullptr;
  const CMetaPointer mpTarget = mdGetPointerTarget(pdt, mp.mp_pvObject);
  if (!mpTarget.IsValid() || !CDataType::IsDerivedFrom(mpTarget.mp_pdtType, mdGetType<CGraph>())) return nullptr;
  return static_cast<CGraph *>(mpTarget.mp_pvObject);
}

// An index out of range changes nothing, while a path that does not resolve at present may still
// become current.
void CGraphControl::SetCurrentGraph(INDEX iGraph) {
  CGraph *pgr = GetGraph(iGraph);
  if (iGraph < 0 || iGraph >= gc_apdpGraphs.Count()) return;
  gc_iCurrentGraph = iGraph;
  CGraphDirectorControl *pgdc = GetDirector();
  // The director binds its tree after the index is stored, so that it can find the new current
  // graph.
  if (pgdc != nullptr) pgdc->BindGraphTree();
  // Raising the counter makes the next OnIdle see a change: it repaints and drops selected indices
  // the new current graph does not have.
  if (pgr != nullptr) pgr->gr_ctChanges++;
}

// The director is kept as a handle and checked by type each time, so null is a normal answer when
// the parent is of another kind.
CGraphDirectorControl *CGraphControl::GetDirector(void) const {
  return guiAsGraphDirector(static_cast<CBaseControl *>(hdlHandleToPointer(gc_hDirector)));
}

Vector2l CGraphControl::ClientSize(void) {
  Box2l box;
  guiGetNodeClientBox(box, this);
  return {box.x1 - box.x0, box.y1 - box.y0};
}

// On a fitted axis one view unit is the graph's whole stretch: with a stretch of 4, view 0.5 is
// graph 2. An axis that is not fitted passes through unchanged.
Vector2f CGraphControl::ViewToGraph(const CGraph &gr, const Vector2f &v) const {
  return {gc_bFitX ? v.x * gr.gr_fStretchX : v.x, gc_bFitY ? v.y * gr.gr_fStretchY : v.y};
}

// The inverse of ViewToGraph: with a stretch of 4, graph 2 lands on view 0.5, so fitted graphs of
// different sizes share the range 0 to 1.
Vector2f CGraphControl::GraphToView(const CGraph &gr, const Vector2f &v) const {
  return {gc_bFitX ? v.x / gr.gr_fStretchX : v.x, gc_bFitY ? v.y / gr.gr_fStretchY : v.y};
}

namespace {
// The integer part, saturated: a point far outside the view (or a value no
// float holds) lands far outside the control instead of past an SLONG.
SLONG SaturatedPixel(FLOAT f) {
  // The comparison is written negated so that NaN, which fails every comparison, leaves here too
  // and never reaches the integer conversion.
  if (!(f > -FLOAT(GRAPH_MAX_PIXEL))) return -GRAPH_MAX_PIXEL;
  if (!(f < FLOAT(GRAPH_MAX_PIXEL))) return GRAPH_MAX_PIXEL;
  return SLONG(f);
}
}  // namespace

// Pixel rows grow downwards, so Y is measured from the top of the view. With a view of 0 to 10 on
// both axes and 200 by 100 pixels, the point (2.5, 7.5) goes to pixel (50, 25).
Vector2l CGraphControl::ViewToPixel(const Vector2f &v, PIX pixW, PIX pixH) const {
  return {SaturatedPixel((v.x - gc_fMinX) * FLOAT(pixW) / (gc_fMaxX - gc_fMinX)),
          SaturatedPixel((gc_fMaxY - v.y) * FLOAT(pixH) / (gc_fMaxY - gc_fMinY))};
}

// The inverse of ViewToPixel up to rounding: in a view of 0 to 10, pixel 50 of 200 is 2.5. A
// control of no height gives the origin instead of dividing by zero.
Vector2f CGraphControl::PixelToView(const Vector2l &v, PIX pixW, PIX pixH) const {
  if (pixH == 0) return {0.0f, 0.0f};
  return {gc_fMinX + (gc_fMaxX - gc_fMinX) * FLOAT(v.x) / FLOAT(pixW),
          gc_fMaxY - (gc_fMaxY - gc_fMinY) * FLOAT(v.y) / FLOAT(pixH)};
}

namespace {
// Ties go to the upper step.
FLOAT SnapAxis(FLOAT f, FLOAT fStep) {
  const FLOAT fLower = fStep * FLOAT(SLONG(f / fStep));
  const FLOAT fUpper = fLower + fStep;
  return std::fabs(fLower - f) < std::fabs(fUpper - f) ? fLower : fUpper;
}
}  // namespace

// The steps are those PaintGrid stored last, so points snap to the grid as drawn, and the grid
// changes with zoom and control size.
Vector2f CGraphControl::Snap(const Vector2f &v) const {
  return {gc_bSnapX ? SnapAxis(v.x, gc_fGridStepX) : v.x, gc_bSnapY ? SnapAxis(v.y, gc_fGridStepY) : v.y};
}

// Widens the view on each side by what 30 pixels cover at the present scale. At 300 pixels for 0
// to 10 that is 1, giving -1 to 11; the scale shrinks with it, so the margin ends up at 25 pixels.
void CGraphControl::AddMargins(void) {
  const Vector2l vSize = ClientSize();
  const Vector2f v = PixelToView({30, 30}, vSize.x, vSize.y);
  const FLOAT fDX = v.x - gc_fMinX, fDY = gc_fMaxY - v.y;
  gc_fMinX -= fDX;
  gc_fMaxX += fDX;
  gc_fMinY -= fDY;
  gc_fMaxY += fDY;
}

namespace {
// How far from the origin a fitted view's centre lies at most: there the
// narrowest extent zooming allows is a quarter of the widest, and floats
// still tell the view's ends apart.
constexpr FLOAT GRAPH_FIT_REACH = 0.25f * GRAPH_MAX_EXTENT / GRAPH_MIN_RELATIVE_EXTENT;

// Brings one axis of a fitted view within the bounds zooming keeps to,
// about its centre: a range past the widest (infinite, for points near the
// largest floats) becomes half the widest, a range of nothing (points that
// share a coordinate where a float cannot add the half units around them)
// twice the narrowest for its distance. A range of some extent narrower
// than that stays: zooming leaves it.
void KeepAxisWithinBounds(FLOAT &fMin, FLOAT &fMax) {
  const FLOAT fExtent = fMax - fMin;
  // Negated so that an extent of NaN counts as too wide as well.
  const BOOL bTooWide = !(fExtent <= GRAPH_MAX_EXTENT);
  if (!bTooWide && fExtent > 0.0f) return;
  // The ends are halved before they are added, because the sum of two large floats, such as 3e38
  // twice, would overflow.
  const FLOAT fCentre = std::clamp(fMin / 2.0f + fMax / 2.0f, -GRAPH_FIT_REACH, GRAPH_FIT_REACH);
  const FLOAT fFloor = std::max(GRAPH_MIN_EXTENT, std::fabs(fCentre) * GRAPH_MIN_RELATIVE_EXTENT);
  const FLOAT fHalf = bTooWide ? GRAPH_MAX_EXTENT / 4.0f : fFloor;
  fMin = fCentre - fHalf;
  fMax = fCentre + fHalf;
}
}  // namespace

// The first pass gives AddMargins a finite extent to measure its pixels by; the second is needed
// because the margins may push a view at the limit past it again.
void CGraphControl::AddMarginsWithinBounds(void) {
  KeepAxisWithinBounds(gc_fMinX, gc_fMaxX);
  KeepAxisWithinBounds(gc_fMinY, gc_fMaxY);
  AddMargins();
  KeepAxisWithinBounds(gc_fMinX, gc_fMaxX);
  KeepAxisWithinBounds(gc_fMinY, gc_fMaxY);
}

// A fitted axis shows 0 to 1, the stretch of every graph. Any other axis spans from 0 to the
// outermost stretches, so the origin stays in view: stretches of 2 and 5 give 0 to 5, and a
// negative one extends the lower end.
void CGraphControl::FitToGraphs(void) {
  gc_fMinX = 0.0f;
  gc_fMaxX = gc_bFitX ? 1.0f : 0.0f;
  gc_fMinY = 0.0f;
  gc_fMaxY = gc_bFitY ? 1.0f : 0.0f;
  for (INDEX i = 0; i < gc_apdpGraphs.Count(); i++) {
    const CGraph *pgr = GetGraph(i);
    if (pgr == nullptr) continue;
    if (!gc_bFitX) {
      gc_fMinX = std::min(gc_fMinX, pgr->gr_fStretchX);
      gc_fMaxX = std::max(gc_fMaxX, pgr->gr_fStretchX);
    }
    if (!gc_bFitY) {
      gc_fMinY = std::min(gc_fMinY, pgr->gr_fStretchY);
      gc_fMaxY = std::max(gc_fMaxY, pgr->gr_fStretchY);
    }
  }
  // Stretches near the largest floats span more than a float holds: the
  // margins alone would make the view infinite, and nothing could move it.
  // A view of no extent (no graphs) stays as it is: nothing is drawn in it.
  const FLOAT afFitted[4] = {gc_fMinX, gc_fMaxX, gc_fMinY, gc_fMaxY};
  // The margins are tried first and the result is tested; only a view that came out too wide is
  // restored from the copy and fitted again within the bounds.
  AddMargins();
  if (!(gc_fMaxX - gc_fMinX <= GRAPH_MAX_EXTENT) || !(gc_fMaxY - gc_fMinY <= GRAPH_MAX_EXTENT)) {
    gc_fMinX = afFitted[0];
    gc_fMaxX = afFitted[1];
    gc_fMinY = afFitted[2];
    gc_fMaxY = afFitted[3];
    AddMarginsWithinBounds();
  }
}

// An axis not fitted starts with its ends reversed, so that the first point sets both. A fitted
// axis starts at 0 to 1 and only grows when points lie outside.
void CGraphControl::FitToControlPoints(void) {
  gc_fMinX = gc_bFitX ? 0.0f : 3e38f;
  gc_fMaxX = gc_bFitX ? 1.0f : -3e38f;
  gc_fMinY = gc_bFitY ? 0.0f : 3e38f;
  gc_fMaxY = gc_bFitY ? 1.0f : -3e38f;
  BOOL bAny = FALSE;
  for (INDEX i = 0; i < gc_apdpGraphs.Count(); i++) {
    CGraph *pgr = GetGraph(i);
    if (pgr == nullptr) continue;
    for (INDEX j = 0; j < pgr->GetControlPointCount(); j++) {
      Vector2f v;
      if (!pgr->GetControlPoint(j, v)) continue;
      v = GraphToView(*pgr, v);
      gc_fMinX = std::min(gc_fMinX, v.x);
      gc_fMaxX = std::max(gc_fMaxX, v.x);
      gc_fMinY = std::min(gc_fMinY, v.y);
      gc_fMaxY = std::max(gc_fMaxY, v.y);
      bAny = TRUE;
    }
  }
  // Without a single point the reversed ends would remain, so the view falls back to 0 to 1.
  if (!bAny) {
    gc_fMinX = gc_fMinY = 0.0f;
    gc_fMaxX = gc_fMaxY = 1.0f;
  }
  // Points that share one X leave no extent to scale by: all at 3 gives 2.5 to 3.5. Y is treated
  // alike below.
  if (gc_fMaxX == gc_fMinX) {
    gc_fMinX -= 0.5f;
    gc_fMaxX += 0.5f;
  }
  if (gc_fMaxY == gc_fMinY) {
    gc_fMinY -= 0.5f;
    gc_fMaxY += 0.5f;
  }
  AddMarginsWithinBounds();
  Invalidate();
}

// Compares each graph's change counter with the one last seen, which catches edits made elsewhere.
// A change to any graph repaints, but only the current graph can invalidate selected indices.
BOOL CGraphControl::OnIdle(void) {
  BOOL bChanged = FALSE;
  for (INDEX i = 0; i < gc_apdpGraphs.Count() && i < gc_actChanges.Count(); i++) {
    CGraph *pgr = GetGraph(i);
    if (pgr == nullptr || pgr->gr_ctChanges == gc_actChanges[i]) continue;
    gc_actChanges[i] = pgr->gr_ctChanges;
    bChanged = TRUE;
    if (i != gc_iCurrentGraph) continue;
    const INDEX ct = pgr->GetControlPointCount();
    // Runs backwards, so a removal disturbs only places already checked. With 3 points left, a
    // selection of 0, 5, 3, 2 keeps 0 and 2.
    for (INDEX j = gc_aiSelection.Count() - 1; j >= 0; j--) {
      if (gc_aiSelection[j] >= ct) gc_aiSelection.RemoveAt(j);
    }
  }
  if (bChanged) Invalidate();
  return CBaseControl::OnIdle();
}

void CGraphControl::SelectAll(void) {
  CGraph *pgr = GetGraph(gc_iCurrentGraph);
  if (pgr == nullptr) return;
  gc_aiSelection.Clear();
  for (INDEX i = pgr->GetControlPointCount() - 1; i >= 0; i--) gc_aiSelection.Push() = i;
  Invalidate();
}

void CGraphControl::DeselectAll(void) {
  gc_aiSelection.Clear();
  Invalidate();
}

// Each index is either removed or added: of 4 points with 1 and 3 selected, 0 and 2 remain. The
// search stops at the first hit because an index is held once.
void CGraphControl::InvertSelection(void) {
  CGraph *pgr = GetGraph(gc_iCurrentGraph);
  if (pgr == nullptr) return;
  for (INDEX i = 0; i < pgr->GetControlPointCount(); i++) {
    BOOL bFound = FALSE;
    for (INDEX j = 0; j < gc_aiSelection.Count(); j++) {
      if (gc_aiSelection[j] != i) continue;
      gc_aiSelection.RemoveAt(j);
      bFound = TRUE;
      break;
    }
    if (!bFound) gc_aiSelection.Push() = i;
  }
  Invalidate();
}

void CGraphControl::DeleteSelected(void) {
  CGraph *pgr = GetGraph(gc_iCurrentGraph);
  if (pgr == nullptr) return;
  // The selection is kept when the graph declines the deletion, and cleared when it succeeds,
  // since the old indices would then name other points.
  if (pgr->DeleteControlPoints(gc_aiSelection)) gc_aiSelection.Clear();
}

// Draws grid lines, axes and labels, and stores the grid steps that Snap uses. Both axes share one
// loop, Y first.
void CGraphControl::PaintGrid(CDrawPort *pdp, PIX pixW, PIX pixH, BOOL bFocused) {
  const IDENT idText = Id(bFocused ? "GraphControl.TextColor" : "GraphControl.Inactive_TextColor");
  const COLOR colAxes = guiGetColor(Id(bFocused ? "GraphControl.AxesColor" : "GraphControl.Inactive_AxesColor"));
  const IDENT idAxes = Id(bFocused ? "GraphControl.AxesColor" : "GraphControl.Inactive_AxesColor");
  const COLOR colGrid = guiGetColor(Id("GraphControl.GridColor"));
  const IDENT idFont = Id("Font.Default_Normal");
  // An empty extent has no scale: log10 and the mapping would divide by 0;
  // an infinite one (a view fitted to huge points) has no step.
  const FLOAT fRangeX = gc_fMaxX - gc_fMinX, fRangeY = gc_fMaxY - gc_fMinY;
  if (!(fRangeY > 0.0f) || !(fRangeX > 0.0f) || !std::isfinite(fRangeX) || !std::isfinite(fRangeY)) return;
  struct Label {
    SLONG l_slX, l_slY;
    CString l_str;
  };
  CStaticStackArray<Label> alabels;
  for (INDEX iAxis = 0; iAxis < 2; iAxis++) {
    const BOOL bY = iAxis == 0;
    const FLOAT fMin = bY ? gc_fMinY : gc_fMinX, fMax = bY ? gc_fMaxY : gc_fMaxX;
    const FLOAT fRange = fMax - fMin;
    // The most lines that fit: one per 15 pixels of height, or one per 27 of width, where the
    // labels stand side by side.
    const SLONG slLimit = bY ? pixH / 15 : pixW / 27;
    // The step starts at a power of ten giving many lines and is multiplied by 5 until they fit. A
    // range of 100 over 300 pixels of height starts at 1; 100 lines exceed the limit of 20, so the
    // step becomes 5.
    const SLONG slT = SLONG(std::log10(fRange) - 2.0f);
    FLOAT fStep = std::pow(10.0f, FLOAT(slT));
    // A step that underflows to 0 would never advance.
    if (!(fStep > 0.0f)) continue;
    while (slLimit > 0 && SLONG(fRange / fStep) > slLimit) fStep *= 5.0f;
    (bY ? gc_fGridStepY : gc_fGridStepX) = fStep;
    // Lines only while their indices are integers a float holds exactly
    // (2^24): past that the next line may lie on the same float.
    constexpr FLOAT EXACT_INTEGERS = 16777216.0f;
    if (!(std::fabs(fMin) / fStep < EXACT_INTEGERS) || !(std::fabs(fMax) / fStep < EXACT_INTEGERS)) continue;
    // A step below 1 needs decimals, one for each negative power of ten: an exponent of -2 gives
    // the format .2f, while 0 or more prints whole numbers.
    const CString strSpec = strPrintF(".%1f", SLONG(std::max(0L, -long(slT))));
    CPixelFrame pf(pdp);
    gfx_ftAPI.EnableBlend();
    gfx_ftAPI.BlendFunc(GFX_SRC_ALPHA, GFX_INV_SRC_ALPHA);
    // Counts whole steps and multiplies, so rounding errors do not add up along the axis. The
    // first index is truncated towards zero: from -12 with step 5 the lines start at -10.
    for (SLONG k = SLONG(fMin / fStep);; k++) {
      const FLOAT f = FLOAT(k) * fStep;
      if (!(f < fMax)) break;
      const Vector2l vPix = ViewToPixel({f, f}, pixW, pixH);
      // Labels are collected now and drawn after all lines and axes, so that no line crosses the
      // text.
      Label &l = alabels.Push();
      l.l_str = strPrintF("%1", strFmt(f, strSpec.Text()));
      if (bY) {
        Line(0.0f, FLOAT(vPix.y), FLOAT(pixW), FLOAT(vPix.y), colGrid);
        l.l_slX = 5;
        l.l_slY = vPix.y - 8;
      } else {
        Line(FLOAT(vPix.x), 0.0f, FLOAT(vPix.x), FLOAT(pixH), colGrid);
        l.l_slX = vPix.x - guiGetTextWidth(l.l_str.Text(), idFont) / 2;
        l.l_slY = pixH - 15;
      }
    }
    gfx_ftAPI.DisableBlend();
  }
  // The origin may lie outside the view; its pixel is then off the control, at most
  // GRAPH_MAX_PIXEL away, and the axes are not seen.
  const Vector2l vOrigin = ViewToPixel({0.0f, 0.0f}, pixW, pixH);
  {
    CPixelFrame pf(pdp);
    gfx_ftAPI.EnableBlend();
    gfx_ftAPI.BlendFunc(GFX_SRC_ALPHA, GFX_INV_SRC_ALPHA);
    Line(0.0f, FLOAT(vOrigin.y), FLOAT(pixW), FLOAT(vOrigin.y), colAxes);
    Line(FLOAT(vOrigin.x), 0.0f, FLOAT(vOrigin.x), FLOAT(pixH), colAxes);
    gfx_ftAPI.DisableBlend();
  }
  for (INDEX i = 0; i < alabels.Count(); i++) {
    guiDrawText(pdp, alabels[i].l_slX, alabels[i].l_slY, idFont, alabels[i].l_str.Text(), idText, TRUE);
  }
  guiDrawText(pdp, vOrigin.x + 3, vOrigin.y + 2, idFont, "(0,0)", idAxes, TRUE);
}

// Paints from back to front: background, grid, curves with their control points, then the marks of
// the mouse action in progress.
BOOL CGraphControl::PaintContent(CDrawPort *pdp) {
  const PIX pixW = pdp->GetWidth(), pixH = pdp->GetHeight();
  const BOOL bFocused = IsFocused();
  COLOR colBack = guiGetColor(Id("GraphControl.BackgroundColor"));
  COLOR colPoint = guiGetColor(Id("GraphControl.ControlPointColor"));
  COLOR colSelected = guiGetColor(Id("GraphControl.SelectedControlPointColor"));
  COLOR colLines = guiGetColor(Id("GraphControl.LinesColor"));
  COLOR colCurrent = guiGetColor(Id("GraphControl.LinesOfSelectedGraphColor"));
  const COLOR colFill = guiGetColor(Id("GraphControl.SelectionFillColor"));
  const COLOR colBorder = guiGetColor(Id("GraphControl.SelectionBorderColor"));
  if (!bFocused) {
    // Only these five are dimmed here; PaintGrid chooses its own inactive colours for text and
    // axes.
    for (COLOR *pcol : {&colBack, &colPoint, &colSelected, &colLines, &colCurrent}) *pcol = HalfAlpha(*pcol);
  }
  {
    CPixelFrame pf(pdp);
    gfuFillDrawPort(colBack);
  }
  PaintGrid(pdp, pixW, pixH, bFocused);
  // A view without extent cannot be mapped to pixels, so only the background is left.
  if (!(gc_fMaxY - gc_fMinY > 0.0f) || !(gc_fMaxX - gc_fMinX > 0.0f)) return TRUE;
  CPixelFrame pf(pdp);
  gfx_ftAPI.EnableBlend();
  gfx_ftAPI.BlendFunc(GFX_SRC_ALPHA, GFX_INV_SRC_ALPHA);
  for (INDEX i = 0; i < gc_apdpGraphs.Count(); i++) {
    CGraph *pgr = GetGraph(i);
    if (pgr == nullptr) continue;
    const COLOR colCurve = i == gc_iCurrentGraph ? colCurrent : colLines;
    Vector2l vPrevious = {0, 0};
    // Takes one sample per pixel column and joins it to the previous one; the first column has
    // nothing to join to.
    for (PIX j = 0; j < pixW; j++) {
      // The column becomes a graph X, is evaluated and mapped back. Fitted with a stretch of 4,
      // column 50 of 200 in a view of 0 to 1 is view 0.25, graph 1.
      const Vector2f vGraph = ViewToGraph(*pgr, PixelToView({j, 0}, pixW, pixH));
      const Vector2f vView = GraphToView(*pgr, {vGraph.x, pgr->GetValue(vGraph.x)});
      const Vector2l vPix = {j, ViewToPixel(vView, pixW, pixH).y};
      if (j > 0) Line(FLOAT(vPrevious.x), FLOAT(vPrevious.y), FLOAT(vPix.x), FLOAT(vPix.y), colCurve);
      vPrevious = vPix;
    }
    for (INDEX j = 0; j < pgr->GetControlPointCount(); j++) {
      Vector2f v;
      if (!pgr->GetControlPoint(j, v)) continue;
      const Vector2l vPix = ViewToPixel(GraphToView(*pgr, v), pixW, pixH);
      // The indices belong to the current graph, so an equal index in another graph must not be
      // highlighted.
      const BOOL bSelected = i == gc_iCurrentGraph && IsInSelection(gc_aiSelection, j);
      const COLOR col = bSelected ? colSelected : colPoint;
      if (pgr->gr_ulFlags & GRF_GUIDELINES) {
        Line(FLOAT(vPix.x), 0.0f, FLOAT(vPix.x), FLOAT(pixH), col);
        Line(0.0f, FLOAT(vPix.y), FLOAT(pixW), FLOAT(vPix.y), col);
      }
      // A 6-pixel square as a point of that size covers, also where points are not rasterised.
      const FLOAT fX = FLOAT(vPix.x) + 0.5f, fY = FLOAT(vPix.y) + 0.5f;
      gfuFillRectGradient({fX - 3.0f, fY - 3.0f, 0.0f, fX + 3.0f, fY + 3.0f, 0.0f}, col, col, col, col);
    }
  }
  if (gc_bRubberBand) {
    const Box2l &b = gc_boxRubberBand;
    gfuDrawRect({FLOAT(b.x0), FLOAT(b.y0), 0.0f, FLOAT(b.x1), FLOAT(b.y1), 0.0f}, colBorder, 0xFFFFFFFFu);
    gfxClearRect(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0, colFill);
  }
  if (gc_bMoving || gc_bHovering) {
    const FLOAT fX = FLOAT(gc_vLastPoint.x), fY = FLOAT(gc_vLastPoint.y);
    // Four arrows around the last mouse point, leaving its centre free. The right one runs from 4
    // to 11 pixels out, and its head goes back to 8 pixels out, 3 above and 3 below.
    for (const Vector2f &vDir : {Vector2f{1, 0}, Vector2f{-1, 0}, Vector2f{0, 1}, Vector2f{0, -1}}) {
      const Vector2f vSide = {vDir.y, vDir.x};
      const FLOAT fTipX = fX + 11.0f * vDir.x, fTipY = fY + 11.0f * vDir.y;
      Line(fX + 4.0f * vDir.x, fY + 4.0f * vDir.y, fTipX, fTipY, 0xFF000000u);
      for (FLOAT fSide : {3.0f, -3.0f}) {
        Line(fTipX, fTipY, fX + 8.0f * vDir.x + fSide * vSide.x, fY + 8.0f * vDir.y + fSide * vSide.y, 0xFF000000u);
      }
    }
  }
  // Red lines across the whole control mark the point where the scaling began.
  if (gc_bScaling) {
    Line(FLOAT(gc_vPressPoint.x), 0.0f, FLOAT(gc_vPressPoint.x), FLOAT(pixH), 0xFFFF0000u);
    Line(0.0f, FLOAT(gc_vPressPoint.y), FLOAT(pixW), FLOAT(gc_vPressPoint.y), 0xFFFF0000u);
  }
  gfx_ftAPI.DisableBlend();
  return TRUE;
}

CGuiNode *guiNewGraphControl(void) { return guiNewControlPair<CGraphControl, IBaseControl>(Id("Control.Graph")); }

// The identifiers here are the ones BuildStyle and the painting code look up.
void guiSetupGraphControl(IDENT) {
  const IDENT idGroup = Id("ColorGroup.GraphControl");
  for (const ColorRow &cr : _acolr) guiRegisterColor(Id(cr.cr_strColor), idGroup, cr.cr_colDefault);
  guiRegisterCommandTable(Id("CommandHandler.GraphControl"), _actr);
}

// clang-format off
MD_DECLARATIONS(DovuvaDuz) {
  // No members are listed, so the graphs, the view and the selection are not described to the meta
  // system here.
  MD_CLASS(CGraphControl, CBaseControl, 1)
  MD_END_CLASS()
}
