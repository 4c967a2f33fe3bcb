/*
 * Shows a message with an optional icon and up to three buttons in a modal dialog and returns a
 * result code. guiMessageText creates the dialog and its host, sizes and centres it, runs it and
 * returns mtd_slResult. ComputeLayout works from the dialog's fields alone and serves both the
 * host size and the placing of the controls, so those fields must not change between the two. A
 * button reaches ButtonPressed and an accept reaches OnAccept; both pass their code through
 * MapResult, which puts it in the terms of the dialog's kind.
 */
#include "gui/dialogs/common/message_text.h"

#include <algorithm>

#include "core/errors/code_guard.h"
#include "core/objects/ptr.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/text/edit_control.h"
#include "gui/controls/basic/image_control.h"
#include "gui/core/nodes/layout_helpers.h"
#include "gui/core/nodes/node_coords.h"
#include "gui/core/drawing/text_measure.h"
#include "gui/dialogs/common/tool_dialogs.h"

namespace {
IDENT TextFont(void) { return Id("Font.Default_Normal"); }

// Whole pixels of a layout value, truncated toward zero.
SLONG Pix(FLOAT f) { return SLONG(f); }

Box2l PixBox(FLOAT fX0, FLOAT fY0, FLOAT fX1, FLOAT fY1) { return {Pix(fX0), Pix(fY0), Pix(fX1), Pix(fY1)}; }

// The count bounds the loops that measure, place and create the buttons, so a new kind needs an
// entry here as well as its captions and result mapping. An unknown kind gets no buttons.
INDEX ButtonCount(SLONG slKind) {
  switch (slKind) {
    case MTK_OK:
    case MTK_CUSTOM1: return 1;
    case MTK_OKCANCEL:
    case MTK_YESNO:
    case MTK_CUSTOM2: return 2;
    case MTK_YESNOCANCEL:
    case MTK_CUSTOM3: return 3;
    default: return 0;
  }
}

// The caption of a button (0 to 2); null: an empty caption.
const char *ButtonCaption(const CMessageTextDlg &mtd, INDEX iButton) {
  // The two-button kinds share these tables with other kinds, and ButtonCount keeps them from
  // reaching the third entry: MTK_YESNO stops before "Cancel".
  static const char *const astrOkCancel[] = {"OK", "Cancel", nullptr};
  static const char *const astrYesNo[] = {"&Yes", "&No", "Cancel"};
  switch (mtd.mtd_slKind) {
    case MTK_OK:
    case MTK_OKCANCEL: return astrOkCancel[iButton];
    case MTK_YESNO:
    case MTK_YESNOCANCEL: return astrYesNo[iButton];
    // The custom kinds use the caller's captions, any of which may be null; both users of this
    // function handle that.
    default: return mtd.mtd_astrCaptions[iButton];
  }
}

// A pressed button's result in the terms of the kind.
SLONG MapResult(SLONG slKind, SLONG slResult) {
  // "Yes" is reported as MTR_OK, not as a code of its own. Codes that are not listed for the kind
  // pass through unchanged, which lets OnAccept send in a default such as MTR_CANCEL. The custom
  // kinds keep the plain button codes.
  switch (slKind) {
    case MTK_OK: return MTR_OK;
    case MTK_OKCANCEL:
      if (slResult == MTR_BUTTON1) return MTR_OK;
      if (slResult == MTR_BUTTON2) return MTR_CANCEL;
      return slResult;
    case MTK_YESNO:
      if (slResult == MTR_BUTTON1) return MTR_OK;
      if (slResult == MTR_BUTTON2) return MTR_NO;
      return slResult;
    case MTK_YESNOCANCEL:
      if (slResult == MTR_BUTTON1) return MTR_OK;
      if (slResult == MTR_BUTTON2) return MTR_NO;
      if (slResult == MTR_BUTTON3) return MTR_CANCEL;
      return slResult;
    default: return slResult;
  }
}

// Called once from the constructor, so OnAccept can use the stored default as it is. In an
// OK/Cancel dialog, for example, MTR_NO is replaced by MTR_OK. The range tests depend on the
// numeric order of the MTR_ codes.
SLONG NormalisedDefault(SLONG slKind, SLONG slDefault) {
  switch (slKind) {
    case MTK_OK: return MTR_OK;
    case MTK_OKCANCEL: return slDefault == MTR_OK || slDefault == MTR_CANCEL ? slDefault : MTR_OK;
    case MTK_YESNO: return slDefault;
    case MTK_YESNOCANCEL: return slDefault >= MTR_OK && slDefault <= MTR_CANCEL ? slDefault : MTR_OK;
    case MTK_CUSTOM1:
    case MTK_CUSTOM2:
    case MTK_CUSTOM3: return slDefault >= MTR_BUTTON1 && slDefault <= MTR_BUTTON3 ? slDefault : MTR_BUTTON1;
    default: return slDefault;
  }
}

// The boxes of the dialog's controls in the host's client space.
struct MessageLayout {
  INDEX ml_ctButtons = 0;
  Vector2l ml_vClient = {0, 0};
  Box2l ml_boxIcon = {0, 0, 0, 0};
  Box2l ml_boxText = {0, 0, 0, 0};
  // Only the first ml_ctButtons boxes are filled in; the others stay zero.
  Box2l ml_aboxButtons[3] = {};
};

MessageLayout ComputeLayout(const CMessageTextDlg &mtd) {
  MessageLayout ml;
  const IDENT idFont = TextFont();
  const Vector2l vTitle = guiGetTextExtent(mtd.mtd_strTitle.Text(), idFont);
  const Vector2l vMessage = guiGetTextExtent(mtd.mtd_strMessage.Text(), idFont);
  const FLOAT fMW = FLOAT(vMessage.x) + 16.0f;
  const FLOAT fMH = FLOAT(vMessage.y) + 8.0f;
  FLOAT fIW = 0.0f, fIH = 0.0f, fGap = 0.0f;
  if (mtd.mtd_idIcon != IDENT()) {
    const Vector2l vIcon = guiGetIconSize(mtd.mtd_idIcon);
    fIW = FLOAT(vIcon.x);
    fIH = FLOAT(vIcon.y);
    // The gap stands between icon and text, and without an icon it is zero so that the text moves
    // to the left margin.
    fGap = 32.0f;
  }
  // The margins are 32 on both sides. A message 200 wide takes 216; with an icon of 32 that makes
  // 32 + 32 + 32 + 216 + 32 = 344, with the text from 96 to 312.
  FLOAT fW = std::max(FLOAT(vTitle.x), fGap + fIW + 32.0f + fMW + 32.0f);
  const FLOAT fH = std::max(fIH, fMH);

  const INDEX n = ButtonCount(mtd.mtd_slKind);
  ml.ml_ctButtons = n;
  FLOAT fBW = 80.0f;
  for (INDEX i = 0; i < n; i++) {
    const char *strCaption = ButtonCaption(mtd, i);
    const FLOAT fCaption = strCaption != nullptr ? FLOAT(guiGetTextWidth(strCaption, idFont)) : 0.0f;
    // All buttons share one width, that of the widest caption plus 32, and at least 80.
    fBW = std::max(fBW, fCaption + 32.0f);
  }
  // The separate case keeps the width of one button for a kind without buttons, where the general
  // formula would give -16.
  const FLOAT fRow = n <= 1 ? fBW : FLOAT(n) * fBW + 16.0f * FLOAT(n - 1);
  fW = std::max(std::max(fW, fRow + 64.0f), 192.0f);
  // The 52 are the 20 between content and buttons counted from fH, the button height of 22 and 10
  // below. Content 32 high gives a client of 84 with the buttons from 52 to 74.
  ml.ml_vClient = Vector2l(Pix(fW), Pix(fH + 52.0f));

  ml.ml_boxIcon = PixBox(32.0f, 10.0f, 32.0f + fIW, 10.0f + fIH);
  const FLOAT fX = fGap + 32.0f + fIW;
  ml.ml_boxText = PixBox(fX, 10.0f, fX + fMW, 10.0f + fMH);

  const FLOAT fY = fH + 20.0f;
  // Halving the truncated width as an integer puts the centre on a whole pixel: 281 gives 140.
  const FLOAT fCX = FLOAT(Pix(fW) / 2);
  const FLOAT fHW = fBW / 2.0f;
  // Starting in the middle is already right for a single button and for the second of three.
  FLOAT afCentres[3] = {fCX, fCX, fCX};
  if (n == 2) {
    afCentres[0] = fCX - 8.0f - fHW;
    afCentres[1] = fCX + 8.0f + fHW;
  } else if (n == 3) {
    // Neighbouring buttons are 16 pixels apart. Three of 80 in a client 336 wide have their
    // centres at 72, 168 and 264, which leaves 32 free at both ends.
    afCentres[0] = fCX - fBW - 16.0f;
    afCentres[2] = fCX + fBW + 16.0f;
  }
  for (INDEX i = 0; i < n; i++) {
    ml.ml_aboxButtons[i] = PixBox(afCentres[i] - fHW, fY, afCentres[i] + fHW, fY + 22.0f);
  }
  return ml;
}
}  // namespace

