/*
 * Shows the registered preference sections as a tree beside a page for the focused one, and saves
 * the profile when the dialog ends. BuildContents lays out the controls, sorts the sections into a
 * path tree, turns that into rows and hidden pages through AddSectionRows and runs the modal loop.
 * Focusing a row swaps the visible page. The focused section and the open dialog live in function
 * statics, where command callbacks and outside callers can reach them. OnAllowClose settles the
 * modules that failed to load before OnTerminate drops the pages and saves.
 */
#include "gui/dialogs/preferences/preferences_dialog.h"

#include "core/errors/code_guard.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "core/modules/service.h"
#include "core/objects/ptr.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/decorators/holder_decorator.h"
#include "gui/augments/layout/splitter_node.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/basic/holder_control.h"
#include "gui/controls/basic/label_control.h"
#include "gui/dialogs/common/message_box.h"
#include "gui/controls/lists/tree_grid_control.h"
#include "gui/controls/lists/tree_grid_node.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/nodes/layout_helpers.h"
#include "gui/core/nodes/node_coords.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/settings/preferences.h"
#include "gui/core/settings/user_profiles.h"
#include "gui/dialogs/preferences/preference_path_tree.h"
#include "gui/dialogs/common/tool_dialogs.h"

namespace {
const char *const TREE = "PreferencesDialog.SectionTreeControl";
const char *const COLUMN = "Preference section columns";

// Answers a reference so that OnSectionFocused can assign through it. The static outlives the
// dialog, so OnTerminate must clear it, or guiGetFocusedPreferenceSection would go on answering
// the section of a closed dialog.
CPreferenceSection *&FocusedSection(void) {
  static CPreferenceSection *pps = nullptr;
  return pps;
}

// Set by BuildContents before it registers the commands: their callbacks are given no context and
// find the dialog here.
CPreferencesDlg *&OpenDialog(void) {
  static CPreferencesDlg *ppd = nullptr;
  return ppd;
}

// The factory marks a section the running program knows. BuildContents gives rows to such sections
// and merely reports the others.
BOOL IsRegistered(const CPreferenceSection *pps) { return pps->ps_pfFactory != nullptr; }

// Answers FALSE when no dialog is open or no section is focused.
ULONG ResetToDefaults(void *) {
  CPreferencesDlg *ppd = OpenDialog();
  return ppd != nullptr && ppd->ResetFocusedSection();
}

// Escape's twin on the Cancel button.
ULONG RejectDialog(void *) {
  CPreferencesDlg *ppd = OpenDialog();
  if (ppd != nullptr) ppd->Reject();
  return TRUE;
}

// A strip along the host's bottom with a framed line of text.
void AddStrip(CGuiNode *pgnHost, const CString &strText) {
  CGuiNode *pgnStrip = guiGetNode(guiCreateHolderDecorator(pgnHost, GNS_BOTTOM, 18, IDENT()));
  // A strip that cannot be made is left out; the dialog works without it.
  if (CODEGUARD_FAILS(pgnStrip != nullptr)) return;
  ILabelControl *plc =
      guiCreateLabelControl(pgnStrip, CGNodeRect(CGNCFixed(0), CGNCFixed(0), CGNCGlued(0), CGNCGlued(0)), IDENT());
  CBaseControl *pbcLabel = guiGetTypedImpl<CBaseControl>(static_cast<IGuiObject *>(plc));
  if (CODEGUARD_FAILS(pbcLabel != nullptr)) return;
  guiSetControlCaption(pbcLabel, strText);
  guiCreateBorderDecorator(pbcLabel, Id("Border.Thin_3D"), FALSE, IDENT());
}

// Runs when the service starts, so the command and its shortcut exist before any dialog was
// opened.
void StartPreferencesDialog(void) {
  CCommandHandler *pch = guiGetGlobalCommandHandler();
  guiRegisterCommand(pch, "Command.OpenPreferences", "Show preferences dialog", "", &guiOpenPreferences, nullptr);
  guiRegisterShortcut(pch, "Command.OpenPreferences", "", 0x80000029, CAE_KEYPRESS, nullptr);
}
}  // namespace

CPreferencesDlg::~CPreferencesDlg(void) {
  delete pd_pppnTree;
  // The pointer is cleared only while it is this dialog's, so that another dialog which has set it
  // since keeps its commands working.
  if (OpenDialog() == this) OpenDialog() = nullptr;
}

