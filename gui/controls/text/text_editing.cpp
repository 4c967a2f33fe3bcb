/*
 * Edits a text held as a list of hard lines, each with a string and one attribute byte per text
 * byte. The raw insert and delete change the lines and move the change counter. The journaled
 * calls run a raw edit with step +1 and then record an action holding the text and both markers.
 * Undo runs the opposite raw edit with step -1 and redo repeats the first with +1; as both go to
 * the raw functions, a replay records no new action. The marker moves and range functions share
 * the same small line helpers, which expect the line to have been checked first.
 */
#include "gui/controls/text/text_editing.h"

#include <algorithm>
#include <utility>

#include "core/errors/code_guard.h"
#include "core/handles/handles.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/text/char_class.h"

namespace {
INDEX LineCount(const CText *ptxt) { return ptxt->txt_chlHardLines.Count(); }
// The reference points into the line itself, so it must not be used after that line is replaced or
// deleted.
const CString &LineText(const CText *ptxt, INDEX iLine) { return ptxt->txt_chlHardLines[iLine]->hl_strLine; }
INDEX LineLength(const CText *ptxt, INDEX iLine) { return LineText(ptxt, iLine).Length(); }
// Tests for null before counting, so callers can use it as their only guard ahead of the helpers
// above.
BOOL LineExists(const CText *ptxt, INDEX iLine) { return ptxt != nullptr && iLine >= 0 && iLine < LineCount(ptxt); }

// Start and count are both clamped, so a caller may pass the full length to mean "to the end":
// start 3 and count 5 on a 5-byte string give the last 2 bytes.
CString Bytes(const CString &str, INDEX iStart, INDEX ctBytes) {
  const INDEX ctLength = str.Length();
  iStart = std::clamp(iStart, INDEX(0), ctLength);
  ctBytes = std::clamp(ctBytes, INDEX(0), ctLength - iStart);
  return CString(str.Text() + iStart, ctBytes);
}

// Room is made at once: grown by its step, the bytes of a long pasted line
// would be copied over and over.
void AppendAttributes(CStaticStackArray<UBYTE> &aub, const CStaticStackArray<UBYTE> &aubFrom, INDEX iStart,
                      INDEX iEnd) {
  iEnd = std::min(iEnd, aubFrom.Count());
  if (iEnd > iStart) aub.Reserve(aub.Count() + iEnd - iStart);
  for (INDEX i = iStart; i < iEnd; i++) aub.Push(aubFrom[i]);
}

// New text gets attribute 0. A negative count adds nothing, which ReplaceLine relies on when it is
// handed too many attributes.
void AppendZeros(CStaticStackArray<UBYTE> &aub, INDEX ct) {
  if (ct > 0) aub.Reserve(aub.Count() + ct);
  for (INDEX i = 0; i < ct; i++) aub.Push(0);
}

// A line whose text and attributes are replaced; the attributes keep one
// byte per byte whatever the caller's pieces held.
void ReplaceLine(CHardLine &hl, const CString &strLine, CStaticStackArray<UBYTE> &aub) {
  const INDEX ctBytes = strLine.Length();
  AppendZeros(aub, ctBytes - aub.Count());
  // Cuts a surplus, as the line above fills a shortage: for 10 bytes of text, 7 attributes gain 3
  // zeros and 12 are cut to 10.
  aub.ssa_ctUsed = ctBytes;
  hl.hl_strLine = strLine;
  // The caller's array is left holding the line's old attributes, so it must not be used as the
  // new ones afterwards.
  hl.hl_aubAttributes.Swap(aub);
  hl.hl_aubAttributes.SetGrowStep(16);
}

// Puts the lines after the index, moving the lines that follow once.
void InsertLines(CText *ptxt, INDEX iAfter, CStaticStackArray<CHardLine *> &aphl) {
  CDynamicContainer<CHardLine> &chl = ptxt->txt_chlHardLines;
  const INDEX ctOld = chl.Count();
  const INDEX ctNew = aphl.Count();
  if (ctNew == 0) return;
  chl.Reserve(ctOld + ctNew);
  for (INDEX i = 0; i < ctNew; i++) chl.Push(nullptr);
  for (INDEX i = ctOld - 1; i > iAfter; i--) chl[i + ctNew] = chl[i];
  for (INDEX i = 0; i < ctNew; i++) chl[iAfter + 1 + i] = aphl[i];
}

// Deletes the lines first .. last, moving the lines that follow once.
void RemoveLines(CText *ptxt, INDEX iFirst, INDEX iLast) {
  CDynamicContainer<CHardLine> &chl = ptxt->txt_chlHardLines;
  const INDEX ctRemoved = iLast - iFirst + 1;
  // An edit within one line passes a first index one above the last, which comes to zero lines.
  if (ctRemoved <= 0) return;
  for (INDEX i = iFirst; i <= iLast; i++) txtDeleteHardLine(chl[i]);
  for (INDEX i = iLast + 1; i < chl.Count(); i++) chl[i - ctRemoved] = chl[i];
  // The slots left over hold pointers that have already been moved or deleted, so only the count
  // is lowered.
  chl.ssa_ctUsed -= ctRemoved;
}

template <class Action> Action *NewAction(void) { return new (mdGetType<Action>()) Action; }

BOOL EndsWithFeed(const CText *ptxt, INDEX iLine) {
  const CString &str = LineText(ptxt, iLine);
  return str.Length() > 0 && str.Text()[str.Length() - 1] == '\n';
}

// A document read from a file keeps a last line that ends with its line feed
// (CText::SetText), and the end of such a text lies past that line feed. Undo
// of an edit there brings the line feed back as the end of its line, with an
// empty line after it: the same text, one line more. A position past a line
// feed therefore stands for the start of the next line, so that edits made at
// the end of the text, and their undo and redo, find the place where the text
// goes on.
CTextMarker PlaceAfterFeed(const CText *ptxt, const CTextMarker &tm) {
  CTextMarker tmPlace = tm;
  const INDEX iLine = tm.tm_iHardLine;
  if (LineExists(ptxt, iLine + 1) && tm.tm_iCharacter == LineLength(ptxt, iLine) && EndsWithFeed(ptxt, iLine)) {
    tmPlace.tm_iHardLine = iLine + 1;
    tmPlace.tm_iCharacter = 0;
  }
  return tmPlace;
}
}  // namespace

