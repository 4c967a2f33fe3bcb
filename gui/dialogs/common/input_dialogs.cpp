/*
 * Asks for a text or a number in a small modal dialog and hands the answer back through a
 * reference parameter. The two entry functions create a dialog and its host, then RunCentred sizes
 * the host from GetLayout, centres it and runs it. BuildContents places the controls from the same
 * GetLayout, so boxes and client size agree while the title, prompt and value stay unchanged.
 * OnAccept stores the value and the accepted flag in the dialog, and the entry functions copy the
 * value out only when that flag is set.
 */
#include "gui/dialogs/common/input_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/errors/code_guard.h"
#include "core/format/print.h"
#include "core/objects/ptr.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/text/edit_control.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/nodes/layout_helpers.h"
#include "gui/core/drawing/text_measure.h"
#include "gui/dialogs/common/tool_dialogs.h"

namespace {
IDENT TextFont(void) { return Id("Font.Default_Normal"); }

SLONG Pix(FLOAT f) { return SLONG(f); }

// Each edge is truncated on its own, so a width can differ from the truncated float width: 10.5 to
// 20.25 spans 9.75 but gives 10 to 20.
Box2l PixBox(FLOAT fX0, FLOAT fY0, FLOAT fX1, FLOAT fY1) { return {Pix(fX0), Pix(fY0), Pix(fX1), Pix(fY1)}; }

// The boxes around an edit box of the size, shared by both dialogs.
InputDialogLayout LayOut(const CString &strTitle, const CString &strPrompt, FLOAT fE, FLOAT fH) {
  const IDENT idFont = TextFont();
  // Both buttons take the width of the longer caption, "Cancel", so that they match and sit evenly
  // about the centre.
  const FLOAT fBW = FLOAT(guiGetTextWidth("Cancel", idFont)) + 32.0f;
  const FLOAT fBH = FLOAT(guiGetTextHeight("Cancel", idFont)) + 10.0f;
  const FLOAT fTW = FLOAT(guiGetTextWidth(strTitle.Text(), idFont)) + 80.0f;
  const FLOAT fPW = FLOAT(guiGetTextWidth(strPrompt.Text(), idFont));
  const FLOAT fPH = FLOAT(guiGetTextHeight(strPrompt.Text(), idFont));
  // The prompt and edit boxes together take fE + fPW + 12, which leaves at least 42 pixels on
  // either side. With an edit width of 200, a prompt of 60 and a short title, fW is 356, the
  // prompt box runs from 42 to 114 and the edit box from 114 to 314.
  const FLOAT fW = std::max(fTW, fE + fPW + 96.0f);
  const FLOAT fCX = fW / 2.0f;
  const FLOAT fX0 = fCX - (fE + fPW + 12.0f) / 2.0f;
  InputDialogLayout idl;
  idl.idl_boxPrompt = PixBox(fX0, 10.0f, fX0 + fPW + 12.0f, fPH + 18.0f);
  // Starting from the prompt's already truncated edge keeps the two boxes touching, without a gap
  // or an overlap of one pixel.
  const FLOAT fP = FLOAT(idl.idl_boxPrompt.x1);
  idl.idl_boxEdit = PixBox(fP, 10.0f, fP + fE, fH + 18.0f);
  idl.idl_boxOk = PixBox(fCX - 16.0f - fBW, fH + 28.0f, fCX - 16.0f, fH + 28.0f + fBH);
  idl.idl_boxCancel = PixBox(fCX + 16.0f, fH + 28.0f, fCX + 16.0f + fBW, fH + 28.0f + fBH);
  // The buttons start at fH + 28 and are fBH high, so the 38 leaves 10 pixels below them.
  idl.idl_vClient = Vector2l(Pix(fW), Pix(fH + fBH + 38.0f));
  return idl;
}

// The finite FLOAT that the whole text (blanks around it aside) reads as,
// as the edit box's number converter reads it.
BOOL ReadFiniteNumber(const char *strText, FLOAT &fValue) {
  const char *strBegin = strText;
  while (*strBegin == ' ' || *strBegin == '\t') strBegin++;
  size_t ctLength = std::strlen(strBegin);
  while (ctLength > 0 && (strBegin[ctLength - 1] == ' ' || strBegin[ctLength - 1] == '\t')) ctLength--;
  if (ctLength == 0) return FALSE;
  // The copy ends the string where the trailing blanks began; the scan would otherwise be given
  // them too, and the length test below would not describe its input.
  const std::string strTrimmed(strBegin, ctLength);
  FLOAT f = 0.0f;
  const INDEX ctRead = strScanF(strTrimmed.c_str(), "%1", &f);
  // The scan has to consume the whole trimmed text, so "12abc" is refused although it starts with
  // a number. The negative test comes first because a negative count cast to size_t would turn
  // into a huge one. On failure fValue keeps its old content.
  if (ctRead < 0 || size_t(ctRead) != ctLength || !std::isfinite(f)) return FALSE;
  fValue = f;
  return TRUE;
}

// Sizes the host's client area, centres the host in the main window and
// runs it.
template <class Dialog> void RunCentred(Dialog &dlg) {
  // The host was made without size, so its scroll bars showed; a second
  // pass measures the decorations at the size the contents need.
  const Vector2l vClient = dlg.GetLayout().idl_vClient;
  dlg.SetHostClientSize(vClient.x, vClient.y);
  dlg.SetHostClientSize(vClient.x, vClient.y);
  // Read back only after the sizing, as this box includes the decorations around the client area.
  const Box2l boxHost = dlg.GetHostBox();
  dlg.SetHostBox(guiCenterRect(boxHost.x1 - boxHost.x0, boxHost.y1 - boxHost.y0, nullptr));
  dlg.ActivateHost();
  dlg.DoModal();
}
}  // namespace

