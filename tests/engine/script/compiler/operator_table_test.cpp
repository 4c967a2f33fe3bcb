/*
 * Checks the lookups that find the row for a token and a fixity in an operator table. A table is a
 * plain array closed by a row whose token is -1, and a lookup returns a pointer into that array or
 * null, so subtracting the table's start gives the row number. The tests go from fixed
 * expectations through row properties and a null table to a comparison of the lookups with a
 * simple walk, over the script table, the macro table and a table made on the spot.
 */
#include <gtest/gtest.h>

#include "engine/script/compiler/operator_table.h"
#include "engine/script/compiler/script_tokens.h"
#include "tests/support/code_guard_counter.h"

namespace {
// The values must equal the eo_slFixity values of the tables, because the walk at the end casts an
// ELookup to SLONG and compares the two.
enum ELookup { PREFIX, INFIX, POSTFIX };

// Makes the fixity a piece of data, so that one loop can drive all three lookup functions.
const CExpressionOperator *Find(ELookup eLookup, SLONG slToken, const CExpressionOperator *aeo) {
  switch (eLookup) {
    case PREFIX: return oprFindPrefix(slToken, aeo);
    case INFIX: return oprFindInfix(slToken, aeo);
    case POSTFIX: return oprFindPostfix(slToken, aeo);
  }
  return nullptr;
}
}  // namespace

TEST(OperatorTable, LookupsFindTheFirstRowOfTheirFixity) {
  const struct {
    ELookup eLookup;
    SLONG slToken;
    const CExpressionOperator *aeoTable;
    INDEX iRow;  // -1: none
    // Row and index part ways late in the script table: "." in row 37 and "->" in row 38 share
    // index 39, while prefix "*" in row 39 has index 37. Not compared when iRow is -1.
    SLONG slIndex;
  } aCases[] = {
      {INFIX, TID_OP_SUB, opr_aeoScript, 1, 1},
      {PREFIX, TID_OP_SUB, opr_aeoScript, 5, 5},
      {POSTFIX, TID_OP_INC, opr_aeoScript, 9, 9},
      {PREFIX, TID_OP_INC, opr_aeoScript, 7, 7},
      {INFIX, TID_OP_ARROW, opr_aeoScript, 38, 39},
      {INFIX, TID_OP_DOT, opr_aeoScript, 37, 39},
      {PREFIX, TID_OP_MUL, opr_aeoScript, 39, 37},
      {INFIX, TID_OP_MUL, opr_aeoScript, 2, 2},
      {PREFIX, TID_OP_BIT_AND, opr_aeoScript, 40, 38},
      {INFIX, TID_KWD_CROSS, opr_aeoScript, 41, 40},
      {INFIX, TID_KWD_DOT, opr_aeoScript, 42, 41},
      {INFIX, TID_OP_ASSIGN, opr_aeoScript, 11, 11},
      {POSTFIX, TID_OP_SUB, opr_aeoScript, -1, 0},
      {PREFIX, TID_OP_SEMICOLON, opr_aeoScript, -1, 0},
      {INFIX, TID_OP_SEMICOLON, opr_aeoScript, -1, 0},
      {POSTFIX, TID_OP_SEMICOLON, opr_aeoScript, -1, 0},
      {INFIX, TID_OP_ELIPSIS, opr_aeoScript, -1, 0},
      {PREFIX, -1, opr_aeoScript, -1, 0},  // the end row is never a match
      // The macro table: "Not" 538, "then" 536, "sec" in no row.
      {PREFIX, 538, opr_aeoMacro, 14, 14},
      {INFIX, 536, opr_aeoMacro, 15, 15},
      {PREFIX, 536, opr_aeoMacro, -1, 0},
      {INFIX, 538, opr_aeoMacro, -1, 0},
      {PREFIX, 541, opr_aeoMacro, 18, 18},
      {INFIX, '.', opr_aeoMacro, 20, 20},
  };
  for (const auto &c : aCases) {
    const CExpressionOperator *peo = Find(c.eLookup, c.slToken, c.aeoTable);
    if (c.iRow < 0) {
      EXPECT_EQ(peo, nullptr) << c.slToken;
      continue;
    }
    // Fatal on null, since the row is dereferenced below.
    ASSERT_NE(peo, nullptr) << c.slToken;
    // The pointer difference is the row number, which also proves that the result points into the
    // table that was passed in.
    EXPECT_EQ(peo - c.aeoTable, c.iRow) << c.slToken;
    EXPECT_EQ(peo->eo_slIndex, c.slIndex) << c.slToken;
  }
}