// Answers FALSE when the preferences do not run or the splitter or tree cannot be made. Otherwise
// it returns only after DoModal has ended, so what follows that call runs on a closed dialog.
BOOL CPreferencesDlg::BuildContents(void) {
  CPreferenceHolder *pph = guiGetPreferenceModules();
  CGuiNode *pgnHost = GetHostNode();
  if (CODEGUARD_FAILS(pph != nullptr && pgnHost != nullptr)) return FALSE;
  OpenDialog() = this;
  SetCommandHandler(Id("CommandHandler.PreferencesDialog"));
  RegisterCommand("Command.ResetToDefaults", "Reset active preferences to default values", "", &ResetToDefaults, nullptr);
  RegisterShortcut("Command.ResetToDefaults", 0x23, CAE_KEYPRESS);
  RegisterCommand("Command.Reject2", "", "", &RejectDialog, nullptr);

  ISplitterNode *psn = guiCreateSplitterNode(pgnHost, 0.3f, GND_HORIZONTAL, Id("Ident.PreferencesSplitter"));
  // The tree is anchored to the splitter's left side and the pages to its right, so the splitter
  // has to exist before either.
  pd_pgnSplitter = guiGetNode(psn);
  if (CODEGUARD_FAILS(pd_pgnSplitter != nullptr)) return FALSE;
  ISplitterNode::RestoreRatio(psn);
  // The TREE id matters later: ResetFocusedSection finds the control again by it.
  CBaseControl *pbcTree = guiGetTypedImpl<CBaseControl>(guiCreateControlOfClass<IBaseControl>(
      Id("Control.TreeGrid"), pgnHost,
      CGNodeRect(CGNCFixed(5), CGNCFixed(5), CGNCTarget(pd_pgnSplitter, GNS_LEFT, 0), CGNCGlued(5)), Id(TREE)));
  if (CODEGUARD_FAILS(pbcTree != nullptr)) return FALSE;
  guiAddTreeGridColumn(pbcTree, "Sections", IDENT(), 1.0f, Id(COLUMN));
  CreateSimpleEvent(pbcTree, Id("Focus changed event"), static_cast<DialogEventCallback>(&CPreferencesDlg::OnSectionFocused));

  // slRight is the distance from the host's right edge to the button's right edge, and each button
  // is 70 wide. "OK" thus spans 305 to 235 and "Cancel" 230 to 160, which leaves 5 between them.
  const struct {
    const char *strCaption;
    const char *strCommand;
    SLONG slRight;
  } abuttons[] = {{"OK", "Command.Accept", 235}, {"Cancel", "Command.Reject2", 160},
                  {"Default", "Command.ResetToDefaults", 85}, {"Help", nullptr, 10}};
  for (const auto &b : abuttons) {
    CBaseControl *pbc = CreateControl(
        "Control.Button", "",
        {guiFarEdgeCode(b.slRight + 70), guiFarEdgeCode(22), guiFarEdgeCode(b.slRight), guiFarEdgeCode(2)},
        b.strCaption, nullptr, nullptr);
    if (pbc == nullptr) continue;
    if (b.strCommand != nullptr) {
      guiSetControlCommand(pbc, Id(b.strCommand), nullptr);
    } else {
      // A button without a command, here "Help", is shown but cannot be pressed.
      guiDisableControl(pbc);
    }
  }

  delete pd_pppnTree;
  pd_pppnTree = new CPreferencePathNode;
  CStaticStackArray<CPreferenceSection *> appsUnused;
  INDEX ctFaulty = 0;
  for (INDEX iModule = 0; iModule < pph->ph_cmpModules.Count(); iModule++) {
    CModulePreferences *pmp = pph->ph_cmpModules[iModule];
    // A locked module is one whose file failed to load. It is counted for the strip below, yet its
    // sections still get rows.
    if (pmp->mp_bLocked) ctFaulty++;
    for (INDEX iSection = 0; iSection < pmp->mp_cpsSections.Count(); iSection++) {
      CPreferenceSection *pps = pmp->mp_cpsSections[iSection];
      if (IsRegistered(pps)) {
        pd_pppnTree->AddSection(pps->ps_idPreferenceName.GetText(), pps);
      } else {
        conTrace("Can't show '%1' preferences\n", pps->ps_idPreferenceName.GetText());
        appsUnused.Push(pps);
      }
    }
  }
  // Rows are appended in the order of the children, so sorting must come before any row is made.
  pd_pppnTree->Sort();
  // The root is only a nameless container and gets no row; its children become the top level.
  for (INDEX i = 0; i < pd_pppnTree->ppn_appnChildren.Count(); i++) {
    AddSectionRows(pbcTree, pd_pppnTree->ppn_appnChildren[i], nullptr);
  }
  guiInvalidateLayout(pbcTree);
  if (ctFaulty > 0) AddStrip(pgnHost, strPrintF("There are %1 unresolved module(s).", ctFaulty));
  if (appsUnused.Count() > 0) {
    conInfo("'%1' preference sections were detected as unused.\n", appsUnused.Count());
    for (INDEX i = 0; i < appsUnused.Count(); i++) conInfo(" - '%1'\n", appsUnused[i]->ps_idPreferenceName.GetText());
    AddStrip(pgnHost, strPrintF("There are %1 unused preference section(s).", appsUnused.Count()));
  }
  ActivateHost();
  DoModal();
  // Rows and pages keep section pointers, not tree nodes, so nothing refers to the tree any more.
  delete pd_pppnTree;
  pd_pppnTree = nullptr;
  return TRUE;
}

