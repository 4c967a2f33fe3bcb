#pragma once
// The graph invoker ("Control.GraphInvoker"): the editor of pointer-to-graph
// members. A meta pointer control that shows, inside its row, a text box for
// the value of a single-value graph or a label naming any other graph, and
// a button opening the graph dialog on it.

#include "core/ident/ident.h"
#include "gui/controls/meta/meta_pointer_control.h"

class CGuiNode;

class CGraphInvokerControl : public CMetaPointerControl {
public:
  MD_DECLARE_TYPE()
  INDEX gic_ctControlPoints = -1;  // at the last rebuild

  ~CGraphInvokerControl(void) override;
  void GetStyleIdent(IDENT &idOut) override;
  // TRUE when the children were rebuilt.
  BOOL ReadValue(void) override;
  // Gives the focus on to the text box.
  BOOL OnActivate(void) override;
};

// A new CGraphInvokerControl.
CGuiNode *guiNewGraphInvokerControl(void);
