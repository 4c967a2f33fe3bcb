// The text control's style, its binding to a document, the caret, the
// preference class, and the cursor, selection and attribute operations.

#include <algorithm>

#include "core/errors/code_guard.h"
#include "core/files/file_ops.h"
#include "core/meta/types/declare.h"
#include "core/text/char_class.h"
#include "core/text/compare.h"
#include "core/threads/mutex.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/augments/state/journaling_augment.h"
#include "gui/augments/activation/keyboard_focus_augment.h"
#include "gui/augments/decorators/scroll_decorator.h"
#include "gui/augments/activation/tab_stop_augment.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/text/text_control.h"
#include "gui/controls/text/text_editing.h"
#include "gui/core/input/command_router.h"
#include "gui/core/drawing/cursor_augment.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_services.h"

namespace {
// Binds a text document to the control and moves the anchor and cursor markers that stand for the
// selection. SetText has to come first: it creates the four markers together, so a null test on
// one covers the others. A cursor command typically clamps the markers, moves the cursor, pulls
// the anchor along unless the selection is being extended, and ends in OnCursorMoved. The caret
// blinks through a node timer that runs between activation and deactivation. Edits are noticed in
// OnIdle, by comparing the document's change count with the last one seen.
IDENT CursorTimer(void) { return IDENT::FromText("Cursor timer"); }

CHAR ByteAt(const CText *ptxt, const CTextMarker &tm) { return txtByteAt(ptxt, tm.tm_iHardLine, tm.tm_iCharacter); }

// The zero test is needed because strchr also finds a string's terminating zero, which would make
// a zero byte count as a brace.
BOOL IsBrace(CHAR ch) { return ch != 0 && strchr("()[]{}", ch) != nullptr; }

// The bound value when it is a text document, else null.
CText *BoundText(CDataPath *pdp) {
  if (pdp == nullptr) return nullptr;
  const CMetaPointer mp = pdp->ResolveFrom(0, 0);
  if (mp.mp_pdtType == nullptr || mp.mp_pvObject == nullptr) return nullptr;
  // The cast below is unchecked, so the type's name is compared first. The match is on the whole
  // name: a type with another name gives null even if it derives from CText.
  if (strCompareNoCase(mp.mp_pdtType->dt_idName.GetText(), "CText") != 0) return nullptr;
  return static_cast<CText *>(mp.mp_pvObject);
}

// A change of the preferences gives every loaded document's first attribute
// the new normal colours.
ULONG TextPreferencesChanged(CDataType *, void *, CDataType *, void *) {
  const CTextControlPreferences *ptcp = &guiGetTextControlPreferences();
  // Held for the whole loop, because the list is indexed against its live count.
  CMutexLocker ml(&txtGetTextListMutex(), TRUE);
  CDynamicContainer<CText> &ctxt = txtGetAllTexts();
  for (INDEX i = 0; i < ctxt.Count(); i++) {
    // A document without attributes has no entry 0 to recolour.
    if (ctxt[i]->txt_aatAttributes.Count() == 0) continue;
    ctxt[i]->txt_aatAttributes[0].at_colPaper = ptcp->tcp_colNormalBackColor;
    ctxt[i]->txt_aatAttributes[0].at_colInk = ptcp->tcp_colNormalTextColor;
  }
  return 0;
}
}  // namespace

// The constructor calls this, so these values override the member initialisers in the class; a
// default has to be changed in both places to stay consistent.
void CTextControlPreferences::SetDefaults(void) {
  tcp_colNormalTextColor = 0xFF000000;
  tcp_colSelectedTextColor = 0xFFFF0000;
  tcp_colNormalBackColor = 0xFFFFFFFF;
  tcp_colSelectedTextBackColor = 0xFFDFDFDF;
  tcp_bWordWrap = FALSE;
  tcp_strFind = "";
  tcp_iWheelLines = 3;
  tcp_iTabSpaces = 2;
}