// ---- text

CTextInputDlg::CTextInputDlg(const CString &strTitle, const CString &strPrompt, const CString &strValue,
                             BOOL bMultiLine, INDEX ctLines)
    : tid_strTitle(strTitle),
      tid_strPrompt(strPrompt),
      tid_strValue(strValue),
      tid_bMultiLine(bMultiLine),
      tid_ctLines(ctLines) {}

CTextInputDlg::~CTextInputDlg(void) {}

// The edit box fits the wider of a sample sentence and the initial value with a quarter to spare:
// a sample of 180 and a value of 200 give 250. In multi-line mode the heights are multiplied by
// the line count and the sample width by three.
InputDialogLayout CTextInputDlg::GetLayout(void) {
  const IDENT idFont = TextFont();
  const Vector2l vSample = guiGetTextExtent("This message should be visible", idFont);
  const Vector2l vValue = guiGetTextExtent(tid_strValue.Text(), idFont);
  FLOAT fSW = FLOAT(vSample.x), fSH = FLOAT(vSample.y);
  FLOAT fVW = FLOAT(vValue.x), fVH = FLOAT(vValue.y);
  if (tid_bMultiLine) {
    fSH *= FLOAT(tid_ctLines);
    fVH *= FLOAT(tid_ctLines);
    fSW *= 3.0f;
  }
  fVW *= 1.25f;
  return LayOut(tid_strTitle, tid_strPrompt, std::max(fSW, fVW), std::max(fSH, fVH));
}

BOOL CTextInputDlg::BuildContents(void) {
  const InputDialogLayout idl = GetLayout();
  CreateControl("Control.Label", "", idl.idl_boxPrompt, tid_strPrompt.Text(), nullptr, nullptr);
  tid_pbcEdit = CreateNode(Id(tid_bMultiLine ? "Control.TextBox_Labeled" : "Control.TextBox_Labeled_SL"),
                           idl.idl_boxEdit, IDENT());
  if (tid_pbcEdit != nullptr) {
    // The initial text goes in before the focus, and a box that could not be created leaves the
    // dialog with its prompt and buttons only.
    guiSetEditText(tid_pbcEdit, tid_strValue);
    guiSetFocusedControl(tid_pbcEdit);
  }
  CreateControl("Control.Button", "", idl.idl_boxOk, "Ok", "Execute event",
                static_cast<DialogEventCallback>(&CTextInputDlg::OnOk));
  CreateControl("Control.Button", "", idl.idl_boxCancel, "Cancel", "Execute event",
                static_cast<DialogEventCallback>(&CTextInputDlg::OnCancel));
  return TRUE;
}

ULONG CTextInputDlg::OnOk(CGuiObject *) { return Accept(); }

// Leaves tid_strValue alone and closes the host, so guiInputText finds the flag unset and does not
// touch the caller's text.
ULONG CTextInputDlg::OnCancel(CGuiObject *) {
  tid_bAccepted = FALSE;
  DestroyHost();
  return 1;
}

BOOL CTextInputDlg::OnAccept(void) {
  // What the box shows: "Ok" may be pressed before the box applied its text.
  if (tid_pbcEdit != nullptr) tid_strValue = guiGetEditControlText(tid_pbcEdit);
  tid_bAccepted = TRUE;
  return TRUE;
}

