/*
 * Lists commands and their shortcuts in two grids, one filled by walking the routers from the
 * super router and one from the registered handlers, and copies matching rows into a third grid of
 * results. A search reads the rows of the active tab's grid, not the handlers, so what ListHandler
 * writes into a row decides what can be found. Typing searches by command name. Activating the
 * shortcut box installs a keyboard capture that turns key presses into searches until it is
 * released. A singleton reference marks the open dialog, which lets the same command open and
 * close it.
 */
#include "gui/dialogs/debugger/command_list_dialog.h"

#include <cstdint>

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/objects/ptr.h"
#include "core/text/search.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/decorators/label_augment.h"
#include "gui/augments/layout/splitter_node.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/text/edit_control.h"
#include "gui/controls/lists/tab_control.h"
#include "gui/controls/lists/tree_grid_control.h"
#include "gui/controls/lists/tree_grid_node.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/input/gui_input.h"
#include "gui/core/gui_registries.h"
#include "gui/core/nodes/layout_helpers.h"
#include "gui/core/nodes/node_coords.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/input/shortcut_text.h"
#include "gui/dialogs/debugger/debug_command_handler.h"
#include "gui/dialogs/debugger/gui_debugger_commands.h"
#include "gui/dialogs/common/tool_dialogs.h"

namespace {
// The part of a shortcut code that is still compared when modifiers are ignored. The code
// 0x20000051, for example, is reduced to 0x51.
constexpr ULONG KEY_MASK = 0x000FFFFF;

// Set by guiToggleCommandListDlg before hosting and emptied by OnTerminate or a failed hosting; a
// non-null value is what makes the next toggle a close.
Ptr<CCommandListDlg> &Singleton(void) {
  static Ptr<CCommandListDlg> pcmdl;
  return pcmdl;
}

void AddListColumns(CBaseControl *pbcGrid) {
  guiAddTreeGridColumn(pbcGrid, "Command", IDENT(), 0.4f, Id("Column.Command"));
  guiAddTreeGridColumn(pbcGrid, "Shortcut", IDENT(), 0.2f, Id("Column.Shortcut"));
  guiAddTreeGridColumn(pbcGrid, "Desc", IDENT(), 0.4f, Id("Column.Desc"));
  guiRestoreTreeGridColumns(pbcGrid);
}

// A tab whose page holds a grid filling it.
CBaseControl *AddListTab(ITabControl *ptc, const char *strCaption, const char *strTab, IGuiNode *&pgniPage) {
  // The page goes back through pgniPage because the caller needs it to activate the tab, while the
  // returned grid is what rows are added to.
  pgniPage = ITabControl::AddTab(ptc, strCaption, Id("Control.Holder"), Id(strTab), FALSE, nullptr, 0);
  CGuiNode *pgnPage = guiGetNode(pgniPage);
  if (CODEGUARD_FAILS(pgnPage != nullptr)) return nullptr;
  CBaseControl *pbcGrid = guiNewDialogControl(
      "Control.TreeGrid", pgnPage, CGNodeRect(CGNCFixed(0), CGNCFixed(0), CGNCGlued(0), CGNCGlued(0)), IDENT());
  if (CODEGUARD_FAILS(pbcGrid != nullptr)) return nullptr;
  AddListColumns(pbcGrid);
  return pbcGrid;
}

// tgn_pvReserved holds the shortcut code itself, cast to a pointer by ListHandler, and must not be
// dereferenced. Zero stands for a row without a shortcut.
ULONG RowCode(const CTreeGridNode *ptgn) { return ULONG(reinterpret_cast<uintptr_t>(ptgn->tgn_pvReserved)); }

// Visits every row depth first, children in order.
template <class F> void VisitRows(CBaseControl *pbcGrid, CTreeGridNode *ptgnParent, F &fVisit) {
  // Each level gathers its children before visiting them. The visitors used here add rows only to
  // the results grid, never to the grid being walked.
  CStaticStackArray<CTreeGridNode *> aptgn;
  guiGetTreeGridChildren(pbcGrid, ptgnParent, aptgn);
  for (INDEX i = 0; i < aptgn.Count(); i++) {
    fVisit(aptgn[i]);
    VisitRows(pbcGrid, aptgn[i], fVisit);
  }
}

// Keeps handler rows out of the text search. Their command column holds the router or handler
// caption, which would otherwise match as if it were a command name.
BOOL IsCommandRow(CTreeGridNode *ptgn) {
  const IDENT id = guiGetTreeGridNodeIdentifier(ptgn);
  return id == Id("Ident.Command") || id == Id("Ident.Shortcut");
}
}  // namespace

