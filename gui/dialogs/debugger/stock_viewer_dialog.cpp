/*
 * Records snapshots of the file names in stock and shows, in a modeless dialog, the stock files
 * and resources that came after each snapshot. Starting the service registers two commands: one
 * pushes a snapshot onto the state behind State(), the other toggles the dialog through the handle
 * kept in that same state. BuildContents makes a tab per snapshot beside a metadata view, and
 * focusing a row puts that row's record into the list the view is bound to. Tabs are made only
 * while the dialog is built, so a snapshot recorded while it is open gets its tab at the next
 * opening.
 */
#include "gui/dialogs/debugger/stock_viewer_dialog.h"

#include "core/errors/code_guard.h"
#include "core/format/print.h"
#include "core/handles/handles.h"
#include "core/log/console.h"
#include "core/memory/memory_report.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "core/resources/stock_listing.h"
#include "core/threads/mutex.h"
#include "gui/augments/layout/splitter_node.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/lists/tab_control.h"
#include "gui/controls/lists/tree_grid_control.h"
#include "gui/controls/lists/tree_grid_node.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/nodes/gui_record.h"
#include "gui/core/nodes/layout_helpers.h"
#include "gui/core/nodes/node_coords.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/drawing/wait_cursor_scope.h"
#include "gui/dialogs/common/tool_dialogs.h"

namespace {
struct StockViewerState {
  CStaticStackArray<CStaticStackArray<CString> *> svs_apastrStates;  // owned
  ULONG svs_hViewer = 0;                                            // weak
};

StockViewerState &State(void) {
  // Made at the first call, so nothing here depends on the order in which static objects of the
  // program are set up.
  static StockViewerState svs;
  return svs;
}

void StartStockViewer(void) {
  CCommandHandler *pch = guiGetGlobalCommandHandler();
  guiRegisterCommand(pch, "Command.OpenStockViewer", "Display files and resources in stock", "",
                     &guiToggleStockViewer, nullptr);
  guiRegisterCommand(pch, "Command.RecordStockState",
                     "Record current stock state. This allows later examing of stock diffs", "", &guiRecordStockState,
                     nullptr);
}

void StopStockViewer(void) {
  guiCloseModelessViewer(State().svs_hViewer);
  StockViewerState &svs = State();
  // The array holds plain pointers, so the snapshots are deleted by hand; Clear then drops the
  // dead pointers and a later start begins with none.
  for (INDEX i = 0; i < svs.svs_apastrStates.Count(); i++) delete svs.svs_apastrStates[i];
  svs.svs_apastrStates.Clear();
}
}  // namespace

// The list takes untyped pointers, so it is told their element type here, before BuildContents
// binds the metadata view to it.
CStockViewerDlg::CStockViewerDlg(void) { m_dprResource.dpol_pdtElement = mdGetType<CStockResource>(); }

CStockViewerDlg::~CStockViewerDlg(void) {
  // The list points at a record owned by m_crhResources, so it is emptied before the records are
  // deleted. Deleting a record also lets go of its reference to the resource.
  m_dprResource.RemoveAll();
  for (INDEX i = 0; i < m_crhResources.Count(); i++) guiDeleteRecord(m_crhResources[i]);
  m_crhResources.Clear();
}

BOOL CStockViewerDlg::BuildContents(void) {
  CGuiNode *pgnHost = GetHostNode();
  if (CODEGUARD_FAILS(pgnHost != nullptr)) return FALSE;
  ISplitterNode *psn = guiCreateSplitterNode(pgnHost, 0.5f, GND_HORIZONTAL, Id("Ident.StockViewerDlgSplitter"));
  CGuiNode *pgnSplitter = guiGetNode(psn);
  if (CODEGUARD_FAILS(pgnSplitter != nullptr)) return FALSE;
  ISplitterNode::RestoreRatio(psn);
  ITabControl *ptc = guiCreateTabControl(
      pgnHost, CGNodeRect(CGNCFixed(5), CGNCFixed(5), CGNCTarget(pgnSplitter, GNS_LEFT, 2), CGNCGlued(5)), IDENT(),
      FALSE);
  m_pmtResource =
      guiNewDialogControl("Control.MetaTree", pgnHost,
                          CGNodeRect(CGNCTarget(pgnSplitter, GNS_RIGHT, 2), CGNCFixed(5), CGNCGlued(5), CGNCGlued(5)));
  if (CODEGUARD_FAILS(ptc != nullptr && m_pmtResource != nullptr)) return FALSE;
  // Bound once for the life of the dialog: a focus change alters what the list holds, not the
  // binding.
  guiBindControlToObject(m_pmtResource, &m_dprResource);
  const StockViewerState &svs = State();
  for (INDEX i = 0; i < svs.svs_apastrStates.Count(); i++) {
    AddStateTab(ptc, strPrintF("State %1", i + 1).Text(), svs.svs_apastrStates[i]);
  }
  // Without a snapshot nothing is filtered out. With two snapshots recorded the tabs read "State
  // 1", "State 2", "Complete".
  AddStateTab(ptc, "Complete", nullptr);
  ITabControl::EnsureActiveTab(ptc);
  return TRUE;
}

