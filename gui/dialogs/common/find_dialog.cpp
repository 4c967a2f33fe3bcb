/*
 * Asks for a file mask and a search text in a modal dialog. guiShowFindDialog copies the caller's
 * strings into the dialog, BuildContents shows them in edit boxes, and OnAccept reads the boxes
 * back. The caller's strings are written only after acceptance.
 */
#include "gui/dialogs/common/find_dialog.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/objects/ptr.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/text/edit_control.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/drawing/text_measure.h"
#include "gui/dialogs/common/tool_dialogs.h"

namespace {
// Placement codes of an edge that many pixels above the host's bottom.
constexpr SLONG AboveBottom(SLONG n) { return 300000 - n; }
}  // namespace

CFindDlg::~CFindDlg(void) {}

BOOL CFindDlg::BuildContents(void) {
  const IDENT idFont = Id("Font.Default_Normal");
  const SLONG w = guiGetTextWidth("Search for files", idFont);
  const SLONG h = guiGetTextHeight("Search for files", idFont);
  CreateControl("Control.Label", "", {15, 15, w + 15, h + 15}, "Search for files", nullptr, nullptr);
  fd_pbcFileMask =
      CreateNode(Id("Control.TextBox_Labeled_SL"), {w + 30, 15, w + 180, 35}, Id("FileMaskControlForFindDialog"));
  // CreateNode may return null; the field then keeps the text it came with, since OnAccept skips a
  // missing box.
  if (fd_pbcFileMask != nullptr) {
    guiSetEditText(fd_pbcFileMask, fd_strFileMask);
    guiSetFocusedControl(fd_pbcFileMask);
  }
  // The second row starts 30 below the first label: with h = 16 the labels span 15 to 31 and 61 to
  // 77.
  CreateControl("Control.Label", "", {15, h + 45, w + 15, 2 * h + 45}, "Search Text", nullptr, nullptr);
  fd_pbcSearchText = CreateNode(Id("Control.TextBox_Labeled_SL"), {w + 30, h + 45, w + 180, h + 65},
                                Id("TextMaskControlForFindDialog"));
  if (fd_pbcSearchText != nullptr) guiSetEditText(fd_pbcSearchText, fd_strSearchText);
  // The buttons keep to the bottom edge when the dialog is resized.
  const Box2l boxHost = GetHostBox();
  // Half the host's width, taken once here. For a width of 300, d is 150: Find spans 40 to 130 and
  // Cancel 170 to 260.
  const SLONG d = (boxHost.x1 - boxHost.x0) / 2;
  fd_pbcFind = CreateControl("Control.Button", "", {d - 110, AboveBottom(45), d - 20, AboveBottom(20)}, "Find",
                             "Execute event", static_cast<DialogEventCallback>(&CFindDlg::OnFind));
  fd_pbcCancel = CreateControl("Control.Button", "", {d + 20, AboveBottom(45), d + 110, AboveBottom(20)}, "Cancel",
                               "Execute event", static_cast<DialogEventCallback>(&CFindDlg::OnCancel));
  return TRUE;
}

ULONG CFindDlg::OnFind(CGuiObject *) { return Accept(); }
ULONG CFindDlg::OnCancel(CGuiObject *) { return Reject(); }

BOOL CFindDlg::OnAccept(void) {
  // What the boxes show: "Find" may be pressed before a box applied its
  // text.
  if (fd_pbcFileMask != nullptr) fd_strFileMask = guiGetEditControlText(fd_pbcFileMask);
  if (fd_pbcSearchText != nullptr) fd_strSearchText = guiGetEditControlText(fd_pbcSearchText);
  fd_bAccepted = TRUE;
  return TRUE;
}

BOOL CFindDlg::OnReject(void) {
  fd_bAccepted = FALSE;
  return TRUE;
}

BOOL guiShowFindDialog(CString &strFileMask, CString &strSearchText) {
  // This reference keeps the dialog alive after the host drops its own, so the results can still
  // be read below.
  Ptr<CFindDlg> pfd(new (mdGetType<CFindDlg>()) CFindDlg);
  // Set before the host is made, because BuildContents fills the boxes from these fields.
  pfd->fd_strFileMask = strFileMask;
  pfd->fd_strSearchText = strSearchText;
  if (pfd->CreateHost(Box2l(300, 300, 600, 500), "Find", IDENT(), GUI_TOOL_HOST_STYLE, Id("Panel.Base"), nullptr) ==
      nullptr) {
    return FALSE;
  }
  pfd->ActivateHost();
  // Cleared before the modal run, so a close that never reaches OnAccept counts as a cancel.
  pfd->fd_bAccepted = FALSE;
  pfd->DoModal();
  if (!pfd->fd_bAccepted) return FALSE;
  strFileMask = pfd->fd_strFileMask;
  strSearchText = pfd->fd_strSearchText;
  return TRUE;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CFindDlg, CDialog, 1)
  MD_END_CLASS()
}
