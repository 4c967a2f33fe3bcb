#include "engine/script/compiler/operator_table.h"
#include "engine/script/compiler/parser_support.h"

namespace {
// Rows of "." and "->".
constexpr SLONG OPI_MEMBER_ACCESS = 39;
// A call binds tighter than every prefix operator but not than member access.
constexpr SLONG SCC_CALL_PRECEDENCE = 9500;

BOOL EndsExpression(SLONG slID) { return slID == ')' || slID == ']' || slID == '{' || slID == ';' || slID == ','; }
}  // namespace

CParseNode *CScriptCompiler::ParseExpression(SLONG slMinPrecedence) {
  CNestingLevel nl(*this);
  CLexer &lx = *sc_plxLexer;
  CNodePtr pnLeft(ParseOperand());
  for (;;) {
    CLexToken *ptok = lx.GetCurrentToken();
    const SLONG slID = ptok->lt_slID;
    if (ptok->lt_plteOperator == nullptr && slID != TID_KWD_CROSS && slID != TID_KWD_DOT) {
      ReportParseError("operator expected in expression.");
    }
    // No operator row is on a token that ends an expression: such a token,
    // met by every expression, needs no look-up.
    if (EndsExpression(slID)) return pnLeft.release();
    const CExpressionOperator *peoInfix = oprFindInfix(slID, opr_aeoScript);
    if (peoInfix != nullptr && peoInfix->eo_slPrecedence < slMinPrecedence) return pnLeft.release();
    const CExpressionOperator *peoPostfix = oprFindPostfix(slID, opr_aeoScript);
    if (peoPostfix != nullptr && peoPostfix->eo_slPrecedence < slMinPrecedence) return pnLeft.release();
    if (slID == '(') {
      if (slMinPrecedence > SCC_CALL_PRECEDENCE) return pnLeft.release();
      CNodePtr pnCall(new CParseNode(PNK_CALL, ptok));
      pnCall->AddChild(pnLeft.release());
      pnCall->AddChild(ParseCallArguments());
      pnLeft = std::move(pnCall);
      continue;
    }
    if (slID == '[') {
      CNodePtr pnIndex(new CParseNode(PNK_INDEX, ptok));
      pnIndex->AddChild(pnLeft.release());
      lx.GetNextToken();
      pnIndex->AddChild(ParseExpression(0));
      if (lx.GetCurrentToken()->lt_slID != ']') ReportParseError("missing ']' in array access.");
      lx.GetNextToken();
      pnLeft = std::move(pnIndex);
      continue;
    }
    if (peoInfix != nullptr) {
      CNodePtr pnOperator(new CParseNode(PNK_OPERATOR, ptok));
      pnOperator->pn_popOperator = peoInfix;
      pnOperator->AddChild(pnLeft.release());
      if (peoInfix->eo_slIndex == OPI_MEMBER_ACCESS) {
        CLexToken *ptokMember = lx.GetNextToken();
        if (!sccIsIdentifier(ptokMember)) ReportParseError("identifier expected after the member-access operator.");
        pnOperator->AddChild(new CParseNode(PNK_IDENTIFIER, ptokMember));
        lx.GetNextToken();
        pnLeft = std::move(pnOperator);
        continue;
      }
      lx.GetNextToken();
      const SLONG slRight = peoInfix->eo_slPrecedence + (peoInfix->IsLeftAssociative() ? 1 : 0);
      pnOperator->AddChild(ParseExpression(slRight));
      pnLeft = std::move(pnOperator);
      const SLONG slNext = lx.GetCurrentToken()->lt_slID;
      if (slNext == ';' || slNext == ')' || slNext == ',') return pnLeft.release();
      continue;
    }
    if (peoPostfix != nullptr) {
      CNodePtr pnOperator(new CParseNode(PNK_OPERATOR, ptok));
      pnOperator->pn_popOperator = peoPostfix;
      pnOperator->AddChild(pnLeft.release());
      lx.GetNextToken();
      pnLeft = std::move(pnOperator);
      continue;
    }
    ReportParseError("invalid expression part.");
  }
}

