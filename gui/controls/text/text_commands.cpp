// The text control's keyboard commands ("CommandHandler.TextControl"), the
// preference section "Gui/Controls/TextControl", typing, and the insertion
// and deletion that keep every other marker of the document in place.

#include <algorithm>
#include <string>

#include "core/clipboard/clipboard.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "core/text/char_class.h"
#include "core/text/compare.h"
#include "core/threads/mutex.h"
#include "gui/controls/text/text_control.h"
#include "gui/controls/text/text_editing.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/gui_input.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/input/shortcut_keys.h"
#include "gui/core/input/shortcut_text.h"

namespace {
// Tab widths come from a preference file; wider tabs than this are taken as
// this wide.
constexpr INDEX MAX_TAB_SPACES = 64;

// Gives the control behind a command's context, or null for an object of another type. RunCommand
// answers 0 for null, so commands always start with a control that has a document.
CTextControl *Target(void *pvContext) {
  CObject *pobj = static_cast<CObject *>(pvContext);
  if (!guiIsObjectOfType(pobj, mdGetType<CTextControl>())) return nullptr;
  CTextControl *ptc = static_cast<CTextControl *>(pobj);
  // Without a document the commands have nothing to act on.
  return ptc->GetText() != nullptr ? ptc : nullptr;
}

typedef void (*TextCommand)(CTextControl *ptc);
// Each command gets its own instance because the table needs a plain function pointer. The answer
// is 1 once the command has run, even if it changed nothing, for example at the end of the text.
template <TextCommand CMD> ULONG RunCommand(void *pvContext) {
  CTextControl *ptc = Target(pvContext);
  if (ptc == nullptr) return 0;
  CMD(ptc);
  return 1;
}

// clang-format off
#define TEXT_COMMAND(name, body) void name(CTextControl *p) { body; }
// These small functions fix the arguments of the control's methods, so that each key has an
// address to put in the table. TRUE means right, down or next as the first argument; where there
// is a second argument for cursor moves, it extends the selection.
TEXT_COMMAND(DeleteCharLeft, p->DeleteChar(FALSE))
TEXT_COMMAND(DeleteCharRight, p->DeleteChar(TRUE))
TEXT_COMMAND(DeleteWordLeft, p->DeleteWord(FALSE))
TEXT_COMMAND(DeleteWordRight, p->DeleteWord(TRUE))
TEXT_COMMAND(CursorLeft, p->CursorLeft())
TEXT_COMMAND(CursorRight, p->CursorRight())
TEXT_COMMAND(CursorUp, p->CursorVertical(FALSE, FALSE))
TEXT_COMMAND(CursorDown, p->CursorVertical(TRUE, FALSE))
TEXT_COMMAND(CursorWordLeft, p->CursorWord(FALSE, FALSE))
TEXT_COMMAND(CursorWordRight, p->CursorWord(TRUE, FALSE))
TEXT_COMMAND(CursorHome, p->CursorHome(FALSE))
TEXT_COMMAND(CursorEnd, p->CursorEnd(FALSE))
TEXT_COMMAND(CursorBOF, p->CursorToStart(FALSE))
TEXT_COMMAND(CursorEOF, p->MoveCursorToEnd(FALSE))
TEXT_COMMAND(SelectAll, p->SelectAll())
TEXT_COMMAND(ExtendLeft, p->ExtendSelection(FALSE))
TEXT_COMMAND(ExtendRight, p->ExtendSelection(TRUE))
TEXT_COMMAND(ExtendWordLeft, p->CursorWord(FALSE, TRUE))
TEXT_COMMAND(ExtendWordRight, p->CursorWord(TRUE, TRUE))
TEXT_COMMAND(ExtendLineUp, p->CursorVertical(FALSE, TRUE))
TEXT_COMMAND(ExtendLineDown, p->CursorVertical(TRUE, TRUE))
TEXT_COMMAND(ExtendHome, p->CursorHome(TRUE))
TEXT_COMMAND(ExtendEnd, p->CursorEnd(TRUE))
TEXT_COMMAND(ExtendBOF, p->CursorToStart(TRUE))
TEXT_COMMAND(ExtendEOF, p->MoveCursorToEnd(TRUE))
TEXT_COMMAND(ToggleWordWrap, p->ToggleWordWrap())
TEXT_COMMAND(SelectWord, p->SelectWord())
TEXT_COMMAND(Cut, p->Cut())
TEXT_COMMAND(Paste, p->Paste())
TEXT_COMMAND(Copy, p->Copy())
TEXT_COMMAND(InsertLine, p->InsertLine())
TEXT_COMMAND(DeleteLine, p->DeleteLine())
TEXT_COMMAND(PageDown, p->PageDown(FALSE))
TEXT_COMMAND(PageUp, p->PageUp(FALSE))
TEXT_COMMAND(ExtendPageDown, p->PageDown(TRUE))
TEXT_COMMAND(ExtendPageUp, p->PageUp(TRUE))
TEXT_COMMAND(MoveControlDown, p->MoveControlDown())
TEXT_COMMAND(MoveControlUp, p->MoveControlUp())
TEXT_COMMAND(ChangeAttributes, p->ChangeAttributes())
TEXT_COMMAND(GoToBrace, p->GoToBrace(FALSE))
TEXT_COMMAND(ExtendToBrace, p->GoToBrace(TRUE))
TEXT_COMMAND(Find, p->FindCommand())
TEXT_COMMAND(FindNext, p->Find(TRUE, TRUE))
TEXT_COMMAND(FindPrevious, p->Find(FALSE, TRUE))
TEXT_COMMAND(FindNextSelected, p->FindSelected(TRUE))
TEXT_COMMAND(FindPreviousSelected, p->FindSelected(FALSE))
TEXT_COMMAND(IncrementalSearch, p->StartIncrementalSearch())
TEXT_COMMAND(Replace, p->OpenReplaceDialog())
TEXT_COMMAND(Cancel, p->Cancel())
TEXT_COMMAND(InsertTab, p->InsertTab())
TEXT_COMMAND(GoToLine, p->GoToLine())
#undef TEXT_COMMAND

constexpr CommandActivationEvent HELD = CAE_PRESSANDHELD;
constexpr CommandActivationEvent PRESS = CAE_KEYPRESS;

// A row can carry two shortcuts, and 0 stands for an unused second one. The name in the first
// column need not match the function: "ExtendSelectionLeft" runs ExtendLeft.
const CommandTableRow _actr[] = {
    {"DeleteCharLeft",           "Delete char left",           &RunCommand<DeleteCharLeft>,       {KEY_BACKSPACE, 0},                    HELD},
    {"DeleteCharRight",          "Delete char right",          &RunCommand<DeleteCharRight>,      {KEY_DELETE, 0},                       HELD, "Delete"},
    {"DeleteWordLeft",           "Delete word left",           &RunCommand<DeleteWordLeft>,       {CTRL | KEY_BACKSPACE, 0},             HELD},
    {"DeleteWordRight",          "Delete word right",          &RunCommand<DeleteWordRight>,      {CTRL | KEY_DELETE, 0},                HELD},
    {"CursorLeft",               "Cursor left",                &RunCommand<CursorLeft>,           {KEY_LEFT, 0},                         HELD},
    {"CursorRight",              "Cursor right",               &RunCommand<CursorRight>,          {KEY_RIGHT, 0},                        HELD},
    {"CursorUp",                 "Cursor up",                  &RunCommand<CursorUp>,             {KEY_UP, 0},                           HELD},
    {"CursorDown",               "Cursor down",                &RunCommand<CursorDown>,           {KEY_DOWN, 0},                         HELD},
    {"CursorWordLeft",           "Cursor word left",           &RunCommand<CursorWordLeft>,       {CTRL | KEY_LEFT, 0},                  HELD},
    {"CursorWordRight",          "Cursor word right",          &RunCommand<CursorWordRight>,      {CTRL | KEY_RIGHT, 0},                 HELD},
    {"CursorHome",               "Cursor home",                &RunCommand<CursorHome>,           {KEY_HOME, 0},                         HELD},
    {"CursorEnd",                "Cursor end",                 &RunCommand<CursorEnd>,            {KEY_END, 0},                          HELD},
    {"CursorBOF",                "Cursor BOF",                 &RunCommand<CursorBOF>,            {CTRL | KEY_HOME, 0},                  HELD},
    {"CursorEOF",                "Cursor EOF",                 &RunCommand<CursorEOF>,            {CTRL | KEY_END, 0},                   HELD},
    {"SelectAll",                "Select all",                 &RunCommand<SelectAll>,            {CTRL | KEY_A, 0},                     HELD},
    {"ExtendSelectionLeft",      "Extend selection left",      &RunCommand<ExtendLeft>,           {SHIFT | KEY_LEFT, 0},                 HELD},
    {"ExtendSelectionRight",     "Extend selection right",     &RunCommand<ExtendRight>,          {SHIFT | KEY_RIGHT, 0},                HELD},
    {"ExtendWordSelectionLeft",  "Extend word selection left", &RunCommand<ExtendWordLeft>,       {CTRL | SHIFT | KEY_LEFT, 0},          HELD},
    {"ExtendWordSelectionRight", "Extend word selection right", &RunCommand<ExtendWordRight>,     {CTRL | SHIFT | KEY_RIGHT, 0},         HELD},
    {"ExtendLineSelectionUp",    "Extend line selection up",   &RunCommand<ExtendLineUp>,         {SHIFT | KEY_UP, 0},                   HELD},
    {"ExtendLineSelectionDown",  "Extend line selection down", &RunCommand<ExtendLineDown>,       {SHIFT | KEY_DOWN, 0},                 HELD},
    {"ExtendSelectionHome",      "Extend selection home",      &RunCommand<ExtendHome>,           {SHIFT | KEY_HOME, 0},                 HELD},
    {"ExtendSelectionEnd",       "Extend selection end",       &RunCommand<ExtendEnd>,            {SHIFT | KEY_END, 0},                  HELD},
    {"ExtendSelectionBOF",       "Extend selection BOF",       &RunCommand<ExtendBOF>,            {CTRL | SHIFT | KEY_HOME, 0},          HELD},
    {"ExtendSelectionEOF",       "Extend selection EOF",       &RunCommand<ExtendEOF>,            {CTRL | SHIFT | KEY_END, 0},           HELD},
    {"ToggleWordWrap",           "Toggle word wrap",           &RunCommand<ToggleWordWrap>,       {CTRL | SHIFT | KEY_W, 0},             PRESS},
    {"SelectWord",               "Select word",                &RunCommand<SelectWord>,           {CTRL | KEY_W, 0},                     PRESS},
    {"Cut",                      "Cut",                        &RunCommand<Cut>,                  {CTRL | KEY_X, SHIFT | KEY_DELETE},    PRESS},
    {"Paste",                    "Paste",                      &RunCommand<Paste>,                {CTRL | KEY_V, SHIFT | KEY_INSERT},    PRESS},
    {"Copy",                     "Copy",                       &RunCommand<Copy>,                 {CTRL | KEY_C, CTRL | KEY_INSERT},     PRESS},
    {"InsertLine",               "Insert line",                &RunCommand<InsertLine>,           {CTRL | KEY_ENTER, CTRL | KEY_NUM_ENTER}, PRESS},
    {"DeleteLine",               "Delete line",                &RunCommand<DeleteLine>,           {CTRL | KEY_L, CTRL | KEY_D},          PRESS},
    {"PageDown",                 "Page down",                  &RunCommand<PageDown>,             {KEY_PAGE_DOWN, 0},                    HELD},
    {"PageUp",                   "Page up",                    &RunCommand<PageUp>,               {KEY_PAGE_UP, 0},                      HELD},
    {"ExtendSelectionPageDown",  "Extend selection page down", &RunCommand<ExtendPageDown>,       {SHIFT | KEY_PAGE_DOWN, 0},            HELD},
    {"ExtendSelectionPageUp",    "Extend selection page up",   &RunCommand<ExtendPageUp>,         {SHIFT | KEY_PAGE_UP, 0},              HELD},
    {"MoveControlDown",          "Move control down",          &RunCommand<MoveControlDown>,      {CTRL | KEY_DOWN, 0},                  HELD},
    {"MoveControlUp",            "Move control up",            &RunCommand<MoveControlUp>,        {CTRL | KEY_UP, 0},                    HELD},
    {"ChangeAttributes",         "Change attributes",          &RunCommand<ChangeAttributes>,     {CTRL | ALT | KEY_TILDE, 0},           PRESS},
    {"GoToBrace",                "Go to brace",                &RunCommand<GoToBrace>,            {CTRL | KEY_BRACKET_CLOSE, 0},         HELD},
    {"ExtendSelectionToBrace",   "Extend selection to brace",  &RunCommand<ExtendToBrace>,        {CTRL | SHIFT | KEY_BRACKET_CLOSE, 0}, HELD},
    {"Find",                     "Find",                       &RunCommand<Find>,                 {CTRL | KEY_F, 0},                     PRESS},
    {"FindNext",                 "Find next",                  &RunCommand<FindNext>,             {KEY_F3, 0},                           PRESS},
    {"FindPrevious",             "Find previous",              &RunCommand<FindPrevious>,         {SHIFT | KEY_F3, 0},                   PRESS},
    {"FindNextSelected",         "Find next selected",         &RunCommand<FindNextSelected>,     {CTRL | KEY_F3, 0},                    PRESS},
    {"FindPreviousSelected",     "Find previous selected",     &RunCommand<FindPreviousSelected>, {CTRL | SHIFT | KEY_F3, 0},            PRESS},
    {"IncrementalSearch",        "Incremental search",         &RunCommand<IncrementalSearch>,    {CTRL | KEY_I, 0},                     PRESS},
    {"Replace",                  "Replace",                    &RunCommand<Replace>,              {CTRL | KEY_R, 0},                     PRESS},
    {"Cancel",                   "Cancel",                     &RunCommand<Cancel>,               {KEY_ESCAPE, 0},                       PRESS},
    {"InsertTab",                "Insert tab",                 &RunCommand<InsertTab>,            {KEY_TAB, 0},                          HELD},
    {"GoToLine",                 "Go to line",                 &RunCommand<GoToLine>,             {CTRL | KEY_G, 0},                     HELD},
};
// clang-format on

void RegisterTextCommands(void) { guiRegisterCommandTable(IDENT::FromText("CommandHandler.TextControl"), _actr); }

// The text would be typed in a document that refuses editing.
BOOL RefusedAsReadOnly(const CTextControl *ptc) {
  // The warning is given here, so callers only have to stop.
  if (!(ptc->tc_ulFlags & TCF_READ_ONLY)) return FALSE;
  conWarning("Current text is read only.\n");
  return TRUE;
}

// Compares addresses and not positions. The control sets these four itself after an edit, while a
// marker of another owner at the same place still has to be shifted.
BOOL IsOwnMarker(const CTextControl *ptc, const CTextMarker *ptm) {
  return ptm == ptc->tc_ptmAnchor || ptm == ptc->tc_ptmCursor || ptm == ptc->tc_ptmFirstVisible ||
         ptm == ptc->tc_ptmLastVisible;
}

// Where the cursor's soft line starts, and which one it is.
struct SoftPlace {
  INDEX sp_iLine;
  INDEX sp_iStart;
};
}  // namespace

