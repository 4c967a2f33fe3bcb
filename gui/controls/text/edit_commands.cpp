// The edit box's keyboard commands ("CommandHandler.EditControl"), the
// movement, selection and clipboard operations behind them, and the
// preference section "Gui/Controls/EditControl".

#include <algorithm>

#include "core/clipboard/clipboard.h"
#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "gui/controls/text/edit_control.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/shortcut_keys.h"
#include "gui/dialogs/common/message_text.h"
#include "platform/gfx/font.h"

namespace {

// A change of the preferences reaches edit boxes made afterwards only: say
// so the first time.
ULONG EditPreferencesChanged(CDataType *, void *, CDataType *, void *) {
  static BOOL bWarned = FALSE;
  if (bWarned) return 0;
  bWarned = TRUE;
  guiMessageText(guiGetApplicationTitle(), "This change won't be applied until you restart the application.", MTK_OK,
                 MTR_OK, IDENT::FromText("Icon.Warning"), nullptr, nullptr, nullptr);
  return 0;
}

// The context comes in untyped and is read as a CObject pointer, so a caller must pass one. The
// type check then decides: any other kind of object gives null here, and RunCommand answers 0 for
// it without running the command.
CEditControl *Target(void *pvContext) {
  CObject *pobj = static_cast<CObject *>(pvContext);
  if (!guiIsObjectOfType(pobj, mdGetType<CEditControl>())) return nullptr;
  return static_cast<CEditControl *>(pobj);
}

// One command: its name, description and what it does to the target.
typedef ULONG (*EditCommand)(CEditControl *pec);
// Each command becomes its own instance of this template, so the table below can hold plain
// function pointers that all take the untyped context.
template <EditCommand CMD> ULONG RunCommand(void *pvContext) {
  CEditControl *pec = Target(pvContext);
  if (pec == nullptr) return 0;
  return CMD(pec);
}

// Answers 1 once the operation has run, whether or not it changed anything: Backspace at index 0
// or a delete in a read-only box still counts as handled. Apply and EditNewLine bypass this and
// pass on the control's own result.
template <class Fn> ULONG Done(CEditControl *pec, Fn fn) {
  fn(pec);
  return 1;
}

// clang-format off
#define EDIT_COMMAND(name, body) ULONG name(CEditControl *pec) { return Done(pec, [](CEditControl *p) { body; }); }
// The body is pasted into a lambda whose only name for the control is p, so it must use p and not
// pec. The Extend commands hand ExtendSelection the plain cursor move to run, which is why every
// extending command behaves like its moving twin.
EDIT_COMMAND(DeleteLeft, p->DeleteLeft())
EDIT_COMMAND(DeleteRight, p->DeleteRight())
EDIT_COMMAND(CursorLeft, p->CursorLeft())
EDIT_COMMAND(CursorRight, p->CursorRight())
EDIT_COMMAND(CursorUp, p->CursorVertical(FALSE))
EDIT_COMMAND(CursorDown, p->CursorVertical(TRUE))
EDIT_COMMAND(CursorWordLeft, p->CursorWord(-1))
EDIT_COMMAND(CursorWordRight, p->CursorWord(+1))
EDIT_COMMAND(CursorBOL, p->CursorLineEdge(FALSE))
EDIT_COMMAND(CursorEOL, p->CursorLineEdge(TRUE))
EDIT_COMMAND(CursorBOF, p->CursorFileEdge(FALSE))
EDIT_COMMAND(CursorEOF, p->CursorFileEdge(TRUE))
EDIT_COMMAND(SelectAll, p->SelectAll())
EDIT_COMMAND(ExtendLeft, p->ExtendSelection([p] { p->CursorLeft(); }))
EDIT_COMMAND(ExtendRight, p->ExtendSelection([p] { p->CursorRight(); }))
EDIT_COMMAND(ExtendWordLeft, p->ExtendSelection([p] { p->CursorWord(-1); }))
EDIT_COMMAND(ExtendWordRight, p->ExtendSelection([p] { p->CursorWord(+1); }))
EDIT_COMMAND(ExtendUp, p->ExtendSelection([p] { p->CursorVertical(FALSE); }))
EDIT_COMMAND(ExtendDown, p->ExtendSelection([p] { p->CursorVertical(TRUE); }))
EDIT_COMMAND(ExtendBOL, p->ExtendSelection([p] { p->CursorLineEdge(FALSE); }))
EDIT_COMMAND(ExtendEOL, p->ExtendSelection([p] { p->CursorLineEdge(TRUE); }))
EDIT_COMMAND(ExtendBOF, p->ExtendSelection([p] { p->CursorFileEdge(FALSE); }))
EDIT_COMMAND(ExtendEOF, p->ExtendSelection([p] { p->CursorFileEdge(TRUE); }))
EDIT_COMMAND(ToggleWordWrap, p->SetWordWrap(!p->ec_bWordWrap))
EDIT_COMMAND(Cut, p->Cut())
EDIT_COMMAND(Copy, p->CopyToClipboard())
EDIT_COMMAND(Paste, p->Paste())
#undef EDIT_COMMAND
ULONG Apply(CEditControl *pec) { return pec->ApplyText(); }
ULONG EditNewLine(CEditControl *pec) { return pec->NewLine(); }

// A new command needs a function above and a row here. Each row has two key slots, and an unused
// second one is 0; Apply and EditNewLine fill both, so the main and the numeric Enter act alike.
// Rows that toggle, use the clipboard, apply or break the line take CAE_KEYPRESS, while the others
// take CAE_PRESSANDHELD.
const CommandTableRow _actr[] = {
    {"DeleteLeft",               "Delete one character to the left", &RunCommand<DeleteLeft>,      {KEY_BACKSPACE, 0},               CAE_PRESSANDHELD},
    {"DeleteRight",              "Delete one character to the right", &RunCommand<DeleteRight>,    {KEY_DELETE, 0},                  CAE_PRESSANDHELD, "Delete"},
    {"CursorLeft",               "Move cursor left",                 &RunCommand<CursorLeft>,      {KEY_LEFT, 0},                    CAE_PRESSANDHELD},
    {"CursorRight",              "Move cursor right",                &RunCommand<CursorRight>,     {KEY_RIGHT, 0},                   CAE_PRESSANDHELD},
    {"CursorUp",                 "Move cursor up",                   &RunCommand<CursorUp>,        {KEY_UP, 0},                      CAE_PRESSANDHELD},
    {"CursorDown",               "Move cursor down",                 &RunCommand<CursorDown>,      {KEY_DOWN, 0},                    CAE_PRESSANDHELD},
    {"CursorWordLeft",           "Cursor word left",                 &RunCommand<CursorWordLeft>,  {CTRL | KEY_LEFT, 0},             CAE_PRESSANDHELD},
    {"CursorWordRight",          "Cursor word right",                &RunCommand<CursorWordRight>, {CTRL | KEY_RIGHT, 0},            CAE_PRESSANDHELD},
    {"CursorBOL",                "Cursor BOL",                       &RunCommand<CursorBOL>,       {KEY_HOME, 0},                    CAE_PRESSANDHELD},
    {"CursorEOL",                "Cursor EOL",                       &RunCommand<CursorEOL>,       {KEY_END, 0},                     CAE_PRESSANDHELD},
    {"CursorBOF",                "Cursor BOF",                       &RunCommand<CursorBOF>,       {CTRL | KEY_HOME, 0},             CAE_PRESSANDHELD},
    {"CursorEOF",                "Cursor EOF",                       &RunCommand<CursorEOF>,       {CTRL | KEY_END, 0},              CAE_PRESSANDHELD},
    {"SelectAll",                "Select all",                       &RunCommand<SelectAll>,       {CTRL | KEY_A, 0},                CAE_PRESSANDHELD},
    {"ExtendSelectionLeft",      "Extend selection left",            &RunCommand<ExtendLeft>,      {SHIFT | KEY_LEFT, 0},            CAE_PRESSANDHELD},
    {"ExtendSelectionRight",     "Extend selection right",           &RunCommand<ExtendRight>,     {SHIFT | KEY_RIGHT, 0},           CAE_PRESSANDHELD},
    {"ExtendWordSelectionLeft",  "Extend word selection left",       &RunCommand<ExtendWordLeft>,  {CTRL | SHIFT | KEY_LEFT, 0},     CAE_PRESSANDHELD},
    {"ExtendWordSelectionRight", "Extend word selection right",      &RunCommand<ExtendWordRight>, {CTRL | SHIFT | KEY_RIGHT, 0},    CAE_PRESSANDHELD},
    {"ExtendLineSelectionUp",    "Extend line selection up",         &RunCommand<ExtendUp>,        {SHIFT | KEY_UP, 0},              CAE_PRESSANDHELD},
    {"ExtendLineSelectionDown",  "Extend line selection down",       &RunCommand<ExtendDown>,      {SHIFT | KEY_DOWN, 0},            CAE_PRESSANDHELD},
    {"ExtendSelectionBOL",       "Extend selection BOL",             &RunCommand<ExtendBOL>,       {SHIFT | KEY_HOME, 0},            CAE_PRESSANDHELD},
    {"ExtendSelectionEOL",       "Extend selection EOL",             &RunCommand<ExtendEOL>,       {SHIFT | KEY_END, 0},             CAE_PRESSANDHELD},
    {"ExtendSelectionBOF",       "Extend selection BOF",             &RunCommand<ExtendBOF>,       {CTRL | SHIFT | KEY_HOME, 0},     CAE_PRESSANDHELD},
    {"ExtendSelectionEOF",       "Extend selection EOF",             &RunCommand<ExtendEOF>,       {CTRL | SHIFT | KEY_END, 0},      CAE_PRESSANDHELD},
    {"ToggleWordWrap",           "Toggle word wrap",                 &RunCommand<ToggleWordWrap>,  {CTRL | KEY_W, 0},                CAE_KEYPRESS},
    {"Cut",                      "Cut text to clipboard",            &RunCommand<Cut>,             {CTRL | KEY_X, 0},                CAE_KEYPRESS},
    {"Copy",                     "Copy text to clipboard",           &RunCommand<Copy>,            {CTRL | KEY_C, 0},                CAE_KEYPRESS},
    {"Paste",                    "Paste text from clipboard",        &RunCommand<Paste>,           {CTRL | KEY_V, 0},                CAE_KEYPRESS},
    {"Apply",                    "Apply text",                       &RunCommand<Apply>,           {KEY_ENTER, KEY_NUM_ENTER},       CAE_KEYPRESS},
    {"EditNewLine",              "New line",                         &RunCommand<EditNewLine>,     {CTRL | KEY_ENTER, CTRL | KEY_NUM_ENTER}, CAE_KEYPRESS},
};
// clang-format on

void RegisterEditCommands(void) { guiRegisterCommandTable(IDENT::FromText("CommandHandler.EditControl"), _actr); }

// Only ASCII letters, digits and the underscore make a word. An accented letter or half of a
// surrogate pair separates words like a space does, so word movement sees "na" and "ve" in
// "naïve".
BOOL IsWordChar(WCHAR wc) {
  return (wc >= '0' && wc <= '9') || (wc >= 'A' && wc <= 'Z') || (wc >= 'a' && wc <= 'z') || wc == '_';
}
}  // namespace

