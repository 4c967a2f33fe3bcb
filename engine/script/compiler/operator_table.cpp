/*
 * Finds the row that describes an operator token in a given fixity, in the table of the script
 * language or of the macro language. For these two tables a token-by-fixity index, computed at
 * build time, gives the row at once; another table, or a token outside the index, is walked row by
 * row. The second value of a script row is the operator index that selects a row of the opcode
 * matrix, while the macro table has its own numbering.
 */
#include "engine/script/compiler/operator_table.h"

#include "core/errors/code_guard.h"

namespace {
constexpr SLONG PRE = OPF_PREFIX;
constexpr SLONG IN = OPF_INFIX;
constexpr SLONG POST = OPF_POSTFIX;
constexpr SLONG L = OPA_LEFT;
constexpr SLONG R = OPA_RIGHT;

template <class Accepts>
const CExpressionOperator *FindRow(SLONG slToken, const CExpressionOperator *aeoTable, Accepts bAccepts) {
  // The row with token -1 is the only end mark, so each table must close with one; a search for -1
  // itself finds nothing.
  for (const CExpressionOperator *peo = aeoTable; peo->eo_slToken != -1; peo++) {
    if (peo->eo_slToken == slToken && bAccepts(*peo)) return peo;
  }
  return nullptr;
}

// The parsers ask for every token whether it is an operator of a fixity: the
// two languages' tables are indexed by token and fixity once, their first
// rows kept as a walk would find them.
constexpr SLONG OPR_INDEXED_TOKENS = 1024;

// Each cell holds a row number or -1. The fixity is used directly as the first subscript, so the
// three fixity values must lie within 0 to 2.
class CRowIndex {
public:
  SWORD ri_aswRow[3][OPR_INDEXED_TOKENS];

  explicit constexpr CRowIndex(const CExpressionOperator *aeoTable) : ri_aswRow{} {
    // The cells start as zero, which would mean row 0, the script table's infix "+"; -1 has to
    // mark them as empty first.
    for (auto &asw : ri_aswRow) {
      for (SWORD &sw : asw) sw = -1;
    }
    for (SWORD swRow = 0; aeoTable[swRow].eo_slToken != -1; swRow++) {
      const CExpressionOperator &eo = aeoTable[swRow];
      // A token left out here can still be found, because the search walks the table for tokens
      // outside this range.
      if (eo.eo_slToken < 0 || eo.eo_slToken >= OPR_INDEXED_TOKENS) continue;
      if (eo.eo_slFixity < OPF_PREFIX || eo.eo_slFixity > OPF_POSTFIX) continue;
      SWORD &swFirst = ri_aswRow[eo.eo_slFixity][eo.eo_slToken];
      // Keeps the earliest row of a token and fixity. The script "*" stands in rows 2 and 39, but
      // as infix and prefix, so each fills its own cell.
      if (swFirst == -1) swFirst = swRow;
    }
  }
};

// Made when the program is built, after the tables (below).
extern const CRowIndex _opr_riScript;
extern const CRowIndex _opr_riMacro;

// Goes by the table's address, so a copy with the same rows gets no index and is walked.
const CRowIndex *IndexOf(const CExpressionOperator *aeoTable) {
  if (aeoTable == opr_aeoScript) return &_opr_riScript;
  if (aeoTable == opr_aeoMacro) return &_opr_riMacro;
  return nullptr;
}

// The indexed path uses only eFixity and the walk only bAccepts, so the two must describe the same
// fixity or results would depend on the path.
template <class Accepts>
const CExpressionOperator *FindRow(SLONG slToken, const CExpressionOperator *aeoTable, EOperatorFixity eFixity,
                                   Accepts bAccepts) {
  const CRowIndex *pri = IndexOf(aeoTable);
  if (pri == nullptr || slToken < 0 || slToken >= OPR_INDEXED_TOKENS) return FindRow(slToken, aeoTable, bAccepts);
  const SWORD swRow = pri->ri_aswRow[eFixity][slToken];
  // An empty cell is a final answer: each token in range was indexed, so no walk is needed.
  return swRow >= 0 ? &aeoTable[swRow] : nullptr;
}
}  // namespace