// Gives the registered preferences, or a default object that is made on the first call and kept.
// The result is a reference, so a change such as a new search string is seen by later callers.
CTextControlPreferences &guiGetTextControlPreferences(void) {
  static CTextControlPreferences *ptcpDefaults = new (mdGetType<CTextControlPreferences>()) CTextControlPreferences;
  CTextControlPreferences *ptcp = CPreferencePointer<CTextControlPreferences>::Get();
  return ptcp != nullptr ? *ptcp : *ptcpDefaults;
}

void guiSetupTextControl(IDENT) {
  CPreferencePointer<CTextControlPreferences>::Register(IDENT::FromText("Gui/Controls/TextControl"), "DovuvaDUZ");
  RegisterTextCommands();
}

// Deletes the text between anchor and cursor, whichever comes first, and repairs the other markers
// of the document. FALSE means that nothing was deleted. Callers that want to delete something
// just stretch the selection over it and call this.
BOOL CTextControl::DeleteSelection(void) {
  CText *ptxt = GetText();
  if (ptxt == nullptr || tc_ptmAnchor == nullptr) return FALSE;
  if (RefusedAsReadOnly(this)) return FALSE;
  ClampMarkers();
  CTextMarker tmResult;
  if (!txtDeleteText(ptxt, *tc_ptmAnchor, *tc_ptmCursor, tmResult)) return FALSE;
  // The own markers still hold the range as it was before the deletion. The shifting below needs
  // those old positions, so they are copied here and the markers are reset only after the loop.
  CTextMarker tmStart = *tc_ptmAnchor, tmEnd = *tc_ptmCursor;
  txtOrderMarkers(tmStart, tmEnd);
  const INDEX ctLines = tmEnd.tm_iHardLine - tmStart.tm_iHardLine;
  {
    // The lock covers the walk over the shared marker list and is released at the end of the
    // block, before the view is updated.
    CMutexLocker ml(&txtGetTextListMutex(), TRUE);
    CDynamicContainer<CTextMarker> &ctm = ptxt->txt_ctmTextMarkers;
    for (INDEX i = 0; i < ctm.Count(); i++) {
      CTextMarker &tm = *ctm[i];
      if (IsOwnMarker(this, &tm)) continue;
      if (tm.tm_iHardLine > tmEnd.tm_iHardLine) {
        tm.tm_iHardLine -= ctLines;
      } else if (!tm.IsBefore(tmStart) && tm.IsBefore(tmEnd)) {
        // A marker inside the range, the start included and the end not, lost its text and goes to
        // the place where the gap closed.
        tm.tm_iHardLine = tmResult.tm_iHardLine;
        tm.tm_iCharacter = tmResult.tm_iCharacter;
      } else if (tm.tm_iHardLine == tmEnd.tm_iHardLine && tm.tm_iCharacter >= tmEnd.tm_iCharacter) {
        tm.tm_iCharacter = tmResult.tm_iCharacter + (tm.tm_iCharacter - tmEnd.tm_iCharacter);
        tm.tm_iHardLine = tmResult.tm_iHardLine;
      }
      // Markers that needed no shift are clamped too.
      ClampMarker(tm);
    }
  }
  // Both ends go to the same place, which leaves an empty selection.
  for (CTextMarker *ptm : {tc_ptmAnchor, tc_ptmCursor}) {
    ptm->tm_iHardLine = tmResult.tm_iHardLine;
    ptm->tm_iCharacter = tmResult.tm_iCharacter;
  }
  // The loop skipped the first visible marker. If the deletion began above the view, that marker
  // may name a line that is gone, so the view is pulled up to the result.
  if (tmResult.tm_iHardLine < tc_ptmFirstVisible->tm_iHardLine) {
    tc_ptmFirstVisible->tm_iHardLine = tmResult.tm_iHardLine;
    tc_ptmFirstVisible->tm_iCharacter = tmResult.tm_iCharacter;
  }
  UpdateLastVisible();
  UpdateFirstVisible();
  OnCursorMoved();
  return TRUE;
}

