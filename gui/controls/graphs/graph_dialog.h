#pragma once
// The graph dialog: the modeless "Graph" window holding one graph director.
// Plain clicks on graph buttons reuse the open one for their graph, Shift
// clicks add their graph to it, Ctrl clicks open another.

#include "gui/controls/meta/data_path.h"
#include "gui/dialogs/common/dialog.h"

class CGraphDirectorDlg : public CDialog {
public:
  MD_DECLARE_TYPE()
  // The graph it was opened with, until the contents are built: the director
  // then holds it, bound to its root, and this unbound copy is dropped, so
  // that it is never resolved after that root went.
  CDataPath gdd_dpGraph;

  ~CGraphDirectorDlg(void) override;
  BOOL BuildContents(void) override;

  // Forward to the director; FALSE without it.
  BOOL AddGraph(CDataPath dp);
  BOOL ClearGraphs(void);
};

// Shows the graph the path's pointer points to, by the modifier keys held:
// in a new dialog with Ctrl, else in the open one (added to it with Shift,
// instead of its graphs without), else in a new one.
void guiOpenGraphDialog(const CDataPath &dpGraph);