CParseNode *CScriptCompiler::ParseOperand(void) {
  CLexer &lx = *sc_plxLexer;
  CLexToken *ptok = lx.GetCurrentToken();
  if (ptok->IsConstant()) {
    lx.GetNextToken();
    return new CParseNode(PNK_CONSTANT, ptok);
  }
  if (sccIsIdentifier(ptok)) {
    // Looked up while the token's text is still in the cache; a text that
    // was never interned stays so and is looked up again when used.
    IDENT idName;
    IDENT::FindText(ptok->lt_strText.Text(), idName);
    lx.GetNextToken();
    CParseNode *ppn = new CParseNode(PNK_IDENTIFIER, ptok);
    ppn->pn_idName = idName;
    return ppn;
  }
  if (ptok->lt_slID == '(') {
    lx.GetNextToken();
    CNodePtr pnInner(ParseExpression(1));
    if (lx.GetCurrentToken()->lt_slID != ')') ReportParseError("closed bracket expected in expression.");
    lx.GetNextToken();
    return pnInner.release();
  }
  const CExpressionOperator *peoPrefix = oprFindPrefix(ptok->lt_slID, opr_aeoScript);
  if (peoPrefix != nullptr) {
    CNodePtr pn(new CParseNode(PNK_OPERATOR, ptok));
    pn->pn_popOperator = peoPrefix;
    lx.GetNextToken();
    pn->AddChild(ParseExpression(peoPrefix->eo_slPrecedence));
    return pn.release();
  }
  switch (ptok->lt_slID) {
    case TID_KWD_MEMNEW: {
      CNodePtr pn(new CParseNode(PNK_OPERATOR, ptok));
      if (lx.GetNextToken()->lt_slID != '(') ReportParseError("open bracket expected after 'memNew'.");
      lx.GetNextToken();
      pn->AddChild(ParseType());
      if (lx.GetCurrentToken()->lt_slID != ')') ReportParseError("closed bracket expected after 'memNew'.");
      lx.GetNextToken();
      return pn.release();
    }
    case TID_KWD_CLONE: {
      CNodePtr pn(new CParseNode(PNK_OPERATOR, ptok));
      lx.GetNextToken();
      pn->AddChild(ParseExpression(0));
      return pn.release();
    }
    case TID_KWD_CAST: return ParseCast();
    case TID_KWD_IDENT: return ParseIdentConstant();
    default: break;
  }
  ReportParseError("constant, identifier, open bracket or prefix operator expected in expression.");
}

CParseNode *CScriptCompiler::ParseCallArguments(void) {
  CLexer &lx = *sc_plxLexer;
  CNodePtr pn(new CParseNode(PNK_NONE, nullptr));
  for (CLexToken *ptok = lx.GetNextToken(); ptok->lt_slID != ')'; ptok = lx.GetCurrentToken()) {
    pn->AddChildFirst(ParseExpression(0));
    if (lx.GetCurrentToken()->lt_slID == ',') lx.GetNextToken();
  }
  lx.GetNextToken();
  return pn.release();
}

CParseNode *CScriptCompiler::ParseCast(void) {
  CLexer &lx = *sc_plxLexer;
  CNodePtr pn(new CParseNode(PNK_CAST, lx.GetCurrentToken()));
  if (lx.GetNextToken()->lt_slID == '(') {
    lx.GetNextToken();
  } else {
    ReportRecoverableError("open bracket expected after 'cast'.");
  }
  pn->AddChild(ParseType());
  if (lx.GetCurrentToken()->lt_slID == ',') {
    lx.GetNextToken();
  } else {
    ReportRecoverableError("comma expected after the data type in type cast.");
  }
  pn->AddChild(ParseExpression(0));
  if (lx.GetCurrentToken()->lt_slID == ')') {
    lx.GetNextToken();
  } else {
    ReportRecoverableError("closed brace missing at the end of a type cast.");
  }
  return pn.release();
}

CParseNode *CScriptCompiler::ParseIdentConstant(void) {
  CLexer &lx = *sc_plxLexer;
  CNodePtr pn(new CParseNode(PNK_IDENT_CONSTANT, lx.GetCurrentToken()));
  CLexToken *ptok = lx.GetNextToken();
  if (ptok->lt_slID == '(') {
    ptok = lx.GetNextToken();
  } else {
    ReportRecoverableError("open bracket expected after 'ident'.");
  }
  if (ptok->lt_slID != TID_CONST_STRING) ReportParseError("string constant expected after 'ident'.");
  pn->pn_ptokToken = ptok;
  if (lx.GetNextToken()->lt_slID == ')') {
    lx.GetNextToken();
  } else {
    ReportRecoverableError("closed brace missing after 'ident'.");
  }
  return pn.release();
}
