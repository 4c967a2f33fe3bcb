/*
 * Keeps editable text as a flat run of UTF-16 units, with the cursor and the selection as indices
 * into it, and converts to and from UTF-8 at the edges. Lines are not stored: BreakLines derives
 * them from the text each time, and caret placement, hit testing, sizing and painting all build on
 * its result. Typing and deleting go through InsertText and DeleteText, which refuse in a
 * read-only box, mark the layout stale and fire the text changed event. Their callers then place
 * the cursor and clear the selection, in that order.
 */
#include "gui/controls/text/edit_control.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/text/char_class.h"
#include "core/text/utf8.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/augments/decorators/holder_decorator.h"
#include "gui/augments/activation/keyboard_focus_augment.h"
#include "gui/augments/state/locker_augment.h"
#include "gui/augments/decorators/scroll_decorator.h"
#include "gui/augments/state/selection_augment.h"
#include "gui/augments/activation/tab_stop_augment.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/basic/label_control.h"
#include "gui/controls/basic/value_change_delta.h"
#include "gui/core/input/captures.h"
#include "gui/core/input/command_router.h"
#include "gui/core/drawing/cursor_augment.h"
#include "gui/core/drawing/glyph_cells.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/drawing/gui_fonts.h"
#include "gui/core/input/gui_input.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_services.h"
#include "gui/core/input/shortcut_text.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/font.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/text.h"
#include "platform/window/keyboard_state.h"

namespace {
constexpr COLOR COL_SELECTION_BACK = 0xFFBFBFBF;
constexpr COLOR COL_SELECTED_TEXT = 0xFFFF0000;
constexpr COLOR COL_DISABLED_TEXT = 0xFF7F7F7F;
// The last unit the character table classifies.
constexpr WCHAR LAST_TABLE_UNIT = 1295;

struct EditIdents {
  IDENT ei_idCursorTimer = IDENT::FromText("Cursor timer");
  IDENT ei_idTextChanged = IDENT::FromText("Text changed event");
  IDENT ei_idFocusGroup = IDENT::FromText("ActivationGroup.FocusedControl");
  IDENT ei_idHandler = IDENT::FromText("CommandHandler.EditControl");
  IDENT ei_idLabelHolder = IDENT::FromText("@@ Text control label holder decorator @@");
  IDENT ei_idLabel = IDENT::FromText("@@ Text control label @@");
  IDENT ei_idBorder = IDENT::FromText("Border.M3D_In");
  IDENT ei_idThinBorder = IDENT::FromText("Border.Thin_3D");
};
// The idents are made on the first call and not during static initialization, so they do not
// depend on the order in which other files' statics are set up.
const EditIdents &Idents(void) {
  static const EditIdents ei;
  return ei;
}

// What each of the ten control types (after "_VC" is taken off) adds.
enum EditDecoration : SLONG {
  ED_BORDER = 1,
  ED_THIN_BORDER = 2,
  ED_SCROLL = 4,
  ED_LABEL = 8,
};
// Unused places in the order array are 0, which matches no case in BuildStyle's switch and so adds
// nothing. The order decides the nesting: the labelled single-line box adds its label before the
// border, the labelled multi-line one after it.
struct EditStyle {
  const char *es_strType;
  // The decorations in the order they are added.
  EditDecoration es_aedOrder[3];
  BOOL es_bSingleLine;
  BOOL es_bTrimSpaces;
  BOOL es_bNoBackground;
};
const EditStyle *FindStyle(const char *strType) {
  // clang-format off
  static const EditStyle aes[] = {
      {"Control.TextBox",            {ED_BORDER, ED_SCROLL, EditDecoration(0)}, FALSE, FALSE, FALSE},
      {"Control.TextBox_Labeled",    {ED_BORDER, ED_LABEL, ED_SCROLL},          FALSE, FALSE, FALSE},
      {"Control.TextBox_SL",         {ED_BORDER, EditDecoration(0)},            TRUE,  FALSE, FALSE},
      {"Control.TextBox_Labeled_SL", {ED_LABEL, ED_BORDER, EditDecoration(0)},  TRUE,  TRUE,  FALSE},
      {"Control.TextBox_Thin_SL",    {ED_THIN_BORDER, EditDecoration(0)},       TRUE,  TRUE,  TRUE},
      {"Control.TextBox_Naked",      {ED_SCROLL, EditDecoration(0)},            FALSE, FALSE, TRUE},
      {"Control.TextBox_Naked_SL",   {EditDecoration(0)},                       TRUE,  TRUE,  TRUE},
  };
  // clang-format on
  for (const EditStyle &es : aes) {
    if (strcmp(es.es_strType, strType) == 0) return &es;
  }
  // BuildStyle then adds no decorations and leaves the control's flags alone, but still gives it
  // focus, selection and commands.
  return nullptr;
}

// Whether a typed unit goes into the text: a character of its own that is
// seen, not a control or an invisible mark. Past the character table every
// such character is taken, so that a name typed in any script is kept whole.
BOOL IsTypedCharacter(WCHAR wc) {
  if (wc <= LAST_TABLE_UNIT) return strIsWideGraphic(wc);
  // Half a pair is no character of its own; TypedCharacterUnits handles whole pairs before it gets
  // here.
  if (wc >= 0xD800 && wc <= 0xDFFF) return FALSE;
  // Zero-width marks, line and paragraph separators and direction controls: they would take a
  // place in the text without being seen.
  if ((wc >= 0x200B && wc <= 0x200F) || (wc >= 0x2028 && wc <= 0x202E) || (wc >= 0x2060 && wc <= 0x206F)) return FALSE;
  // Shuts out the byte order mark and everything from U+FFF0 up, the replacement character U+FFFD
  // included.
  return wc != 0xFEFF && wc < 0xFFF0;
}

// The caller must already know that both units form a pair. D83D and DE00 give 0x10000 + 0xF400 +
// 0x200 = 0x1F600.
ULONG PairValue(WCHAR wcHigh, WCHAR wcLow) { return 0x10000 + ((ULONG(wcHigh) - 0xD800) << 10) + (wcLow - 0xDC00); }

// The units the typed character at i takes: two for a character beyond
// U+FFFF, kept as its surrogate pair; none when it does not go into the text
// (half a pair, the invisible tags and selectors, a non-character).
INDEX TypedCharacterUnits(const WCHAR *pwc, INDEX ct, INDEX i) {
  const WCHAR wc = pwc[i];
  if (!strIsHighSurrogate(wc)) return IsTypedCharacter(wc) ? 1 : 0;
  if (i + 1 >= ct || !strIsLowSurrogate(pwc[i + 1])) return 0;
  const ULONG ul = PairValue(wc, pwc[i + 1]);
  // The mask catches the last two values of every plane, such as 0x1FFFE and 0x1FFFF, which
  // Unicode sets aside as non-characters.
  if ((ul >= 0xE0000 && ul <= 0xE0FFF) || (ul & 0xFFFE) == 0xFFFE) return 0;
  return 2;
}

}  // namespace