// Attaches the augments other methods rely on: the incremental search pushes and pops its hand
// shape on the cursor augment added here, over the I-beam.
void CTextControl::BuildStyle(IDENT) {
  const IDENT idFocusGroup = IDENT::FromText("ActivationGroup.FocusedControl");
  guiCreateBorderDecorator(this, IDENT::FromText("Border.M3D_In"), FALSE, IDENT());
  guiCreateScrollDecorator(this, SB_ONDEMAND, SB_ONDEMAND, IDENT());
  IActivationAugment *paa = guiAddActivationAugment(this);
  IActivationAugment::AddGroup(paa, idFocusGroup, TRUE);
  IActivationAugment::SetActivationGrip(paa, idFocusGroup, TRUE);
  guiAddTabStopAugment(this);
  guiAddKeyboardFocusAugment(this);
  ICommandRouterAugment::AddRouter(guiAddCommandRouterAugment(this), guiGetGlobalCommandRouter(), 1001, FALSE,
                                   IDENT::FromText("CommandHandler.TextControl"), TRUE);
  guiAddCursorAugment(this, IDENT::FromText("Cursor.IBeam"));
  guiAddJournalingAugment(this);
}

// Binding the same document again keeps the markers, and with them the selection and the scroll
// position. Null is ignored, so the control cannot be unbound through this call.
void CTextControl::SetText(CText *ptxt) {
  if (ptxt == nullptr) return;
  // Taken before tc_ptxtText is assigned; afterwards the two would always be equal and the old
  // document's markers would be kept.
  const BOOL bOther = ptxt != GetText();
  tc_ptxtText = ptxt;
  // The flag belongs to the document shown: one bound earlier must not keep
  // refusing edits to this one.
  if (ptxt->IsInFile() && filIsFileReadOnly(ptxt->GetFileName().Text())) {
    tc_ulFlags |= TCF_READ_ONLY;
  } else {
    tc_ulFlags &= ~TCF_READ_ONLY;
  }
  // Markers of another document would keep its positions.
  CTextMarker **aptm[4] = {&tc_ptmAnchor, &tc_ptmCursor, &tc_ptmFirstVisible, &tc_ptmLastVisible};
  for (CTextMarker **pptm : aptm) {
    if (*pptm != nullptr && bOther) {
      // Unregistered before the delete, so that no registration is left pointing at freed memory.
      txtUnregisterMarker(*pptm);
      delete *pptm;
      *pptm = nullptr;
    }
    // A marker still present here belongs to the same document and stays. On the first binding all
    // four are null and are created.
    if (*pptm != nullptr) continue;
    *pptm = new CTextMarker(ptxt);
    txtRegisterMarker(*pptm);
  }
  ptxt->Colorize();
  UpdateLastVisible();
  Invalidate();
}

void CTextControl::SetCursorPos(INDEX &iLine, INDEX &iCharacter) {
  if (tc_ptmAnchor == nullptr) return;
  tc_ptmAnchor->tm_iHardLine = iLine;
  tc_ptmAnchor->tm_iCharacter = iCharacter;
  ClampMarker(*tc_ptmAnchor);
  *tc_ptmCursor = *tc_ptmAnchor;
  iLine = tc_ptmAnchor->tm_iHardLine;
  iCharacter = tc_ptmAnchor->tm_iCharacter;
  Invalidate();
}

void CTextControl::OnDataChanged(void) {
  CText *ptxt = BoundText(bc_pdpDataPath);
  // A path that resolves to nothing, or to another type, leaves the current document bound.
  if (ptxt != nullptr) SetText(ptxt);
}

BOOL CTextControl::ReadValue(void) {
  BoundText(bc_pdpDataPath);
  return FALSE;
}

