/*
 * Runs find and replace on one text control from a small dialog. BuildContents creates the fields
 * and binds them to the dialog values, which FindNext, Replace and ReplaceAll read when a button
 * is pressed. These three fetch the control through GetTarget and give up with FALSE when it is
 * gone. SetTarget has to be called before they can do anything.
 */
#include "gui/controls/text/replace_dialog.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/text/compare.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/text/text_control.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/nodes/gui_node.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"

namespace {
// Placement coordinates n pixels before the host's right edge.
constexpr SLONG RightLess(SLONG n) { return 300000 - n; }

IDENT HostIdent(void) { return IDENT::FromText("Replace dialog"); }
}  // namespace

CReplaceDialog::CReplaceDialog(void) : CReplaceDialog(CString(), FALSE) {}

// bWatch goes to the two text values only. The search direction starts as forward.
CReplaceDialog::CReplaceDialog(const CString &strFind, BOOL bWatch) {
  rd_sdvFindText.Init(strGetStringDataType(), strFind.Text(), bWatch);
  rd_sdvReplaceText.Init(strGetStringDataType(), "", bWatch);
  rd_bdvSearchForward.Init(mdGetType<BOOL>(), TRUE);
}

CReplaceDialog::~CReplaceDialog(void) {}

BOOL CReplaceDialog::BuildContents(void) {
  CBaseControl *pbcFind = CreateControl("Control.TextBox_Labeled_SL", "Find what in replace dialog",
                                        {5, 5, RightLess(110), 25}, "Find what:", nullptr, nullptr);
  CBaseControl *pbcReplace =
      CreateControl("Control.TextBox_Labeled_SL", "", {5, 30, RightLess(110), 50}, "Replace with:", nullptr, nullptr);
  CBaseControl *pbcForward =
      CreateControl("Control.CheckBox", "", {5, 55, RightLess(110), 75}, "Search forward", nullptr, nullptr);
  // The fields end at 300000 - 110 = 299890 and the buttons span 299895 to 299995, so 5 pixels
  // part the two columns. Buttons are 23 high and start 28 apart: 5, 33, 61, 89.
  CreateControl("Control.Button", "", {RightLess(105), 5, RightLess(5), 28}, "&Find next", "Execute event",
                static_cast<DialogEventCallback>(&CReplaceDialog::OnFindNextButton));
  CreateControl("Control.Button", "", {RightLess(105), 33, RightLess(5), 56}, "&Replace", "Execute event",
                static_cast<DialogEventCallback>(&CReplaceDialog::OnReplaceButton));
  CreateControl("Control.Button", "", {RightLess(105), 61, RightLess(5), 84}, "Replace &all", "Execute event",
                static_cast<DialogEventCallback>(&CReplaceDialog::OnReplaceAllButton));
  CreateControl("Control.Button", "", {RightLess(105), 89, RightLess(5), 112}, "Close", "Execute event",
                static_cast<DialogEventCallback>(&CReplaceDialog::OnCloseButton));
  // A control that could not be created is left unbound and the rest of the dialog is still built.
  if (pbcFind != nullptr) guiBindControlToObject(pbcFind, &rd_sdvFindText.sdv_dprRoot);
  if (pbcReplace != nullptr) guiBindControlToObject(pbcReplace, &rd_sdvReplaceText.sdv_dprRoot);
  if (pbcForward != nullptr) guiBindControlToObject(pbcForward, &rd_bdvSearchForward.bdv_dprRoot);
  if (pbcFind != nullptr) guiSetFocusedControl(pbcFind);
  return TRUE;
}

BOOL CReplaceDialog::OnIdle(void) {
  // IsNull tells a dialog that was never bound from one whose control has gone. Without that test
  // a dialog would close on its first idle before SetTarget is called.
  if (!rd_htcTarget.IsNull() && rd_htcTarget.Get() == nullptr) DestroyHost();
  return CDialog::OnIdle();
}

void CReplaceDialog::SetTarget(CTextControl *ptc) { rd_htcTarget = ptc; }

CTextControl *CReplaceDialog::GetTarget(void) {
  CTextControl *ptc = rd_htcTarget.Get();
  if (CODEGUARD_FAILS(ptc != nullptr)) return nullptr;
  return ptc;
}

BOOL CReplaceDialog::FindNext(BOOL bReport) {
  CTextControl *ptc = GetTarget();
  if (ptc == nullptr) return FALSE;
  return guiTextControlFind(ptc, rd_sdvFindText.sdv_strValue, rd_bdvSearchForward.bdv_bValue, bReport);
}

BOOL CReplaceDialog::Replace(void) {
  CTextControl *ptc = GetTarget();
  if (ptc == nullptr) return FALSE;
  const CString strSelected = guiTextControlGetSelectedText(ptc);
  // The selection is replaced only if it equals the find text, ignoring case. With "cat" to find,
  // a selected "Cat" is replaced, while a selected "dog" is left alone and the press just finds
  // the next match.
  if (strCompareNoCase(strSelected.Text(), rd_sdvFindText.sdv_strValue.Text()) == 0) {
    // A refused insertion ends here, so the selection does not move on to the next match.
    if (!guiTextControlInsertText(ptc, rd_sdvReplaceText.sdv_strValue)) return FALSE;
  }
  return FindNext(TRUE);
}

BOOL CReplaceDialog::ReplaceAll(void) {
  CTextControl *ptc = GetTarget();
  if (ptc == nullptr) return FALSE;
  return guiTextControlReplaceAll(ptc, rd_sdvFindText.sdv_strValue, rd_sdvReplaceText.sdv_strValue);
}

ULONG CReplaceDialog::OnFindNextButton(CGuiObject *) { return FindNext(TRUE); }
ULONG CReplaceDialog::OnReplaceButton(CGuiObject *) { return Replace(); }
ULONG CReplaceDialog::OnReplaceAllButton(CGuiObject *) { return ReplaceAll(); }

ULONG CReplaceDialog::OnCloseButton(CGuiObject *) {
  DestroyHost();
  return 1;
}

CReplaceDialog *guiFindReplaceDialog(void) {
  CGuiNode *pgn = guiFindChild(guiGetRootNode(), HostIdent(), GFC_RECURSIVE | GFC_INCLUDE_HIDDEN);
  // A closed dialog waits for its deletion: it is no longer the open one.
  if (pgn == nullptr || guiIsNodeTerminated(pgn)) return nullptr;
  // The node search above allows the terminated check; this second search gives the dialog object
  // itself.
  CDialog *pdlg = guiFindDialog(HostIdent(), GFC_RECURSIVE | GFC_INCLUDE_HIDDEN);
  // The identifier alone does not prove the class, so the type is checked before the cast.
  if (pdlg == nullptr || !CDataType::IsDerivedFrom(pdlg->mdGetDataType(), mdGetType<CReplaceDialog>())) return nullptr;
  return static_cast<CReplaceDialog *>(pdlg);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CReplaceDialog, CDialog, 1)
  MD_END_CLASS()
}