// Plain range comparisons do not depend on the locale. Bytes of non-ASCII characters count as
// non-word bytes.
BOOL txtIsWordByte(CHAR ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
}

CHAR txtByteAt(const CText *ptxt, INDEX iLine, INDEX iCharacter) {
  if (ptxt == nullptr || iLine < 0 || iLine >= LineCount(ptxt)) return 0;
  const CString &str = LineText(ptxt, iLine);
  return iCharacter >= 0 && iCharacter < str.Length() ? str.Text()[iCharacter] : CHAR(0);
}

// Goes field by field, so the text handle and file name travel with the position.
void txtSwapMarkers(CTextMarker &tmA, CTextMarker &tmB) {
  std::swap(tmA.tm_htxtText, tmB.tm_htxtText);
  std::swap(tmA.tm_strFileName, tmB.tm_strFileName);
  std::swap(tmA.tm_iHardLine, tmB.tm_iHardLine);
  std::swap(tmA.tm_iCharacter, tmB.tm_iCharacter);
}

void txtOrderMarkers(CTextMarker &tmA, CTextMarker &tmB) {
  if (tmA.IsAfter(tmB)) txtSwapMarkers(tmA, tmB);
}

// On a line with a successor, the place past the line feed is the start of the next line, so the
// highest position is the one before the feed. "abc\n" has length 4: the result is 3 with a line
// after it and 4 as the last line. The line must exist.
INDEX txtLastCharacter(const CText *ptxt, INDEX iLine) {
  const INDEX ctLength = LineLength(ptxt, iLine);
  return iLine == LineCount(ptxt) - 1 ? ctLength : std::max(ctLength - 1, INDEX(0));
}