CEditControlPreferences *guiGetEditControlPreferences(void) {
  return CPreferencePointer<CEditControlPreferences>::Get();
}

// The handler name registered here must stay equal to the ei_idHandler that BuildStyle gives the
// command router, or the keys find no commands. The preferences are registered under the section
// name that the user's settings use.
void guiSetupEditControl(IDENT) {
  CPreferencePointer<CEditControlPreferences>::Register(IDENT::FromText("Gui/Controls/EditControl"), "DovuvaDUZ");
  RegisterEditCommands();
}

// Moves by the units of the character before the cursor, so a surrogate pair is crossed in one
// step: from index 2, just after a pair, it goes to 0. At index 0 only the selection is dropped.
void CEditControl::CursorLeft(void) {
  ClearSelection();
  if (ec_iCursor > 0) MoveCursor(ec_iCursor - UnitsBefore(ec_iCursor));
  Invalidate();
}

void CEditControl::CursorRight(void) {
  ClearSelection();
  // A single-line box may hold text with line breaks but lays out just the first line, so the
  // cursor must not go past that line's end.
  if (ec_iCursor < ec_wstrText.Length() && (!ec_bSingleLine || ec_iCursor < FirstLineEnd())) {
    MoveCursor(ec_iCursor + UnitsAfter(ec_iCursor));
  }
  Invalidate();
}