BOOL CTextControl::OnIdle(void) {
  const BOOL bResult = CBaseControl::OnIdle();
  CText *ptxt = GetText();
  if (ptxt != nullptr && ptxt->GetChangeCount() != tc_sqSeenRevision) {
    // Stored before the handlers run, so an edit made inside them raises the count again and is
    // reported at the next idle call. Several edits between two idle calls give one notification.
    tc_sqSeenRevision = ptxt->GetChangeCount();
    OnTextChanged();
    guiFireEvent(this, IDENT::FromText("Text changed"));
  }
  return bResult;
}

BOOL CTextControl::OnActivate(void) {
  tc_bCursorShown = TRUE;
  guiSetNodeTimer(this, 0.5f, CursorTimer());
  Invalidate();
  return TRUE;
}

BOOL CTextControl::OnDeactivate(void) {
  guiKillNodeTimer(this, CursorTimer());
  tc_bCursorShown = FALSE;
  Invalidate();
  return TRUE;
}

BOOL CTextControl::OnTimer(IDENT idTimer) {
  if (idTimer != CursorTimer()) return FALSE;
  // With the half-second timer a full blink takes two ticks, one second.
  tc_bCursorShown = !tc_bCursorShown;
  Invalidate();
  return TRUE;
}

void CTextControl::RestartCaret(void) {
  // Without this test a control that has lost the focus would get back the timer that OnDeactivate
  // killed.
  if (!IsFocused()) return;
  // Killing and setting the timer restarts its half second, so the caret stays lit for a whole
  // interval after a move.
  guiKillNodeTimer(this, CursorTimer());
  guiSetNodeTimer(this, 0.5f, CursorTimer());
  tc_bCursorShown = TRUE;
  Invalidate();
}

void CTextControl::ClampMarker(CTextMarker &tm) {
  CText *ptxt = GetText();
  // With no lines the upper limit below would be -1, and std::clamp requires the low bound not to
  // exceed the high one.
  if (ptxt == nullptr || ptxt->txt_chlHardLines.Count() == 0) {
    tm.tm_iHardLine = 0;
    tm.tm_iCharacter = 0;
    return;
  }
  // The line comes first, because the character's limit is read from the line just clamped.
  tm.tm_iHardLine = std::clamp(tm.tm_iHardLine, INDEX(0), ptxt->txt_chlHardLines.Count() - 1);
  tm.tm_iCharacter = std::clamp(tm.tm_iCharacter, INDEX(0), txtLastCharacter(ptxt, tm.tm_iHardLine));
}

void CTextControl::ClampMarkers(void) {
  for (CTextMarker *ptm : {tc_ptmAnchor, tc_ptmCursor, tc_ptmFirstVisible, tc_ptmLastVisible}) {
    if (ptm != nullptr) ClampMarker(*ptm);
  }
}

void CTextControl::ClampCursorToView(void) {
  if (tc_ptmCursor == nullptr) return;
  ClampMarkers();
  CTextMarker &tmCursor = *tc_ptmCursor;
  const CTextMarker &tmFirst = *tc_ptmFirstVisible;
  const CTextMarker &tmLast = *tc_ptmLastVisible;
  BOOL bMoved = FALSE;
  if (tmCursor.tm_iHardLine < tmFirst.tm_iHardLine) {
    tmCursor.tm_iHardLine = tmFirst.tm_iHardLine;
    bMoved = TRUE;
  } else if (tmCursor.tm_iHardLine > tmLast.tm_iHardLine) {
    tmCursor.tm_iHardLine = tmLast.tm_iHardLine;
    bMoved = TRUE;
  }
  // The line moved to may be shorter than the old column.
  ClampMarker(tmCursor);
  // Comparing lines is not enough: a wrapped hard line may be visible only in part, so the
  // character decides on the last and first lines.
  if (tmCursor.tm_iHardLine == tmLast.tm_iHardLine && tmCursor.IsAfter(tmLast)) {
    tmCursor.tm_iCharacter = tmLast.tm_iCharacter;
    bMoved = TRUE;
  }
  if (tmCursor.tm_iHardLine == tmFirst.tm_iHardLine && tmCursor.IsBefore(tmFirst)) {
    tmCursor.tm_iCharacter = tmFirst.tm_iCharacter;
    bMoved = TRUE;
  }
  // The selection is dropped only when the cursor had to move; a cursor already in view keeps it.
  if (bMoved) *tc_ptmAnchor = tmCursor;
}

