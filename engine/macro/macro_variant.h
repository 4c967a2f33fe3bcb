#pragma once
// The constants that fill the argument lists of actions and function calls:
// numbers, strings, booleans, NULL, This, variable names and the "?" of an
// argument not filled in yet.

#include "engine/macro/macro_expression.h"

class CMacroVariant : public CMacroExpression {
public:
  MD_DECLARE_TYPE()
  void Print(CMacroSource &msrc) override;
  // The argument's value for the executing thread; void for "?".
  virtual void Evaluate(CVariant &vntResult);
};

class CMacroVariantInteger : public CMacroVariant {
public:
  MD_DECLARE_TYPE()
  INDEX mv_iValue = 0;
  CMacroVariantInteger(void) = default;
  explicit CMacroVariantInteger(INDEX i) : mv_iValue(i) {}
  void Print(CMacroSource &msrc) override;
  void Evaluate(CVariant &vntResult) override;
  static CString GetDisplayName(void) { return "Integer"; }
};

class CMacroVariantBOOL : public CMacroVariant {
public:
  MD_DECLARE_TYPE()
  BOOL mv_bValue = FALSE;
  CMacroVariantBOOL(void) = default;
  explicit CMacroVariantBOOL(BOOL b) : mv_bValue(b) {}
  void Print(CMacroSource &msrc) override;
  // Callees see the stored number: there is no separate boolean kind.
  void Evaluate(CVariant &vntResult) override;
  static CString GetDisplayName(void) { return "BOOL"; }
};

class CMacroVariantFloat : public CMacroVariant {
public:
  MD_DECLARE_TYPE()
  FLOAT mv_fValue = 0.0f;
  CMacroVariantFloat(void) = default;
  explicit CMacroVariantFloat(FLOAT f) : mv_fValue(f) {}
  void Print(CMacroSource &msrc) override;
  void Evaluate(CVariant &vntResult) override;
  static CString GetDisplayName(void) { return "Float"; }
};

class CMacroVariantString : public CMacroVariant {
public:
  MD_DECLARE_TYPE()
  CString mv_strValue;
  CMacroVariantString(void) = default;
  explicit CMacroVariantString(const CString &str) : mv_strValue(str) {}
  void Print(CMacroSource &msrc) override;
  void Evaluate(CVariant &vntResult) override;
  static CString GetDisplayName(void) { return "String"; }
};

class CMacroVariantVar : public CMacroVariant {
public:
  MD_DECLARE_TYPE()
  CString mv_strVarName;
  CMacroVariantVar(void) = default;
  explicit CMacroVariantVar(const CString &str) : mv_strVarName(str) {}
  void Print(CMacroSource &msrc) override;
  // The executing thread's variable (or the interpreter's global); void
  // when there is none.
  void Evaluate(CVariant &vntResult) override;
  static CString GetDisplayName(void) { return "Var"; }
};

class CMacroVariantNull : public CMacroVariant {
public:
  MD_DECLARE_TYPE()
  void Print(CMacroSource &msrc) override;
  void Evaluate(CVariant &vntResult) override;
  static CString GetDisplayName(void) { return "NULL"; }
};

class CMacroVariantThis : public CMacroVariant {
public:
  MD_DECLARE_TYPE()
  void Print(CMacroSource &msrc) override;
  void Evaluate(CVariant &vntResult) override;
  static CString GetDisplayName(void) { return "This"; }
};

// Reads the arguments after "(" into the list (emptied first); the token
// that ended the list is current after, for the caller to check for ")".
void macParseArgumentList(CDynamicContainer<CMacroVariant> &cmvArguments);
// Deletes every argument of the list and empties it.
void macClearArgumentList(CDynamicContainer<CMacroVariant> &cmvArguments);
// The text as a quoted string constant that the lexer reads back equal:
// backslash, quote, line feed, carriage return and tab escaped.
CString macQuoteString(const CString &str);
// A float as text that reads back as a float constant.
CString macFloatText(FLOAT f);