CCommandListKeyboardCapture::~CCommandListKeyboardCapture(void) {}

// Auto-repeats and releases are swallowed like every other key.
void CCommandListKeyboardCapture::OnKey(KeyboardEventType ket, SLONG slKey, SLONG slRepeat) {
  if (ket != KET_KEY_PRESS || slRepeat != 0 || clkc_pcmdlOwner == nullptr) return;
  const ULONG ulCode = guiMakeShortcutKey(slKey);
  // The box is read-only to the user, so its text comes from here; it shows the pressed
  // combination even when the search finds nothing.
  guiSetEditText(clkc_pcmdlOwner->cmdl_pecShortcut, guiGetShortcutText(ulCode));
  clkc_pcmdlOwner->SearchByShortcut(ulCode);
}

void CCommandListKeyboardCapture::OnCaptureReleased(void) {
  // The owner's pointer is cleared before the delete below, so neither the dialog's destructor nor
  // a later activation meets a freed capture. The comparison leaves the pointer alone if it names
  // another capture.
  if (clkc_pcmdlOwner != nullptr && clkc_pcmdlOwner->cmdl_pkcCapture == this) {
    clkc_pcmdlOwner->cmdl_pkcCapture = nullptr;
  }
  // The release is the capture's end, also when someone else than the
  // dialog released it; the capture regulator no longer names it.
  delete this;
}

CCommandListDlg::CCommandListDlg(void) {
  // The check box is bound to this root and so edits cmdl_bIgnoreModifiers in place. The root
  // keeps the member's address, which is valid only as long as the dialog lives.
  cmdl_dprOptions.dpol_pdtElement = mdGetType<BOOL>();
  cmdl_dprOptions.AddObject(&cmdl_bIgnoreModifiers);
}

CCommandListDlg::~CCommandListDlg(void) {
  if (cmdl_pkcCapture == nullptr) return;
  // A local copy is needed because a successful release runs OnCaptureReleased, which sets
  // cmdl_pkcCapture to null and deletes the object. Only when nothing was released does the
  // pointer still name a live capture to delete here.
  CCommandListKeyboardCapture *pkc = cmdl_pkcCapture;
  // Released, it deletes itself; one not installed anywhere is ours to free.
  if (!guiReleaseKeyboardCaptureOf(pkc)) delete pkc;
  cmdl_pkcCapture = nullptr;
}

