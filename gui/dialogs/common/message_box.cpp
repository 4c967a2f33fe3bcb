/*
 * Builds and runs a modal box with a text, an optional icon and a row of buttons, and reports
 * which button was chosen. guiMessageBoxF turns flags into captions and indices and calls
 * guiMessageBox, which fills a CMessageBoxDlg, hosts it in the main window and runs it. The
 * dialog's fields must be filled before the host is created, because BuildContents makes and
 * measures the controls from them. A pressed button, an accept and a reject all write mbd_iResult,
 * the one value read after the modal run; guiMessageBoxF then maps that index back to a flag.
 */
#include "gui/dialogs/common/message_box.h"

#include <algorithm>
#include <cmath>

#include "core/errors/code_guard.h"
#include "core/format/translate.h"
#include "core/ident/ident_text.h"
#include "core/meta/types/declare.h"
#include "core/objects/ptr.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/commands/command_augment.h"
#include "gui/augments/decorators/holder_decorator.h"
#include "gui/augments/panels/plain_node.h"
#include "gui/augments/layout/size_hint_augment.h"
#include "gui/augments/panels/work_panel.h"
#include "gui/controls/basic/button_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/basic/holder_control.h"
#include "gui/controls/basic/image_control.h"
#include "gui/controls/basic/label_control.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/layout_helpers.h"
#include "gui/core/nodes/node_coords.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/type_registry.h"

namespace {
// Serves both as the size hint of each button and in the width BuildContents reserves for the row,
// so the two stay in step.
constexpr PIX BUTTON_WIDTH = 78;
// Only the starting width of the icon column; BuildContents replaces it with the measured icon
// width.
constexpr PIX ICON_COLUMN = 32;
// The minimum applies to the client area before the frame is added, and a smaller main window
// still overrides it.
constexpr PIX MIN_CLIENT_WIDTH = 260;
constexpr PIX MIN_CLIENT_HEIGHT = 85;
constexpr ULONG MESSAGE_BOX_STYLES = DHS_PANEL_BORDER | DHS_FIXED_SIZE | DHS_TITLE_BAR | DHS_SCROLL | DHS_MODAL |
                                     DHS_PERSISTENT_PLACEMENT | DHS_FULL_SCREEN;

// A button's own execution (a click, its accelerator, Space while focused)
// chooses its index.
ULONG OnButtonExecuted(void *pv, CGuiObject *) {
  // The pointer is the dialog that BuildContents passed when it subscribed this handler.
  CMessageBoxDlg *pmbd = static_cast<CMessageBoxDlg *>(pv);
  const INDEX iButton = guiGetArgumentIndex(0);
  // When the argument is bad the handler leaves the result as it is and the box open.
  if (CODEGUARD_FAILS(guiArgumentsOk() && pmbd != nullptr)) return FALSE;
  pmbd->mbd_iResult = iButton;
  pmbd->RequestClose();
  return TRUE;
}

// A plain node in the button row taking an equal share of what the buttons
// leave, so that the buttons sit in the middle.
void AddRowSpacer(CGuiNode *pgnRow) {
  const CGNodeRect rc(CGNCComposed(), CGNCFixed(0), CGNCComposed(), CGNCGlued(0));
  CGuiNode *pgn = guiGetNode(guiCreatePlainNode(pgnRow, rc, IDENT()));
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  // One spacer stands before the buttons and one after them, both with weight 1, so 140 spare
  // pixels become 70 on either side.
  ISizeHintAugment::SetWeighted(guiAddSizeHintAugment(pgn, 0), 1.0f);
}

// The node the box is centred in and must fit: the main window's panel,
// else the root.
CGuiNode *MainWindowNode(void) {
  CGuiNode *pgn = guiGetMainWorkPanel();
  return pgn != nullptr ? pgn : guiGetRootNode();
}

// A box of the size centred in the main window, in the client space of the
// host's parent. The main panel's own box is in the desktop's space, where a
// window centred on the desktop lies far from the origin, while a child of
// the panel is placed from the panel's visible client origin: centred there,
// the box is inside the window wherever the window stands.
Box2l CentredBox(PIX pixWidth, PIX pixHeight, CGuiNode *pgnParent) {
  // Without a panel as parent there is no client offset to add, so the general centring is used.
  if (pgnParent == nullptr || pgnParent == guiGetRootNode()) return guiCenterRect(pixWidth, pixHeight, nullptr);
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, pgnParent);
  Vector2l vOffset;
  guiGetNodePhysicalOffset(vOffset, pgnParent);
  const PIX pixClientWidth = boxClient.x1 - boxClient.x0;
  const PIX pixClientHeight = boxClient.y1 - boxClient.y0;
  // The same margin is taken off both sides, so an odd remainder widens the box by one pixel: a
  // width of 300 in a client of 801 gives a margin of 250 and a box of 301. The floor keeps this
  // true for a box larger than the client, where the margin is negative.
  const PIX pixDX = PIX(std::floor((DOUBLE(pixClientWidth) - pixWidth) * 0.5));
  const PIX pixDY = PIX(std::floor((DOUBLE(pixClientHeight) - pixHeight) * 0.5));
  return Box2l(vOffset.x + pixDX, vOffset.y + pixDY, vOffset.x + pixClientWidth - pixDX,
               vOffset.y + pixClientHeight - pixDY);
}