// Takes a zero-terminated, non-null string. Four-byte sequences are decoded here because they need
// two units; everything else goes through strDecodeUTF8Char, which yields one. Malformed input
// turns into replacement characters and does not make the conversion fail.
CWString guiEditUnitsFromUTF8(const CHAR *str) {
  std::vector<WCHAR> awc;
  const UBYTE *pub = reinterpret_cast<const UBYTE *>(str);
  for (INDEX iRead = 0; pub[iRead] != 0;) {
    const UBYTE ub = pub[iRead];
    // The tests run left to right and the terminator is not a continuation byte, so a sequence cut
    // short by the end of the string is never read past it.
    if (ub >= 0xF0 && ub <= 0xF4 && (pub[iRead + 1] & 0xC0) == 0x80 && (pub[iRead + 2] & 0xC0) == 0x80 &&
        (pub[iRead + 3] & 0xC0) == 0x80) {
      const ULONG ul = (ULONG(ub & 0x07) << 18) | (ULONG(pub[iRead + 1] & 0x3F) << 12) |
                       (ULONG(pub[iRead + 2] & 0x3F) << 6) | ULONG(pub[iRead + 3] & 0x3F);
      iRead += 4;
      // The bit pattern alone admits values a pair cannot hold: F0 80 80 80 gives 0, and F4 90 80
      // 80 gives 0x110000. Each becomes one replacement character for all four bytes.
      if (ul < 0x10000 || ul > 0x10FFFF) {
        awc.push_back(WCHAR(STR_REPLACEMENT_CHAR));
      } else {
        awc.push_back(WCHAR(0xD800 + ((ul - 0x10000) >> 10)));
        awc.push_back(WCHAR(0xDC00 + ((ul - 0x10000) & 0x3FF)));
      }
      continue;
    }
    const WCHAR wc = strDecodeUTF8Char(str, iRead);
    if (wc == 0) break;
    awc.push_back(wc);
  }
  // Surrogate halves may also have come out of the decoder one at a time. Two that match are kept
  // as a pair, while a lone one is replaced in place, so that the rest of the control can rely on
  // halves coming in pairs here.
  for (size_t i = 0; i < awc.size(); i++) {
    if (strIsHighSurrogate(awc[i]) && i + 1 < awc.size() && strIsLowSurrogate(awc[i + 1])) {
      i++;
    } else if (strIsHighSurrogate(awc[i]) || strIsLowSurrogate(awc[i])) {
      awc[i] = WCHAR(STR_REPLACEMENT_CHAR);
    }
  }
  awc.push_back(0);
  return CWString(awc.data());
}

namespace {

// UTF-8 of units, a pair as the one four-byte sequence that names the
// character: the folder typed is the folder the system makes.
CString UTF8FromUnits(const WCHAR *pwc, INDEX ct) {
  std::string str;
  // Three bytes per unit is the most that can be needed: a single unit takes up to three, and a
  // pair takes four for its two units.
  str.reserve(size_t(ct) * 3);
  for (INDEX i = 0; i < ct; i++) {
    WCHAR wc = pwc[i];
    if (strIsHighSurrogate(wc) && i + 1 < ct && strIsLowSurrogate(pwc[i + 1])) {
      // The increment uses up the low half, so the loop does not meet it again as a lone one. For
      // 0x1F600 the four bytes below are F0 9F 98 80.
      const ULONG ul = PairValue(wc, pwc[++i]);
      str += CHAR(0xF0 | (ul >> 18));
      str += CHAR(0x80 | ((ul >> 12) & 0x3F));
      str += CHAR(0x80 | ((ul >> 6) & 0x3F));
      str += CHAR(0x80 | (ul & 0x3F));
      continue;
    }
    if (strIsHighSurrogate(wc) || strIsLowSurrogate(wc)) wc = WCHAR(STR_REPLACEMENT_CHAR);
    CHAR ach[4] = {};
    INDEX iWrite = 0;
    strEncodeUTF8Char(wc, ach, iWrite);
    str.append(ach, size_t(iWrite));
  }
  return CString(str.c_str());
}

// Gives 0 without a font, so code that divides by the height first raises it to at least 1.
PIX CellHeight(CFontInstance *pfi) {
  const CFont *pfnt = pfi->GetFont();
  return pfnt != nullptr ? pfnt->fnt_pixScrCellHeight : 0;
}

// The running sum of advances (cell width times one plus the spacing),
// truncated to whole pixels at each step.
PIX Advance(CFontInstance *pfi, PIX pix, PIX pixCell) {
  // With a spacing of 0.25 and cells of 10, the sum runs 0, 12, 24: 12 + 12.5 is cut to 24.
  // Because of the cut at each step, multiplying the advance by a count would not give the same
  // result.
  return PIX(FLOAT(pix) + FLOAT(pixCell) * (1.0f + pfi->fi_fCharFixSpacing));
}

// The unit at an index of a text measured once; 0 outside it. Layout walks
// the text unit by unit, and CWString::CharAt measures the whole text on
// every call.
WCHAR UnitAt(const WCHAR *pwc, INDEX ctLength, INDEX i) { return i >= 0 && i < ctLength ? pwc[i] : 0; }

// One unit takes at most three bytes, so the fourth stays zero and ends the string.
CString UnitAsUTF8(WCHAR wc) {
  CHAR ach[4] = {};
  INDEX iWrite = 0;
  strEncodeUTF8Char(wc, ach, iWrite);
  return CString(ach);
}
}  // namespace

void CEditControlPreferences::SetDefaults(void) { edcp_bAutoLoseFocus = FALSE; }

