#pragma once
// The input dialogs: a line or block of text, or a number, asked under a
// prompt, run modally. Each answers TRUE when the user accepted; the value
// then holds what was entered and is otherwise left as it was.

#include "core/math/box.h"
#include "core/strings/string.h"
#include "core/types.h"
#include "gui/dialogs/common/dialog.h"

class CBaseControl;

BOOL guiInputText(const CString &strTitle, const CString &strPrompt, CString &strValue, BOOL bMultiLine, INDEX ctLines);
// Text that is not a finite number is not accepted: FALSE, and the number
// stays as it was.
BOOL guiInputNumber(const CString &strTitle, const CString &strPrompt, FLOAT &fValue);

// Where an input dialog's controls go, in the host's client space.
struct InputDialogLayout {
  Box2l idl_boxPrompt = {0, 0, 0, 0};
  Box2l idl_boxEdit = {0, 0, 0, 0};
  Box2l idl_boxOk = {0, 0, 0, 0};
  Box2l idl_boxCancel = {0, 0, 0, 0};
  Vector2l idl_vClient = {0, 0};
};

class CTextInputDlg : public CDialog {
public:
  BOOL tid_bAccepted = FALSE;
  CString tid_strTitle;
  CString tid_strPrompt;
  CString tid_strValue;  // the initial text, then the accepted one
  CBaseControl *tid_pbcEdit = nullptr;
  BOOL tid_bMultiLine;
  INDEX tid_ctLines;  // multi-line only

  CTextInputDlg(const CString &strTitle, const CString &strPrompt, const CString &strValue, BOOL bMultiLine,
                INDEX ctLines);
  ~CTextInputDlg(void) override;
  BOOL BuildContents(void) override;
  BOOL OnAccept(void) override;

  InputDialogLayout GetLayout(void);
  ULONG OnOk(CGuiObject *pgo);
  ULONG OnCancel(CGuiObject *pgo);
};

class CNumberInputDlg : public CDialog {
public:
  BOOL nid_bAccepted = FALSE;
  CString nid_strTitle;
  CString nid_strPrompt;
  FLOAT nid_fValue;  // the initial number, then the accepted one
  CBaseControl *nid_pbcEdit = nullptr;
  // The box's text was not a number when it was last applied (and so went
  // back to the old number).
  BOOL nid_bRefusedText = FALSE;

  CNumberInputDlg(const CString &strTitle, const CString &strPrompt, FLOAT fValue);
  ~CNumberInputDlg(void) override;
  BOOL BuildContents(void) override;
  BOOL OnAccept(void) override;

  InputDialogLayout GetLayout(void);
  ULONG OnOk(CGuiObject *pgo);
  ULONG OnCancel(CGuiObject *pgo);
  ULONG OnTextApplied(CGuiObject *pgo);
};