Vector2l ClientSize(CGuiNode *pgn) {
  Box2l box;
  guiGetNodeClientBox(box, pgn);
  return Vector2l(box.x1 - box.x0, box.y1 - box.y0);
}

// A null node answers (-1, -1), which BuildContents raises to zero for the icon.
Vector2l DesiredSize(CGuiNode *pgn) {
  Vector2l v(-1, -1);
  if (pgn != nullptr) pgn->GetDesiredSize(v);
  return v;
}
}  // namespace

CMessageBoxDlg::CMessageBoxDlg(void) { mbd_astrButtons.SetGrowStep(16); }

// Ends the box without a button having been executed, so the default index is stored here in the
// field that OnButtonExecuted would have written.
BOOL CMessageBoxDlg::OnAccept(void) {
  mbd_iResult = mbd_iDefault;
  return TRUE;
}

// The counterpart of OnAccept for Escape and closing: the escape index becomes the result.
BOOL CMessageBoxDlg::OnReject(void) {
  mbd_iResult = mbd_iEscape;
  return TRUE;
}

BOOL CMessageBoxDlg::BuildContents(void) {
  CGuiNode *pgnHost = GetHostNode();
  // A box without buttons is not built, which is how an unknown set from guiMessageBoxF ends.
  if (CODEGUARD_FAILS(pgnHost != nullptr && mbd_astrButtons.Count() > 0)) return FALSE;

  // The row is made before the label because the label's bottom edge is tied to the row's top. It
  // is a strip 22 pixels high that ends 10 above the bottom: in a client 85 high it runs from 53
  // to 75, and the label from 10 to 43.
  CGuiNode *pgnRow = guiGetNode(
      guiCreateHolderControl(pgnHost, CGNodeRect(CGNCFixed(0), CGNCGlued(32), CGNCGlued(0), CGNCGlued(10)), IDENT()));
  if (CODEGUARD_FAILS(pgnRow != nullptr)) return FALSE;

  CGuiNode *pgnLabel = guiGetNode(guiCreateLabelControl(
      pgnHost, CGNodeRect(CGNCFixed(10), CGNCFixed(10), CGNCGlued(10), CGNCTarget(pgnRow, GNS_TOP, -10)), IDENT()));
  if (CODEGUARD_FAILS(pgnLabel != nullptr)) return FALSE;
  ICaptionAugment *pca = guiGetCaptionAugment(pgnLabel);
  ICaptionAugment::SetMultiLine(pca, TRUE);
  ICaptionAugment::SetEllipsis(pca, TRUE);
  ICaptionAugment::SetAlign(pca, CGNodeAlign{GNAH_CENTER, GNAV_CENTER});
  ICaptionAugment::SetMargin(pca, Box2l(10, 10, 10, 10));
  ICaptionAugment::SetCaption(pca, mbd_strText.Text());

  IHolderDecorator *phdIcon = guiCreateHolderDecorator(pgnLabel, GNS_LEFT, ICON_COLUMN, IDENT());
  // The image spans 16 pixels above and below the middle of its column, so it stays vertically
  // centred whatever height the label gets.
  IImageControl *pici = guiCreateImageControl(
      guiGetNode(phdIcon),
      CGNodeRect(CGNCFixed(0), CGNCRatio(0.5f, -16, GNCM_LOGICAL), CGNCGlued(0), CGNCRatio(0.5f, 16, GNCM_LOGICAL)),
      IDENT());
  if (pici != nullptr) IImageControl::SetImage(pici, mbd_idIcon);
  CGuiNode *pgnImage = guiGetNode(pici);

  AddRowSpacer(pgnRow);
  const CGNodeRect rcButton(CGNCComposed(2), CGNCFixed(0), CGNCComposed(2), CGNCGlued(0));
  for (INDEX i = 0; i < mbd_astrButtons.Count(); i++) {
    CGuiNode *pgnButton = guiCreateControlImpl(pgnRow, Id("Control.Button"), rcButton, IDENT());
    // A button that could not be made is skipped, and the others keep their indices since each
    // carries its own i.
    if (CODEGUARD_FAILS(pgnButton != nullptr)) continue;
    guiSetControlCaption(guiAsControl(pgnButton), mbd_astrButtons[i]);
    guiAddSizeHintAugment(pgnButton, BUTTON_WIDTH);
    ICommandAugment *pcmd = guiGetCommandAugment(pgnButton);
    // The control may already come with a command; a second one is added only when there is none.
    if (pcmd == nullptr) pcmd = guiAddCommandAugment(pgnButton);
    CCmdArgHolder cah = CCmdArgHolder::FromIndex(i);
    // The message goes to the host, where the single subscription below receives it for the whole
    // row; the index argument tells the buttons apart.
    ICommandAugment::SetMessage(pcmd, Id("Message.MBButtonExecuted"), cah.cah_pcalList, pgnHost);
    // A default of -1, or one past the last button, matches no button, and the focus is not set
    // here.
    if (i == mbd_iDefault) guiSetFocusedControl(pgnButton);
  }
  AddRowSpacer(pgnRow);

  guiSubscribeEvent(pgnHost, Id("Message.MBButtonExecuted"), this, &OnButtonExecuted, "Desc.MessageBox");

  const Vector2l vIcon = DesiredSize(pgnImage);
  const PIX pixIconWidth = std::max<PIX>(vIcon.x, 0);
  const PIX pixIconHeight = std::max<PIX>(vIcon.y, 0);
  const Vector2l vText = DesiredSize(pgnLabel);
  // The column shrinks or grows to the real icon, and closes entirely when the measured width is
  // zero.
  IHolderDecorator::SetSize(phdIcon, pixIconWidth);
  const PIX pixButtons = mbd_astrButtons.Count() * BUTTON_WIDTH + 90;
  // The 20 are the label's side distances of 10 each. Three buttons need 324 + 20 = 344 pixels; a
  // single one needs 188 and is raised to the minimum of 260.
  const PIX pixClientWidth = std::max(std::max(pixButtons, pixIconWidth + vText.x) + 20, MIN_CLIENT_WIDTH);
  // The 52 are the 10 above the label, the 10 between label and row, and the 32 from the row's top
  // to the bottom edge. A text 20 high beside an icon of 32 gives 84, raised to 85.
  const PIX pixClientHeight = std::max(std::max(vText.y, pixIconHeight) + 52, MIN_CLIENT_HEIGHT);
  Box2l boxAbsolute, boxClient;
  guiGetNodeAbsoluteBox(boxAbsolute, pgnHost);
  guiGetNodeClientBox(boxClient, pgnHost);
  // The difference between the host's absolute and client boxes is its frame, added so that the
  // client area gets the computed size: boxes 106 and 100 wide turn 260 into 266.
  PIX pixWidth = pixClientWidth + (boxAbsolute.x1 - boxAbsolute.x0) - (boxClient.x1 - boxClient.x0);
  PIX pixHeight = pixClientHeight + (boxAbsolute.y1 - boxAbsolute.y0) - (boxClient.y1 - boxClient.y0);
  // A box never reaches past the main window: a longer text is cut by the
  // label's ellipsis instead.
  CGuiNode *pgnMain = MainWindowNode();
  if (pgnMain != nullptr) {
    const Vector2l vMain = ClientSize(pgnMain);
    pixWidth = std::min(pixWidth, vMain.x);
    pixHeight = std::min(pixHeight, vMain.y);
  }
  SetHostBox(CentredBox(pixWidth, pixHeight, guiGetNodeParent(pgnHost)));
  return TRUE;
}