// Fills one tab with a grid of file rows and their resources below them. The filter works on file
// names: with a snapshot of a and b and a stock of a, b and c, the tab shows just c. If the page
// or grid can't be made, the tab stays unfilled and BuildContents goes on.
void CStockViewerDlg::AddStateTab(ITabControl *ptc, const char *strCaption,
                                  const CStaticStackArray<CString> *pastrState) {
  CGuiNode *pgnPage = guiGetNode(ITabControl::AddTab(ptc, strCaption, Id("Control.Holder"), IDENT(), FALSE, nullptr, 0));
  if (CODEGUARD_FAILS(pgnPage != nullptr)) return;
  CBaseControl *pbcGrid = guiNewDialogControl("Control.TreeGrid", pgnPage,
                                              CGNodeRect(CGNCFixed(0), CGNCFixed(0), CGNCGlued(0), CGNCGlued(0)));
  if (CODEGUARD_FAILS(pbcGrid != nullptr)) return;
  guiAddTreeGridColumn(pbcGrid, "Name", IDENT(), 1.0f, Id("Column.Name"));
  {
    // Held from the listing to the last row, because prf and pres are plain pointers into the
    // stock. Once the lock is released, the references in the records keep the resources.
    CMutexLocker ml(&resGetStockMutex(), TRUE);
    CDynamicContainer<CResourceFile> cprf;
    resListSortedStockFiles(cprf);
    for (INDEX iFile = 0; iFile < cprf.Count(); iFile++) {
      CResourceFile *prf = cprf[iFile];
      if (pastrState != nullptr && resIsFileNameListed(*pastrState, prf->GetFileName())) continue;
      CTreeGridNode *ptgnFile = guiAddTreeGridNode(pbcGrid, nullptr, FALSE, FALSE, TRUE, IDENT());
      guiSetTreeGridNodeText(pbcGrid, ptgnFile, Id("Column.Name"), prf->GetFileName().Text());
      CDynamicContainer<CResource> crs;
      prf->ListResources(crs);
      for (INDEX iRes = 0; iRes < crs.Count(); iRes++) {
        CResource *pres = crs[iRes];
        // A resource that appears in several tabs gets a separate record, and so a separate
        // reference, for each of its rows.
        CStockResource *psr = guiNewRecord<CStockResource>();
        psr->sr_mResource = pres;
        m_crhResources.Add(psr);
        const CString strText = resDescribeStockResource(pres, "");
        CTreeGridNode *ptgn = guiAddTreeGridNode(pbcGrid, ptgnFile, FALSE, FALSE, TRUE, IDENT());
        guiSetTreeGridNodeText(pbcGrid, ptgn, Id("Column.Name"), strText.Text());
        // The row borrows the record, which m_crhResources still owns. File rows are given no
        // record, and OnResourceFocused tells them apart by that.
        ptgn->tgn_pvReserved = psr;
      }
    }
  }
  CreateSimpleEvent(pbcGrid, Id("Focus changed event"),
                    static_cast<DialogEventCallback>(&CStockViewerDlg::OnResourceFocused));
}

ULONG CStockViewerDlg::OnResourceFocused(CGuiObject *pgo) {
  // Emptied first, so moving to a file row, or to no row at all, leaves the metadata view with
  // nothing to show.
  m_dprResource.RemoveAll();
  CTreeGridNode *ptgn = guiGetTreeGridFocus(static_cast<CBaseControl *>(pgo));
  if (ptgn != nullptr && ptgn->tgn_pvReserved != nullptr) m_dprResource.AddObject(ptgn->tgn_pvReserved);
  return TRUE;
}

BOOL CStockViewerDlg::OnTerminate(void) {
  guiForgetModelessViewer(State().svs_hViewer, this);
  return TRUE;
}

INDEX guiGetStockStateCount(void) { return State().svs_apastrStates.Count(); }
CStockViewerDlg *guiGetStockViewer(void) {
  return static_cast<CStockViewerDlg *>(guiGetModelessViewer(State().svs_hViewer));
}

ULONG guiRecordStockState(void *) {
  const CWaitCursorScope wcs;
  StockViewerState &svs = State();
  svs.svs_apastrStates.Push(resCaptureStockState());
  // The count after the push is also the number of the new state's tab: the first recording
  // reports '1' and later appears as "State 1".
  conInfo("Stock state '%1', recorded. Stock diff can be examined with StockViewer.\n", svs.svs_apastrStates.Count());
  return TRUE;
}

ULONG guiToggleStockViewer(void *) {
  guiToggleModelessViewer<CStockViewerDlg>(State().svs_hViewer, "Stock viewer", "Ident.StockViewerDlg");
  return TRUE;
}

SVC_SERVICE(DovuvaDuz, gui_svcStockViewerDlg, "StockViewerDlg", "DovuvaDUZ", 10, 100, SST_AUTOMATIC, &StartStockViewer,
            &StopStockViewer)

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CStockResource, 1)
    MD_MEMBER(Ptr<CResource>, sr_mResource, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CStockViewerDlg, CDialog, 1)
    MD_MEMBER(CDynamicContainer<CStockResource>, m_crhResources, 1, 0)
  MD_END_CLASS()
}