BOOL CCommandListDlg::BuildContents(void) {
  CGuiNode *pgnHost = GetHostNode();
  if (CODEGUARD_FAILS(pgnHost != nullptr)) return FALSE;
  // Created first because the tabs end at the splitter's top edge and the results grid starts at
  // its bottom edge; both rectangles below need the node.
  ISplitterNode *psn = guiCreateSplitterNode(pgnHost, 0.5f, GND_VERTICAL, Id("Ident.CommandListDlgSplitter"));
  CGuiNode *pgnSplitter = guiGetNode(psn);
  if (CODEGUARD_FAILS(pgnSplitter != nullptr)) return FALSE;
  ISplitterNode::RestoreRatio(psn);

  cmdl_ptcTabs = guiCreateTabControl(
      pgnHost, CGNodeRect(CGNCFixed(5), CGNCFixed(5), CGNCGlued(5), CGNCTarget(pgnSplitter, GNS_TOP, 0)), IDENT(),
      FALSE);
  if (CODEGUARD_FAILS(cmdl_ptcTabs != nullptr)) return FALSE;
  IGuiNode *pgniActive = nullptr;
  IGuiNode *pgniAll = nullptr;
  cmdl_ptgActive = AddListTab(cmdl_ptcTabs, "Active commands", "Tab.ActiveCommands", pgniActive);
  cmdl_ptgAll = AddListTab(cmdl_ptcTabs, "All commands", "Tab.AllCommands", pgniAll);
  if (CODEGUARD_FAILS(cmdl_ptgActive != nullptr && cmdl_ptgAll != nullptr)) return FALSE;
  ITabControl::ActivateTab(cmdl_ptcTabs, pgniActive);

  // The grid stops 48 above the host's bottom edge to leave room for the input boxes. The command
  // box lies between 46 and 26 from that edge and the shortcut box between 25 and 5, so a gap of 2
  // remains under the grid.
  cmdl_ptgResults = guiNewDialogControl(
      "Control.TreeGrid", pgnHost,
      CGNodeRect(CGNCFixed(5), CGNCTarget(pgnSplitter, GNS_BOTTOM, 0), CGNCGlued(5), CGNCGlued(48)), IDENT());
  if (CODEGUARD_FAILS(cmdl_ptgResults != nullptr)) return FALSE;
  guiAddTreeGridColumn(cmdl_ptgResults, "Router", IDENT(), 0.4f, Id("Column.Router"));
  guiAddTreeGridColumn(cmdl_ptgResults, "Shortcut", IDENT(), 0.2f, Id("Column.Shortcut"));
  guiAddTreeGridColumn(cmdl_ptgResults, "Command", IDENT(), 0.4f, Id("Column.Command"));
  guiAddTreeGridColumn(cmdl_ptgResults, "Desc", IDENT(), 0.4f, Id("Column.Desc"));

  cmdl_pecCommand = guiCreateControl(pgnHost, Id("Control.TextBox"),
                                     {5, guiFarEdgeCode(46), guiFarEdgeCode(5), guiFarEdgeCode(26)}, IDENT());
  cmdl_pecShortcut = guiCreateControl(pgnHost, Id("Control.TextBox"),
                                      {5, guiFarEdgeCode(25), guiFarEdgeCode(125), guiFarEdgeCode(5)}, IDENT());
  CBaseControl *pbcCheck =
      guiCreateControl(pgnHost, Id("Control.CheckBox"),
                       {guiFarEdgeCode(120), guiFarEdgeCode(25), guiFarEdgeCode(5), guiFarEdgeCode(5)}, IDENT());
  if (CODEGUARD_FAILS(cmdl_pecCommand != nullptr && cmdl_pecShortcut != nullptr && pbcCheck != nullptr)) return FALSE;
  guiSetEditText(cmdl_pecCommand, "");
  guiAddLabelAugment(cmdl_pecCommand, "Enter command(s)", 110);
  CreateSimpleEvent(cmdl_pecCommand, Id("Text changed event"),
                    static_cast<DialogEventCallback>(&CCommandListDlg::OnCommandTextChanged));
  guiSetEditText(cmdl_pecShortcut, "");
  // Typing must not change this box; its text is written by the keyboard capture that
  // OnShortcutBoxActivated installs.
  guiSetEditReadOnly(cmdl_pecShortcut, TRUE);
  guiAddLabelAugment(cmdl_pecShortcut, "Press shortcut key(s)", 110);
  CreateSimpleEvent(cmdl_pecShortcut, Id("Event.Activate"),
                    static_cast<DialogEventCallback>(&CCommandListDlg::OnShortcutBoxActivated));
  CreateSimpleEvent(cmdl_pecShortcut, Id("Event.Deactivate"),
                    static_cast<DialogEventCallback>(&CCommandListDlg::OnShortcutBoxDeactivated));
  guiSetControlCaption(pbcCheck, "Ignore modifiers");
  guiBindControlToObject(pbcCheck, &cmdl_dprOptions);

  // The two grids have different sources: this one holds only handlers that the routers give at
  // this moment, while the loop below takes every listed handler, whether or not a router leads to
  // it. Both are filled once and not refreshed while the dialog is open.
  ListRouter(cmdl_ptgActive, guiGetSuperCommandRouter(), "CommandRouter.Super");
  CStaticStackArray<IDENT> aidHandlers;
  guiListCommandHandlers(aidHandlers);
  for (INDEX i = 0; i < aidHandlers.Count(); i++) {
    ListHandler(cmdl_ptgAll, guiFindCommandHandler(aidHandlers[i]), aidHandlers[i].GetText());
  }
  if (guiIsGuiDebugActive()) {
    ICaptionAugment::AddSuffix(guiGetCaptionAugment(pgnHost), "[Debug mode]", Id("CaptionModifier.DebugDisplay"),
                               1000);
  }
  guiSetFocusedControl(cmdl_ptgActive);
  return TRUE;
}