CEditControl::CEditControl(void) { ec_wstrText = CWString::FromUTF8("Text box"); }

CEditControl *guiAsEditControl(CGuiNode *pgn) {
  return guiIsObjectOfType(pgn, mdGetType<CEditControl>()) ? static_cast<CEditControl *>(pgn) : nullptr;
}

BOOL CEditControl::HandleMessage(IDENT idMessage) {
  const char *str = idMessage.GetText();
  if (strcmp(str, "Message.InputCanceled") == 0) {
    // Makes OnDeactivate skip ApplyText, so text the user canceled is not applied when the focus
    // leaves. OnActivate clears it for the next edit.
    ec_bInputCanceled = TRUE;
    OnDataChanged();
    return FALSE;
  }
  if (strcmp(str, "Message.ModificationRequested") == 0) {
    guiSetFocusedControl(this);
    return TRUE;
  }
  return CBaseControl::HandleMessage(idMessage);
}

void CEditControl::GetStyleIdent(IDENT &idOut) { idOut = IDENT::FromText("Edit control"); }

void CEditControl::BuildStyle(IDENT idControlType) {
  const EditIdents &ei = Idents();
  std::string strType = idControlType.GetText();
  BOOL bValueChange = FALSE;
  // The suffix is taken off before the lookup, so the table needs no rows of its own for it:
  // "Control.TextBox_SL_VC" is built as "Control.TextBox_SL" with a value change strip added.
  if (strType.size() > 3 && strType.compare(strType.size() - 3, 3, "_VC") == 0) {
    strType.resize(strType.size() - 3);
    bValueChange = TRUE;
  }
  const EditStyle *pes = FindStyle(strType.c_str());
  if (pes != nullptr) {
    ec_bSingleLine = pes->es_bSingleLine;
    if (pes->es_bTrimSpaces) ec_ulControlFlags |= ECF_TRIM_SPACES;
    // An empty ident tells PaintContent to leave the background unfilled.
    if (pes->es_bNoBackground) ec_idEditBackColor = IDENT();
    for (EditDecoration ed : pes->es_aedOrder) {
      switch (ed) {
        case ED_BORDER: guiCreateBorderDecorator(this, ei.ei_idBorder, FALSE, IDENT()); break;
        case ED_THIN_BORDER: guiCreateBorderDecorator(this, ei.ei_idThinBorder, FALSE, IDENT()); break;
        case ED_SCROLL: guiCreateScrollDecorator(this, SB_ONDEMAND, SB_ONDEMAND, IDENT()); break;
        case ED_LABEL: {
          IHolderDecorator *phd = guiCreateHolderDecorator(this, GNS_LEFT, 0, ei.ei_idLabelHolder);
          CBaseControl *pbcLabel = phd != nullptr ? guiCreateControl(guiGetNode(phd), IDENT::FromText("Control.Label"),
                                                                     Box2l{0, 0, 300000, 300000}, ei.ei_idLabel)
                                                  : nullptr;
          if (pbcLabel != nullptr) {
            pbcLabel->SetCaption("");
            guiSetLabelAlignment(pbcLabel, 2);
          }
          break;
        }
      }
    }
  }
  if (bValueChange) AddValueChangeStrip();
  IActivationAugment *paa = guiAddActivationAugment(this);
  IActivationAugment::AddGroup(paa, ei.ei_idFocusGroup, TRUE);
  CEditControlPreferences *pecp = guiGetEditControlPreferences();
  const BOOL bAutoLoseFocus = pecp != nullptr && pecp->edcp_bAutoLoseFocus;
  // The preference is turned round here: the grip is on unless the focus is to be lost
  // automatically. Without preferences the grip is on.
  IActivationAugment::SetActivationGrip(paa, ei.ei_idFocusGroup, !bAutoLoseFocus);
  guiAddTabStopAugment(this);
  guiAddSelectionAugment(this);
  guiAddKeyboardFocusAugment(this);
  // Ties the control to the command table registered under the same ident; through it the shortcut
  // keys reach the editing methods.
  ICommandRouterAugment::AddRouter(guiAddCommandRouterAugment(this), guiGetGlobalCommandRouter(), 1000, FALSE,
                                   ei.ei_idHandler, TRUE);
  guiAddCursorAugment(this, IDENT::FromText("Cursor.IBeam"));
}

BOOL CEditControl::IsLabelled(void) { return guiGetHolderDecorator(this, Idents().ei_idLabelHolder, 0) != nullptr; }

void CEditControl::SetCaption(const char *strText) {
  CBaseControl *pbcLabel = guiFindControl(this, Idents().ei_idLabel, GFC_RECURSIVE | GFC_INCLUDE_HIDDEN);
  if (CODEGUARD_FAILS(IsLabelled() && pbcLabel != nullptr)) return;
  pbcLabel->SetCaption(strText);
  // Sets the width again with the stored value, so a label that fits its text is measured anew for
  // the new caption.
  SetLabelWidth(ec_pixLabelWidth);
}

CString CEditControl::GetCaption(void) {
  // A box without a label answers with its own text.
  if (!IsLabelled()) return GetText();
  CBaseControl *pbcLabel = guiFindControl(this, Idents().ei_idLabel, GFC_RECURSIVE | GFC_INCLUDE_HIDDEN);
  return pbcLabel != nullptr ? pbcLabel->GetCaption() : CString();
}

void CEditControl::SetFont(IDENT idFontKind, IDENT idFont) {
  // Other font kinds are ignored, since the control draws with a single font.
  if (idFontKind == IDENT::FromText("DefaultFont")) ec_idFont = idFont;
}

void CEditControl::SetLabelWidth(PIX pixWidth) {
  IHolderDecorator *phd = guiGetHolderDecorator(this, Idents().ei_idLabelHolder, 0);
  CBaseControl *pbcLabel = guiFindControl(this, Idents().ei_idLabel, GFC_RECURSIVE | GFC_INCLUDE_HIDDEN);
  if (CODEGUARD_FAILS(phd != nullptr && pbcLabel != nullptr)) return;
  // The width as asked for is stored, not the one worked out below. A -1, which means fit the
  // label, therefore stays -1 and is resolved again at the next caption.
  ec_pixLabelWidth = pixWidth;
  PIX pixSize = pixWidth;
  if (pixSize == -1) pixSize = guiGetDesiredWidth(pbcLabel);
  if (pixSize == -1) pixSize = 0;
  IHolderDecorator::SetSize(phd, pixSize);
  guiInvalidateNodeLayout(this);
}

