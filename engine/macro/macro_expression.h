#pragma once
// The bases of the expression nodes of a macro program: conditions (bool
// expressions) and values (object expressions), and how a parsed operand is
// stored and a condition printed.

#include "engine/macro/macro_code_segment.h"

class CMacroExpression : public CMacroCodeSegment {
public:
  MD_DECLARE_TYPE()
};

class CBoolMacroExpression : public CMacroExpression {
public:
  MD_DECLARE_TYPE()
};

// The parsed operand as a condition: a bool expression as it is, null as
// null; anything else is the parse error "Bool expression expected.".
CBoolMacroExpression *macSetBoolOperand(CMacroExpression *pme);
// "(" condition ")", or "?" marked as a condition's place when there is none.
void macPrintCondition(CMacroSource &msrc, CBoolMacroExpression *pbme);
