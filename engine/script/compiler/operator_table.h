#pragma once
// Operator descriptors for precedence climbing, shared by the script parser
// and the macro parser. Each table is constant data ended by a row of -1s; a
// token may have several rows that differ by fixity.

#include "core/types.h"

enum EOperatorFixity : SLONG { OPF_PREFIX = 0, OPF_INFIX = 1, OPF_POSTFIX = 2 };
enum EOperatorAssociativity : SLONG { OPA_LEFT = 0, OPA_RIGHT = 1 };

class CExpressionOperator {
public:
  SLONG eo_slToken;
  SLONG eo_slIndex;       // what code generation selects by; rows may share it
  SLONG eo_slPrecedence;  // higher binds tighter
  SLONG eo_slFixity;
  SLONG eo_slOperands;
  SLONG eo_slAssociativity;

  constexpr CExpressionOperator(SLONG slToken, SLONG slIndex, SLONG slPrecedence, SLONG slFixity, SLONG slOperands,
                                SLONG slAssociativity)
      : eo_slToken(slToken),
        eo_slIndex(slIndex),
        eo_slPrecedence(slPrecedence),
        eo_slFixity(slFixity),
        eo_slOperands(slOperands),
        eo_slAssociativity(slAssociativity) {}

  virtual BOOL IsPrefix(void) const { return eo_slFixity == OPF_PREFIX; }
  virtual BOOL IsInfix(void) const { return eo_slFixity == OPF_INFIX; }
  virtual BOOL IsPostfix(void) const { return eo_slFixity == OPF_POSTFIX; }
  virtual BOOL IsUnary(void) const { return eo_slOperands == 1; }
  virtual BOOL IsBinary(void) const { return eo_slOperands == 2; }
  virtual BOOL IsLeftAssociative(void) const { return eo_slAssociativity == OPA_LEFT; }
  virtual BOOL IsRightAssociative(void) const { return eo_slAssociativity == OPA_RIGHT; }
};

constexpr INDEX OPR_SCRIPT_ROWS = 43;
constexpr INDEX OPR_MACRO_ROWS = 21;

// The script language's and the macro language's operators.
extern const CExpressionOperator opr_aeoScript[OPR_SCRIPT_ROWS + 1];
extern const CExpressionOperator opr_aeoMacro[OPR_MACRO_ROWS + 1];

// The first row of the token with that fixity, or null. A null table is a
// caller's fault: the code guard reports it and the answer is null.
const CExpressionOperator *oprFindPrefix(SLONG slToken, const CExpressionOperator *aeoTable);
const CExpressionOperator *oprFindInfix(SLONG slToken, const CExpressionOperator *aeoTable);
const CExpressionOperator *oprFindPostfix(SLONG slToken, const CExpressionOperator *aeoTable);