// Adds the node's row, then its page if it has a section, then its children below it. A node with
// both a section and children gets a page and a row that can unfold. If the row cannot be made,
// the whole branch is left out.
void CPreferencesDlg::AddSectionRows(CBaseControl *pbcTree, CPreferencePathNode *pppn, CTreeGridNode *ptgnParent) {
  CTreeGridNode *ptgn =
      guiAddTreeGridNode(pbcTree, ptgnParent, pppn->ppn_appnChildren.Count() > 0, FALSE, TRUE, IDENT());
  if (ptgn == nullptr) return;
  guiSetTreeGridNodeText(pbcTree, ptgn, Id(COLUMN), pppn->ppn_strName.Text());
  CPreferenceSection *pps = pppn->ppn_ppsSection;
  if (pps != nullptr) {
    // OnSectionFocused reads the section back from here; rows of plain folders are left without
    // one.
    ptgn->tgn_pvReserved = pps;
    // All pages fill the same area right of the splitter, so each is hidden once built and
    // OnSectionFocused shows one at a time.
    IHolderControl *phc = guiCreateHolderControl(
        GetHostNode(),
        CGNodeRect(CGNCTarget(pd_pgnSplitter, GNS_RIGHT, 0), CGNCFixed(5), CGNCGlued(5), CGNCGlued(25)),
        pps->ps_idPreferenceName);
    CGuiNode *pgnPage = guiGetNode(phc);
    if (pgnPage != nullptr) {
      SectionPage &sp = pd_aspPages.Push();
      sp.sp_ppsSection = pps;
      sp.sp_hgnPage = pgnPage;
      CBaseControl *pbcMeta = guiGetTypedImpl<CBaseControl>(guiCreateControlOfClass<IBaseControl>(
          Id("Control.MetaTree"), pgnPage, CGNodeRect(CGNCFixed(0), CGNCFixed(0), CGNCGlued(0), CGNCGlued(0)),
          IDENT()));
      // The control is bound to the address of the section's own root, so the section must outlive
      // its page.
      if (pbcMeta != nullptr) guiBindControlToObject(pbcMeta, &pps->ps_dprRoot);
      guiHideControl(pgnPage);
    }
  }
  for (INDEX i = 0; i < pppn->ppn_appnChildren.Count(); i++) AddSectionRows(pbcTree, pppn->ppn_appnChildren[i], ptgn);
}

// Null when the section never got a page or when the page's handle yields no node any more;
// callers must check.
CGuiNode *CPreferencesDlg::PageOf(const CPreferenceSection *pps) {
  for (INDEX i = pd_aspPages.Count() - 1; i >= 0; i--) {
    if (pd_aspPages[i].sp_ppsSection == pps) return pd_aspPages[i].sp_hgnPage.Get();
  }
  return nullptr;
}

