#pragma once
// The message dialog: a text beside an optional icon, with one to three
// buttons chosen by a message kind, run modally; the pressed button is the
// result.

#include "core/ident/ident.h"
#include "core/math/vector.h"
#include "core/strings/string.h"
#include "core/types.h"
#include "gui/dialogs/common/dialog.h"

// Message kinds: the buttons shown.
enum MessageTextKind : SLONG {
  MTK_OK = 1,
  MTK_OKCANCEL = 2,
  MTK_YESNO = 3,
  MTK_YESNOCANCEL = 4,
  MTK_CUSTOM1 = 5,  // the caller's captions
  MTK_CUSTOM2 = 6,
  MTK_CUSTOM3 = 7,
};

// Results: the button pressed; a dialog closed without one is cancelled.
enum MessageTextResult : SLONG {
  MTR_OK = 101,  // "OK" or "Yes"
  MTR_NO = 102,
  MTR_CANCEL = 103,
  MTR_BUTTON1 = 104,
  MTR_BUTTON2 = 105,
  MTR_BUTTON3 = 106,
};

// Shows the message and answers the result; Enter gives the default one.
SLONG guiMessageText(const CString &strTitle, const CString &strMessage, SLONG slKind, SLONG slDefaultResult,
                     IDENT idIcon, const char *strCaption1, const char *strCaption2, const char *strCaption3);

// The dialog behind guiMessageText; kept visible for the tests of its
// layout.
class CMessageTextDlg : public CDialog {
public:
  SLONG mtd_slResult = MTR_CANCEL;
  SLONG mtd_slKind;
  SLONG mtd_slDefaultResult;  // what Enter gives, normalised for the kind
  IDENT mtd_idIcon;           // empty: no icon
  CString mtd_strTitle;
  CString mtd_strMessage;
  const char *mtd_astrCaptions[3];  // the caller's, for the dialog's life

  CMessageTextDlg(const CString &strTitle, const CString &strMessage, SLONG slKind, SLONG slDefaultResult, IDENT idIcon,
                  const char *strCaption1, const char *strCaption2, const char *strCaption3);
  ~CMessageTextDlg(void) override;

  BOOL BuildContents(void) override;
  BOOL OnAccept(void) override;

  // The client size the texts, the icon and the buttons need.
  Vector2l GetClientSize(void);
  ULONG OnButton1(CGuiObject *pgo);
  ULONG OnButton2(CGuiObject *pgo);
  ULONG OnButton3(CGuiObject *pgo);

private:
  ULONG ButtonPressed(INDEX iButton);
};