// Puts the text in place of the selection and leaves the cursor behind it with nothing selected.
// FALSE means the text was not inserted, and InsertLine and InsertTab stop on it.
BOOL CTextControl::InsertText(const CString &strText) {
  CText *ptxt = GetText();
  if (ptxt == nullptr || tc_ptmAnchor == nullptr) return FALSE;
  if (RefusedAsReadOnly(this)) return FALSE;
  // If the old selection cannot be removed, nothing is inserted either.
  if (!IsSelectionEmpty() && !DeleteSelection()) return FALSE;
  ClampMarkers();
  const CTextMarker tmStart = *tc_ptmCursor;
  // The end starts equal to the start, so if it is left unchanged the shift below comes to zero
  // lines and zero characters.
  CTextMarker tmEnd = tmStart;
  txtInsertText(ptxt, strText, tmStart, tmEnd);
  *tc_ptmAnchor = tmEnd;
  *tc_ptmCursor = tmEnd;
  const INDEX ctLines = tmEnd.tm_iHardLine - tmStart.tm_iHardLine;
  {
    CMutexLocker ml(&txtGetTextListMutex(), TRUE);
    CDynamicContainer<CTextMarker> &ctm = ptxt->txt_ctmTextMarkers;
    for (INDEX i = 0; i < ctm.Count(); i++) {
      CTextMarker &tm = *ctm[i];
      if (IsOwnMarker(this, &tm)) continue;
      if (tm.tm_iHardLine > tmStart.tm_iHardLine) {
        tm.tm_iHardLine += ctLines;
      } else if (tm.tm_iHardLine == tmStart.tm_iHardLine && tm.tm_iCharacter >= tmStart.tm_iCharacter) {
        tm.tm_iCharacter = tmEnd.tm_iCharacter + (tm.tm_iCharacter - tmStart.tm_iCharacter);
        tm.tm_iHardLine = tmEnd.tm_iHardLine;
      }
      ClampMarker(tm);
    }
  }
  OnCursorMoved();
  return TRUE;
}