// Moving right stops at the end of a word and moving left at its start, skipping separators on the
// way. In "ab  cd", going right from 0 stops at 2 and then at 6; going left from 6 stops at 4 and
// then at 0.
void CEditControl::CursorWord(INDEX iDirection) {
  const INDEX iLimit = ec_bSingleLine ? FirstLineEnd() : ec_wstrText.Length();
  // Measured once: a word may run the length of a pasted text.
  const WCHAR *pwcText = ec_wstrText.Text();
  const INDEX ctLength = ec_wstrText.Length();
  const auto UnitAt = [&](INDEX i) { return i >= 0 && i < ctLength ? pwcText[i] : WCHAR(0); };
  INDEX p = ec_iCursor;
  // This first step stands outside the loop because the loop runs only strictly between 0 and the
  // limit, and so could not start from either end. At the end it is heading for, the cursor stays
  // where it is.
  if (p + iDirection >= 0 && p + iDirection <= iLimit) p += iDirection;
  while (p > 0 && p < iLimit) {
    // The unit just crossed lies behind p when moving right and at p when moving left. The inner
    // loop looks at the opposite side, the unit about to be crossed, and so stops before leaving
    // the word.
    const WCHAR wcPassed = UnitAt(iDirection > 0 ? p - 1 : p);
    if (IsWordChar(wcPassed)) {
      while (p > 0 && p < iLimit && IsWordChar(UnitAt(iDirection > 0 ? p : p - 1))) p += iDirection;
      break;
    }
    p += iDirection;
  }
  MoveCursor(p);
  ClearSelection();
  Invalidate();
}