// Replaces everything, taking null as empty text, and also works in a read-only box, as that flag
// guards only InsertText and DeleteText. The old selection and goal column refer to the former
// text and must go. The cursor is set directly, so the view does not scroll to it.
void CEditControl::SetText(const char *strText) {
  ec_wstrText = guiEditUnitsFromUTF8(strText != nullptr ? strText : "");
  ec_iSelStart = -1;
  ec_iSelEnd = -1;
  ec_iCursor = ec_wstrText.Length();
  ec_iGoalXCursor = -1;
  ec_pixGoalX = 0;
  guiFireEvent(this, Idents().ei_idTextChanged);
  guiInvalidateNodeLayout(this);
}

CString CEditControl::GetText(void) const { return UTF8FromUnits(ec_wstrText.Text(), ec_wstrText.Length()); }

// Start and count are in units, not characters. A range that cuts through a pair gives a
// replacement character for the half it holds.
CString CEditControl::GetTextRange(INDEX iStart, INDEX ctChars) const {
  if (iStart < 0 || ctChars < 1) return CString();
  const CWString wstrRange = ec_wstrText.Mid(iStart, ctChars);
  return UTF8FromUnits(wstrRange.Text(), wstrRange.Length());
}

// The end is exclusive, and -1 in both fields means no selection. Asking for an end of at least 1
// also rules out the range 0 to 0.
BOOL CEditControl::IsSelectionValid(void) const {
  return ec_iSelStart >= 0 && ec_iSelStart <= ec_iSelEnd && ec_iSelEnd >= 1;
}

void CEditControl::ClearSelection(void) {
  ec_iSelStart = -1;
  ec_iSelEnd = -1;
}

CString CEditControl::GetSelectedText(void) const {
  if (!IsSelectionValid()) return CString();
  return GetTextRange(ec_iSelStart, ec_iSelEnd - ec_iSelStart);
}

// Replaces a valid selection, ignoring the position passed in, and otherwise inserts at that
// position. The selection fields stay set, so the caller must clear them, or the next insertion
// would delete that range again. Replacing fires the text changed event twice, once for the delete
// and once for the insertion.
BOOL CEditControl::InsertText(INDEX iPosition, const WCHAR *wstrText) {
  if (ec_bReadOnly) return FALSE;
  ec_iGoalXCursor = -1;
  if (IsSelectionValid()) {
    if (!DeleteText(ec_iSelStart, ec_iSelEnd - ec_iSelStart)) return FALSE;
    // Puts the cursor at the insertion point, so that callers can add the inserted length to
    // ec_iCursor whether or not something was selected.
    MoveCursor(ec_iSelStart);
    iPosition = ec_iSelStart;
  }
  iPosition = std::clamp(iPosition, INDEX(0), ec_wstrText.Length());
  ec_wstrText.Insert(iPosition, wstrText);
  guiInvalidateNodeLayout(this);
  guiFireEvent(this, Idents().ei_idTextChanged);
  return TRUE;
}

// FALSE means only that the box is read-only. Callers move the cursor on TRUE, also when there was
// nothing to remove. Neither the cursor nor the selection is adjusted here.
BOOL CEditControl::DeleteText(INDEX iStart, INDEX ctChars) {
  if (ec_bReadOnly) return FALSE;
  ec_iGoalXCursor = -1;
  const INDEX ctLength = ec_wstrText.Length();
  // Only what lies inside the text goes; nothing to remove is no change.
  if (iStart < 0 || ctChars <= 0 || iStart >= ctLength) return TRUE;
  ec_wstrText.Remove(iStart, std::min(ctChars, ctLength - iStart));
  guiInvalidateNodeLayout(this);
  guiFireEvent(this, Idents().ei_idTextChanged);
  return TRUE;
}

void CEditControl::SetCursorPos(INDEX iCursor) {
  // A cursor past the text would make painting and editing read beyond it;
  // one inside a pair would split its character.
  ec_iCursor = std::clamp(iCursor, INDEX(0), ec_wstrText.Length());
  // The low half of a pair has its high half just before it, so one step back reaches the place in
  // front of the character.
  if (IsInsidePair(ec_iCursor)) ec_iCursor--;
  ScrollCaretIntoView();
  // Shows the caret at once, so it can be followed during a move even if the blink had just hidden
  // it.
  ec_bCaretShown = TRUE;
  Invalidate();
}

// For a pair at units 0 and 1, only index 1 is inside; 0 and 2 are places where the cursor may
// stand.
BOOL CEditControl::IsInsidePair(INDEX i) const {
  const WCHAR *pwc = ec_wstrText.Text();
  const INDEX ct = ec_wstrText.Length();
  return i > 0 && i < ct && strIsHighSurrogate(pwc[i - 1]) && strIsLowSurrogate(pwc[i]);
}

// If the place one unit back is inside a pair, the character before i takes both units. The answer
// is 1 at index 0 too, so the caller checks for the start of the text itself.
INDEX CEditControl::UnitsBefore(INDEX i) const { return IsInsidePair(i - 1) ? 2 : 1; }

INDEX CEditControl::UnitsAfter(INDEX i) const { return IsInsidePair(i + 1) ? 2 : 1; }

void CEditControl::MoveCursor(INDEX iCursor) { SetCursorPos(iCursor); }

void CEditControl::SetReadOnly(BOOL bReadOnly) {
  ec_bReadOnly = bReadOnly;
  Invalidate();
}

void CEditControl::SetWordWrap(BOOL bWordWrap) {
  ec_bWordWrap = bWordWrap;
  if (bWordWrap) {
    Vector2l vOffset;
    guiGetNodePhysicalOffset(vOffset, this);
    // Wrapped text is not scrolled sideways, and ScrollCaretIntoView leaves x alone while
    // wrapping, so an offset left over from before would hide the start of every line for good.
    guiSetNodePhysicalOffset(this, {0, vOffset.y});
  }
  guiInvalidateNodeLayout(this);
  ScrollCaretIntoView();
}

