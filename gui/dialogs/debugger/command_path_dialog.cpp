/*
 * Shows the command routers as a tree, starting from the super router, with a row for each router
 * and further rows for its handler and its disabled or blocking flags. guiAddRouterRows and
 * AddSubRouterRows call each other to descend through the sub-routers. The tree is built once,
 * when the dialog opens. A singleton reference marks the open dialog, so the toggle command knows
 * whether to open or close.
 */
#include "gui/dialogs/debugger/command_path_dialog.h"

#include "core/errors/code_guard.h"
#include "core/format/print.h"
#include "core/objects/ptr.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/lists/tree_grid_control.h"
#include "gui/core/input/command_router.h"
#include "gui/core/nodes/layout_helpers.h"
#include "gui/dialogs/common/tool_dialogs.h"

namespace {
Ptr<CCommandPathDlg> &Singleton(void) {
  static Ptr<CCommandPathDlg> pcpd;
  return pcpd;
}

void AddRow(CBaseControl *pbcGrid, CTreeGridNode *ptgnParent, const CString &strText) {
  CTreeGridNode *ptgn = guiAddTreeGridNode(pbcGrid, ptgnParent, FALSE, FALSE, TRUE, IDENT());
  guiSetTreeGridNodeText(pbcGrid, ptgn, Id("Column.RouterName"), strText.Text());
}

void AddSubRouterRows(CBaseControl *pbcGrid, CTreeGridNode *ptgnRouter, CCommandRouter *pcr, BOOL bPost) {
  for (INDEX i = 0; i < pcr->cr_acrSubRouters.Count(); i++) {
    const CommandSubRouter &csr = pcr->cr_acrSubRouters[i];
    // Each call takes one of the two groups, so calling it with FALSE and then TRUE lists every
    // sub-router once, on either side of the handler row.
    if (csr.csr_bPostRouter != bPost) continue;
    guiAddRouterRows(pbcGrid, ptgnRouter, csr.csr_pcrRouter, csr.csr_idType, csr.csr_iPriority);
  }
}
}  // namespace

CCommandPathDlg::~CCommandPathDlg(void) {}

BOOL CCommandPathDlg::BuildContents(void) {
  CBaseControl *pbcGrid = CreateNode(Id("Control.TreeGrid"), {0, 0, guiFarEdgeCode(0), guiFarEdgeCode(20)}, IDENT());
  if (CODEGUARD_FAILS(pbcGrid != nullptr)) return FALSE;
  guiAddTreeGridColumn(pbcGrid, "Name", IDENT(), 1.0f, Id("Column.RouterName"));
  // No parent entry supplies a type and priority for the topmost router, so they are given here;
  // its row reads "CommandRouter.Super [1000]".
  guiAddRouterRows(pbcGrid, nullptr, guiGetSuperCommandRouter(), Id("CommandRouter.Super"), 1000);
  return TRUE;
}

BOOL CCommandPathDlg::OnTerminate(void) {
  if (Singleton().Get() == this) Singleton().Reset();
  return TRUE;
}

void guiAddRouterRows(CBaseControl *pbcGrid, CTreeGridNode *ptgnParent, CCommandRouter *pcr, IDENT idType,
                      INDEX iPriority) {
  if (CODEGUARD_FAILS(pcr != nullptr)) return;
  const char *strType = idType.GetText();
  const ULONG ulFlags = pcr->cr_ulFlags;
  CCommandHandler *pch = pcr->cr_pfGetHandler != nullptr ? pcr->cr_pfGetHandler(pcr->cr_pvContext) : nullptr;
  // The row is created before its children, so this must foresee them: each condition matches one
  // kind of row added below. A new kind of child row needs its condition here too.
  const BOOL bExpandable = pcr->cr_acrSubRouters.Count() > 0 || pch != nullptr ||
                           !(ulFlags & CRF_HANDLE_SHORTCUTS) || !(ulFlags & CRF_HANDLE_COMMANDS) ||
                           (ulFlags & (CRF_BLOCK_COMMANDS | CRF_BLOCK_KEYBOARD));
  CTreeGridNode *ptgn = guiAddTreeGridNode(pbcGrid, ptgnParent, bExpandable, FALSE, TRUE, IDENT());
  guiSetTreeGridNodeText(pbcGrid, ptgn, Id("Column.RouterName"), strPrintF("%1 [%2]", strType, iPriority).Text());
  if (!(ulFlags & CRF_HANDLE_SHORTCUTS)) AddRow(pbcGrid, ptgn, strPrintF("(%1.ShortcutsDisabled)", strType));
  AddSubRouterRows(pbcGrid, ptgn, pcr, FALSE);
  if (pch != nullptr) {
    const CString strName(pch->ch_idName.GetText());
    // A handler with an empty name still gets a row, shown as HANDLER<<unnamed>>.
    AddRow(pbcGrid, ptgn, strPrintF("HANDLER<%1>", strName.Length() > 0 ? strName : CString("<unnamed>")));
  }
  if (!(ulFlags & CRF_HANDLE_COMMANDS)) AddRow(pbcGrid, ptgn, strPrintF("(%1.CommandsDisabled())", strType));
  if (ulFlags & CRF_BLOCK_COMMANDS) AddRow(pbcGrid, ptgn, strPrintF("(*%1.BlockCommands()*)", strType));
  if (ulFlags & CRF_BLOCK_KEYBOARD) AddRow(pbcGrid, ptgn, strPrintF("(*%1.BlockKeyboards()*)", strType));
  AddSubRouterRows(pbcGrid, ptgn, pcr, TRUE);
}

ULONG guiToggleCommandPathDlg(void *) {
  if (Singleton().Get() != nullptr) {
    Singleton()->RequestClose();
    return TRUE;
  }
  Ptr<CCommandPathDlg> pcpd(new (mdGetType<CDialog>()) CCommandPathDlg);
  // The singleton lets a second call during DoModal find the dialog and ask it to close, while the
  // local reference keeps it alive until DoModal returns.
  Singleton() = pcpd;
  if (!guiHostToolDialog(pcpd.Get(), 640, 480, "Command path", IDENT())) {
    Singleton().Reset();
    return TRUE;
  }
  pcpd->DoModal();
  return TRUE;
}

CCommandPathDlg *guiGetCommandPathDlg(void) { return Singleton().Get(); }
