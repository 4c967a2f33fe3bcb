#pragma once
// The graph director control ("Control.GraphDirector"): a graph control over
// the list of the graphs it shows and two metadata trees, one for the
// current graph and one for its selected control points. The trees and the
// list can be folded away ("&Advanced options" of the graph's menu), which
// gives the whole control to the graph.

#include "core/ident/ident.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/meta/data_path_root.h"

class CGuiNode;
class CGraphControl;
class CGraphDirectorControl;

// Offers the graph control's current graph, typed with its own class.
class CSelectedGraphRoot : public CDataPathRoot {
public:
  MD_DECLARE_TYPE()
  CGraphDirectorControl *sgr_pgdcOwner = nullptr;

  INDEX GetObjectCount(void) const override;
  CMetaPointer GetObject(INDEX iObject) const override;
};

// Offers the selected control points of the current graph.
class CSelectedPointsRoot : public CDataPathRoot {
public:
  MD_DECLARE_TYPE()
  CGraphDirectorControl *spr_pgdcOwner = nullptr;

  INDEX GetObjectCount(void) const override;
  CMetaPointer GetObject(INDEX iObject) const override;
};

class CGraphDirectorControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  CSelectedGraphRoot gdc_sgrGraph;
  CSelectedPointsRoot gdc_sprPoints;
  BOOL gdc_bTreesWanted = TRUE;
  BOOL gdc_bTreesShown = FALSE;

  // The roots go with the director, and they unbind the trees as they go.
  ~CGraphDirectorControl(void) override;
  void GetStyleIdent(IDENT &idOut) override;
  void BuildStyle(IDENT idControlType) override;
  BOOL ReadValue(void) override;

  // FALSE when the graph control refuses the path (it shows it already).
  BOOL AddGraph(CDataPath dp);
  // A path that leads through this director's own current graph (a part
  // picked in its own tree, or in a tree that shows a part of it) is spelt
  // out from the graphs' own paths, so that showing it never asks the view
  // for itself. FALSE when there is no current graph to spell it from.
  BOOL SpellOutPath(CDataPath &dp);
  void ClearGraphs(void);
  void ToggleTrees(void);
  // The children placed by the trees-wanted flag, and shown or hidden.
  void Layout(void);
  // The child graph control, or null.
  CGraphControl *GetGraphControl(void);
  // The trees bound afresh to their roots, as the graph control changes its
  // current graph or its selection.
  void BindGraphTree(void);
  void BindPointsTree(void);
};

// The node as a graph director, or null.
CGraphDirectorControl *guiAsGraphDirector(CGuiNode *pgn);
// A new CGraphDirectorControl.
CGuiNode *guiNewGraphDirectorControl(void);
