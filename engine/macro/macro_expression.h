#pragma once
// The bases of the expression nodes of a macro program: conditions (bool
// expressions) and values (object expressions), and how a parsed operand is
// stored and a condition printed.

#include "engine/macro/macro_code_segment.h"

class CDataType;
class CVariant;

class CMacroExpression : public CMacroCodeSegment {
public:
  MD_DECLARE_TYPE()
  // How tightly the node binds in text; fixed per class, read by the parser.
  INDEX me_iPrecedence = 0;

  // The operands the expression parser read before and after the node's
  // operator; nodes without them ignore the calls.
  virtual void ParseFirstOperand(CMacroExpression *) {}
  virtual void ParseSecondOperand(CMacroExpression *) {}
  virtual BOOL ExpressionFlag(void) { return TRUE; }
};

class CBoolMacroExpression : public CMacroExpression {
public:
  MD_DECLARE_TYPE()
  // Tests the condition for the executing thread.
  virtual BOOL IsFulfilled(void) { return FALSE; }
  // Forgets what made the condition succeed, so it can succeed again.
  virtual void Reset(void) {}
  // The owning statement or handler became (stopped being) active.
  virtual void Activate(void) {}
  virtual void Deactivate(void) {}
};

class CObjectExpression : public CMacroExpression {
public:
  MD_DECLARE_TYPE()
  // The value for the executing thread.
  virtual void Evaluate(CVariant &vntResult);
  // The value where it lies already (a constant's, a variable's), for a
  // reader that need not copy it; null when only Evaluate gives it. Valid
  // until the thread runs on.
  virtual const CVariant *GetStoredValue(void) { return nullptr; }
  // The type of the value as far as the text tells; null when unknown.
  virtual CDataType *GetValueType(void) { return nullptr; }
};

// The condition that always holds: the else branch of an If.
class CTrueMacroExpression : public CBoolMacroExpression {
public:
  MD_DECLARE_TYPE()
  CTrueMacroExpression(void) { me_iPrecedence = 10000; }
  BOOL IsFulfilled(void) override { return TRUE; }
  BOOL ExpressionFlag(void) override { return FALSE; }
  void Print(CMacroSource &msrc) override;
  CString GetTemplate(void) override { return "TRUE"; }
  static CString GetDisplayName(void) { return "True"; }
};

// The parsed operand as a condition: a bool expression as it is, null as
// null; anything else is the parse error "Bool expression expected.".
CBoolMacroExpression *macSetBoolOperand(CMacroExpression *pme);
// The parsed operand as a value: an object expression or null; anything else
// is the parse error "Object expression expected.".
CObjectExpression *macSetObjectOperand(CMacroExpression *pme);
// "(" condition ")", or "?" marked as a condition's place when there is none.
void macPrintCondition(CMacroSource &msrc, CBoolMacroExpression *pbme);
// The value's print, or "?" marked as a value's place when there is none.
void macPrintValue(CMacroSource &msrc, CObjectExpression *poe);