BOOL CCommandListDlg::OnTerminate(void) {
  // Compared first, so a dialog that is not the current singleton does not drop the reference to
  // the one that is.
  if (Singleton().Get() == this) Singleton().Reset();
  return TRUE;
}

// Handler rows are all root rows: the walk makes a flat list in the order
// the routers are visited.
void CCommandListDlg::ListRouter(CBaseControl *pbcGrid, CCommandRouter *pcr, const char *strCaption) {
  if (CODEGUARD_FAILS(pcr != nullptr)) return;
  // A router may have no handler getter, or the getter may answer null. It then adds no row of its
  // own, but its sub-routers are still listed. The recursion relies on no router leading back to
  // itself.
  CCommandHandler *pch = pcr->cr_pfGetHandler != nullptr ? pcr->cr_pfGetHandler(pcr->cr_pvContext) : nullptr;
  if (pch != nullptr) ListHandler(pbcGrid, pch, strCaption);
  for (INDEX i = 0; i < pcr->cr_acrSubRouters.Count(); i++) {
    const CommandSubRouter &csr = pcr->cr_acrSubRouters[i];
    ListRouter(pbcGrid, csr.csr_pcrRouter, csr.csr_idType.GetText());
  }
}

// Adds a handler row with its commands beneath it, one row for each command and shortcut pair. A
// command with two shortcuts gives two rows, and one with none gives a single row in debug mode
// and no row otherwise. The row identifiers set here are what IsCommandRow tests.
void CCommandListDlg::ListHandler(CBaseControl *pbcGrid, CCommandHandler *pch, const char *strCaption) {
  if (CODEGUARD_FAILS(pch != nullptr)) return;
  CTreeGridNode *ptgnHandler =
      guiAddTreeGridNode(pbcGrid, nullptr, pch->ch_arcCommands.Count() > 0, FALSE, TRUE, Id("Ident.CommandHandler"));
  guiSetTreeGridNodeText(pbcGrid, ptgnHandler, Id("Column.Command"), strCaption);
  const BOOL bDebug = guiIsGuiDebugActive();
  for (INDEX iCommand = 0; iCommand < pch->ch_arcCommands.Count(); iCommand++) {
    const RegisteredCommand &rc = pch->ch_arcCommands[iCommand];
    BOOL bShortcut = FALSE;
    for (INDEX iShortcut = 0; iShortcut < pch->ch_acsShortcuts.Count(); iShortcut++) {
      const CommandShortcut &cs = pch->ch_acsShortcuts[iShortcut];
      if (cs.cs_idCommand != rc.rc_idCommand) continue;
      bShortcut = TRUE;
      // The code is looked up through the shortcut's identifier, so the row shows the key in force
      // when the dialog was built.
      const ULONG ulCode = guiGetShortcut(cs.cs_idShortcut).gsr_ulKey;
      CTreeGridNode *ptgn = guiAddTreeGridNode(pbcGrid, ptgnHandler, FALSE, FALSE, TRUE, Id("Ident.Shortcut"));
      guiSetTreeGridNodeText(pbcGrid, ptgn, Id("Column.Command"), rc.rc_idCommand.GetText());
      guiSetTreeGridNodeText(pbcGrid, ptgn, Id("Column.Shortcut"), guiGetShortcutText(ulCode).Text());
      guiSetTreeGridNodeText(pbcGrid, ptgn, Id("Column.Desc"), rc.rc_idTooltip.GetText());
      // Stores the code in the row for SearchByShortcut, which compares numbers instead of the
      // displayed text.
      ptgn->tgn_pvReserved = reinterpret_cast<void *>(uintptr_t(ulCode));
    }
    if (bShortcut || !bDebug) continue;
    CTreeGridNode *ptgn = guiAddTreeGridNode(pbcGrid, ptgnHandler, FALSE, FALSE, TRUE, Id("Ident.Command"));
    guiSetTreeGridNodeText(pbcGrid, ptgn, Id("Column.Command"), rc.rc_idCommand.GetText());
    guiSetTreeGridNodeText(pbcGrid, ptgn, Id("Column.Desc"), rc.rc_idTooltip.GetText());
  }
}

