#pragma once
// Editing a text document at marker positions: moving by character and by
// word, reading and colouring a range, inserting and deleting. Insertion and
// deletion come raw (the document only) and journaled (the document plus an
// undoable action in the current journal). Nothing here knows a control, so
// undo and redo work after the editor that made the change is gone.
//
// A position is valid when its line exists and its character lies within
// 0 .. length - 1 of a line that ends with its line feed, 0 .. length on the
// last line. GUI thread only.

#include "core/resources/text.h"
#include "core/strings/string.h"
#include "core/types.h"
#include "gui/core/journal.h"

class CTextInsertAction : public CJournalAction {
public:
  MD_DECLARE_TYPE()
  ULONG tia_htxtText = 0;  // weak handle of the document
  CString tia_strText;
  CTextMarker tia_tmStart;
  CTextMarker tia_tmEnd;

  void Undo(void) override;
  void Redo(void) override;
};

class CTextDeleteAction : public CJournalAction {
public:
  MD_DECLARE_TYPE()
  ULONG tda_htxtText = 0;  // weak handle of the document
  CString tda_strText;
  CTextMarker tda_tmStart;
  CTextMarker tda_tmEnd;

  void Undo(void) override;
  void Redo(void) override;
};

void txtSwapMarkers(CTextMarker &tmA, CTextMarker &tmB);
// Afterwards a is not after b.
void txtOrderMarkers(CTextMarker &tmA, CTextMarker &tmB);
// Position rules of the document.
BOOL txtIsValidPosition(const CText *ptxt, INDEX iLine, INDEX iCharacter);
// Whether a byte belongs to a word for word moves and selection: an ASCII
// letter, digit or underscore.
BOOL txtIsWordByte(CHAR ch);
// The byte at a line and character; 0 outside the text.
CHAR txtByteAt(const CText *ptxt, INDEX iLine, INDEX iCharacter);
// The highest character a position on the line may have.
INDEX txtLastCharacter(const CText *ptxt, INDEX iLine);
BOOL txtIsAtEnd(const CText *ptxt, const CTextMarker &tm);
BOOL txtMoveLeft(const CText *ptxt, CTextMarker &tm);
BOOL txtMoveRight(const CText *ptxt, CTextMarker &tm);
// The last line's length.
INDEX txtMoveToEnd(const CText *ptxt, CTextMarker &tm);
BOOL txtWordLeft(const CText *ptxt, CTextMarker &tm);
BOOL txtWordRight(const CText *ptxt, CTextMarker &tm);
// The bytes between the positions, in either order, line feeds included.
CString txtGetRangeText(const CText *ptxt, const CTextMarker &tmA, const CTextMarker &tmB);
// Neither journaled nor counted.
void txtSetAttribute(CText *ptxt, const CTextMarker &tmA, const CTextMarker &tmB, UBYTE ubAttribute);
// Both refuse (FALSE, a report) a position outside the document; the counter
// moves by the step.
BOOL txtInsertRaw(CText *ptxt, const CString &strText, const CTextMarker &tmPosition, CTextMarker &tmEnd, INDEX iStep);
BOOL txtDeleteRaw(CText *ptxt, const CTextMarker &tmStart, const CTextMarker &tmEnd, CTextMarker &tmOut, INDEX iStep);
// Journaled as "Text inserted"; an empty text does nothing.
void txtInsertText(CText *ptxt, const CString &strText, const CTextMarker &tmPosition, CTextMarker &tmEnd);
// Journaled as "Text deleted"; FALSE for lines outside the document.
BOOL txtDeleteText(CText *ptxt, const CTextMarker &tmStart, const CTextMarker &tmEnd, CTextMarker &tmOut);