// The line test comes first because txtLastCharacter reads the line without checking it.
BOOL txtIsValidPosition(const CText *ptxt, INDEX iLine, INDEX iCharacter) {
  return LineExists(ptxt, iLine) && iCharacter >= 0 && iCharacter <= txtLastCharacter(ptxt, iLine);
}

// A missing or empty text counts as being at the end, which stops the moves to the right before
// they touch a line.
BOOL txtIsAtEnd(const CText *ptxt, const CTextMarker &tm) {
  if (ptxt == nullptr || LineCount(ptxt) == 0) return TRUE;
  const INDEX iLast = LineCount(ptxt) - 1;
  return tm.tm_iHardLine == iLast && tm.tm_iCharacter == LineLength(ptxt, iLast);
}

BOOL txtMoveRight(const CText *ptxt, CTextMarker &tm) {
  if (txtIsAtEnd(ptxt, tm) || !LineExists(ptxt, tm.tm_iHardLine)) return FALSE;
  // On the line feed of any line but the last, the step goes to the next line's start. On the last
  // line the marker may go on until it equals the length.
  if (tm.tm_iCharacter >= LineLength(ptxt, tm.tm_iHardLine) - 1 && tm.tm_iHardLine < LineCount(ptxt) - 1) {
    tm.tm_iHardLine++;
    tm.tm_iCharacter = 0;
  } else {
    tm.tm_iCharacter++;
  }
  return TRUE;
}

BOOL txtMoveLeft(const CText *ptxt, CTextMarker &tm) {
  if (tm.tm_iCharacter > 0) {
    tm.tm_iCharacter--;
    return TRUE;
  }
  if (tm.tm_iHardLine <= 0 || !LineExists(ptxt, tm.tm_iHardLine - 1)) return FALSE;
  tm.tm_iHardLine--;
  // Lands before the line feed of the line above: for "abc\n" that is 3, the mirror of the step in
  // txtMoveRight.
  tm.tm_iCharacter = std::max(LineLength(ptxt, tm.tm_iHardLine) - 1, INDEX(0));
  return TRUE;
}

INDEX txtMoveToEnd(const CText *ptxt, CTextMarker &tm) {
  if (ptxt == nullptr || LineCount(ptxt) == 0) {
    tm.tm_iHardLine = 0;
    tm.tm_iCharacter = 0;
    return 0;
  }
  tm.tm_iHardLine = LineCount(ptxt) - 1;
  tm.tm_iCharacter = LineLength(ptxt, tm.tm_iHardLine);
  return tm.tm_iCharacter;
}

// Skips the bytes of the kind under the marker, word or punctuation, then the spaces after them.
// In "foo  bar\n" a move from 0 passes "foo" to 3 and the spaces to 5. The skip over spaces stops
// at the line's last byte, so a move stays on its line unless it began on that byte.
BOOL txtWordRight(const CText *ptxt, CTextMarker &tm) {
  if (txtIsAtEnd(ptxt, tm) || !LineExists(ptxt, tm.tm_iHardLine)) return FALSE;
  const INDEX iLine = tm.tm_iHardLine;
  const INDEX ctLength = LineLength(ptxt, iLine);
  if (ctLength == tm.tm_iCharacter + 1) {
    if (iLine == LineCount(ptxt) - 1) return FALSE;
    tm.tm_iHardLine++;
    tm.tm_iCharacter = 0;
    return TRUE;
  }
  INDEX i = tm.tm_iCharacter;
  const BOOL bWord = txtIsWordByte(txtByteAt(ptxt, iLine, i));
  while (i < ctLength && txtIsWordByte(txtByteAt(ptxt, iLine, i)) == bWord && !strIsSpace(txtByteAt(ptxt, iLine, i)))
    i++;
  while (i < ctLength - 1 && strIsSpace(txtByteAt(ptxt, iLine, i))) i++;
  tm.tm_iCharacter = i;
  return TRUE;
}