// Aims at a point in the neighbouring line and lets PlaceCursorAt find the nearest index there.
// The x aimed at is remembered across presses, so going down through a short line and on into a
// long one returns to the first column.
void CEditControl::CursorVertical(BOOL bDown) {
  if (ec_bSingleLine) return;
  CFontInstance *pfi = GetFontInstance();
  if (CODEGUARD_FAILS(pfi != nullptr)) return;
  const CFont *pfnt = pfi->GetFont();
  const PIX pixCell = pfnt->fnt_pixScrCellHeight;
  const Vector2l vCaret = CaretPoint(ec_iCursor);
  // The middle of the target line, which keeps rounding from picking a wrong one. With a cell
  // height of 16 and the caret at y 32, down aims at 56 and up at 24. Past the first or last line,
  // IndexAtPoint clamps to that line.
  const PIX pixY = vCaret.y + pixCell / 2 + (bDown ? pixCell : -pixCell);
  PIX pixX = ec_pixGoalX;
  // The remembered x holds only while the cursor is still where the last vertical move left it.
  // Any other move makes the two indices differ, and an edit sets ec_iGoalXCursor to -1, so the x
  // is then taken afresh.
  if (ec_iGoalXCursor != ec_iCursor) {
    const CFontCharacter *pfc = pfi->GetCharacter(ec_wstrText.CharAt(ec_iCursor));
    const FLOAT fCell = pfc != nullptr ? FLOAT(pfc->fc_ulScrCellWidth) : 0.0f;
    pixX = vCaret.x + PIX(fCell * pfi->fi_fCharFixSpacing * 0.5f);
    ec_pixGoalX = pixX;
  }
  PlaceCursorAt({pixX, pixY});
  // Recorded after the move, because PlaceCursorAt decides the index; the next vertical move
  // compares against it.
  ec_iGoalXCursor = ec_iCursor;
}

void CEditControl::CursorLineEdge(BOOL bEnd) {
  std::vector<EditLine> ael;
  BreakClientLines(ael);
  if (!ael.empty()) {
    // Line ends are inclusive indices, so End puts the cursor before the line's break and not
    // after it, where it would already belong to the next line.
    const EditLine &el = ael[std::max(LineOfIndex(ael, ec_iCursor), INDEX(0))];
    MoveCursor(bEnd ? el.el_iEnd : el.el_iStart);
  }
  ClearSelection();
  Invalidate();
}

void CEditControl::CursorFileEdge(BOOL bEnd) {
  MoveCursor(!bEnd ? 0 : ec_bSingleLine ? FirstLineEnd() : ec_wstrText.Length());
  ClearSelection();
  Invalidate();
}

// The cursor stays where it was. On empty text this gives the range 0 to 0, which IsSelectionValid
// does not accept as a selection.
void CEditControl::SelectAll(void) {
  ec_iSelStart = 0;
  ec_iSelEnd = ec_wstrText.Length();
  Invalidate();
}