// An instance whose font is missing counts as none, so callers that get a pointer may use its
// GetFont without another check.
CFontInstance *CEditControl::GetFontInstance(void) {
  CFontInstance *pfi = guiGetFont(ec_idFont);
  return pfi != nullptr && pfi->GetFont() != nullptr ? pfi : nullptr;
}

// Splits the text into lines without gaps: el_iEnd is the index of a line's last unit, be it a
// break, a space or the terminator, and the next line starts one after it. "ab\r\ncd" gives 0 to 3
// and 4 to 6. Empty text still gives one line, 0 to 0, and text that ends in a break gets an empty
// last line, so the list is empty only without a font.
void CEditControl::BreakLines(PIX pixAvailable, std::vector<EditLine> &ael) {
  ael.clear();
  CFontInstance *pfi = GetFontInstance();
  if (CODEGUARD_FAILS(pfi != nullptr)) return;
  const WCHAR *pwcText = ec_wstrText.Text();
  const INDEX ctLength = ec_wstrText.Length();
  const BOOL bWrap = ec_bWordWrap && !ec_bSingleLine;
  const CGlyphCells gc = guiGetGlyphCells(pfi);
  INDEX iStart = 0;
  INDEX iOpportunity = -1;  // the space before the line's last break opportunity
  PIX pixPen = ec_pixMarginLeft;
  for (INDEX i = 0; i <= ctLength; i++) {
    const WCHAR wc = UnitAt(pwcText, ctLength, i);
    if (i == ctLength) {
      ael.push_back({iStart, ctLength});
      break;
    }
    if (wc == 13 || wc == 10) {
      INDEX iEnd = i;
      // A carriage return and a line feed next to each other, in either order, are one break; two
      // alike are two breaks.
      if (UnitAt(pwcText, ctLength, i + 1) == (wc == 13 ? 10 : 13)) iEnd = i + 1;
      ael.push_back({iStart, iEnd});
      // The rest of the text stays in the buffer but is neither laid out nor reachable with the
      // cursor keys.
      if (ec_bSingleLine) return;
      iStart = iEnd + 1;
      i = iEnd;
      pixPen = ec_pixMarginLeft;
      iOpportunity = -1;
      continue;
    }
    if (!bWrap) continue;
    const PIX pixWidth = gc.Width(wc);
    // A character wider than the whole box still gets a line when it is the first one there;
    // without the second test the loop would break before it forever.
    if (pixPen + pixWidth > pixAvailable && i != iStart) {
      const INDEX iEnd = iOpportunity >= 0 ? iOpportunity : i - 1;
      ael.push_back({iStart, iEnd});
      iStart = iEnd + 1;
      // Goes back to the break, so the units after it are measured again as part of the new line.
      i = iEnd;
      pixPen = ec_pixMarginLeft;
      iOpportunity = -1;
      continue;
    }
    pixPen += pixWidth;
    // Only the last space of a run is a place to break, so a new line does not start with the rest
    // of the run.
    if (wc == ' ' && UnitAt(pwcText, ctLength, i + 1) != ' ') iOpportunity = i;
  }
}

void CEditControl::BreakClientLines(std::vector<EditLine> &ael) {
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, this);
  // The pen starts at the left margin and may go up to the client width less that margin, which
  // leaves the same space free on the right. ComputeLogicalSize uses the same width, so that the
  // size and the picture agree on the lines.
  BreakLines(boxClient.x1 - boxClient.x0 - ec_pixMarginLeft, ael);
}

// Both ends are inclusive, so the index of a break belongs to the line it ends. An index beyond
// the lines falls to the last one, and an empty list gives -1, which callers raise to 0 or check
// for.
INDEX CEditControl::LineOfIndex(const std::vector<EditLine> &ael, INDEX iIndex) {
  for (size_t i = 0; i < ael.size(); i++) {
    if (ael[i].el_iStart <= iIndex && iIndex <= ael[i].el_iEnd) return INDEX(i);
  }
  return INDEX(ael.size()) - 1;
}

INDEX CEditControl::FirstLineEnd(void) {
  std::vector<EditLine> ael;
  BreakClientLines(ael);
  return ael.empty() ? 0 : ael[0].el_iEnd;
}

// Lays the text out for the box passed in and not for the node's present one, as the size is asked
// for while that may still change.
void CEditControl::ComputeLogicalSize(Vector2l &vOut, const Box2l &boxClient) {
  vOut = {0, 0};
  CFontInstance *pfi = GetFontInstance();
  if (CODEGUARD_FAILS(pfi != nullptr)) return;
  std::vector<EditLine> ael;
  BreakLines(boxClient.x1 - boxClient.x0 - ec_pixMarginLeft, ael);
  const WCHAR *pwcText = ec_wstrText.Text();
  const INDEX ctLength = ec_wstrText.Length();
  const CGlyphCells gc = guiGetGlyphCells(pfi);
  PIX pixWidest = 0;
  for (const EditLine &el : ael) {
    PIX pix = 0;
    for (INDEX i = el.el_iStart; i < el.el_iEnd; i++) pix = Advance(pfi, pix, gc.Width(UnitAt(pwcText, ctLength, i)));
    pixWidest = std::max(pixWidest, pix);
  }
  vOut = {ec_pixMarginLeft + pixWidest, ec_pixMarginTop + PIX(ael.size()) * CellHeight(pfi)};
}

// The point is in logical coordinates, margins included and the scroll offset not taken off. In
// "ab\ncd" with cells 8 by 16, a left margin of 2 and no top margin, index 4 is at (10, 16).
Vector2l CEditControl::CaretPoint(INDEX iIndex) {
  CFontInstance *pfi = GetFontInstance();
  if (CODEGUARD_FAILS(pfi != nullptr)) return {0, 0};
  std::vector<EditLine> ael;
  BreakClientLines(ael);
  const INDEX iLine = std::max(LineOfIndex(ael, iIndex), INDEX(0));
  PIX pixX = ec_pixMarginLeft;
  if (!ael.empty()) {
    const WCHAR *pwcText = ec_wstrText.Text();
    const INDEX ctLength = ec_wstrText.Length();
    const CGlyphCells gc = guiGetGlyphCells(pfi);
    for (INDEX i = ael[iLine].el_iStart; i < iIndex; i++) pixX += gc.Width(UnitAt(pwcText, ctLength, i));
  }
  return {pixX, iLine * CellHeight(pfi) + ec_pixMarginTop};
}