INDEX guiMessageBox(const char *strCaption, const char *strText, IDENT idIcon,
                    const CStaticStackArray<CString> &astrButtons, INDEX iDefault, INDEX iEscape) {
  const CString strTitle = strCaption != nullptr && strCaption[0] != 0 ? CString(strCaption) : guiGetApplicationTitle();
  Ptr<CMessageBoxDlg> pmbd(new (mdGetType<CMessageBoxDlg>()) CMessageBoxDlg);
  pmbd->mbd_idIcon = idIcon;
  // A null text shows as an empty one.
  pmbd->mbd_strText = strText != nullptr ? strText : "";
  for (INDEX i = 0; i < astrButtons.Count(); i++) pmbd->mbd_astrButtons.Push(astrButtons[i]);
  pmbd->mbd_iDefault = iDefault;
  pmbd->mbd_iEscape = iEscape;
  // Inside the main window, clipped by it, rather than a system window of
  // its own that could land behind or beside it.
  CGuiNode *pgnParent = MainWindowNode();
  // A provisional size that BuildContents replaces once the controls are measured.
  const Box2l box = CentredBox(100, 100, pgnParent);
  if (pmbd->CreateHost(box, strTitle.Text(), IDENT(), MESSAGE_BOX_STYLES, Id("Panel.Base"), pgnParent) == nullptr) {
    // A box nobody saw was dismissed: it never answers a button.
    return iEscape;
  }
  pmbd->ActivateHost();
  pmbd->DoModal();
  return pmbd->mbd_iResult;
}