BOOL CTextControl::IsSelectionEmpty(void) const {
  if (tc_ptmAnchor == nullptr) return TRUE;
  // The file names must match too, ignoring case, so equal positions in differently named files do
  // not count as empty.
  return tc_ptmAnchor->tm_iHardLine == tc_ptmCursor->tm_iHardLine &&
         tc_ptmAnchor->tm_iCharacter == tc_ptmCursor->tm_iCharacter &&
         strCompareNoCase(tc_ptmAnchor->tm_strFileName.Text(), tc_ptmCursor->tm_strFileName.Text()) == 0;
}

BOOL CTextControl::IsInSelection(INDEX iLine, INDEX iCharacter) const {
  if (tc_ptmAnchor == nullptr) return FALSE;
  // Ordering works on copies, since the real anchor and cursor must keep their roles whichever
  // comes first.
  CTextMarker tmStart = *tc_ptmAnchor, tmEnd = *tc_ptmCursor;
  txtOrderMarkers(tmStart, tmEnd);
  CTextMarker tm;
  tm.tm_iHardLine = iLine;
  tm.tm_iCharacter = iCharacter;
  // The end is exclusive: a selection from character 3 to 6 covers 3, 4 and 5, and an empty one
  // contains nothing.
  return !tm.IsBefore(tmStart) && tm.IsBefore(tmEnd);
}

CString CTextControl::GetSelectedText(void) const {
  if (tc_ptmAnchor == nullptr) return CString();
  return txtGetRangeText(GetText(), *tc_ptmAnchor, *tc_ptmCursor);
}

CString CTextControl::GetSearchText(void) {
  if (tc_ptmAnchor == nullptr) return CString();
  if (!IsSelectionEmpty()) return GetSelectedText();
  const CTextMarker tmAnchor = *tc_ptmAnchor, tmCursor = *tc_ptmCursor;
  // Borrows the real markers to find the word and puts them back afterwards. SelectWord would not
  // do here, as it also calls OnCursorMoved.
  SelectWordMarkers();
  const CString strWord = GetSelectedText();
  *tc_ptmAnchor = tmAnchor;
  *tc_ptmCursor = tmCursor;
  // A cursor among blanks picks up a run of spaces, which is not worth searching for and becomes
  // an empty string.
  return strchr(strWord.Text(), ' ') == nullptr ? strWord : CString();
}

void CTextControl::StartIncrementalSearch(void) {
  // Cleared before the early return, so starting again during a running search empties the text
  // without pushing a second cursor shape.
  guiGetTextControlPreferences().tcp_strFind = "";
  if (tc_bIncrementalSearch) return;
  tc_bIncrementalSearch = TRUE;
  ICursorAugment::PushCursor(guiGetCursorAugment(this), IDENT::FromText("Cursor.Hand"));
}

void CTextControl::EndIncrementalSearch(void) {
  // Keeps pops paired with pushes: ending a search that is not running must not remove the I-beam.
  if (!tc_bIncrementalSearch) return;
  tc_bIncrementalSearch = FALSE;
  ICursorAugment::PopCursor(guiGetCursorAugment(this));
}

// The column is a byte index within the hard line, not within the wrapped soft line.
void CTextControl::StoreDesiredColumn(void) {
  if (tc_ptmCursor != nullptr) tc_iDesiredColumn = tc_ptmCursor->tm_iCharacter;
}

