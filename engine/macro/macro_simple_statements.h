#pragma once
// Statements that carry no action: comments, blank lines and lines that
// failed to parse.

#include "engine/macro/macro_code_segment.h"

class CMacroStatementComment : public CMacroStatement {
public:
  MD_DECLARE_TYPE()
  CString ms_strCommentText;  // as written

  void Print(CMacroSource &msrc) override;
  CString GetTemplate(void) override { return "//"; }
  static CString GetDisplayName(void) { return "Comment"; }
};

class CMacroStatementNewLine : public CMacroStatement {
public:
  MD_DECLARE_TYPE()
  void Print(CMacroSource &) override {}
  static CString GetDisplayName(void) { return "Blank line"; }
};

// A failed line: its first word, the rest of its text and the index of its
// parse error.
class CMacroStatementError : public CMacroStatement {
public:
  MD_DECLARE_TYPE()
  INDEX ms_iMacroError = -1;
  CString ms_strStatement;
  CString ms_strRestOfLine;

  CMacroStatementError(void) = default;
  // Both texts without surrounding spaces.
  CMacroStatementError(const CString &strStatement, const CString &strRestOfLine, INDEX iMacroError);
  BOOL IsError(void) override { return TRUE; }
  void Print(CMacroSource &msrc) override;
  static CString GetDisplayName(void) { return "ERROR"; }
};

// The class function through which the metadata shows a class's display
// name.
template <class T>
CString macDescribeByDisplayName(CDataType *, void *) {
  return T::GetDisplayName();
}