void CEditControl::ScrollCaretIntoView(void) {
  CFontInstance *pfi = GetFontInstance();
  if (CODEGUARD_FAILS(pfi != nullptr)) return;
  const Vector2l vCaret = CaretPoint(ec_iCursor);
  Vector2l vOffset;
  guiGetNodePhysicalOffset(vOffset, this);
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, this);
  const PIX pixW = boxClient.x1 - boxClient.x0, pixH = boxClient.y1 - boxClient.y0;
  // A caret already inside the view, with a pixel to spare at each edge, leaves the offset alone,
  // so that typing in the middle does not make the text jump.
  if (vOffset.x + 1 <= vCaret.x && vCaret.x <= vOffset.x + pixW - 1 && vOffset.y + 1 <= vCaret.y &&
      vCaret.y <= vOffset.y + pixH - 1) {
    return;
  }
  const PIX pixFixed = pfi->GetFixedWidth();
  const PIX pixCell = CellHeight(pfi);
  Vector2l vNew = vOffset;
  if (!ec_bWordWrap) {
    // Scrolls one character further than the caret needs. With a view 100 wide, a caret at 130 and
    // a fixed width of 8, the offset becomes 38 and the caret shows at 92.
    if (vCaret.x > vOffset.x + pixW - 1) vNew.x = std::max(PIX(0), vCaret.x + pixFixed - pixW);
    if (vCaret.x <= vOffset.x + 1) vNew.x = std::max(PIX(0), vCaret.x - pixFixed);
  }
  // Adds the cell height because the caret point is the top of its line, and the whole line is to
  // be seen.
  if (vCaret.y > vOffset.y + pixH - 1) vNew.y = std::max(PIX(0), vCaret.y + pixCell - pixH);
  if (vCaret.y <= vOffset.y + 1) vNew.y = std::max(PIX(0), vCaret.y - pixCell);
  guiSetNodePhysicalOffset(this, vNew);
}

INDEX CEditControl::IndexAtPoint(const Vector2l &vClient) {
  CFontInstance *pfi = GetFontInstance();
  if (CODEGUARD_FAILS(pfi != nullptr)) return 0;
  const PIX pixX = vClient.x - ec_pixMarginLeft;
  // A single-line box takes every point as lying on its one line, so a drag above or below it
  // still selects by x.
  const PIX pixY = ec_bSingleLine ? 0 : vClient.y - ec_pixMarginTop;
  std::vector<EditLine> ael;
  BreakClientLines(ael);
  if (ael.empty()) return 0;
  const PIX pixCell = std::max(CellHeight(pfi), PIX(1));
  // Points above the text go to the first line and points below it to the last.
  const INDEX iLine = std::min(INDEX(std::max(pixY, PIX(0)) / pixCell), INDEX(ael.size()) - 1);
  const EditLine &el = ael[iLine];
  const WCHAR *pwcText = ec_wstrText.Text();
  const INDEX ctLength = ec_wstrText.Length();
  const CGlyphCells gc = guiGetGlyphCells(pfi);
  PIX pixPen = 0;
  for (INDEX i = el.el_iStart; i < el.el_iEnd; i++) {
    const WCHAR wc = UnitAt(pwcText, ctLength, i);
    // No place between the halves of a pair.
    if (strIsLowSurrogate(wc) && strIsHighSurrogate(UnitAt(pwcText, ctLength, i - 1))) continue;
    pixPen = Advance(pfi, pixPen, gc.Width(wc));
    // The cursor goes before a character when the point is in its left half and after it
    // otherwise. With cells of 10 and no spacing, x 14 gives index 1 and x 16 gives index 2.
    if (pixPen - gc.Width(wc) / 2 >= pixX) return i;
  }
  return el.el_iEnd;
}

void CEditControl::PlaceCursorAt(const Vector2l &vClient) {
  // The cursor is placed first and the selection cleared after; a caller that wants to extend the
  // selection wraps this method in ExtendSelection.
  MoveCursor(IndexAtPoint(vClient));
  ClearSelection();
  Invalidate();
}

