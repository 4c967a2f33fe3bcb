/*
 * Edits one line of text and keeps its cursor between 0 and the text's length. The edits do not
 * save the old state themselves: a caller runs SaveState, then edits, then asks what differs from
 * the saved copy.
 */
#include "engine/rcon/input_line.h"

#include "core/meta/types/declare.h"

namespace {
// The maximum is itself a valid result, as the cursor may stand after the last character: for
// "abc", 5 becomes 3 and -2 becomes 0.
INDEX Clamp(INDEX i, INDEX iMax) { return i < 0 ? 0 : (i > iMax ? iMax : i); }
}  // namespace

void CRConInputLine::SaveState(void) {
  rcil_iSavedCursor = rcil_iCursor;
  rcil_strSavedText = rcil_strText;
}

BOOL CRConInputLine::IsTextChanged(void) const { return rcil_strText.DiffersString(rcil_strSavedText); }

BOOL CRConInputLine::IsCursorChanged(void) const { return rcil_iCursor != rcil_iSavedCursor; }

void CRConInputLine::SetCursor(INDEX iPosition) { rcil_iCursor = Clamp(iPosition, rcil_strText.Length()); }

void CRConInputLine::InsertChar(CHAR ch) {
  strInsertCharAt(rcil_strText, rcil_iCursor, ch);
  rcil_iCursor = Clamp(rcil_iCursor + 1, rcil_strText.Length());
}

void CRConInputLine::SetText(const CString &strText) {
  rcil_strText = strText;
  rcil_iCursor = rcil_strText.Length();
}

void CRConInputLine::DeleteChar(INDEX iWhich) {
  const INDEX ctChars = rcil_strText.Length();
  if (iWhich == -1) {
    if (rcil_iCursor > 0 && rcil_iCursor <= ctChars) {
      // In "abc" with the cursor at 2 this removes "b" and leaves the cursor at 1.
      strDeleteCharAt(rcil_strText, rcil_iCursor - 1);
      rcil_iCursor--;
    }
  } else if (iWhich == 0) {
    if (rcil_iCursor >= 0 && rcil_iCursor < ctChars) strDeleteCharAt(rcil_strText, rcil_iCursor);
  }
}

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CRConInputLine, 1)
    MD_MEMBER(INDEX, rcil_iCursor, 1, 0)
    MD_MEMBER(CString, rcil_strText, 2, 0)
    MD_MEMBER(INDEX, rcil_iSavedCursor, 3, 0)
    MD_MEMBER(CString, rcil_strSavedText, 4, 0)
  MD_END_CLASS()
}
