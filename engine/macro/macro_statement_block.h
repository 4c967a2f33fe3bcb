#pragma once
// Statement blocks and the On handlers that follow a block's closing brace.

#include "engine/macro/macro_code_segment.h"

class CBoolMacroExpression;
class CLexToken;
class COnHandler;

class CMacroStatementBlock : public CMacroStatement {
public:
  MD_DECLARE_TYPE()
  CDynamicContainer<CMacroStatement> mp_cStatements;  // owned, in text order
  CDynamicContainer<COnHandler> mp_cOnHandlers;       // owned, in text order
  // Whether the parse reads On handlers after the closing brace.
  BOOL mp_bCanHaveOnHandlers = TRUE;

  CMacroStatementBlock(void);
  ~CMacroStatementBlock() override;

  void GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) override;
  void Accept(CMacroCodeSegmentVisitor &mcsv) override;
  void AssignChildIDs(void) override;
  void Print(CMacroSource &msrc) override;
  // The opening brace is current.
  void Parse(void) override;
  void ParseStatements(void);
  void ParseClosingBrace(void);
  void ParseOnHandlers(void);
  // Completes at once when empty; otherwise runs on at the first statement.
  BOOL Execute(BOOL bContinued) override;
  BOOL AdvanceAfterChild(void) override;
  void Activate(void) override;
  void Deactivate(void) override;
  // Starts a thread at the body of each handler whose condition holds.
  void CheckHandlers(void) override;
  static CString GetDisplayName(void) { return "Block"; }
};

class COnHandler : public CMacroCodeSegment {
public:
  MD_DECLARE_TYPE()
  CBoolMacroExpression *oh_pbmeExpression = nullptr;  // owned; null for the placeholder
  CMacroStatementBlock *oh_pmsStatementBlock;         // owned

  COnHandler(void);
  ~COnHandler() override;

  void GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) override;
  void Accept(CMacroCodeSegmentVisitor &mcsv) override;
  void AssignChildIDs(void) override;
  void Print(CMacroSource &msrc) override;
  static CString GetDisplayName(void) { return "On"; }
};

class COnHandlerError : public COnHandler {
public:
  MD_DECLARE_TYPE()
  INDEX ms_iMacroError = -1;
  CString ms_strRestOfLine;

  BOOL IsError(void) override { return TRUE; }
  void Print(CMacroSource &msrc) override;
  static CString GetDisplayName(void) { return "ERROR"; }
};

// The statement that the token begins, with its source marker; a
// CMacroException when no statement begins with it.
CMacroStatement *macParseStatementStart(CLexToken *plt);