// Joins the selection held before a move with the cursor's new place: the end that sat at the old
// cursor follows it, and the other end stays as the anchor. With no selection (-1, -1) and a move
// from 5 to 6 the result is 5 to 6; a further move from 6 to 4 keeps 5 as the anchor and gives 4
// to 5.
void CEditControl::ApplyAnchorRule(INDEX iStart, INDEX iEnd, INDEX iCursorBefore) {
  const INDEX iCursorAfter = ec_iCursor;
  if (iStart == iCursorBefore) {
    iStart = iCursorAfter;
  } else {
    const INDEX iEndBefore = iEnd;
    iEnd = iCursorAfter;
    // The old cursor was at neither end, as when nothing was selected, so it becomes the anchor
    // itself.
    if (iEndBefore != iCursorBefore) iStart = iCursorBefore;
  }
  // The cursor may have crossed the anchor, and the selection is kept with its start first.
  if (iEnd < iStart) std::swap(iStart, iEnd);
  ec_iSelStart = iStart;
  ec_iSelEnd = iEnd;
  Invalidate();
}

void CEditControl::DeleteLeft(void) {
  if (ec_iCursor == 0) return;
  if (IsSelectionValid()) {
    const INDEX iStart = ec_iSelStart;
    if (DeleteText(iStart, ec_iSelEnd - iStart)) MoveCursor(iStart);
  } else {
    // Measured before the delete, because afterwards the units it looks at are gone. DeleteText
    // leaves the cursor alone, so its old index still serves to work out the new one.
    const INDEX ctUnits = UnitsBefore(ec_iCursor);
    if (DeleteText(ec_iCursor - ctUnits, ctUnits)) MoveCursor(ec_iCursor - ctUnits);
  }
  ClearSelection();
  Invalidate();
}

void CEditControl::DeleteRight(void) {
  if (ec_iCursor > ec_wstrText.Length()) return;
  if (IsSelectionValid()) {
    const INDEX iStart = ec_iSelStart;
    if (DeleteText(iStart, ec_iSelEnd - iStart)) MoveCursor(iStart);
  } else {
    // The cursor needs no move, as the text after it closes up to it. At the end of the text
    // DeleteText finds nothing to remove.
    DeleteText(ec_iCursor, UnitsAfter(ec_iCursor));
  }
  ClearSelection();
  Invalidate();
}

// The text goes out as a UTF-8 string object under the string data type, the same type that Paste
// asks for.
void CEditControl::CopyToClipboard(void) {
  sysSetClipboardText(strGetStringDataType(), sysNewClipboardString(GetSelectedText().Text()));
}

// The copy comes first because the delete destroys its source. In a read-only box the copy is
// still made, but the delete is refused and the selection stays.
void CEditControl::Cut(void) {
  CopyToClipboard();
  if (!IsSelectionValid()) return;
  const INDEX iStart = ec_iSelStart;
  if (!DeleteText(iStart, ec_iSelEnd - iStart)) return;
  MoveCursor(iStart);
  ClearSelection();
  Invalidate();
}

void CEditControl::Paste(void) {
  const ClpContent cc = sysGetClipboardCache();
  // The type must be checked before the cast below, since the clipboard can hold objects of other
  // types.
  if (cc.cc_pdt != strGetStringDataType() || cc.cc_pvObject == nullptr) return;
  const CWString wstr = guiEditUnitsFromUTF8(static_cast<const CString *>(cc.cc_pvObject)->Text());
  if (!InsertText(ec_iCursor, wstr.Text())) return;
  // InsertText has already moved the cursor to the start of a selection it replaced, so adding the
  // pasted units is right in both cases. With 2 to 5 selected and two units pasted, the cursor
  // goes to 2 and then to 4. The length counts units, as the cursor does.
  MoveCursor(ec_iCursor + wstr.Length());
  ClearSelection();
  Invalidate();
}

// A single-line box has no second line to open, so the command applies the text there. Elsewhere
// it answers TRUE even when a read-only box refuses the line feed.
BOOL CEditControl::NewLine(void) {
  if (ec_bSingleLine) return ApplyText();
  static const WCHAR awcLineFeed[2] = {10, 0};
  if (InsertText(ec_iCursor, awcLineFeed)) {
    MoveCursor(ec_iCursor + 1);
    ClearSelection();
    Invalidate();
  }
  return TRUE;
}

MD_DECLARATIONS(DovuvaDuz) {
  // The change callback hangs on edcp_bAutoLoseFocus because BuildStyle reads that value once,
  // while it builds a control; boxes that exist already keep the activation grip they were given.
  MD_CLASS(CEditControlPreferences, CBasePreferences, 2)
    MD_MEMBER(BOOL, edcp_bAutoLoseFocus, 1, 0, "Auto lose focus")
    MD_OPERATION(MDF_WRITTENTHROUGH, &EditPreferencesChanged)
  MD_END_CLASS()
}