BOOL CEditControl::PaintContent(CDrawPort *pdp) {
  const IDENT idBack = ec_bReadOnly ? ec_idReadOnlyBackColor : ec_idEditBackColor;
  if (idBack != IDENT()) guiFillBox(pdp, idBack, nullptr);
  CFontInstance *pfi = GetFontInstance();
  // Returns before gfxBeginDrawPort, so the port is not left open without a font.
  if (CODEGUARD_FAILS(pfi != nullptr)) return TRUE;
  std::vector<EditLine> ael;
  BreakClientLines(ael);
  const PIX pixCell = std::max(CellHeight(pfi), PIX(1));
  const BOOL bFocused = IsFocused();
  const BOOL bEnabled = IsEnabled();
  // The selection is kept while the focus is elsewhere but is drawn only while the box has it.
  const BOOL bSelection = bFocused && IsSelectionValid();
  Vector2l vOffset;
  guiGetNodePhysicalOffset(vOffset, this);
  // Only the lines that the scrolled view covers are walked, so painting a long text costs no more
  // glyphs than are visible.
  const INDEX iFirst = vOffset.y / pixCell;
  const INDEX iLast = std::min(INDEX((vOffset.y + pdp->GetHeight()) / pixCell), INDEX(ael.size()) - 1);
  const COLOR colText = guiGetColor(ec_idTextColor);
  gfxBeginDrawPort(pdp, TRUE);
  if (bSelection) {
    const INDEX iLineStart = LineOfIndex(ael, ec_iSelStart);
    const INDEX iLineEnd = LineOfIndex(ael, ec_iSelEnd);
    const Vector2l vStart = CaretPoint(ec_iSelStart);
    const Vector2l vEnd = CaretPoint(ec_iSelEnd);
    for (INDEX iLine = iLineStart; iLine <= iLineEnd; iLine++) {
      const PIX pixY = iLine * pixCell + ec_pixMarginTop;
      // The first selected line is filled from the selection's start and the last up to its end;
      // lines between them run from the margin to the port's right edge.
      const PIX pixX0 = iLine == iLineStart ? vStart.x : ec_pixMarginLeft;
      const PIX pixX1 = iLine == iLineEnd ? vEnd.x : pdp->GetWidth();
      const Box3f box = {FLOAT(pixX0), FLOAT(pixY), 0.0f, FLOAT(pixX1 + 1), FLOAT(pixY + pixCell + 1), 0.0f};
      gfuFillRectGradient(box, COL_SELECTION_BACK, COL_SELECTION_BACK, COL_SELECTION_BACK, COL_SELECTION_BACK);
    }
  }
  // The glyphs are shapes in the font texture's alpha: drawn unblended,
  // each would be a solid block.
  gfx_ftAPI.EnableBlend();
  gfuSetBlendType(GFU_BT_TRANSLUCENT);
  gfuSetFont(pfi);
  const WCHAR *pwcText = ec_wstrText.Text();
  const INDEX ctLength = ec_wstrText.Length();
  // The port shows the logical area from the offset on: glyphs wholly left
  // of it or past its right edge are not printed, so a long line costs the
  // walk over its widths, not a picture of every character.
  const PIX pixShownLeft = vOffset.x, pixShownRight = vOffset.x + pdp->GetWidth();
  const CGlyphCells gc = guiGetGlyphCells(pfi);
  for (INDEX iLine = std::max(iFirst, INDEX(0)); iLine <= iLast; iLine++) {
    const EditLine &el = ael[iLine];
    PIX pixX = ec_pixMarginLeft;
    const PIX pixY = iLine * pixCell + ec_pixMarginTop;
    // The end is included here, because a line wrapped in the middle of a word ends on a character
    // that must be drawn.
    for (INDEX i = el.el_iStart; i <= el.el_iEnd && pixX < pixShownRight; i++) {
      const WCHAR wc = UnitAt(pwcText, ctLength, i);
      // Breaks and the terminator take no picture.
      const PIX pixWidth = gc.Width(wc);
      if ((wc >= 32 || gc.IsBox(wc)) && pixX + pixWidth > pixShownLeft) {
        COLOR col = colText;
        if (!bEnabled) {
          col = COL_DISABLED_TEXT;
        } else if (bSelection && i >= ec_iSelStart && i < ec_iSelEnd) {
          col = COL_SELECTED_TEXT;
        }
        // A character the font has no glyph for is the outline of a box, so
        // that it is seen, selected and deleted like any; a pair's box is
        // its first half's.
        if (!gc.IsBox(wc)) {
          gfuPrintText(UnitAsUTF8(wc).Text(), {FLOAT(pixX), FLOAT(pixY), 0.0f}, col);
        } else {
          guiDrawGlyphBox(pixX, pixY, pixWidth, pixCell, col);
        }
      }
      pixX += pixWidth;
    }
  }
  gfx_ftAPI.DisableBlend();
  // Drawn after the text so that glyphs do not cover it, and left out while the value strip is
  // being dragged.
  if (bFocused && ec_bCaretShown && !ec_bValueDragging) {
    const Vector2l vCaret = CaretPoint(ec_iCursor);
    gfxClearRect(vCaret.x, vCaret.y, 2, pixCell, 0);
  }
  gfxEndDrawPort();
  return TRUE;
}

void CEditControl::TypedText(SLONG slKey) {
  // Mark the key so that its release does not reach the shortcuts.
  for (INDEX i = 0; i < ec_aiTextKeys.Count(); i++) {
    // A held key sends repeated presses, but its release removes a single entry; a second entry
    // would stay and swallow a later release.
    if (ec_aiTextKeys[i] == slKey) return;
  }
  ec_aiTextKeys.SetGrowStep(16);
  ec_aiTextKeys.Push() = slKey;
}

BOOL CEditControl::OnKeyboard(KeyboardEventType ket, SLONG slKey, SLONG) {
  switch (ket) {
    case KET_KEY_PRESS: {
      // Keys pressed with Control or Alt are left to the shortcuts, even where they would produce
      // text.
      if (guiGetModifierKeys() & (WND_MOD_CONTROL | WND_MOD_ALT)) return FALSE;
      CStaticStackArray<CHAR> ach;
      guiGetTypedText(ach);
      if (ach.Count() == 0) return FALSE;
      ach.Push() = 0;
      const CWString wstrTyped = guiEditUnitsFromUTF8(&ach[0]);
      // The text goes in whole or not at all: a word that loses the letters
      // the box cannot show reads as another word.
      const WCHAR *pwcTyped = wstrTyped.Text();
      const INDEX ctTyped = wstrTyped.Length();
      BOOL bPrintable = ctTyped > 0;
      for (INDEX i = 0; i < ctTyped && bPrintable;) {
        const INDEX ctUnits = TypedCharacterUnits(pwcTyped, ctTyped, i);
        if (ctUnits == 0) bPrintable = FALSE;
        i += ctUnits;
      }
      if (!bPrintable) return FALSE;
      // InsertText replaces the selection and leaves the cursor at its start, so the typed units
      // are added from there.
      if (InsertText(ec_iCursor, wstrTyped.Text())) {
        MoveCursor(ec_iCursor + wstrTyped.Length());
        ClearSelection();
        Invalidate();
      }
      // The press counts as taken even when a read-only box refused the text, so its release must
      // be held back too.
      TypedText(slKey);
      return TRUE;
    }
    case KET_KEY_RELEASE:
      for (INDEX i = 0; i < ec_aiTextKeys.Count(); i++) {
        if (ec_aiTextKeys[i] != slKey) continue;
        // The order of the entries does not matter, so the last one fills the gap; this also works
        // when the found entry is the last itself.
        ec_aiTextKeys[i] = ec_aiTextKeys[ec_aiTextKeys.Count() - 1];
        ec_aiTextKeys.ssa_ctUsed--;
        return TRUE;
      }
      return FALSE;
    case KET_NONE: break;
  }
  return FALSE;
}

