/*
 * Shows the recorded service log in a modeless dialog with three grids: nested blocks, flat lines
 * and the run-level history. guiAddServiceEvents makes a tree of the flat entry array by
 * recursion: an opening entry adds a row and calls the function for what follows, and a closing
 * entry ends that call and hands back the place to go on from. The toggle, the getter, OnTerminate
 * and the service stop all reach the open viewer through one static handle.
 */
#include "gui/dialogs/debugger/services_log_dialog.h"

#include "core/errors/code_guard.h"
#include "core/format/print.h"
#include "core/handles/handles.h"
#include "core/meta/types/declare.h"
#include "core/modules/module.h"
#include "core/modules/service.h"
#include "core/modules/service_log.h"
#include "core/objects/ptr.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/lists/tab_control.h"
#include "gui/controls/lists/tree_grid_control.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/nodes/layout_helpers.h"
#include "gui/core/nodes/node_coords.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/dialogs/common/tool_dialogs.h"

namespace {
// Returned by reference because the modeless viewer helpers take the variable itself; it starts at
// 0, before any viewer has been opened.
ULONG &ViewerHandle(void) {
  static ULONG hViewer = 0;
  return hViewer;
}

// A tab whose page holds a grid filling it, with its columns.
CBaseControl *AddGridTab(ITabControl *ptc, const char *strCaption, const char *strTab) {
  // The grid comes back without columns. BuildContents adds them before the first row, since
  // AddRow writes its text into "Column.Name", which all three grids must have.
  CGuiNode *pgnPage = guiGetNode(ITabControl::AddTab(ptc, strCaption, Id("Control.Holder"), Id(strTab), FALSE, nullptr, 0));
  if (CODEGUARD_FAILS(pgnPage != nullptr)) return nullptr;
  CBaseControl *pbcGrid = guiNewDialogControl("Control.TreeGrid", pgnPage,
                                              CGNodeRect(CGNCFixed(0), CGNCFixed(0), CGNCGlued(0), CGNCGlued(0)));
  if (CODEGUARD_FAILS(pbcGrid != nullptr)) return nullptr;
  return pbcGrid;
}

CTreeGridNode *AddRow(CBaseControl *pbcGrid, CTreeGridNode *ptgnParent, const CString &strName) {
  CTreeGridNode *ptgn = guiAddTreeGridNode(pbcGrid, ptgnParent, FALSE, FALSE, TRUE, IDENT());
  guiSetTreeGridNodeText(pbcGrid, ptgn, Id("Column.Name"), strName.Text());
  return ptgn;
}

const char *ModuleName(const CModule *pmod) { return pmod != nullptr ? pmod->mod_idName.GetText() : ""; }

void StartServicesLog(void) {
  guiRegisterCommand(guiGetGlobalCommandHandler(), "Command.ShowServicesLog", "Display history log of services startup",
                     "", &guiToggleServicesLog, nullptr);
}

// Closes a viewer that is still open, so it does not outlive the service.
void StopServicesLog(void) { guiCloseModelessViewer(ViewerHandle()); }
}  // namespace

CServiceLogDlg::~CServiceLogDlg(void) {}

BOOL CServiceLogDlg::BuildContents(void) {
  const CServiceLog *psl = svcGetServiceLog();
  // Without an installed log the dialog still opens, just empty; the run-level journal is left out
  // as well.
  if (psl == nullptr) return TRUE;
  CGuiNode *pgnHost = GetHostNode();
  if (CODEGUARD_FAILS(pgnHost != nullptr)) return FALSE;
  ITabControl *ptc = guiCreateTabControl(
      pgnHost, CGNodeRect(CGNCFixed(0), CGNCFixed(0), CGNCGlued(0), CGNCGlued(0)), IDENT(), FALSE);
  if (CODEGUARD_FAILS(ptc != nullptr)) return FALSE;
  CBaseControl *pbcServices = AddGridTab(ptc, "Services", "Tab.Services");
  CBaseControl *pbcPlain = AddGridTab(ptc, "Plain log", "Tab.PlainLog");
  CBaseControl *pbcJournal = AddGridTab(ptc, "Journal", "Tab.Journal");
  if (CODEGUARD_FAILS(pbcServices != nullptr && pbcPlain != nullptr && pbcJournal != nullptr)) return FALSE;
  guiAddTreeGridColumn(pbcServices, "Name", IDENT(), 0.7f, Id("Column.Name"));
  guiAddTreeGridColumn(pbcServices, "Module", IDENT(), 0.2f, Id("Column.Module"));
  guiAddTreeGridColumn(pbcServices, "Priority", IDENT(), 0.1f, Id("Column.Priority"));
  guiAddTreeGridColumn(pbcPlain, "Name", IDENT(), 1.0f, Id("Column.Name"));
  guiAddTreeGridColumn(pbcJournal, "Name", IDENT(), 1.0f, Id("Column.Name"));

  const INDEX ctEntries = psl->sl_asleEntries.Count();
  // The address of the first entry may be taken only when there is one.
  if (ctEntries > 0) guiAddServiceEvents(pbcServices, nullptr, &psl->sl_asleEntries[0]);
  for (INDEX i = 0; i < ctEntries; i++) AddRow(pbcPlain, nullptr, svcDescribeServiceEvent(&psl->sl_asleEntries[i]));
  for (INDEX i = 0; i < svcGetRunLevelHistoryCount(); i++) {
    AddRow(pbcJournal, nullptr,
           strPrintF("Group '%1' runlevel set to '%2'", svcGetRunLevelHistoryGroup(i).GetText(),
                     svcGetRunLevelHistoryLevel(i)));
  }
  ITabControl::EnsureActiveTab(ptc);
  return TRUE;
}