BOOL guiInputText(const CString &strTitle, const CString &strPrompt, CString &strValue, BOOL bMultiLine,
                  INDEX ctLines) {
  // Not a metadata class: the heap books it under the dialog base.
  Ptr<CTextInputDlg> ptid(new (mdGetType<CDialog>()) CTextInputDlg(strTitle, strPrompt, strValue, bMultiLine, ctLines));
  if (ptid->CreateHost(Box2l(0, 0, 0, 0), strTitle.Text(), IDENT(), GUI_TOOL_HOST_STYLE, Id("Panel.Base"), nullptr) ==
      nullptr) {
    return FALSE;
  }
  RunCentred(*ptid);
  // The Ptr still holds the dialog after its host is gone, which is why the flag and the text can
  // be read here.
  if (!ptid->tid_bAccepted) return FALSE;
  strValue = ptid->tid_strValue;
  return TRUE;
}

// ---- number

CNumberInputDlg::CNumberInputDlg(const CString &strTitle, const CString &strPrompt, FLOAT fValue)
    : nid_strTitle(strTitle), nid_strPrompt(strPrompt), nid_fValue(fValue) {}

CNumberInputDlg::~CNumberInputDlg(void) {}

// Unlike the text dialog, the width comes from a fixed sample of 15 characters and not from the
// initial number.
InputDialogLayout CNumberInputDlg::GetLayout(void) {
  const IDENT idFont = TextFont();
  const char *strSample = "123456789.12345";
  return LayOut(nid_strTitle, nid_strPrompt, 1.25f * FLOAT(guiGetTextWidth(strSample, idFont)),
                FLOAT(guiGetTextHeight(strSample, idFont)));
}

BOOL CNumberInputDlg::BuildContents(void) {
  const InputDialogLayout idl = GetLayout();
  CreateControl("Control.Label", "", idl.idl_boxPrompt, nid_strPrompt.Text(), nullptr, nullptr);
  nid_pbcEdit = CreateNode(Id("Control.TextBox_SL"), idl.idl_boxEdit, IDENT());
  if (nid_pbcEdit != nullptr) {
    guiSetEditNumber(nid_pbcEdit, nid_fValue);
    // The box puts refused text back to the old number when it applies
    // it: what was typed is judged then.
    CreateSimpleEvent(nid_pbcEdit, Id("Execute event"),
                      static_cast<DialogEventCallback>(&CNumberInputDlg::OnTextApplied));
    guiSetFocusedControl(nid_pbcEdit);
  }
  CreateControl("Control.Button", "", idl.idl_boxOk, "Ok", "Execute event",
                static_cast<DialogEventCallback>(&CNumberInputDlg::OnOk));
  CreateControl("Control.Button", "", idl.idl_boxCancel, "Cancel", "Execute event",
                static_cast<DialogEventCallback>(&CNumberInputDlg::OnCancel));
  return TRUE;
}

// Runs on each application of the box's text and overwrites the flag, so a good number applied
// later clears an earlier refusal. If "12abc" was applied over 5, the box may show 5 again by the
// time "Ok" is handled; the flag is what remembers the refusal.
ULONG CNumberInputDlg::OnTextApplied(CGuiObject *) {
  FLOAT f = 0.0f;
  nid_bRefusedText = nid_pbcEdit != nullptr && !ReadFiniteNumber(guiGetEditControlText(nid_pbcEdit).Text(), f);
  return 0;
}

ULONG CNumberInputDlg::OnOk(CGuiObject *) { return Accept(); }

ULONG CNumberInputDlg::OnCancel(CGuiObject *) {
  nid_bAccepted = FALSE;
  DestroyHost();
  return 1;
}

BOOL CNumberInputDlg::OnAccept(void) {
  // Callers divide and index with the number: what is no finite number
  // is not accepted, though the dialog closes.
  FLOAT f = nid_fValue;
  if (nid_pbcEdit != nullptr) {
    // The flag covers text that was applied and put back, the second test covers text still
    // standing in the box. Without an edit box both are skipped and the initial number is
    // accepted.
    if (nid_bRefusedText || !ReadFiniteNumber(guiGetEditControlText(nid_pbcEdit).Text(), f)) {
      nid_bAccepted = FALSE;
      return TRUE;
    }
  }
  nid_fValue = f;
  nid_bAccepted = TRUE;
  return TRUE;
}

BOOL guiInputNumber(const CString &strTitle, const CString &strPrompt, FLOAT &fValue) {
  Ptr<CNumberInputDlg> pnid(new (mdGetType<CDialog>()) CNumberInputDlg(strTitle, strPrompt, fValue));
  if (pnid->CreateHost(Box2l(0, 0, 0, 0), strTitle.Text(), IDENT(), GUI_TOOL_HOST_STYLE, Id("Panel.Base"), nullptr) ==
      nullptr) {
    return FALSE;
  }
  RunCentred(*pnid);
  // Refused text ends here just like "Cancel": FALSE, with the caller's number unchanged.
  if (!pnid->nid_bAccepted) return FALSE;
  fValue = pnid->nid_fValue;
  return TRUE;
}