// Skips spaces to the left, then goes to the start of the run of word or punctuation bytes before
// them. In "foo bar" the moves from 7 give 4 and then 0. From the start of a line the marker goes
// to the end of the line above.
BOOL txtWordLeft(const CText *ptxt, CTextMarker &tm) {
  if (tm.tm_iHardLine <= 0 && tm.tm_iCharacter <= 0) return FALSE;
  if (!LineExists(ptxt, tm.tm_iHardLine)) return FALSE;
  if (tm.tm_iCharacter <= 0) {
    tm.tm_iHardLine--;
    tm.tm_iCharacter = std::max(LineLength(ptxt, tm.tm_iHardLine) - 1, INDEX(0));
    return TRUE;
  }
  const INDEX iLine = tm.tm_iHardLine;
  const INDEX iStart = tm.tm_iCharacter;
  INDEX i = iStart - 1;
  while (strIsSpace(txtByteAt(ptxt, iLine, i)) && i > 0) i--;
  // The kind is taken after the spaces are skipped, from the last byte of the run to be crossed.
  const BOOL bWord = txtIsWordByte(txtByteAt(ptxt, iLine, i));
  while (i > 0) {
    const CHAR ch = txtByteAt(ptxt, iLine, i);
    if (txtIsWordByte(ch) != bWord || strIsSpace(ch)) {
      // The loop stopped one byte before the run, so this steps back onto its first byte.
      i++;
      break;
    }
    i--;
  }
  if (i == iStart) i--;
  tm.tm_iCharacter = i;
  return TRUE;
}

CString txtGetRangeText(const CText *ptxt, const CTextMarker &tmA, const CTextMarker &tmB) {
  CTextMarker tmStart = tmA, tmEnd = tmB;
  txtOrderMarkers(tmStart, tmEnd);
  if (!LineExists(ptxt, tmStart.tm_iHardLine) || !LineExists(ptxt, tmEnd.tm_iHardLine)) return CString();
  const CString &strFirst = LineText(ptxt, tmStart.tm_iHardLine);
  if (tmStart.tm_iHardLine == tmEnd.tm_iHardLine) {
    return Bytes(strFirst, tmStart.tm_iCharacter, tmEnd.tm_iCharacter - tmStart.tm_iCharacter);
  }
  std::string str = Bytes(strFirst, tmStart.tm_iCharacter, strFirst.Length()).Text();
  for (INDEX i = tmStart.tm_iHardLine + 1; i < tmEnd.tm_iHardLine; i++) str += LineText(ptxt, i).Text();
  str += Bytes(LineText(ptxt, tmEnd.tm_iHardLine), 0, tmEnd.tm_iCharacter).Text();
  return CString(str.c_str(), INDEX(str.size()));
}

void txtSetAttribute(CText *ptxt, const CTextMarker &tmA, const CTextMarker &tmB, UBYTE ubAttribute) {
  CTextMarker tmStart = tmA, tmEnd = tmB;
  txtOrderMarkers(tmStart, tmEnd);
  if (!LineExists(ptxt, tmStart.tm_iHardLine) || !LineExists(ptxt, tmEnd.tm_iHardLine)) return;
  for (INDEX iLine = tmStart.tm_iHardLine; iLine <= tmEnd.tm_iHardLine; iLine++) {
    CStaticStackArray<UBYTE> &aub = ptxt->txt_chlHardLines[iLine]->hl_aubAttributes;
    // Only the first and last lines are cut by the markers; lines between are coloured whole. The
    // end is exclusive, and the attribute count bounds the loop even if a marker lies further
    // right.
    const INDEX iFrom = iLine == tmStart.tm_iHardLine ? tmStart.tm_iCharacter : 0;
    const INDEX iTo = iLine == tmEnd.tm_iHardLine ? tmEnd.tm_iCharacter : aub.Count();
    for (INDEX i = std::max(iFrom, INDEX(0)); i < iTo && i < aub.Count(); i++) aub[i] = ubAttribute;
  }
}