// With nothing selected, the cursor takes one step while the anchor stays, and the character
// between them becomes the selection to delete. An existing selection is deleted as it is,
// whatever the direction.
void CTextControl::DeleteChar(BOOL bRight) {
  CText *ptxt = GetText();
  if (ptxt == nullptr || tc_ptmCursor == nullptr) return;
  tc_bCursorShown = TRUE;
  ClampMarkers();
  if (IsSelectionEmpty()) {
    const BOOL bMoved = bRight ? txtMoveRight(ptxt, *tc_ptmCursor) : txtMoveLeft(ptxt, *tc_ptmCursor);
    // At the edge of the document there is no character to delete.
    if (!bMoved) return;
  }
  DeleteSelection();
}

// Unlike DeleteChar, this moves the cursor by a word even when text is selected, so the deletion
// runs from the anchor to the cursor's new place. If the cursor cannot move, an existing selection
// is still deleted.
void CTextControl::DeleteWord(BOOL bRight) {
  CText *ptxt = GetText();
  if (ptxt == nullptr || tc_ptmCursor == nullptr) return;
  tc_bCursorShown = TRUE;
  ClampMarkers();
  const BOOL bMoved = bRight ? txtWordRight(ptxt, *tc_ptmCursor) : txtWordLeft(ptxt, *tc_ptmCursor);
  if (bMoved) {
    StoreDesiredColumn();
    OnCursorMoved();
  }
  DeleteSelection();
}