// Bytes fall into three classes: word bytes, blanks and the rest. The byte at the cursor picks the
// class, then the anchor walks left and the cursor right while the class holds, within one hard
// line. In "foo bar baz" with the cursor at 5, the anchor stops at 4 and the cursor at 7,
// selecting "bar".
void CTextControl::SelectWordMarkers(void) {
  CText *ptxt = GetText();
  if (ptxt == nullptr || tc_ptmCursor == nullptr) return;
  ClampMarker(*tc_ptmCursor);
  const CHAR chAt = ByteAt(ptxt, *tc_ptmCursor);
  const BOOL bWord = txtIsWordByte(chAt), bSpace = strIsSpace(chAt);
  auto Same = [&](CHAR ch) { return txtIsWordByte(ch) == bWord && strIsSpace(ch) == bSpace; };
  *tc_ptmAnchor = *tc_ptmCursor;
  while (tc_ptmAnchor->tm_iCharacter > 0) {
    CTextMarker tmBefore = *tc_ptmAnchor;
    tmBefore.tm_iCharacter--;
    if (!Same(ByteAt(ptxt, tmBefore))) break;
    *tc_ptmAnchor = tmBefore;
  }
  // The last line has no line feed to stop before: its last byte is a
  // character like any other.
  const INDEX iLimit = txtLastCharacter(ptxt, tc_ptmCursor->tm_iHardLine);
  while (tc_ptmCursor->tm_iCharacter < iLimit && Same(ByteAt(ptxt, *tc_ptmCursor))) tc_ptmCursor->tm_iCharacter++;
}

void CTextControl::SelectWord(void) {
  SelectWordMarkers();
  OnCursorMoved();
}

// chSame is the bracket started from, whichever way the search goes, so going backward it is the
// closing one. Brackets of other kinds are ignored. On failure tm is left where the search
// stopped, which is why GoToBrace passes a copy.
BOOL CTextControl::MatchBracket(CHAR chSame, CHAR chPartner, CTextMarker &tm, BOOL bForward) {
  CText *ptxt = GetText();
  INDEX ctNested = 0;
  for (;;) {
    // Moves before reading, so the starting bracket is not counted as nested.
    if (!(bForward ? txtMoveRight(ptxt, tm) : txtMoveLeft(ptxt, tm))) return FALSE;
    const CHAR ch = ByteAt(ptxt, tm);
    if (ch == chSame) {
      ctNested++;
    } else if (ch == chPartner) {
      // From the first bracket of "(a(b)c)", the inner "(" raises the count to 1, the next ")"
      // lowers it to 0, and the last ")" is the match.
      if (ctNested == 0) return TRUE;
      ctNested--;
    }
  }
}

// The result tells whether a brace was found at or just before the cursor, not whether it has a
// partner: an unmatched brace leaves the markers alone and still returns TRUE.
BOOL CTextControl::GoToBrace(BOOL bExtend) {
  CText *ptxt = GetText();
  if (ptxt == nullptr || tc_ptmCursor == nullptr) return FALSE;
  ClampMarkers();
  CTextMarker tm = *tc_ptmCursor;
  // At the end of the text there is no byte under the cursor, so the last one is tried instead.
  if (txtIsAtEnd(ptxt, tm)) txtMoveLeft(ptxt, tm);
  // The brace under the cursor wins over the one before it. In "(a);" with the cursor at 3, byte 3
  // is ";", so the ")" at 2 is used.
  if (!IsBrace(ByteAt(ptxt, tm))) {
    txtMoveLeft(ptxt, tm);
    if (!IsBrace(ByteAt(ptxt, tm))) return FALSE;
  }
  const CHAR ch = ByteAt(ptxt, tm);
  static const char *const astrPairs[] = {"()", "[]", "{}"};
  for (const char *strPair : astrPairs) {
    const BOOL bOpening = ch == strPair[0];
    if (!bOpening && ch != strPair[1]) continue;
    if (MatchBracket(ch, bOpening ? strPair[1] : strPair[0], tm, bOpening)) {
      *tc_ptmCursor = tm;
      if (!bExtend) *tc_ptmAnchor = *tc_ptmCursor;
    }
    break;
  }
  OnCursorMoved();
  return TRUE;
}