// Splits the text at its line feeds: the first piece joins what stood before the position, the
// last joins what stood after, and the pieces between become lines. Inserting "X\nYY\nZ" at 2 in
// "abcd\n" gives "abX\n", "YY\n" and "Zcd\n", with the end marker two lines down at character 1.
BOOL txtInsertRaw(CText *ptxt, const CString &strText, const CTextMarker &tmPosition, CTextMarker &tmEnd, INDEX iStep) {
  // Undo and redo replay positions recorded before the document may have
  // been reloaded: what no longer exists is refused, never indexed.
  if (CODEGUARD_FAILS(ptxt != nullptr)) return FALSE;
  // Has to come before the check: a position past the line feed of a line with a successor is not
  // valid until it is moved to the next line.
  CTextMarker tmAt = PlaceAfterFeed(ptxt, tmPosition);
  if (CODEGUARD_FAILS(txtIsValidPosition(ptxt, tmAt.tm_iHardLine, tmAt.tm_iCharacter))) return FALSE;
  // Text goes after the last line feed on a line of its own.
  if (tmAt.tm_iHardLine == LineCount(ptxt) - 1 && tmAt.tm_iCharacter == LineLength(ptxt, tmAt.tm_iHardLine) &&
      EndsWithFeed(ptxt, tmAt.tm_iHardLine)) {
    ptxt->txt_chlHardLines.Add(txtNewHardLine(CString()));
    tmAt = PlaceAfterFeed(ptxt, tmAt);
  }
  const INDEX iLine = tmAt.tm_iHardLine;
  const INDEX iChar = tmAt.tm_iCharacter;
  CHardLine &hl = *ptxt->txt_chlHardLines[iLine];
  // Both halves and their attributes are copied out first, because the line is overwritten at the
  // first line feed while the tail is still needed for the last piece.
  const CString strHead = Bytes(hl.hl_strLine, 0, iChar);
  const CString strTail = Bytes(hl.hl_strLine, iChar, hl.hl_strLine.Length());
  CStaticStackArray<UBYTE> aubHead, aubTail;
  AppendAttributes(aubHead, hl.hl_aubAttributes, 0, iChar);
  AppendAttributes(aubTail, hl.hl_aubAttributes, iChar, hl.hl_aubAttributes.Count());

  const CHAR *pch = strText.Text();
  const INDEX ctText = strText.Length();
  INDEX iPiece = 0;
  INDEX ctFeeds = 0;
  CStaticStackArray<CHardLine *> aphlNew;
  aphlNew.SetGrowStep(64);
  for (INDEX i = 0; i < ctText; i++) {
    if (pch[i] != '\n') continue;
    // The piece includes its line feed, so each line but the last keeps ending with one.
    const CString strPiece(pch + iPiece, i + 1 - iPiece);
    if (ctFeeds == 0) {
      CStaticStackArray<UBYTE> aub;
      AppendAttributes(aub, aubHead, 0, aubHead.Count());
      AppendZeros(aub, strPiece.Length());
      ReplaceLine(hl, strHead + strPiece, aub);
    } else {
      aphlNew.Push(txtNewHardLine(strPiece));
    }
    ctFeeds++;
    iPiece = i + 1;
  }
  // What follows the last line feed, or the whole text if there is none. It may be empty.
  const CString strRest(pch + iPiece, ctText - iPiece);
  CStaticStackArray<UBYTE> aub;
  INDEX iEndChar = 0;
  if (ctFeeds == 0) {
    AppendAttributes(aub, aubHead, 0, aubHead.Count());
    AppendZeros(aub, strRest.Length());
    AppendAttributes(aub, aubTail, 0, aubTail.Count());
    ReplaceLine(hl, strHead + strRest + strTail, aub);
    iEndChar = strHead.Length() + strRest.Length();
  } else {
    // This line is made even when rest and tail are both empty, so inserting "x\n" at the end of
    // the text leaves an empty line after it.
    CHardLine *phlLast = txtNewHardLine(CString());
    AppendZeros(aub, strRest.Length());
    AppendAttributes(aub, aubTail, 0, aubTail.Count());
    ReplaceLine(*phlLast, strRest + strTail, aub);
    aphlNew.Push(phlLast);
    InsertLines(ptxt, iLine, aphlNew);
    iEndChar = strRest.Length();
  }
  // Copying the marker keeps its other fields; only line and character are set anew.
  tmEnd = tmAt;
  tmEnd.tm_iHardLine = iLine + ctFeeds;
  tmEnd.tm_iCharacter = iEndChar;
  // Undo passes -1 for the edit's +1, which brings the counter back to where it was.
  ptxt->AddChangeCount(iStep);
  return TRUE;
}

