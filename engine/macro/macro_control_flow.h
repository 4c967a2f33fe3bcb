#pragma once
// The statements that shape a thread's way through a program: If with its
// Else If branches and else block, Foreach over a group of handles, For,
// Break, ExitThread and ExitAllThreads.

#include "engine/macro/macro_interpreter.h"

class CBoolMacroExpression;
class CMacroStatementBlock;
class CObjectExpression;

class CMacroStatementIfClause : public CObject {
public:
  MD_DECLARE_TYPE()
  CBoolMacroExpression *ifc_pbmeCondition = nullptr;      // owned
  CMacroStatementBlock *ifc_pmsStatementBlock = nullptr;  // owned
  CMacroStatementIfClause(void) = default;
  ~CMacroStatementIfClause() override;
  CMacroStatementIfClause(const CMacroStatementIfClause &) = delete;
  CMacroStatementIfClause &operator=(const CMacroStatementIfClause &) = delete;
};

class CMacroStatementIf : public CMacroStatement {
public:
  MD_DECLARE_TYPE()
  // The single branch of programs stored before branches were a list; moved
  // into the list after loading.
  CBoolMacroExpression *if_pbmeCondition = nullptr;           // owned
  CMacroStatementBlock *if_pmsStatementBlock = nullptr;       // owned
  CDynamicContainer<CMacroStatementIfClause> if_cifcClauses;  // owned, in text order
  CMacroStatementIfClause *if_pifcElseClause = nullptr;       // owned

  CMacroStatementIf(void);
  ~CMacroStatementIf() override;
  void GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) override;
  void Accept(CMacroCodeSegmentVisitor &mcsv) override;
  void AssignChildIDs(void) override;
  void Print(CMacroSource &msrc) override;
  CString GetTemplate(void) override { return "If (^?) {\n  }\n"; }
  void Parse(void) override;
  void Activate(void) override;
  void Deactivate(void) override;
  BOOL Advance(void) override;
  BOOL AdvanceAfterChild(void) override;
  virtual void UpgradeAfterLoad(void);
  static CString GetDisplayName(void) { return "If"; }
};

class CMacroStatementForeach : public CMacroStatement {
public:
  MD_DECLARE_TYPE()
  IDENT ms_idIteratorVar;                                // empty for "?"
  IDENT ms_idGroupVar;                                   // empty for "?"
  CMacroStatementBlock *ms_pmsStatementBlock = nullptr;  // owned

  ~CMacroStatementForeach() override;
  void GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) override;
  void Accept(CMacroCodeSegmentVisitor &mcsv) override;
  void AssignChildIDs(void) override;
  void Print(CMacroSource &msrc) override;
  CString GetTemplate(void) override { return "Foreach ^? in ? {\n  }\n"; }
  void Parse(void) override;
  void Deactivate(void) override;
  BOOL Advance(void) override;
  BOOL AdvanceAfterChild(void) override;
  BOOL IsLoop(void) override { return TRUE; }
  // The next live element of the group into the iterator; FALSE at the end.
  BOOL NextElement(void);
  static CString GetDisplayName(void) { return "foreach"; }
};

// A Foreach loop's state in one thread: the group as it was when the loop
// began, and where it stands.
class CMacroStatementForeachInstance : public CMacroStatementInstance {
public:
  MD_DECLARE_TYPE()
  CVariant msi_vntGroupVar;
  INDEX msi_iCurrent = -1;
};

class CMacroStatementFor : public CMacroStatement {
public:
  MD_DECLARE_TYPE()
  CObjectExpression *ms_poeInitializer = nullptr;        // owned
  CBoolMacroExpression *ms_pbmeCondition = nullptr;      // owned
  CObjectExpression *ms_poeStepper = nullptr;            // owned
  CMacroStatementBlock *ms_pmsStatementBlock = nullptr;  // owned

  ~CMacroStatementFor() override;
  void GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) override;
  void Accept(CMacroCodeSegmentVisitor &mcsv) override;
  void AssignChildIDs(void) override;
  void Print(CMacroSource &msrc) override;
  CString GetTemplate(void) override { return "for (^?; ?; ?) {\n  }\n"; }
  void Parse(void) override;
  BOOL Advance(void) override;
  BOOL AdvanceAfterChild(void) override;
  BOOL IsLoop(void) override { return TRUE; }
  static CString GetDisplayName(void) { return "for"; }
};

class CMacroStatementBreak : public CMacroStatement {
public:
  MD_DECLARE_TYPE()
  void Print(CMacroSource &msrc) override;
  CString GetTemplate(void) override { return "Break\n"; }
  void Parse(void) override;
  BOOL Advance(void) override;
  static CString GetDisplayName(void) { return "Break"; }
};

class CMacroStatementExitThread : public CMacroStatement {
public:
  MD_DECLARE_TYPE()
  void Print(CMacroSource &msrc) override;
  CString GetTemplate(void) override { return "ExitThread\n"; }
  void Parse(void) override;
  BOOL Execute(BOOL bContinued) override;
  static CString GetDisplayName(void) { return "ExitThread"; }
};

class CMacroStatementExitAllThreads : public CMacroStatement {
public:
  MD_DECLARE_TYPE()
  void Print(CMacroSource &msrc) override;
  CString GetTemplate(void) override { return "ExitAllThreads\n"; }
  void Parse(void) override;
  BOOL Execute(BOOL bContinued) override;
  static CString GetDisplayName(void) { return "ExitAllThreads"; }
};

// Makes the statement the executing thread's current one without
// deactivating the one left or activating it.
void macMakeCurrentDirectly(CMacroStatement *pms);