// Assignments are left-associative and "++"/"--" bind as loosely as
// assignment: scripts rely on how these group.
constexpr CExpressionOperator opr_aeoScript[OPR_SCRIPT_ROWS + 1] = {
    {'+', 0, 6000, IN, 2, L},   {'-', 1, 6000, IN, 2, L},   {'*', 2, 7000, IN, 2, L},    {'/', 3, 7000, IN, 2, L},
    {'%', 4, 7000, IN, 2, L},   {'-', 5, 9000, PRE, 1, R},  {'+', 6, 9000, PRE, 1, R},   {261, 7, 1000, PRE, 1, R},
    {262, 8, 1000, PRE, 1, R},  {261, 9, 1000, POST, 1, R}, {262, 10, 1000, POST, 1, R}, {'=', 11, 1000, IN, 2, L},
    {256, 12, 1000, IN, 2, L},  {257, 13, 1000, IN, 2, L},  {258, 14, 1000, IN, 2, L},   {259, 15, 1000, IN, 2, L},
    {260, 16, 1000, IN, 2, L},  {272, 17, 3000, IN, 2, L},  {273, 18, 3000, IN, 2, L},   {'>', 19, 3500, IN, 2, L},
    {271, 20, 3500, IN, 2, L},  {'<', 21, 3500, IN, 2, L},  {270, 22, 3500, IN, 2, L},   {263, 23, 2500, IN, 2, L},
    {264, 24, 2000, IN, 2, L},  {'!', 25, 9000, PRE, 1, R}, {'&', 26, 4600, IN, 2, L},   {'|', 27, 4000, IN, 2, L},
    {'^', 28, 4300, IN, 2, L},  {'~', 29, 9000, PRE, 1, R}, {265, 30, 5000, IN, 2, L},   {266, 31, 5000, IN, 2, L},
    {267, 32, 1000, IN, 2, L},  {268, 33, 1000, IN, 2, L},  {269, 34, 1000, IN, 2, L},   {276, 35, 1000, IN, 2, L},
    {277, 36, 1000, IN, 2, L},  {'.', 39, 10000, IN, 2, L}, {274, 39, 10000, IN, 2, L},  {'*', 37, 9000, PRE, 1, R},
    {'&', 38, 9000, PRE, 1, R}, {568, 40, 7000, IN, 2, L},  {569, 41, 7000, IN, 2, L},   {-1, -1, -1, -1, -1, -1},
};

// Token ids of the macro lexer.
constexpr CExpressionOperator opr_aeoMacro[OPR_MACRO_ROWS + 1] = {
    {'=', 0, 1000, IN, 2, L},   {'+', 1, 6000, IN, 2, L},   {'-', 2, 6000, IN, 2, L},   {'*', 3, 7000, IN, 2, L},
    {'/', 4, 7000, IN, 2, L},   {'-', 5, 9000, PRE, 1, R},  {258, 6, 3000, IN, 2, L},   {259, 7, 3000, IN, 2, L},
    {'>', 8, 3500, IN, 2, L},   {257, 9, 3500, IN, 2, L},   {'<', 10, 3500, IN, 2, L},  {256, 11, 3500, IN, 2, L},
    {535, 12, 2500, IN, 2, L},  {537, 13, 2000, IN, 2, L},  {538, 14, 9000, PRE, 1, R}, {536, 15, 1000, IN, 2, L},
    {523, 16, 5000, PRE, 1, L}, {540, 17, 5000, PRE, 1, L}, {541, 18, 5000, PRE, 1, L}, {542, 19, 5000, PRE, 1, L},
    {'.', 20, 10000, IN, 2, L}, {-1, -1, -1, -1, -1, -1},
};

namespace {
// These need the finished tables as constants, so they must stay below them.
constexpr CRowIndex _opr_riScript(opr_aeoScript);
constexpr CRowIndex _opr_riMacro(opr_aeoMacro);
}  // namespace

// For "-" in the script table this gives row 5, with priority 9000, where the infix search gives
// row 1 with 6000. A null table gives null.
const CExpressionOperator *oprFindPrefix(SLONG slToken, const CExpressionOperator *aeoTable) {
  if (CODEGUARD_FAILS(aeoTable != nullptr)) return nullptr;
  return FindRow(slToken, aeoTable, OPF_PREFIX, [](const CExpressionOperator &eo) { return eo.IsPrefix(); });
}

const CExpressionOperator *oprFindInfix(SLONG slToken, const CExpressionOperator *aeoTable) {
  if (CODEGUARD_FAILS(aeoTable != nullptr)) return nullptr;
  return FindRow(slToken, aeoTable, OPF_INFIX, [](const CExpressionOperator &eo) { return eo.IsInfix(); });
}

// Token 261 shows why fixity matters: here the script table gives row 9, while the prefix search
// gives row 7.
const CExpressionOperator *oprFindPostfix(SLONG slToken, const CExpressionOperator *aeoTable) {
  if (CODEGUARD_FAILS(aeoTable != nullptr)) return nullptr;
  return FindRow(slToken, aeoTable, OPF_POSTFIX, [](const CExpressionOperator &eo) { return eo.IsPostfix(); });
}
