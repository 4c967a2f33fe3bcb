#pragma once
// The graph control ("Control.Graph"): one or more graphs drawn as curves
// over a zoomable, pannable view with a labelled grid, with the control
// points of the current graph editable.

#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/math/vector.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/meta/data_path.h"

class CGuiNode;
class CGraph;
class CGraphDirectorControl;

// Bounds of the view's extent on each axis that zooming and panning keep
// to: pixel positions and the grid's line indices stay exact within them.
constexpr FLOAT GRAPH_MIN_EXTENT = 1e-6f;
constexpr FLOAT GRAPH_MAX_EXTENT = 1e15f;
// Nor narrower than this part of the view's distance from the origin: a
// float no longer tells the pixels apart there.
constexpr FLOAT GRAPH_MIN_RELATIVE_EXTENT = 1.0f / 16384.0f;
// Pixel positions saturate here: a point far outside the view maps far
// outside the control.
constexpr SLONG GRAPH_MAX_PIXEL = 1 << 24;

class CGraphControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  ULONG gc_hDirector = 0;  // weak handle of the parent control
  FLOAT gc_fMinX = 0.0f, gc_fMinY = 0.0f, gc_fMaxX = 1.0f, gc_fMaxY = 1.0f;
  BOOL gc_bFitX = FALSE, gc_bFitY = FALSE;
  BOOL gc_bSnapX = FALSE, gc_bSnapY = FALSE;
  FLOAT gc_fGridStepX = 1.0f, gc_fGridStepY = 1.0f;  // recomputed by every paint
  BOOL gc_bMoving = FALSE, gc_bPanning = FALSE, gc_bZooming = FALSE;
  BOOL gc_bRubberBand = FALSE, gc_bRubberBandPending = FALSE, gc_bScaling = FALSE, gc_bHovering = FALSE;
  Box2l gc_boxRubberBand = {0, 0, 0, 0};
  CGraph *gc_pgrUndo = nullptr;  // owned; the current graph as a drag found it
  Vector2l gc_vLastPoint = {0, 0};
  Vector2l gc_vPressPoint = {0, 0};
  CStaticStackArray<INDEX> gc_aiSelection;
  CStaticStackArray<INDEX> gc_aiSelectionBackup;
  // Owned; the control is bound to the root of each, so that a root that goes
  // takes the graphs out of the view before they point at freed memory.
  CStaticStackArray<CDataPath *> gc_apdpGraphs;
  CStaticStackArray<INDEX> gc_actChanges;  // last seen change count per graph
  INDEX gc_iCurrentGraph = 0;

  CGraphControl(void);
  ~CGraphControl(void) override;
  BOOL OnIdle(void) override;
  BOOL PaintContent(CDrawPort *pdp) override;
  void GetStyleIdent(IDENT &idOut) override;
  void BuildStyle(IDENT idControlType) override;
  BOOL ReadValue(void) override;
  BOOL OnActivate(void) override;
  BOOL OnDeactivate(void) override;
  // A root of the graphs is going: every graph leaves the view, and the
  // director's list with it.
  void ClearDataPath(void) override;

  // 0 when an equal path is displayed already.
  BOOL AddGraph(CDataPath dp);
  void ClearGraphs(void);
  INDEX GetGraphCount(void) const { return gc_apdpGraphs.Count(); }
  CGraph *GetGraph(INDEX iGraph) const;
  void SetCurrentGraph(INDEX iGraph);
  // The parent when it is a graph director, else null.
  CGraphDirectorControl *GetDirector(void) const;
  void FitToGraphs(void);
  void FitToControlPoints(void);

  // Unit conversions; W and H are the client size.
  Vector2f ViewToGraph(const CGraph &gr, const Vector2f &v) const;
  Vector2f GraphToView(const CGraph &gr, const Vector2f &v) const;
  Vector2l ViewToPixel(const Vector2f &v, PIX pixW, PIX pixH) const;
  Vector2f PixelToView(const Vector2l &v, PIX pixW, PIX pixH) const;
  Vector2f Snap(const Vector2f &v) const;
  Vector2l ClientSize(void);

  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;

  // The nearest control point of the current graph within 10 pixels, or -1.
  INDEX HitTest(const Vector2l &vPoint);
  // The graph whose curve passes nearest the point vertically, or -1.
  INDEX NearestGraph(const Vector2l &vPoint);
  // A factor above 1 zooms in; fixed-point mode keeps the view point under
  // the pixel in place, centred mode centres the view on it.
  // A step that would take the view past the bounds above is refused (FALSE)
  // and leaves it as it was.
  BOOL Zoom(const Vector2l &vPoint, FLOAT fFactor, BOOL bFixedPoint);
  BOOL MoveView(FLOAT fMinX, FLOAT fMinY, FLOAT fMaxX, FLOAT fMaxY);
  // Takes the undo copy and sets the drag's flag; FALSE without a graph.
  BOOL StartDrag(BOOL &bFlag, const Vector2l &vPoint);
  // The new point's index, or -1.
  INDEX AddPointAt(const Vector2l &vPoint);
  void RemovePoint(INDEX iPoint);
  void Select(INDEX iPoint);
  void Deselect(INDEX iPoint);
  void SelectAll(void);
  void DeselectAll(void);
  void InvertSelection(void);
  void DeleteSelected(void);

private:
  void AddMargins(void);
  // The margins, within the bounds that zooming keeps to: a fitted view
  // that zooming could not leave would freeze.
  void AddMarginsWithinBounds(void);
  void MoveSelection(const Vector2l &vPoint);
  void ScaleSelection(const Vector2l &vPoint);
  void DragRubberBand(const Vector2l &vPoint);
  BOOL OnButtonDown(BOOL bLeft, const Vector2l &vPoint);
  void PaintGrid(CDrawPort *pdp, PIX pixW, PIX pixH, BOOL bFocused);
};

// A new CGraphControl.
CGuiNode *guiNewGraphControl(void);
// What the class registers once per control type: the commands of
// "CommandHandler.GraphControl" with their shortcuts and the colours of
// "ColorGroup.GraphControl".
void guiSetupGraphControl(IDENT idControlType);