namespace {
// One row of the table of button sets. The slots past bs_ctButtons only fill the arrays and are
// not read, as the loops and the result check in guiMessageBoxF stop at the count.
struct ButtonSet {
  ULONG bs_ulSet;
  const char *bs_astrTexts[3];
  MessageBoxFlags bs_ambfButtons[3];  // the flag of each button, in order
  INDEX bs_ctButtons;
};

// clang-format off
const ButtonSet abs_Sets[] = {
  {MBF_YESNOCANCEL, {"ZODUDovuvaDuz.ButtonYes=&Yes", "ZODUDovuvaDuz.ButtonNo=&No", "ZODUDovuvaDuz.ButtonCancel=&Cancel"},
                    {MBF_YES, MBF_NO, MBF_CANCEL}, 3},
  {MBF_YESNO,       {"ZODUDovuvaDuz.ButtonYes=&Yes", "ZODUDovuvaDuz.ButtonNo=&No", nullptr},
                    {MBF_YES, MBF_NO, MBF_CANCEL}, 2},
  {MBF_OKCANCEL,    {"ZODUDovuvaDuz.ButtonOk=&Ok", "ZODUDovuvaDuz.ButtonCancel=&Cancel", nullptr},
                    {MBF_OK, MBF_CANCEL, MBF_CANCEL}, 2},
  {MBF_OK,          {"ZODUDovuvaDuz.ButtonOk=&Ok", nullptr, nullptr},
                    {MBF_OK, MBF_CANCEL, MBF_CANCEL}, 1},
};
// clang-format on

IDENT IconOfFlags(ULONG ulFlags) {
  // When several icon flags are set the first test wins, so information goes before stop, warning
  // and question. Without an icon flag the empty identifier is returned.
  if (ulFlags & MBF_INFO_IMG) return Id("Icon.Info");
  if (ulFlags & MBF_STOP_IMG) return Id("Icon.Stop");
  if (ulFlags & MBF_WARNING_IMG) return Id("Icon.Warning");
  if (ulFlags & MBF_QUESTION_IMG) return Id("Icon.Question");
  return IDENT();
}
}  // namespace