BOOL txtDeleteRaw(CText *ptxt, const CTextMarker &tmStart, const CTextMarker &tmEnd, CTextMarker &tmOut, INDEX iStep) {
  if (CODEGUARD_FAILS(ptxt != nullptr)) return FALSE;
  CTextMarker tmA = PlaceAfterFeed(ptxt, tmStart), tmB = PlaceAfterFeed(ptxt, tmEnd);
  if (CODEGUARD_FAILS(txtIsValidPosition(ptxt, tmA.tm_iHardLine, tmA.tm_iCharacter) &&
                      txtIsValidPosition(ptxt, tmB.tm_iHardLine, tmB.tm_iCharacter))) {
    return FALSE;
  }
  txtOrderMarkers(tmA, tmB);
  CHardLine &hlStart = *ptxt->txt_chlHardLines[tmA.tm_iHardLine];
  const CHardLine &hlEnd = *ptxt->txt_chlHardLines[tmB.tm_iHardLine];
  CStaticStackArray<UBYTE> aub;
  AppendAttributes(aub, hlStart.hl_aubAttributes, 0, tmA.tm_iCharacter);
  AppendAttributes(aub, hlEnd.hl_aubAttributes, tmB.tm_iCharacter, hlEnd.hl_aubAttributes.Count());
  // Built in full before the start line is replaced, since both references name the same line when
  // the range lies within one.
  const CString strLine = Bytes(hlStart.hl_strLine, 0, tmA.tm_iCharacter) +
                          Bytes(hlEnd.hl_strLine, tmB.tm_iCharacter, hlEnd.hl_strLine.Length());
  ReplaceLine(hlStart, strLine, aub);
  // The end line goes too, so this must follow the copying of its tail.
  RemoveLines(ptxt, tmA.tm_iHardLine + 1, tmB.tm_iHardLine);
  tmOut = tmA;
  ptxt->AddChangeCount(iStep);
  return TRUE;
}

void txtInsertText(CText *ptxt, const CString &strText, const CTextMarker &tmPosition, CTextMarker &tmEnd) {
  if (ptxt == nullptr || strText.Length() == 0) return;
  // The raw insert needs an existing line, so an empty document first gets one, which makes
  // position 0, 0 valid.
  if (ptxt->txt_chlHardLines.Count() == 0) ptxt->txt_chlHardLines.Add(txtNewHardLine(CString()));
  // A copy, because the caller may pass one marker as both position and end, and the end is
  // written before the action is filled in.
  const CTextMarker tmStart = tmPosition;
  CJournalBatchScope jbs;
  CTextMarker tmNewEnd;
  if (!txtInsertRaw(ptxt, strText, tmStart, tmNewEnd, +1)) return;
  tmEnd = tmNewEnd;
  CTextInsertAction *pta = NewAction<CTextInsertAction>();
  pta->tia_htxtText = hdlPointerToHandle(ptxt);
  pta->tia_strText = strText;
  // The position is kept as the caller gave it. The raw functions work out its place past a line
  // feed again at each replay.
  pta->tia_tmStart = tmStart;
  pta->tia_tmEnd = tmNewEnd;
  guiJournalAddAction(pta);
  jbs.Commit("Text inserted", TRUE);
}