// Does not call StoreDesiredColumn, unlike the Home and End moves, since a vertical move is not
// meant to choose a new column.
void CTextControl::CursorVertical(BOOL bDown, BOOL bExtend) {
  if (tc_ptmCursor == nullptr) return;
  tc_bCursorShown = TRUE;
  ClampMarkers();
  if (!bExtend && !IsSelectionEmpty()) {
    txtOrderMarkers(*tc_ptmAnchor, *tc_ptmCursor);
    if (!bDown) *tc_ptmCursor = *tc_ptmAnchor;
  }
  if (bDown) {
    SoftLineDown(*tc_ptmCursor);
  } else {
    SoftLineUp(*tc_ptmCursor);
  }
  if (!bExtend) *tc_ptmAnchor = *tc_ptmCursor;
  OnCursorMoved();
}

// Goes to the start of the soft line, or, when already there and the line begins with space, on to
// its first word. Pressing the key twice on an indented line therefore does both.
void CTextControl::CursorHome(BOOL bExtend) {
  CText *ptxt = GetText();
  if (ptxt == nullptr || tc_ptmCursor == nullptr) return;
  tc_bCursorShown = TRUE;
  ClampMarkers();
  // Must be read before SoftLineStart moves the cursor, as it shows whether the cursor was already
  // at the start.
  const INDEX iBefore = tc_ptmCursor->tm_iCharacter;
  SoftLineStart(*tc_ptmCursor);
  if (!bExtend) *tc_ptmAnchor = *tc_ptmCursor;
  StoreDesiredColumn();
  const CString &strLine = ptxt->txt_chlHardLines[tc_ptmCursor->tm_iHardLine]->hl_strLine;
  const INDEX iChar = tc_ptmCursor->tm_iCharacter;
  // At the end of the last line there is no character under the cursor, and 0 stands in for it.
  const CHAR ch = iChar < strLine.Length() ? strLine.Text()[iChar] : CHAR(0);
  // In "  abc" with the cursor at 5, the first press goes to 0. On the second, iChar and iBefore
  // are both 0 and a space is there, so the cursor goes on by a word. The newline is ruled out
  // because it counts as space, and an empty line would send the cursor to a later line.
  if (iChar == iBefore && ch != '\n' && strIsSpace(ch)) {
    txtWordRight(ptxt, *tc_ptmCursor);
    if (!bExtend) *tc_ptmAnchor = *tc_ptmCursor;
    StoreDesiredColumn();
  }
  OnCursorMoved();
}

void CTextControl::CursorEnd(BOOL bExtend) {
  if (tc_ptmCursor == nullptr) return;
  tc_bCursorShown = TRUE;
  SoftLineEnd(*tc_ptmCursor);
  if (!bExtend) *tc_ptmAnchor = *tc_ptmCursor;
  StoreDesiredColumn();
  OnCursorMoved();
}

// Wrapping changes where soft lines break, so the cursor is brought back into view and the layout
// is done again.
void CTextControl::ToggleWordWrap(void) {
  tc_ulFlags ^= TCF_WORD_WRAP;
  EnsureCursorVisible();
  guiInvalidateNodeLayout(this);
}

void CTextControl::SelectCurrentSoftLine(void) {
  *tc_ptmAnchor = *tc_ptmCursor;
  // Replaces any selection, so a caller that wants the old one back must save both markers first,
  // as CopySelection does.
  SoftLineStart(*tc_ptmAnchor);
  SoftLineEnd(*tc_ptmCursor);
  // Takes in the character after the line's end, such as its newline. At the end of the document
  // the cursor stays where it is.
  txtMoveRight(GetText(), *tc_ptmCursor);
}

