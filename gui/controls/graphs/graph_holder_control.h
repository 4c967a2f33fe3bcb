#pragma once
// The graph holder control ("Control.GraphHolder"): the editor of
// CGraphHolder values. A text box for the plain value while no graph is set,
// for the graph's value when it has a single one, else a label naming the
// graph; with a graph, a button opening the graph dialog on it.

#include "core/ident/ident.h"
#include "gui/controls/basic/base_control.h"

class CGuiNode;

enum GraphHolderMode : SLONG {
  GHM_NONE = 0,  // before the first rebuild
  GHM_VALUE = 1,
  GHM_SINGLE_VALUE_GRAPH = 2,
  GHM_GRAPH = 3,
};

class CGraphHolderControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  INDEX ghc_iMode = GHM_NONE;  // GraphHolderMode of the last rebuild

  ~CGraphHolderControl(void) override;
  void GetStyleIdent(IDENT &idOut) override;
  // FALSE only when the path does not lead to a graph holder.
  BOOL ReadValue(void) override;
  // Gives the focus on to the text box.
  BOOL OnActivate(void) override;
};

// A new CGraphHolderControl.
CGuiNode *guiNewGraphHolderControl(void);