void CTextControl::ChangeAttributes(void) {
  CText *ptxt = GetText();
  // Without attributes there is nothing to cycle through.
  if (ptxt == nullptr || ptxt->txt_aatAttributes.Count() == 0) return;
  // The cycle advances even when nothing is selected. With three attributes the calls give 1, 2,
  // 0, 1, as the counter starts at 0.
  tc_ubAttributeCycle = UBYTE((tc_ubAttributeCycle + 1) % ptxt->txt_aatAttributes.Count());
  if (!IsSelectionEmpty()) txtSetAttribute(ptxt, *tc_ptmAnchor, *tc_ptmCursor, tc_ubAttributeCycle);
  Invalidate();
}

void CTextControl::CursorLeft(void) {
  if (tc_ptmCursor == nullptr) return;
  tc_bCursorShown = TRUE;
  ClampMarkers();
  // A selection collapses to its earlier end without a further step; ordering the markers makes
  // the anchor that end.
  if (!IsSelectionEmpty()) {
    txtOrderMarkers(*tc_ptmAnchor, *tc_ptmCursor);
    *tc_ptmCursor = *tc_ptmAnchor;
  } else {
    txtMoveLeft(GetText(), *tc_ptmCursor);
    *tc_ptmAnchor = *tc_ptmCursor;
  }
  StoreDesiredColumn();
  OnCursorMoved();
}

void CTextControl::CursorRight(void) {
  if (tc_ptmCursor == nullptr) return;
  tc_bCursorShown = TRUE;
  ClampMarkers();
  // The mirror of CursorLeft: once ordered, the cursor is the later end, and the anchor joins it.
  if (!IsSelectionEmpty()) {
    txtOrderMarkers(*tc_ptmAnchor, *tc_ptmCursor);
    *tc_ptmAnchor = *tc_ptmCursor;
  } else {
    txtMoveRight(GetText(), *tc_ptmCursor);
    *tc_ptmAnchor = *tc_ptmCursor;
  }
  StoreDesiredColumn();
  OnCursorMoved();
}

void CTextControl::CursorWord(BOOL bRight, BOOL bExtend) {
  if (tc_ptmCursor == nullptr) return;
  tc_bCursorShown = TRUE;
  ClampMarkers();
  const BOOL bMoved = bRight ? txtWordRight(GetText(), *tc_ptmCursor) : txtWordLeft(GetText(), *tc_ptmCursor);
  // When there is no further word to move to, an existing selection is kept even without bExtend.
  if (!bMoved) return;
  if (!bExtend) *tc_ptmAnchor = *tc_ptmCursor;
  StoreDesiredColumn();
  OnCursorMoved();
}

void CTextControl::MoveWordRight(BOOL bExtend) { CursorWord(TRUE, bExtend); }

void CTextControl::CursorToStart(BOOL bExtend) {
  if (tc_ptmCursor == nullptr) return;
  tc_bCursorShown = TRUE;
  tc_ptmCursor->tm_iHardLine = 0;
  tc_ptmCursor->tm_iCharacter = 0;
  if (!bExtend) *tc_ptmAnchor = *tc_ptmCursor;
  StoreDesiredColumn();
  OnCursorMoved();
}

void CTextControl::MoveCursorToEnd(BOOL bExtend) {
  if (tc_ptmCursor == nullptr) return;
  tc_bCursorShown = TRUE;
  txtMoveToEnd(GetText(), *tc_ptmCursor);
  if (!bExtend) *tc_ptmAnchor = *tc_ptmCursor;
  OnCursorMoved();
}