CMessageTextDlg::CMessageTextDlg(const CString &strTitle, const CString &strMessage, SLONG slKind,
                                 SLONG slDefaultResult, IDENT idIcon, const char *strCaption1, const char *strCaption2,
                                 const char *strCaption3)
    : mtd_slKind(slKind),
      mtd_slDefaultResult(NormalisedDefault(slKind, slDefaultResult)),
      mtd_idIcon(idIcon),
      mtd_strTitle(strTitle),
      mtd_strMessage(strMessage),
      mtd_astrCaptions{strCaption1, strCaption2, strCaption3} {}

CMessageTextDlg::~CMessageTextDlg(void) {}

// Repeats the computation BuildContents makes, so the client area fits the boxes already placed.
Vector2l CMessageTextDlg::GetClientSize(void) { return ComputeLayout(*this).ml_vClient; }

BOOL CMessageTextDlg::BuildContents(void) {
  CGuiNode *pgnHost = GetHostNode();
  if (CODEGUARD_FAILS(pgnHost != nullptr)) return FALSE;
  const MessageLayout ml = ComputeLayout(*this);
  if (mtd_idIcon != IDENT()) {
    IImageControl *pici = guiCreateImageControl(pgnHost, CGNodeRect::FromBox(ml.ml_boxIcon), IDENT());
    if (pici != nullptr) IImageControl::SetImage(pici, mtd_idIcon);
  }
  // The message sits in a read-only edit box; if that cannot be created, the dialog still gets its
  // buttons.
  CBaseControl *pbcText = CreateNode(Id("Control.TextBox_Naked"), ml.ml_boxText, IDENT());
  if (pbcText != nullptr) {
    guiSetEditText(pbcText, mtd_strMessage);
    guiSetEditReadOnly(pbcText, TRUE);
  }
  // Indexed by the button's position from the left, so the order must follow that of the captions.
  static const DialogEventCallback apfButtons[3] = {
      static_cast<DialogEventCallback>(&CMessageTextDlg::OnButton1),
      static_cast<DialogEventCallback>(&CMessageTextDlg::OnButton2),
      static_cast<DialogEventCallback>(&CMessageTextDlg::OnButton3),
  };
  for (INDEX i = 0; i < ml.ml_ctButtons; i++) {
    const char *strCaption = ButtonCaption(*this, i);
    CreateControl("Control.Button", "", ml.ml_aboxButtons[i], strCaption != nullptr ? strCaption : "", "Execute event",
                  apfButtons[i]);
  }
  return TRUE;
}

