#pragma once
// The statements that make objects do things: Run (another macro of the
// program, on an object or on each member of a group) and Action (a function
// called on objects), each with its asynchronous form that does not wait.

#include "engine/macro/macro_interpreter.h"
#include "engine/macro/macro_variant.h"

class CMacroStatementRunMacro : public CMacroStatement {
public:
  MD_DECLARE_TYPE()
  CObjectExpression *ms_poeObject = nullptr;  // owned
  IDENT ms_idFunction;                        // the macro; empty for "?"
  BOOL ms_bRunOnEach = FALSE;

  CMacroStatementRunMacro(void);
  ~CMacroStatementRunMacro() override;
  void GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) override;
  void Accept(CMacroCodeSegmentVisitor &mcsv) override;
  // Runs the macro with the object as This (or once per member with "each")
  // and waits until it has ended.
  BOOL Execute(BOOL bContinued) override;
  void Print(CMacroSource &msrc) override;
  void Parse(void) override;
  CString GetTemplate(void) override { return GetKeyword() + " ^?.?"; }
  virtual CString GetKeyword(void) { return "Run"; }
  static CString GetDisplayName(void) { return "Run"; }
};

class CMacroStatementRunAsyncMacro : public CMacroStatementRunMacro {
public:
  MD_DECLARE_TYPE()
  BOOL Execute(BOOL bContinued) override;
  CString GetKeyword(void) override { return "RunAsync"; }
  static CString GetDisplayName(void) { return "RunAsync"; }
};

class CObjectActionStatement : public CMacroStatement {
public:
  MD_DECLARE_TYPE()
  CObjectExpression *ms_poeObject = nullptr;                 // owned
  IDENT ms_idFunction;                                       // empty for "?"
  CStaticStackArray<CString> ms_astrInputs;                  // arguments as older programs stored them
  CDynamicContainer<CMacroVariant> ms_cmvFunctionArguments;  // owned

  CObjectActionStatement(void);
  ~CObjectActionStatement() override;
  void GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) override;
  void Accept(CMacroCodeSegmentVisitor &mcsv) override;
  // Calls the function on the object or on each member of the group; waits
  // while a called function has begun a latent block.
  BOOL Execute(BOOL bContinued) override;
  void Print(CMacroSource &msrc) override;
  void Parse(void) override;
  CString GetTemplate(void) override { return GetKeyword() + " ^?.?()"; }
  // The stored inputs become string arguments.
  virtual void UpgradeAfterLoad(void);
  virtual CString GetKeyword(void) { return "Action"; }
  static CString GetDisplayName(void) { return "Action"; }
};

class CObjectActionAsyncStatement : public CObjectActionStatement {
public:
  MD_DECLARE_TYPE()
  BOOL Execute(BOOL bContinued) override;
  CString GetKeyword(void) override { return "ActionAsync"; }
  static CString GetDisplayName(void) { return "ActionAsync"; }
};
