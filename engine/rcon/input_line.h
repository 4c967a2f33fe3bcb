#pragma once
// One line of remote-console input as its user edits it: the text and the
// cursor, with a saved copy of both so that an edit can tell what changed.

#include "core/strings/string.h"

class CRConInputLine {
public:
  INDEX rcil_iCursor = 0;
  CString rcil_strText;
  INDEX rcil_iSavedCursor = 0;
  CString rcil_strSavedText;

  void SaveState(void);
  // Letter case alone is no change: the line compares as the console does.
  BOOL IsTextChanged(void) const;
  BOOL IsCursorChanged(void) const;

  INDEX GetCursor(void) const { return rcil_iCursor; }
  const CString &GetText(void) const { return rcil_strText; }

  // Clamped to 0..length.
  void SetCursor(INDEX iPosition);
  void InsertChar(CHAR ch);
  // The cursor goes to the end of the new text.
  void SetText(const CString &strText);
  // -1 deletes before the cursor (backspace), 0 at the cursor; other values
  // and positions with nothing to delete change nothing.
  void DeleteChar(INDEX iWhich);
};