ULONG CMessageTextDlg::ButtonPressed(INDEX iButton) {
  // iButton counts from 1, so the first button gives MTR_OK + 3, which MapResult compares with
  // MTR_BUTTON1. The sum relies on the three button codes being consecutive.
  mtd_slResult = MapResult(mtd_slKind, MTR_OK + 2 + iButton);
  DestroyHost();
  return 1;
}

ULONG CMessageTextDlg::OnButton1(CGuiObject *) { return ButtonPressed(1); }
ULONG CMessageTextDlg::OnButton2(CGuiObject *) { return ButtonPressed(2); }
ULONG CMessageTextDlg::OnButton3(CGuiObject *) { return ButtonPressed(3); }

// No button was pressed here, so the default chosen at construction supplies the result.
BOOL CMessageTextDlg::OnAccept(void) {
  mtd_slResult = MapResult(mtd_slKind, mtd_slDefaultResult);
  return TRUE;
}

SLONG guiMessageText(const CString &strTitle, const CString &strMessage, SLONG slKind, SLONG slDefaultResult,
                     IDENT idIcon, const char *strCaption1, const char *strCaption2, const char *strCaption3) {
  // Not a metadata class: the heap books it under the dialog base.
  Ptr<CMessageTextDlg> pmtd(new (mdGetType<CDialog>()) CMessageTextDlg(strTitle, strMessage, slKind, slDefaultResult,
                                                                       idIcon, strCaption1, strCaption2, strCaption3));
  if (pmtd->CreateHost(Box2l(0, 0, 0, 0), strTitle.Text(), IDENT(), GUI_TOOL_HOST_STYLE, Id("Panel.Base"), nullptr) ==
      nullptr) {
    // Without a host nothing was shown, and the answer is the value the result field already
    // holds.
    return pmtd->mtd_slResult;
  }
  // The host was made without size, so its scroll bars showed; a second
  // pass measures the decorations at the size the contents need.
  const Vector2l vClient = pmtd->GetClientSize();
  pmtd->SetHostClientSize(vClient.x, vClient.y);
  pmtd->SetHostClientSize(vClient.x, vClient.y);
  const Box2l boxHost = pmtd->GetHostBox();
  // The size comes from the host's own box, which includes the decorations, and only the position
  // changes here.
  pmtd->SetHostBox(guiCenterRect(boxHost.x1 - boxHost.x0, boxHost.y1 - boxHost.y0, nullptr));
  pmtd->ActivateHost();
  pmtd->DoModal();
  return pmtd->mtd_slResult;
}