// Copies the selection, or the cursor's whole soft line when nothing is selected.
// bKeepLineSelected matters only in the second case: Cut passes TRUE so that DeleteSelection then
// finds the line selected, while Copy passes FALSE to get its markers back.
CString CTextControl::CopySelection(BOOL bKeepLineSelected) {
  ClampMarkers();
  if (!IsSelectionEmpty()) {
    const CString strText = GetSelectedText();
    sysSetClipboardText(strGetStringDataType(), sysNewClipboardString(strText.Text()));
    // Ordinary text replaces a line copied earlier, so Paste must no longer treat the clipboard as
    // a whole line.
    tc_strCopiedLine = "";
    return strText;
  }
  const CTextMarker tmAnchor = *tc_ptmAnchor, tmCursor = *tc_ptmCursor;
  SelectCurrentSoftLine();
  CString strText = GetSelectedText();
  const INDEX ctLength = strText.Length();
  // The last line of a document may have no newline. Adding one, "abc" to "abc\n", makes the text
  // go in as a line of its own when pasted.
  if (ctLength == 0 || strText.Text()[ctLength - 1] != '\n') strText += "\n";
  sysSetClipboardText(strGetStringDataType(), sysNewClipboardString(strText.Text()));
  // Kept so that Paste can tell whether the clipboard still holds this line.
  tc_strCopiedLine = strText;
  if (!bKeepLineSelected) {
    *tc_ptmAnchor = tmAnchor;
    *tc_ptmCursor = tmCursor;
  }
  return strText;
}

void CTextControl::Copy(void) {
  if (tc_ptmCursor == nullptr) return;
  CopySelection(FALSE);
}

void CTextControl::Cut(void) {
  if (tc_ptmCursor == nullptr) return;
  // The copy comes first because the deletion takes the text away. In a read-only document the
  // copy is still made and only the deletion is refused.
  CopySelection(TRUE);
  DeleteSelection();
}

void CTextControl::Paste(void) {
  if (tc_ptmCursor == nullptr) return;
  const ClpContent cc = sysGetClipboardCache();
  // Clipboard content other than a string is ignored.
  if (cc.cc_pdt != strGetStringDataType() || cc.cc_pvObject == nullptr) return;
  // A copy of the string is taken, so the insertion does not work on the clipboard's own object.
  const CString strText = *static_cast<const CString *>(cc.cc_pvObject);
  // The text counts as a copied line only if it matches exactly and nothing is selected. After
  // "abc\n" was copied as a line it goes in at the start of the soft line; if something else has
  // been put on the clipboard since, it goes in at the cursor.
  if (IsSelectionEmpty() && tc_strCopiedLine.Length() > 0 && strcmp(strText.Text(), tc_strCopiedLine.Text()) == 0) {
    // A copied line goes in above the current one.
    SoftLineStart(*tc_ptmCursor);
    *tc_ptmAnchor = *tc_ptmCursor;
  }
  InsertText(strText);
}

// Opens an empty line above the one where the selection begins. The selected text stays, because
// the cursor is set to the anchor before InsertText, which would otherwise delete the selection.
void CTextControl::InsertLine(void) {
  if (tc_ptmCursor == nullptr) return;
  ClampMarkers();
  txtOrderMarkers(*tc_ptmAnchor, *tc_ptmCursor);
  SoftLineStart(*tc_ptmAnchor);
  *tc_ptmCursor = *tc_ptmAnchor;
  if (!InsertText("\n")) return;
  // InsertText leaves the cursor behind the newline, on the line that was pushed down. One step up
  // puts it on the new empty line.
  SoftLineUp(*tc_ptmCursor);
  *tc_ptmAnchor = *tc_ptmCursor;
  OnCursorMoved();
}

// Widens the selection to whole soft lines before deleting: a selection from the middle of one
// line to the middle of the next removes both. With nothing selected it is the cursor's line.
void CTextControl::DeleteLine(void) {
  if (tc_ptmCursor == nullptr) return;
  ClampMarkers();
  txtOrderMarkers(*tc_ptmAnchor, *tc_ptmCursor);
  SoftLineStart(*tc_ptmAnchor);
  SoftLineEnd(*tc_ptmCursor);
  txtMoveRight(GetText(), *tc_ptmCursor);
  DeleteSelection();
}

// Inserts spaces up to the next tab stop, counted in characters from the start of the hard line.
void CTextControl::InsertTab(void) {
  if (tc_ptmCursor == nullptr) return;
  if (!IsSelectionEmpty() && !DeleteSelection()) return;
  const INDEX n = std::min(guiGetTextControlPreferences().tcp_iTabSpaces, MAX_TAB_SPACES);
  // A width of zero or less types nothing. The test also guards the division below.
  if (n <= 0) return;
  const INDEX c = tc_ptmCursor->tm_iCharacter;
  // With a width of 4 and the cursor at 6 this gives 4 * (1 + 1) - 6 = 2 spaces. At 8, already on
  // a stop, it gives 4 * 3 - 8 = 4, so a tab is never empty.
  const INDEX ctSpaces = n * (c / n + 1) - c;
  // The count is fixed before the loop, since each insertion moves the cursor. A refused insertion
  // ends it.
  for (INDEX i = 0; i < ctSpaces; i++) {
    if (!InsertText(" ")) return;
  }
}

