#pragma once
// The simple statements: waiting for a condition, sending an event,
// printing a value, assigning and declaring variables, and the statements
// that carry no action: comments, blank lines and lines that failed to parse.

#include "engine/macro/macro_code_segment.h"

class CBoolMacroExpression;
class CObjectExpression;

class CMacroStatementWait : public CMacroStatement {
public:
  MD_DECLARE_TYPE()
  CBoolMacroExpression *ms_pbmeExpression = nullptr;  // owned
  ~CMacroStatementWait() override;
  void GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) override;
  void Accept(CMacroCodeSegmentVisitor &mcsv) override;
  void AssignChildIDs(void) override;
  // Never passed on the step that reaches it.
  BOOL Execute(BOOL bContinued) override;
  void Activate(void) override;
  void Deactivate(void) override;
  void Print(CMacroSource &msrc) override;
  void Parse(void) override;
  CString GetTemplate(void) override { return "Wait ^?"; }
  static CString GetDisplayName(void) { return "Wait"; }
};

class CMacroStatementNotify : public CMacroStatement {
public:
  MD_DECLARE_TYPE()
  CObjectExpression *ms_poeEventSender = nullptr;  // owned
  IDENT ms_idEvent;                                // empty for "?"
  ~CMacroStatementNotify() override;
  void GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) override;
  void Accept(CMacroCodeSegmentVisitor &mcsv) override;
  // Delivers the event from the object, or from each member of the group.
  BOOL Execute(BOOL bContinued) override;
  void Print(CMacroSource &msrc) override;
  void Parse(void) override;
  CString GetTemplate(void) override { return "Send event ^?.?"; }
  static CString GetDisplayName(void) { return "Send event"; }
};

class CMacroStatementPrint : public CMacroStatement {
public:
  MD_DECLARE_TYPE()
  CString ms_strText;                        // what older programs stored instead of a value
  CObjectExpression *ms_poeValue = nullptr;  // owned
  ~CMacroStatementPrint() override;
  // Logs "Macro<counter>: <value>".
  BOOL Execute(BOOL bContinued) override;
  void Print(CMacroSource &msrc) override;
  void Parse(void) override;
  CString GetTemplate(void) override { return "Print ?"; }
  virtual void UpgradeAfterLoad(void);
  static CString GetDisplayName(void) { return "Print"; }
};

class CVarAssignmentStatement : public CMacroStatement {
public:
  MD_DECLARE_TYPE()
  IDENT ms_idVar;                            // empty for "?"
  CObjectExpression *ms_poeValue = nullptr;  // owned
  ~CVarAssignmentStatement() override;
  void GatherVariables(CStaticStackArray<IDENT> &aidVariables) override;
  void Accept(CMacroCodeSegmentVisitor &mcsv) override;
  // The global of the name when the interpreter has one, else the thread's.
  BOOL Execute(BOOL bContinued) override;
  void Print(CMacroSource &msrc) override;
  // The "=" is current.
  void Parse(void) override;
  CString GetTemplate(void) override { return "^?=?"; }
  static CString GetDisplayName(void) { return "Var ="; }
};

class CVarTypeHintStatement : public CMacroStatement {
public:
  MD_DECLARE_TYPE()
  IDENT ms_idVar;
  IDENT ms_idTypeName;
  BOOL ms_bGlobal = FALSE;
  void GatherVariables(CStaticStackArray<IDENT> &aidVariables) override;
  // A global hint empties its global variable each time.
  BOOL Execute(BOOL bContinued) override;
  void Print(CMacroSource &msrc) override;
  void Parse(void) override;
  CString GetTemplate(void) override { return "var ^? ?"; }
  static CString GetDisplayName(void) { return "Var Type Hint"; }
};

// Executed Print statements of every program and thread since start-up.
extern INDEX mac_ctPrintCounter;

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
template <class T> CString macDescribeByDisplayName(CDataType *, void *) { return T::GetDisplayName(); }