CBaseControl *CCommandListDlg::ActiveGrid(void) {
  // Read anew by each search, so only the visible tab is searched. Results already shown stay as
  // they are after a tab change, until the next search.
  const IDENT idTab = ITabControl::GetActiveTabIdent(cmdl_ptcTabs);
  if (idTab == Id("Tab.ActiveCommands")) return cmdl_ptgActive;
  if (idTab == Id("Tab.AllCommands")) return cmdl_ptgAll;
  return nullptr;
}

void CCommandListDlg::AddResult(CBaseControl *pbcGrid, CTreeGridNode *ptgn) {
  CTreeGridNode *ptgnResult = guiAddTreeGridNode(cmdl_ptgResults, nullptr, FALSE, FALSE, TRUE, IDENT());
  // The parent of a matching row is its handler row, whose command column holds the caption, so
  // that text fills the router column. A row without a parent shows "?".
  const CString strRouter = ptgn->tgn_ptgnParent != nullptr
                                ? guiGetTreeGridNodeText(pbcGrid, ptgn->tgn_ptgnParent, Id("Column.Command"))
                                : CString("?");
  guiSetTreeGridNodeText(cmdl_ptgResults, ptgnResult, Id("Column.Router"), strRouter.Text());
  for (const char *strColumn : {"Column.Shortcut", "Column.Command", "Column.Desc"}) {
    guiSetTreeGridNodeText(cmdl_ptgResults, ptgnResult, Id(strColumn),
                           guiGetTreeGridNodeText(pbcGrid, ptgn, Id(strColumn)).Text());
  }
}

void CCommandListDlg::SearchByText(const CString &strText) {
  // Cleared before the early return, so emptying the command box also empties the results.
  guiClearTreeGrid(cmdl_ptgResults);
  CBaseControl *pbcGrid = ActiveGrid();
  if (pbcGrid == nullptr || strText.Length() == 0) return;
  auto fVisit = [&](CTreeGridNode *ptgn) {
    if (!IsCommandRow(ptgn)) return;
    const CString strCommand = guiGetTreeGridNodeText(pbcGrid, ptgn, Id("Column.Command"));
    // The find result is a position, so 0, a match at the start of the name, counts as found.
    if (strFindSubstring(strCommand.Text(), strText.Text()) >= 0) AddResult(pbcGrid, ptgn);
  };
  VisitRows(pbcGrid, nullptr, fVisit);
}