namespace {
// The soft line a marker lies on, as (line, start).
SoftPlace PlaceOf(CTextControl *ptc, const CTextMarker &tm) {
  // A wrapped hard line has several soft lines with the same line number, so two markers share a
  // soft line only if both the line and the start agree.
  INDEX iStart, iEnd;
  ptc->GetSoftLine(tm.tm_iHardLine, tm.tm_iCharacter, iStart, iEnd);
  return {tm.tm_iHardLine, iStart};
}

// Rows from the first visible soft line to the cursor's, and the cursor's
// column in its soft line.
void NoteRowAndColumn(CTextControl *ptc, INDEX &iRow, INDEX &iColumn) {
  const SoftPlace spCursor = PlaceOf(ptc, *ptc->tc_ptmCursor);
  // With the cursor at character 47 and its soft line starting at 40, the column is 7.
  iColumn = ptc->tc_ptmCursor->tm_iCharacter - spCursor.sp_iStart;
  iRow = 0;
  CTextMarker tm = *ptc->tc_ptmFirstVisible;
  // The walk is limited to one row more than the view shows, so a cursor far below it does not
  // cost a walk through the whole document.
  const INDEX ctLimit = ptc->VisibleRows() + 1;
  for (INDEX i = 0; i < ctLimit; i++) {
    const SoftPlace sp = PlaceOf(ptc, tm);
    if (sp.sp_iLine == spCursor.sp_iLine && sp.sp_iStart == spCursor.sp_iStart) {
      iRow = i;
      return;
    }
    if (!ptc->SoftLineDown(tm)) break;
  }
  // A cursor outside the view counts as being on the first row.
  iRow = 0;
}

// The counterpart of NoteRowAndColumn: counts the rows down from the new first visible line. It
// stops early if the document has fewer rows left.
void PlaceAtRowAndColumn(CTextControl *ptc, INDEX iRow, INDEX iColumn) {
  CTextMarker &tmCursor = *ptc->tc_ptmCursor;
  tmCursor = *ptc->tc_ptmFirstVisible;
  for (INDEX i = 0; i < iRow; i++) {
    if (!ptc->SoftLineDown(tmCursor)) break;
  }
  INDEX iStart, iEnd;
  ptc->GetSoftLine(tmCursor.tm_iHardLine, tmCursor.tm_iCharacter, iStart, iEnd);
  // A shorter line ends the cursor at its end: start 40, column 7 and end 44 give min(47, 44) =
  // 44.
  tmCursor.tm_iCharacter = std::min(iStart + iColumn, iEnd);
}
}  // namespace

// Scrolls a page and keeps the cursor on the same row and column of the view. If the view already
// reaches the end of the document, the cursor goes to the last line instead.
void CTextControl::PageDown(BOOL bExtend) {
  CText *ptxt = GetText();
  if (ptxt == nullptr || tc_ptmCursor == nullptr) return;
  tc_bCursorShown = TRUE;
  ClampMarkers();
  INDEX iRow, iColumn;
  // Row and column are measured against the current view, so this must happen before the first
  // visible marker changes.
  NoteRowAndColumn(this, iRow, iColumn);
  // The position one step after the last visible one becomes the new top. A copy is moved, so the
  // view is untouched if there is no such position.
  CTextMarker tmProbe = *tc_ptmLastVisible;
  if (txtMoveRight(ptxt, tmProbe)) {
    *tc_ptmFirstVisible = tmProbe;
    UpdateLastVisible();
    PlaceAtRowAndColumn(this, iRow, iColumn);
  } else {
    txtMoveToEnd(ptxt, *tc_ptmCursor);
    SetColumn(*tc_ptmCursor, tc_iDesiredColumn);
  }
  UpdateFirstVisible();
  if (!bExtend) *tc_ptmAnchor = *tc_ptmCursor;
  OnCursorMoved();
}

void CTextControl::PageUp(BOOL bExtend) {
  CText *ptxt = GetText();
  if (ptxt == nullptr || tc_ptmCursor == nullptr) return;
  tc_bCursorShown = TRUE;
  ClampMarkers();
  INDEX iRow, iColumn;
  NoteRowAndColumn(this, iRow, iColumn);
  // The mirror of PageDown: the position just before the top becomes the new bottom.
  CTextMarker tmProbe = *tc_ptmFirstVisible;
  if (txtMoveLeft(ptxt, tmProbe)) {
    *tc_ptmLastVisible = tmProbe;
    // The bottom is fixed here, so the top is worked out first. PageDown fixes the top and goes
    // the other way round.
    UpdateFirstVisible();
    UpdateLastVisible();
    PlaceAtRowAndColumn(this, iRow, iColumn);
  } else {
    // Already at the top: the cursor goes to the first line, at the desired column.
    tc_ptmCursor->tm_iHardLine = 0;
    tc_ptmCursor->tm_iCharacter = 0;
    SetColumn(*tc_ptmCursor, tc_iDesiredColumn);
  }
  if (!bExtend) *tc_ptmAnchor = *tc_ptmCursor;
  OnCursorMoved();
}