BOOL CEditControl::OnMouse(MouseEventType met, const Vector2l &vClientPoint) {
  switch (met) {
    case MET_LMOUSE_DOWN:
      // With the mouse captured, moves and the release reach this control even when the pointer
      // leaves it, which a drag selection needs.
      if (!guiIsMouseCaptured() && guiSetMouseCapture(this, FALSE)) {
        ec_ulMouseFlags |= EC_MOUSE_DRAGGING;
        if (guiGetModifierKeys() & WND_MOD_SHIFT) {
          ExtendSelection([&] { PlaceCursorAt(vClientPoint); });
        } else {
          PlaceCursorAt(vClientPoint);
        }
      }
      return TRUE;
    case MET_LMOUSE_DOWN2X:
      if (!guiIsMouseCaptured() && guiSetMouseCapture(this, FALSE)) {
        // The first click has already placed the cursor in the word. Going to the word's start and
        // extending to its end selects it: in "foo bar" with the cursor at 5, it goes to 4 and the
        // selection becomes 4 to 7.
        CursorWord(-1);
        ExtendSelection([&] { CursorWord(+1); });
        ec_ulMouseFlags |= EC_MOUSE_BY_WORD;
      }
      return TRUE;
    case MET_MOUSE_MOVE:
      // The live button state is checked besides the flag, so a release that never arrived does
      // not keep the selection following the mouse.
      if ((ec_ulMouseFlags & (EC_MOUSE_DRAGGING | EC_MOUSE_BY_WORD)) && (guiGetModifierKeys() & WND_MOD_LBUTTON)) {
        ExtendSelection([&] { PlaceCursorAt(vClientPoint); });
      }
      return TRUE;
    case MET_LMOUSE_UP:
      for (ULONG ulFlag : {EC_MOUSE_DRAGGING, EC_MOUSE_BY_WORD}) {
        if (!(ec_ulMouseFlags & ulFlag)) continue;
        // The capture may have passed to another node in the meantime, and that one must not lose
        // it.
        if (guiGetMouseCaptureNode() == this) guiReleaseMouseCapture();
        ec_ulMouseFlags &= ~ulFlag;
        break;
      }
      return TRUE;
    case MET_MOUSE_PROBE:
    case MET_RMOUSE_UP:
    case MET_RMOUSE_DOWN:
    case MET_RMOUSE_DOWN2X:
    case MET_MMOUSE_UP:
    case MET_MMOUSE_DOWN:
    case MET_MMOUSE_DOWN2X:
    case MET_MOUSEWHEELUP:
    case MET_MOUSEWHEELDOWN: break;
  }
  return CBaseControl::OnMouse(met, vClientPoint);
}

BOOL CEditControl::OnActivate(void) {
  // A bound value in any state other than VHS_VALUE has no text of its own to edit, so the edit
  // starts from an empty box.
  if (!ec_vhValue.HasNoType() && ec_vhValue.vh_slState != VHS_VALUE) SetText("");
  // Selects the whole text of a single-line box, so that typing replaces it; a multi-line box
  // keeps its selection as it was.
  if (ec_bSingleLine) {
    ec_iSelStart = 0;
    ec_iSelEnd = ec_wstrText.Length();
    Invalidate();
  }
  ec_bInputCanceled = FALSE;
  ec_bCaretShown = TRUE;
  guiSetNodeTimer(this, 0.25f, Idents().ei_idCursorTimer);
  return TRUE;
}

BOOL CEditControl::OnDeactivate(void) {
  // Leaving the box applies the text, unless Message.InputCanceled came since it was activated.
  if (!ec_bInputCanceled) ApplyText();
  guiKillNodeTimer(this, Idents().ei_idCursorTimer);
  Invalidate();
  // The releases of keys still held may go to another control. Marks left here would swallow a
  // release that belongs to a later press.
  ec_aiTextKeys.Clear();
  return TRUE;
}

BOOL CEditControl::OnTimer(IDENT idTimer) {
  if (idTimer != Idents().ei_idCursorTimer) return FALSE;
  // Each tick flips the caret, so a full blink takes two ticks.
  ec_bCaretShown = !ec_bCaretShown;
  Invalidate();
  return TRUE;
}

void CEditControl::AddValueChangeStrip(void) {
  IHolderDecorator *phd = guiCreateHolderDecorator(this, GNS_RIGHT, 18, IDENT());
  if (CODEGUARD_FAILS(phd != nullptr)) return;
  CBaseControl *pbcStrip =
      guiCreateControl(guiGetNode(phd), IDENT::FromText("Control.ValueChange"), Box2l{0, 0, 300000, 300000}, IDENT());
  if (pbcStrip == nullptr) return;
  guiSubscribeEvent(
      pbcStrip, IDENT::FromText("Value change begin event"), this,
      [](void *pvReceiver, CGuiObject *) -> ULONG {
        // While set, this hides the caret in PaintContent; the end event below clears it again.
        static_cast<CEditControl *>(pvReceiver)->ec_bValueDragging = TRUE;
        return 1;
      },
      "Desc.EditControl");
  guiSubscribeEvent(
      pbcStrip, IDENT::FromText("Value change end event"), this,
      [](void *pvReceiver, CGuiObject *) -> ULONG {
        static_cast<CEditControl *>(pvReceiver)->ec_bValueDragging = FALSE;
        return 1;
      },
      "Desc.EditControl");
  guiSubscribeEvent(
      pbcStrip, IDENT::FromText("Value change event"), this,
      [](void *pvReceiver, CGuiObject *pgo) -> ULONG {
        CGuiNode *pgnStrip = guiIsObjectOfType(pgo, mdGetType<CGuiNode>()) ? static_cast<CGuiNode *>(pgo) : nullptr;
        // Only the horizontal part of the drag changes the value, and DragValue's result becomes
        // the answer to the event.
        return static_cast<CEditControl *>(pvReceiver)->DragValue(guiGetValueChangeDelta(pgnStrip).x);
      },
      "Desc.EditControl");
}

CGuiNode *guiNewEditControl(void) {
  return guiNewControlPair<CEditControl, IBaseControl>(IDENT::FromText("Control.TextBox"));
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_ENUM(EditControlFlags, 1)
    MD_VALUE(ECF_WORD_WRAP, "Word wrap")
    MD_VALUE(ECF_READ_ONLY, "Read only")
    MD_VALUE(ECF_SINGLE_LINE, "Single line")
    MD_VALUE(ECF_OVERWRITE, "Overwrite")
    MD_VALUE(ECF_TRIM_SPACES, "Trim spaces")
  MD_END_ENUM()
  MD_CLASS(CEditControl, CBaseControl, 1)
    MD_MEMBER(ULONG, ec_ulControlFlags, 1, 0)
  MD_END_CLASS()
}