TEST(OperatorTable, RowsAndPredicates) {
  // The closing row sits at index OPR_SCRIPT_ROWS, so the array has one element more than that
  // constant says. Walks stop on its -1 token.
  EXPECT_EQ(opr_aeoScript[OPR_SCRIPT_ROWS].eo_slToken, -1);
  EXPECT_EQ(opr_aeoScript[OPR_SCRIPT_ROWS].eo_slAssociativity, -1);
  EXPECT_EQ(opr_aeoMacro[OPR_MACRO_ROWS].eo_slIndex, -1);
  // Assignment groups to the left; the increments bind like assignment.
  const CExpressionOperator &eoAssign = *oprFindInfix('=', opr_aeoScript);
  EXPECT_TRUE(eoAssign.IsLeftAssociative());
  EXPECT_FALSE(eoAssign.IsRightAssociative());
  EXPECT_TRUE(eoAssign.IsBinary());
  EXPECT_EQ(oprFindPrefix(TID_OP_INC, opr_aeoScript)->eo_slPrecedence, 1000);
  const CExpressionOperator &eoNegate = *oprFindPrefix('-', opr_aeoScript);
  EXPECT_TRUE(eoNegate.IsPrefix() && eoNegate.IsUnary() && eoNegate.IsRightAssociative());
  EXPECT_FALSE(eoNegate.IsInfix() || eoNegate.IsPostfix() || eoNegate.IsBinary());
  EXPECT_TRUE(oprFindPostfix(TID_OP_DEC, opr_aeoScript)->IsPostfix());
  // A larger number binds tighter: "*" has to outrank "+" for a + b * c to multiply first.
  EXPECT_GT(oprFindInfix('*', opr_aeoScript)->eo_slPrecedence, oprFindInfix('+', opr_aeoScript)->eo_slPrecedence);
  // The macro language's keyword prefixes are left-associative, its "-" not.
  EXPECT_TRUE(oprFindPrefix(523, opr_aeoMacro)->IsLeftAssociative());
  EXPECT_TRUE(oprFindPrefix('-', opr_aeoMacro)->IsRightAssociative());
}

// Six calls give three reports: each lookup function reports a null table on the first pass and is
// quiet on the second, returning null both times.
TEST(OperatorTable, NullTableReportsOncePerLookup) {
  CCodeGuardCounter cgc;
  for (INDEX i = 0; i < 2; i++) {
    EXPECT_EQ(oprFindPrefix('-', nullptr), nullptr);
    EXPECT_EQ(oprFindInfix('-', nullptr), nullptr);
    EXPECT_EQ(oprFindPostfix('-', nullptr), nullptr);
  }
  EXPECT_EQ(cgc.Count(), 3);
}

// Whatever the lookup keeps to be fast, every token of every table (a
// caller's own table too) finds the row a walk from the top finds.
TEST(OperatorTable, EveryTokenFindsWhatAWalkFinds) {
  // Rows 0 and 1 are both infix "+", so only a lookup that keeps the first match passes. Row 3 is
  // "+" again as a prefix, and 5000 is a token far above the character codes.
  const CExpressionOperator aeoOwn[] = {
      {'+', 0, 10, OPF_INFIX, 2, OPA_LEFT},
      {'+', 1, 20, OPF_INFIX, 2, OPA_LEFT},
      {5000, 2, 30, OPF_PREFIX, 1, OPA_RIGHT},
      {'+', 3, 40, OPF_PREFIX, 1, OPA_RIGHT},
      {-1, -1, -1, -1, -1, -1},
  };
  for (const CExpressionOperator *aeo : {opr_aeoScript, opr_aeoMacro, &aeoOwn[0]}) {
    // The range covers the 5000 above, tokens that have no row, and -1, which is the closing row's
    // token and must find nothing. With 5104 tokens, three fixities and three tables this makes
    // 45936 comparisons.
    for (SLONG slToken = -3; slToken <= 5100; slToken++) {
      for (ELookup eLookup : {PREFIX, INFIX, POSTFIX}) {
        const CExpressionOperator *peoWalk = nullptr;
        // Ends at the closing row or at the first match, whichever comes first.
        for (const CExpressionOperator *peo = aeo; peo->eo_slToken != -1 && peoWalk == nullptr; peo++) {
          if (peo->eo_slToken == slToken && peo->eo_slFixity == SLONG(eLookup)) peoWalk = peo;
        }
        // Fatal, so a broken lookup stops at its first wrong token and does not log thousands of
        // failures.
        ASSERT_EQ(Find(eLookup, slToken, aeo), peoWalk) << slToken << " " << eLookup;
      }
    }
  }
}
