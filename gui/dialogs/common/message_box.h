#pragma once
// The message box: the GUI's modal question dialog. A caption, an optional
// icon left of a text, and a row of buttons centred below, the whole box
// centred in the main window and never larger than it. Enter chooses the
// default button, Escape or a close from outside the escape button.

#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/strings/string.h"
#include "gui/dialogs/common/dialog.h"

enum MessageBoxFlags : ULONG {
  MBF_OK = 0x1,
  MBF_CANCEL = 0x2,
  MBF_OKCANCEL = 0x3,
  MBF_YES = 0x4,
  MBF_NO = 0x8,
  MBF_YESNO = 0xC,
  MBF_YESNOCANCEL = 0xE,
  MBF_INFO_IMG = 0x20,
  MBF_STOP_IMG = 0x40,
  MBF_WARNING_IMG = 0x80,
  MBF_QUESTION_IMG = 0x100,
};

class CMessageBoxDlg : public CDialog {
public:
  MD_DECLARE_TYPE()
  IDENT mbd_idIcon;  // empty: no icon
  CString mbd_strText;
  CStaticStackArray<CString> mbd_astrButtons;  // left to right
  INDEX mbd_iResult = 0;
  INDEX mbd_iEscape = -1;   // the result of a reject
  INDEX mbd_iDefault = -1;  // the result of an accept; that button has the focus

  CMessageBoxDlg(void);
  // The label, the icon column and the button row, then the box sized to
  // them and centred.
  BOOL BuildContents(void) override;
  BOOL OnAccept(void) override;
  BOOL OnReject(void) override;
};

// Shows the box modally and answers the index of the button chosen (the
// default index for Enter, the escape index for Escape or a close). An empty
// caption shows the application title.
INDEX guiMessageBox(const char *strCaption, const char *strText, IDENT idIcon,
                    const CStaticStackArray<CString> &astrButtons, INDEX iDefault, INDEX iEscape);
// The usual button sets (the low four bits of the flags) and icons; the
// default button is named by its flag. Answers the flag of the button
// chosen; Escape and a close choose the set's last button, and a set that
// is not one of the four answers MBF_CANCEL.
MessageBoxFlags guiMessageBoxF(const char *strCaption, const char *strText, ULONG ulFlags, ULONG ulDefault);