MessageBoxFlags guiMessageBoxF(const char *strCaption, const char *strText, ULONG ulFlags, ULONG ulDefault) {
  // The low four bits name the set and the higher ones the icon: 0x10C is MBF_YESNO with the
  // question icon.
  const ULONG ulSet = ulFlags & 0xF;
  const ButtonSet *pbs = nullptr;
  for (const ButtonSet &bs : abs_Sets) {
    if (bs.bs_ulSet == ulSet) pbs = &bs;
  }
  CStaticStackArray<CString> astrButtons;
  // For an unknown set, such as MBF_YES alone, both indices stay -1 and the button list stays
  // empty.
  INDEX iDefault = -1;
  INDEX iEscape = -1;
  if (pbs != nullptr) {
    for (INDEX i = 0; i < pbs->bs_ctButtons; i++) astrButtons.Push(CString(strTranslate(pbs->bs_astrTexts[i])));
    // The first button whose flag the default names, in the set's order.
    iDefault = 0;
    // Walking backwards lets the lowest matching index win: MBF_YES | MBF_CANCEL in the
    // three-button set first gives 2, then 0. If no flag matches, the first button remains the
    // default.
    for (INDEX i = pbs->bs_ctButtons - 1; i >= 0; i--) {
      if (ulDefault & pbs->bs_ambfButtons[i]) iDefault = i;
    }
    if (pbs->bs_ulSet == MBF_OK) iDefault = 0;
    // Escape therefore answers No in a Yes/No box, and OK in a box that has only that button.
    iEscape = pbs->bs_ctButtons - 1;
  }
  const INDEX iChosen = guiMessageBox(strCaption, strText, IconOfFlags(ulFlags), astrButtons, iDefault, iEscape);
  // The range test protects the table lookup from an index of -1 or beyond the set.
  if (pbs == nullptr || iChosen < 0 || iChosen >= pbs->bs_ctButtons) return MBF_CANCEL;
  return pbs->bs_ambfButtons[iChosen];
}

// Describes the flags and the dialog's fields to the metadata system; the button list is not among
// the described members.
MD_DECLARATIONS(DovuvaDuz) {
  MD_ENUM(MessageBoxFlags, 1)
    MD_VALUE(MBF_OK, "MBF_OK")
    MD_VALUE(MBF_CANCEL, "MBF_CANCEL")
    MD_VALUE(MBF_OKCANCEL, "MBF_OKCANCEL")
    MD_VALUE(MBF_YES, "MBF_YES")
    MD_VALUE(MBF_NO, "MBF_NO")
    MD_VALUE(MBF_YESNO, "MBF_YESNO")
    MD_VALUE(MBF_YESNOCANCEL, "MBF_YESNOCANCEL")
    MD_VALUE(MBF_INFO_IMG, "MBF_INFO_IMG")
    MD_VALUE(MBF_STOP_IMG, "MBF_STOP_IMG")
    MD_VALUE(MBF_WARNING_IMG, "MBF_WARNING_IMG")
    MD_VALUE(MBF_QUESTION_IMG, "MBF_QUESTION_IMG")
  MD_END_ENUM()
  MD_CLASS(CMessageBoxDlg, CDialog, 1)
    MD_MEMBER(IDENT, mbd_idIcon, 1, 0)
    MD_MEMBER(CString, mbd_strText, 2, 0)
    MD_MEMBER(INDEX, mbd_iResult, 3, 0)
    MD_MEMBER(INDEX, mbd_iEscape, 4, 0)
    MD_MEMBER(INDEX, mbd_iDefault, 5, 0)
  MD_END_CLASS()
}