BOOL txtDeleteText(CText *ptxt, const CTextMarker &tmStart, const CTextMarker &tmEnd, CTextMarker &tmOut) {
  // An empty range succeeds without touching the document or adding an action.
  if (tmStart.tm_iHardLine == tmEnd.tm_iHardLine && tmStart.tm_iCharacter == tmEnd.tm_iCharacter) {
    tmOut = tmStart;
    return TRUE;
  }
  CTextMarker tmA = tmStart, tmB = tmEnd;
  txtOrderMarkers(tmA, tmB);
  if (!LineExists(ptxt, tmA.tm_iHardLine) || !LineExists(ptxt, tmB.tm_iHardLine)) return FALSE;
  CJournalBatchScope jbs;
  // Must be read before the raw delete, as it is what undo puts back. Attributes are not kept, so
  // restored text comes back with attribute 0.
  const CString strDeleted = txtGetRangeText(ptxt, tmA, tmB);
  CTextMarker tmResult;
  if (!txtDeleteRaw(ptxt, tmA, tmB, tmResult, +1)) return FALSE;
  CTextDeleteAction *pta = NewAction<CTextDeleteAction>();
  pta->tda_htxtText = hdlPointerToHandle(ptxt);
  pta->tda_strText = strDeleted;
  // Stored in order, so that undo inserts at the earlier position.
  pta->tda_tmStart = tmA;
  pta->tda_tmEnd = tmB;
  guiJournalAddAction(pta);
  jbs.Commit("Text deleted", TRUE);
  tmOut = tmResult;
  return TRUE;
}

namespace {
// The cast relies on the handle having been made from a CText, as both journaled calls do.
CText *TextOf(ULONG htxt) { return static_cast<CText *>(hdlHandleToPointer(htxt)); }
}  // namespace

void CTextInsertAction::Undo(void) {
  CText *ptxt = TextOf(tia_htxtText);
  if (ptxt == nullptr) return;
  CTextMarker tm;
  txtDeleteRaw(ptxt, tia_tmStart, tia_tmEnd, tm, -1);
}

void CTextInsertAction::Redo(void) {
  CText *ptxt = TextOf(tia_htxtText);
  if (ptxt == nullptr) return;
  CTextMarker tm;
  // Inserts at the stored start again; the new end is dropped, since tia_tmEnd already holds it
  // for the next undo.
  txtInsertRaw(ptxt, tia_strText, tia_tmStart, tm, +1);
}

void CTextDeleteAction::Undo(void) {
  CText *ptxt = TextOf(tda_htxtText);
  if (ptxt == nullptr) return;
  CTextMarker tm;
  // Only the start is needed, as the stored text determines where the insertion ends.
  txtInsertRaw(ptxt, tda_strText, tda_tmStart, tm, -1);
}

void CTextDeleteAction::Redo(void) {
  CText *ptxt = TextOf(tda_htxtText);
  if (ptxt == nullptr) return;
  CTextMarker tm;
  txtDeleteRaw(ptxt, tda_tmStart, tda_tmEnd, tm, +1);
}

// Both actions are declared with CJournalAction as their base; NewAction asks for their types
// through mdGetType.
MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CTextInsertAction, CJournalAction, 1)
  MD_END_CLASS()
  MD_CLASS(CTextDeleteAction, CJournalAction, 1)
  MD_END_CLASS()
}
