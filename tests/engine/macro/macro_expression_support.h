#pragma once
// What the expression tests share: an expression parsed from text with IDs
// given, a thread to evaluate it in, and meta-functions of their own.

#include <string>

#include "engine/macro/macro_bool_expressions.h"
#include "engine/macro/macro_expression_parser.h"
#include "engine/macro/macro_object_expressions.h"
#include "tests/engine/macro/macro_run_support.h"

// Calls of the test meta-function mtfCount.
extern INDEX expr_ctCountCalls;

class MacroExprTest : public MacroRunTest {
protected:
  CMacroExpression *et_pme = nullptr;
  CMacroExecutionScope *et_pmes = nullptr;
  void TearDown() override;
  // The expression of the text (after an opening token, ended by a line
  // end), with IDs; "error: <message>" through Error() when it fails.
  CMacroExpression *Parse(const char *strText);
  std::string et_strError;
  // A thread that waits, made current for evaluations.
  CMacroThread &Enter(void);
  void Leave(void);
  void Var(const char *strName, const CVariant &vnt);
  BOOL Test(CMacroExpression *pme);
  CVariant Value(CMacroExpression *pme);
  // The class without its "C" and the expression's print.
  static std::string Describe(CMacroExpression *pme);
};