void CTextControl::SelectAll(void) {
  if (tc_ptmCursor == nullptr) return;
  tc_ptmAnchor->tm_iHardLine = 0;
  tc_ptmAnchor->tm_iCharacter = 0;
  txtMoveToEnd(GetText(), *tc_ptmCursor);
  StoreDesiredColumn();
  OnCursorMoved();
}

// The anchor stays put, so the selection grows or shrinks: from an empty one at 5, two steps right
// select 5 to 7, and stepping left past 5 turns it round.
void CTextControl::ExtendSelection(BOOL bRight) {
  if (tc_ptmCursor == nullptr) return;
  tc_bCursorShown = TRUE;
  ClampMarkers();
  if (bRight) {
    txtMoveRight(GetText(), *tc_ptmCursor);
  } else {
    txtMoveLeft(GetText(), *tc_ptmCursor);
  }
  OnCursorMoved();
}

void CTextControl::Cancel(void) {
  // Comes before the marker test, so a running search ends even when no document is bound.
  EndIncrementalSearch();
  if (tc_ptmCursor == nullptr) return;
  *tc_ptmAnchor = *tc_ptmCursor;
  OnCursorMoved();
}

// Starts again from the word in tc_tmWordStart and tc_tmWordEnd on each call, so moving the point
// back shrinks the selection. A point inside the word leaves just the word selected.
void CTextControl::ExtendSelectionByWords(const CTextMarker &tmPoint) {
  CText *ptxt = GetText();
  if (ptxt == nullptr || tc_ptmCursor == nullptr) return;
  *tc_ptmAnchor = tc_tmWordStart;
  *tc_ptmCursor = tc_tmWordEnd;
  // For a word from 4 to 7 and a point at 12, the anchor stays at 4 and the cursor goes from 12 on
  // to the next word boundary.
  if (tmPoint.IsAfter(*tc_ptmAnchor) && tmPoint.IsAfter(*tc_ptmCursor)) {
    txtOrderMarkers(*tc_ptmAnchor, *tc_ptmCursor);
    *tc_ptmCursor = tmPoint;
    txtWordRight(ptxt, *tc_ptmCursor);
  } else if (tmPoint.IsBefore(*tc_ptmAnchor) && tmPoint.IsBefore(*tc_ptmCursor)) {
    // The arguments are swapped so that the anchor gets the later end. With the point at 1 the
    // anchor becomes 7, which keeps the original word selected while the cursor runs left.
    txtOrderMarkers(*tc_ptmCursor, *tc_ptmAnchor);
    *tc_ptmCursor = tmPoint;
    txtWordLeft(ptxt, *tc_ptmCursor);
  }
  OnCursorMoved();
}

MD_DECLARATIONS(DovuvaDuz) {
  // The MDF_WRITTENTHROUGH operation at the end ties TextPreferencesChanged to this class; without
  // it, loaded documents would keep their old normal colours after a change.
  MD_CLASS(CTextControlPreferences, CBasePreferences, 6)
    MD_MEMBER(COLOR, tcp_colNormalTextColor, 1, 0, "Normal text color")
    MD_MEMBER(COLOR, tcp_colSelectedTextColor, 2, 0, "Selected text color")
    MD_MEMBER(COLOR, tcp_colNormalBackColor, 3, 0, "Normal back color")
    MD_MEMBER(COLOR, tcp_colSelectedTextBackColor, 4, 0, "Selected text back color")
    MD_MEMBER(BOOL, tcp_bWordWrap, 5, 0, "Word wrap")
    MD_MEMBER(CString, tcp_strFind, 6, 0)
    MD_MEMBER(INDEX, tcp_iWheelLines, 7, 0, "Wheel lines")
    MD_MEMBER(INDEX, tcp_iTabSpaces, 8, 0, "Tab spaces")
    MD_OPERATION(MDF_WRITTENTHROUGH, &TextPreferencesChanged)
  MD_END_CLASS()
}