BOOL CServiceLogDlg::OnTerminate(void) {
  guiForgetModelessViewer(ViewerHandle(), this);
  return TRUE;
}

// The entry must point into the log's array or be null. For level raising, service starting,
// service started, level raised, the outer call adds the level's row and recurses at entry 1. That
// call adds the service's row and recurses at entry 2, which returns entry 3. Entry 3 closes the
// level and, being the last, returns null, which ends the outer loop too.
const CServiceLogEntry *guiAddServiceEvents(CBaseControl *pbcGrid, CTreeGridNode *ptgnParent,
                                            const CServiceLogEntry *psle) {
  const CServiceLog *psl = svcGetServiceLog();
  if (CODEGUARD_FAILS(psl != nullptr)) return nullptr;
  const CServiceLogEntry *psleEnd = psl->sl_asleEntries.Count() > 0
                                        ? &psl->sl_asleEntries[0] + psl->sl_asleEntries.Count()
                                        : nullptr;
  while (psle != nullptr && psle < psleEnd) {
    const CServiceLogEntry &sle = *psle;
    const BOOL bLevelEvent = sle.sle_slKind >= SLE_LEVEL_RAISING && sle.sle_slKind <= SLE_MODULE_LOWERED;
    // Blocks with no services get no row. The opening and the closing entry must both carry the
    // zero count: if only one were skipped, the nesting below would be off by one level.
    if (bLevelEvent && sle.sle_ctServices == 0) {
      psle++;
      continue;
    }
    const char *strGroup = sle.sle_idGroup.GetText();
    CString strBlock;
    switch (sle.sle_slKind) {
      // The four opening kinds only build the row's text here; the recursion after the switch is
      // common to them.
      case SLE_LEVEL_RAISING:
        strBlock = strPrintF("Starting services in '%1' runlevel '%2'.", strGroup, sle.sle_slLevel);
        break;
      case SLE_MODULE_RAISING:
        strBlock = strPrintF("Starting '%1' module services in '%2' runlevel '%3'.", ModuleName(sle.sle_pmodModule),
                             strGroup, sle.sle_slLevel);
        break;
      case SLE_LEVEL_LOWERING:
        strBlock = strPrintF("Stopping services in '%1' runlevel '%2'.", strGroup, sle.sle_slLevel);
        break;
      case SLE_MODULE_LOWERING:
        strBlock = strPrintF("Stopping '%1' module services in '%2' runlevel '%3'.", ModuleName(sle.sle_pmodModule),
                             strGroup, sle.sle_slLevel);
        break;
      case SLE_STARTING:
      case SLE_STOPPING: {
        const CService *psvc = sle.sle_psvcService;
        CTreeGridNode *ptgn = AddRow(pbcGrid, ptgnParent, psvc != nullptr ? psvc->svc_idName.GetText() : "");
        guiSetTreeGridNodeText(pbcGrid, ptgn, Id("Column.Module"),
                               ModuleName(psvc != nullptr ? psvc->svc_pmodModule : nullptr));
        guiSetTreeGridNodeText(pbcGrid, ptgn, Id("Column.Priority"),
                               strPrintF("%1", psvc != nullptr ? psvc->svc_iPriority : 0).Text());
        // The service's row becomes the parent, so messages logged between its start and its end
        // appear beneath it. The call returns the entry after the closing one.
        psle = guiAddServiceEvents(pbcGrid, ptgn, psle + 1);
        continue;
      }
      // Any closing kind ends the current call, whichever kind opened it, so correct nesting
      // relies on the log being balanced.
      case SLE_STARTED:
      case SLE_STOPPED:
      case SLE_LEVEL_RAISED:
      case SLE_MODULE_RAISED:
      case SLE_LEVEL_LOWERED:
      case SLE_MODULE_LOWERED:
        return psle + 1 < psleEnd ? psle + 1 : nullptr;
      case SLE_MESSAGE:
        AddRow(pbcGrid, ptgnParent, sle.sle_strMessage);
        psle++;
        continue;
      // Unknown kinds are passed over without a row; the step forward keeps the loop from hanging
      // on them.
      default:
        psle++;
        continue;
    }
    // The row is created while the arguments are evaluated, so the block's row exists before its
    // contents are added.
    psle = guiAddServiceEvents(pbcGrid, AddRow(pbcGrid, ptgnParent, strBlock), psle + 1);
  }
  return nullptr;
}

// The cast holds because guiToggleServicesLog opens only a CServiceLogDlg under this handle.
CServiceLogDlg *guiGetServicesLog(void) { return static_cast<CServiceLogDlg *>(guiGetModelessViewer(ViewerHandle())); }

ULONG guiToggleServicesLog(void *) {
  guiToggleModelessViewer<CServiceLogDlg>(ViewerHandle(), "Services log viewer", "Ident.ServicesLogDlg");
  return TRUE;
}

SVC_SERVICE(DovuvaDuz, gui_svcServiceLogDlg, "ServiceLogDlg", "DovuvaDUZ", 10, 100, SST_AUTOMATIC, &StartServicesLog,
            &StopServicesLog)

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CServiceLogDlg, CDialog, 1)
  MD_END_CLASS()
}
