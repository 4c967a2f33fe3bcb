#pragma once
// The lines of a macro program: functions (a name, the class "This" stands
// for, and a statement block), and the error, comment and blank lines
// between them.

#include "engine/macro/macro_code_segment.h"

class CMacroFunction : public CObject {
public:
  MD_DECLARE_TYPE()
  // The block, or an error statement when it could not be parsed; owned.
  CMacroStatement *mf_pmsbStatementBlock = nullptr;
  IDENT mf_idName;       // empty when written as "?"
  IDENT mf_idHintClass;  // empty when written as "?"

  // Named "Main" (the text when not empty), with an empty block.
  explicit CMacroFunction(const char *strName = "");
  ~CMacroFunction() override;
  CMacroFunction(const CMacroFunction &) = delete;
  CMacroFunction &operator=(const CMacroFunction &) = delete;

  virtual BOOL IsFunction(void) { return TRUE; }
  virtual void Print(CMacroSource &msrc);
  // "Macro" is current; the parser's state is installed.
  virtual void Parse(void);
  virtual void AssignIDs(void);
  virtual void Accept(CMacroCodeSegmentVisitor &mcsv);
  virtual IDENT GetName(void) { return mf_idName; }
  virtual CString GetTemplate(void) { return GetDisplayName(); }
  static CString GetDisplayName(void) { return "Function"; }

protected:
  // The other lines: no name and no block.
  struct Line {};
  explicit CMacroFunction(Line) {}
};

// A line that could not be read as a function.
class CMacroFunctionError : public CMacroFunction {
public:
  MD_DECLARE_TYPE()
  CMacroFunctionError(void) : CMacroFunction(Line()) {}
  INDEX ms_iMacroError = -1;
  CString ms_strRestOfLine;

  BOOL IsFunction(void) override { return FALSE; }
  void Print(CMacroSource &msrc) override;
  CString GetTemplate(void) override { return GetDisplayName(); }
  // The templates of the matching statements.
  static CString GetDisplayName(void) { return ""; }
};

class CMacroFunctionComment : public CMacroFunction {
public:
  MD_DECLARE_TYPE()
  CMacroFunctionComment(void) : CMacroFunction(Line()) {}
  CString mf_strCommentText;  // as written

  BOOL IsFunction(void) override { return FALSE; }
  void Print(CMacroSource &msrc) override;
  CString GetTemplate(void) override { return GetDisplayName(); }
  static CString GetDisplayName(void) { return "//"; }
};

class CMacroFunctionNewLine : public CMacroFunction {
public:
  MD_DECLARE_TYPE()
  CMacroFunctionNewLine(void) : CMacroFunction(Line()) {}
  BOOL IsFunction(void) override { return FALSE; }
  void Print(CMacroSource &msrc) override;
  CString GetTemplate(void) override { return GetDisplayName(); }
  static CString GetDisplayName(void) { return ""; }
};