void CTextControl::MoveControlDown(void) {
  if (tc_ptmFirstVisible == nullptr) return;
  tc_bCursorShown = TRUE;
  // The top moves only if the bottom could, so scrolling stops once the last line is in view.
  if (SoftLineDown(*tc_ptmLastVisible)) SoftLineDown(*tc_ptmFirstVisible);
  UpdateLastVisible();
  // The cursor does not scroll with the view, so it is brought back inside it.
  ClampCursorToView();
  Invalidate();
}

void CTextControl::MoveControlUp(void) {
  if (tc_ptmFirstVisible == nullptr) return;
  tc_bCursorShown = TRUE;
  if (SoftLineUp(*tc_ptmFirstVisible)) {
    UpdateLastVisible();
    ClampCursorToView();
  }
  Invalidate();
}

// Each key is kept once. A held key can send many presses but one release, which removes a single
// entry.
void CTextControl::NoteTypedKey(SLONG slKey) {
  for (INDEX i = 0; i < tc_aiTypedKeys.Count(); i++) {
    if (tc_aiTypedKeys[i] == slKey) return;
  }
  tc_aiTypedKeys.Push() = slKey;
}

// Types into the document, or into the search string during an incremental search. TRUE means the
// key was used here. Keys that typed something are remembered, so that their release is answered
// with TRUE as well and not passed on alone.
BOOL CTextControl::OnKeyboard(KeyboardEventType ket, SLONG slKey, SLONG) {
  switch (ket) {
    case KET_KEY_PRESS: {
      tc_bCursorShown = TRUE;
      // With Ctrl or Alt held, the press is left for shortcuts.
      if (guiGetModifierKeys() & (CTRL | ALT)) return FALSE;
      CStaticStackArray<CHAR> ach;
      guiGetTypedText(ach);
      if (ach.Count() == 0) return FALSE;
      CTextControlPreferences &tcp = guiGetTextControlPreferences();
      std::string strTyped;
      BOOL bEdited = FALSE;
      for (INDEX i = 0; i < ach.Count(); i++) {
        CHAR ch = ach[i];
        if (ch == 0) break;
        // Enter arrives as a carriage return, while lines in the document end in a newline.
        if (ch == 13) ch = 10;
        if (ch == 8 && tc_bIncrementalSearch) {
          const INDEX ctFind = tcp.tcp_strFind.Length();
          // Backspace takes one character off the search string: "cat", length 3, is cut to "ca".
          // The shorter text is not searched for again.
          if (ctFind > 0) tcp.tcp_strFind = CString(tcp.tcp_strFind.Text(), ctFind - 1);
          Invalidate();
          // Set even if the search string was already empty, so that during a search Backspace
          // never reaches the document.
          bEdited = TRUE;
          continue;
        }
        // Typed bytes are outside input: one the document cannot hold
        // makes the whole press type nothing.
        if (!strIsTextChar(ch) || ch == 0) return FALSE;
        strTyped += ch;
      }
      // Nothing is left to insert: either the press held only backspaces for the search, which
      // counts as used, or it gave no text at all.
      if (strTyped.empty()) {
        if (bEdited) NoteTypedKey(slKey);
        return bEdited;
      }
      const CString strText(strTyped.c_str());
      if (!tc_bIncrementalSearch) {
        InsertText(strText);
      } else if (strTyped == "\n") {
        // Enter ends the search and is not added to the text to find.
        EndIncrementalSearch();
      } else if (tc_ptmCursor != nullptr) {
        tcp.tcp_strFind += strText.Text();
        // The search starts at the match so far, which stays selected when
        // the longer text is nowhere.
        txtOrderMarkers(*tc_ptmCursor, *tc_ptmAnchor);
        // The search itself moves the cursor below. The flag is lowered so that those moves do not
        // end it, and raised again for the user's own moves.
        tc_bEndSearchOnMove = FALSE;
        if (!Find(TRUE, TRUE)) {
          // The search string stays what last matched.
          CString &strFind = guiGetTextControlPreferences().tcp_strFind;
          const INDEX ctFind = strFind.Length(), ctTyped = strText.Length();
          // Takes the typed text off again: "catx" with "x" typed has length 4 - 1 = 3 and goes
          // back to "cat". The ending is compared first because Find ran in between and the stored
          // string may no longer end in what was typed.
          if (ctFind >= ctTyped && strCompareNoCase(strFind.Text() + ctFind - ctTyped, strText.Text()) == 0) {
            strFind = CString(strFind.Text(), ctFind - ctTyped);
          }
        }
        // Turns the order round again, so the anchor is at the start of the match and the cursor
        // at its end.
        txtOrderMarkers(*tc_ptmAnchor, *tc_ptmCursor);
        OnCursorMoved();
        tc_bEndSearchOnMove = TRUE;
      }
      NoteTypedKey(slKey);
      return TRUE;
    }
    case KET_KEY_RELEASE:
      for (INDEX i = 0; i < tc_aiTypedKeys.Count(); i++) {
        if (tc_aiTypedKeys[i] != slKey) continue;
        // The order of the keys does not matter, so the last one fills the gap and the count drops
        // by one: releasing A from A, B, C leaves C, B.
        tc_aiTypedKeys[i] = tc_aiTypedKeys[tc_aiTypedKeys.Count() - 1];
        tc_aiTypedKeys.ssa_ctUsed--;
        return TRUE;
      }
      return FALSE;
    case KET_NONE: break;
  }
  return FALSE;
}