// Hides the old page before looking at the new row. Focusing a folder, or losing the focus,
// therefore leaves no page shown and no focused section, and "Default" then does nothing. The cast
// relies on the event being attached to the tree alone.
ULONG CPreferencesDlg::OnSectionFocused(CGuiObject *pgo) {
  CPreferenceSection *&ppsFocused = FocusedSection();
  if (ppsFocused != nullptr) {
    CGuiNode *pgnPage = PageOf(ppsFocused);
    if (pgnPage != nullptr) guiHideControl(pgnPage);
  }
  ppsFocused = nullptr;
  CTreeGridNode *ptgn = guiGetTreeGridFocus(static_cast<CBaseControl *>(pgo));
  if (ptgn == nullptr || ptgn->tgn_pvReserved == nullptr) return TRUE;
  CPreferenceSection *pps = static_cast<CPreferenceSection *>(ptgn->tgn_pvReserved);
  CGuiNode *pgnPage = PageOf(pps);
  if (pgnPage != nullptr) guiShowControl(pgnPage);
  ppsFocused = pps;
  return TRUE;
}

BOOL CPreferencesDlg::ResetFocusedSection(void) {
  CPreferenceSection *pps = FocusedSection();
  if (pps == nullptr) return FALSE;
  guiResetPreferenceSection(pps->ps_idPreferenceName);
  CGuiNode *pgnHost = GetHostNode();
  CBaseControl *pbcTree = pgnHost != nullptr ? guiFindControl(pgnHost, Id(TREE), GFC_RECURSIVE) : nullptr;
  // The reset itself is done by now, so the answer stays TRUE even if there is no tree to refresh.
  if (CODEGUARD_FAILS(pbcTree != nullptr)) return TRUE;
  guiRefreshTreeGrid(pbcTree);
  return TRUE;
}

// Asks only if some module is still locked. "Cancel" keeps the dialog open; "Yes" unlocks the
// modules, so the save in OnTerminate may replace their files; "No" closes with the locks in
// place.
BOOL CPreferencesDlg::OnAllowClose(void) {
  CPreferenceHolder *pph = guiGetPreferenceModules();
  if (pph == nullptr) return TRUE;
  INDEX ctFaulty = 0;
  for (INDEX i = 0; i < pph->ph_cmpModules.Count(); i++) ctFaulty += pph->ph_cmpModules[i]->mp_bLocked ? 1 : 0;
  if (ctFaulty == 0) return TRUE;
  const CString strText = strPrintF(
      "%1 preference module(s) didn't load successfully.\nDo you want to overwrite these modules with default ones?",
      ctFaulty);
  const MessageBoxFlags mbf =
      guiMessageBoxF("Resolve faulty preferences", strText.Text(), MBF_YESNOCANCEL | MBF_QUESTION_IMG, MBF_NO);
  if (mbf == MBF_CANCEL) return FALSE;
  if (mbf == MBF_YES) {
    for (INDEX i = 0; i < pph->ph_cmpModules.Count(); i++) pph->ph_cmpModules[i]->mp_bLocked = FALSE;
  }
  return TRUE;
}

// Destroys the pages of sections that still have their factory, forgets all pages and the focused
// section, then saves the current profile. It does so however the dialog was closed, so edits are
// kept on Cancel as well.
BOOL CPreferencesDlg::OnTerminate(void) {
  for (INDEX i = 0; i < pd_aspPages.Count(); i++) {
    CGuiNode *pgnPage = pd_aspPages[i].sp_hgnPage.Get();
    if (pgnPage != nullptr && IsRegistered(pd_aspPages[i].sp_ppsSection)) guiDestroyControl(pgnPage);
  }
  pd_aspPages.Clear();
  FocusedSection() = nullptr;
  guiSaveProfilePreferences(guiGetCurrentProfileName().Text());
  return TRUE;
}

CPreferenceSection *guiGetFocusedPreferenceSection(void) { return FocusedSection(); }

ULONG guiOpenPreferences(void *) {
  // The CDialog type is passed to new because CPreferencesDlg declares no type of its own.
  Ptr<CPreferencesDlg> ppd(new (mdGetType<CDialog>()) CPreferencesDlg);
  ppd->CreateHost(guiCenterRect(600, 500, nullptr), "Preferences", Id("Ident.PreferencesDialog"), GUI_TOOL_HOST_STYLE,
                  Id("Panel.Base"), nullptr);
  return TRUE;
}

SVC_SERVICE(DovuvaDuz, gui_svcPreferencesDlg, "PreferencesDlg", "DovuvaDUZ", 10, 100, SST_AUTOMATIC,
            &StartPreferencesDialog, nullptr)