void CCommandListDlg::SearchByShortcut(ULONG ulCode) {
  guiClearTreeGrid(cmdl_ptgResults);
  CBaseControl *pbcGrid = ActiveGrid();
  if (pbcGrid == nullptr) return;
  // With modifiers ignored, both codes lose their bits above the low 20: a pressed 0x51 then finds
  // a row with 0x20000051. With the full mask the two differ and the row is passed over.
  const ULONG ulMask = cmdl_bIgnoreModifiers ? KEY_MASK : 0xFFFFFFFFu;
  auto fVisit = [&](CTreeGridNode *ptgn) {
    // The test for zero comes before masking and drops rows without a shortcut, which would
    // otherwise match any pressed code whose compared bits are all zero.
    if (RowCode(ptgn) != 0 && (RowCode(ptgn) & ulMask) == (ulCode & ulMask)) AddResult(pbcGrid, ptgn);
  };
  VisitRows(pbcGrid, nullptr, fVisit);
}

ULONG CCommandListDlg::OnCommandTextChanged(CGuiObject *) {
  SearchByText(guiGetEditControlText(cmdl_pecCommand));
  return TRUE;
}

ULONG CCommandListDlg::OnShortcutBoxActivated(CGuiObject *) {
  // Leaves a capture held by someone else in place and does not install a second one when the box
  // is activated again.
  if (guiIsKeyboardCaptured() || cmdl_pkcCapture != nullptr) return TRUE;
  cmdl_pkcCapture = new (mdGetType<CCommandListKeyboardCapture>()) CCommandListKeyboardCapture;
  // The owner is set before the capture begins, because OnKey drops every key while it is null.
  cmdl_pkcCapture->clkc_pcmdlOwner = this;
  guiBeginKeyboardCapture(cmdl_pkcCapture);
  return TRUE;
}

ULONG CCommandListDlg::OnShortcutBoxDeactivated(CGuiObject *) {
  // Releases only the dialog's own capture. guiReleaseKeyboardCapture takes no argument, so
  // without this comparison it could end a capture that belongs to someone else.
  if (cmdl_pkcCapture == nullptr || guiGetKeyboardCapturer() != cmdl_pkcCapture) return TRUE;
  // The release deletes the capture.
  guiReleaseKeyboardCapture();
  return TRUE;
}

ULONG guiToggleCommandListDlg(void *) {
  if (Singleton().Get() != nullptr) {
    Singleton()->RequestClose();
    return TRUE;
  }
  Ptr<CCommandListDlg> pcmdl(new (mdGetType<CCommandListDlg>()) CCommandListDlg);
  // Set before hosting, so guiGetCommandListDlg already finds the dialog while its contents are
  // built. The local reference keeps the dialog alive until DoModal has returned, although
  // OnTerminate empties the singleton earlier.
  Singleton() = pcmdl;
  if (!guiHostToolDialog(pcmdl.Get(), 640, 480, "Command list", Id("Ident.CommandListDlg"))) {
    Singleton().Reset();
    return TRUE;
  }
  pcmdl->DoModal();
  return TRUE;
}

CCommandListDlg *guiGetCommandListDlg(void) { return Singleton().Get(); }

void guiRegisterCommandListCommand(void) {
  CCommandHandler *pch = guiGetSuperCommandHandler();
  guiRegisterCommand(pch, "Command.ShowCommandListDlg", "Show list of available commands", "",
                     &guiToggleCommandListDlg, nullptr);
  // Goes with the command registered above under the same name; as its callback is a toggle, one
  // command serves for both opening and closing.
  guiRegisterShortcut(pch, "Command.ShowCommandListDlg", "", 0x20000051, CAE_KEYPRESS, nullptr);
}

// Declares no members: the entries give both classes the types that mdGetType passes to new.
MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CCommandListDlg, CDialog, 1)
  MD_END_CLASS()
  MD_CLASS(CCommandListKeyboardCapture, CKeyboardCapture, 1)
  MD_END_CLASS()
}
