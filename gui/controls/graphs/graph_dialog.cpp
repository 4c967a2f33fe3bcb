#include "gui/controls/graphs/graph_dialog.h"

#include "core/ident/ident_text.h"
#include "core/meta/types/declare.h"
#include "core/objects/ptr.h"
#include "gui/controls/graphs/graph_director_control.h"
#include "gui/core/input/gui_input.h"
#include "gui/core/nodes/layout_helpers.h"
#include "gui/core/nodes/node_functions.h"
#include "platform/window/keyboard_state.h"

namespace {
constexpr SLONG FAR_EDGE = 300000;  // placement code of the parent's far edge
constexpr ULONG GRAPH_DIALOG_STYLES =
    DHS_PANEL_BORDER | DHS_TITLE_BAR | DHS_SCROLL | DHS_MODAL | DHS_PERSISTENT_PLACEMENT | DHS_FULL_SCREEN;

IDENT HostIdent(void) { return Id("Graph dialog identifier"); }
IDENT DirectorIdent(void) { return Id("Graph director control identifier"); }

void OpenNew(const CDataPath &dpGraph) {
  Ptr<CGraphDirectorDlg> pgdd(new (mdGetType<CGraphDirectorDlg>()) CGraphDirectorDlg);
  pgdd->gdd_dpGraph = dpGraph;
  // The host holds the dialog from here on; it is not run modally, so it
  // stays open beside what opened it.
  if (pgdd->CreateHost(guiCenterRect(550, 400, nullptr), "Graph", IDENT(), GRAPH_DIALOG_STYLES, Id("Panel.Base"),
                       nullptr) == nullptr) {
    return;
  }
  pgdd->SetHostIdentifier(HostIdent());
}
}  // namespace

CGraphDirectorDlg::~CGraphDirectorDlg(void) {}

BOOL CGraphDirectorDlg::BuildContents(void) {
  ActivateHost();
  DisableAutoDestruct();
  CreateNode(Id("Control.GraphDirector"), {4, 4, FAR_EDGE - 4, FAR_EDGE - 4}, DirectorIdent());
  AddGraph(gdd_dpGraph);
  gdd_dpGraph.Clear();
  return TRUE;
}

BOOL CGraphDirectorDlg::AddGraph(CDataPath dp) {
  CGraphDirectorControl *pgdc = guiAsGraphDirector(FindControl(DirectorIdent(), GFC_RECURSIVE));
  return pgdc != nullptr ? pgdc->AddGraph(dp) : FALSE;
}

BOOL CGraphDirectorDlg::ClearGraphs(void) {
  CGraphDirectorControl *pgdc = guiAsGraphDirector(FindControl(DirectorIdent(), GFC_RECURSIVE));
  if (pgdc == nullptr) return FALSE;
  pgdc->ClearGraphs();
  return TRUE;
}

void guiOpenGraphDialog(const CDataPath &dpGraph) {
  const ULONG ulMods = guiGetModifierKeys();
  if (ulMods & WND_MOD_CONTROL) {
    OpenNew(dpGraph);
    return;
  }
  CGraphDirectorDlg *pgdd = dynamic_cast<CGraphDirectorDlg *>(guiFindDialog(HostIdent(), 0));
  if (pgdd == nullptr) {
    OpenNew(dpGraph);
    return;
  }
  // Spelt out while the dialog still shows the graph the path may lead
  // through; the copy outlives the row it came from.
  CDataPath dp(dpGraph);
  CGraphDirectorControl *pgdc = guiAsGraphDirector(pgdd->FindControl(DirectorIdent(), GFC_RECURSIVE));
  if (pgdc != nullptr && !pgdc->SpellOutPath(dp)) return;
  if (!(ulMods & WND_MOD_SHIFT)) pgdd->ClearGraphs();
  pgdd->AddGraph(dp);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CGraphDirectorDlg, CDialog, 1)
  MD_END_CLASS()
}
