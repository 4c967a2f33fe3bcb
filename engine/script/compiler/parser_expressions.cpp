#include <climits>

#include "engine/script/compiler/node_names.h"
#include "engine/script/compiler/operator_table.h"
#include "engine/script/compiler/parser_support.h"

namespace {
// Rows of "." and "->".
constexpr SLONG OPI_MEMBER_ACCESS = 39;
// A call binds tighter than every prefix operator but not than member access.
constexpr SLONG SCC_CALL_PRECEDENCE = 9500;
// Token ids that may have operator rows.
constexpr SLONG SCC_OPERATOR_TOKENS = 1024;

// What a token after an operand does to the expression.
enum ETokenRole : SLONG {
  TR_INVALID,  // nothing: the expression has an error
  TR_CALL,
  TR_INDEX,
  TR_INFIX,
  TR_MEMBER,  // an infix operator whose right side is a member name
  TR_POSTFIX,
};

// A token's operator rows and what follows from them, found once for every
// token id rather than on every token.
struct CTokenOperators {
  // An expression whose operators bind tighter than this stops before the
  // token: the lowest precedence of its infix and postfix rows; the call's
  // for "("; below every precedence for the tokens that end expressions,
  // which have no rows.
  SLONG to_slStop = INT_MAX;
  ETokenRole to_eRole = TR_INVALID;
  // The infix row, else the postfix row.
  const CExpressionOperator *to_peoOperator = nullptr;
  // The precedence an infix operator's right side is read with.
  SLONG to_slRight = 0;
  const CExpressionOperator *to_peoPrefix = nullptr;
};

class CTokenOperatorIndex {
public:
  CTokenOperators toi_ato[SCC_OPERATOR_TOKENS];

  CTokenOperatorIndex(void) {
    for (SLONG slID = 0; slID < SCC_OPERATOR_TOKENS; slID++) {
      CTokenOperators &to = toi_ato[slID];
      to.to_peoPrefix = oprFindPrefix(slID, opr_aeoScript);
      const CExpressionOperator *peoInfix = oprFindInfix(slID, opr_aeoScript);
      const CExpressionOperator *peoPostfix = oprFindPostfix(slID, opr_aeoScript);
      if (peoInfix != nullptr) to.to_slStop = peoInfix->eo_slPrecedence;
      if (peoPostfix != nullptr && peoPostfix->eo_slPrecedence < to.to_slStop) {
        to.to_slStop = peoPostfix->eo_slPrecedence;
      }
      if (slID == ')' || slID == ']' || slID == '{' || slID == ';' || slID == ',') {
        to.to_slStop = INT_MIN;
      } else if (slID == '(') {
        to.to_slStop = SCC_CALL_PRECEDENCE;
        to.to_eRole = TR_CALL;
      } else if (slID == '[') {
        to.to_eRole = TR_INDEX;
      } else if (peoInfix != nullptr) {
        to.to_eRole = peoInfix->eo_slIndex == OPI_MEMBER_ACCESS ? TR_MEMBER : TR_INFIX;
        to.to_peoOperator = peoInfix;
        to.to_slRight = peoInfix->eo_slPrecedence + (peoInfix->IsLeftAssociative() ? 1 : 0);
      } else if (peoPostfix != nullptr) {
        to.to_eRole = TR_POSTFIX;
        to.to_peoOperator = peoPostfix;
      }
    }
  }
};

const CTokenOperatorIndex _toi;
const CTokenOperators _toNone;

const CTokenOperators &OperatorsOf(SLONG slID) {
  return ULONG(slID) < ULONG(SCC_OPERATOR_TOKENS) ? _toi.toi_ato[slID] : _toNone;
}

// A call's arguments, last first, from its "(" to the token after its ")".
CParseNode *ReadCallArguments(CScriptCompiler &sc, CParseCursor &pc) {
  CNodePtr pn(new CParseNode(PNK_NONE, nullptr));
  for (CLexToken *ptok = pc.Next(); ptok->lt_slID != ')'; ptok = pc.pc_ptok) {
    pn->AddChildFirst(sccParseExpression(sc, pc, 0));
    if (pc.ID() == ',') pc.Next();
  }
  pc.Next();
  return pn.release();
}

// A name operand. Its identifier is looked up while the token's text is
// still in the cache; a text that was never interned stays so and is looked
// up again when used.
inline CParseNode *NameOperand(CLexToken *ptok) {
  IDENT idName;
  sccLookUpName(ptok->lt_strText.Text(), idName);
  CParseNode *ppn = new CParseNode(PNK_IDENTIFIER, ptok);
  ppn->pn_idName = idName;
  return ppn;
}

CParseNode *ReadLevel(CScriptCompiler &sc, CParseCursor &pc, SLONG slMinPrecedence, CParseNode *ppnFirst);

// An operand other than a constant or a name.
CParseNode *ReadOtherOperand(CScriptCompiler &sc, CParseCursor &pc) {
  CLexToken *ptok = pc.pc_ptok;
  const SLONG slID = ptok->lt_slID;
  if (slID == '(') {
    pc.Next();
    CNodePtr pnInner(ReadLevel(sc, pc, 1, nullptr));
    if (pc.ID() != ')') sc.ReportParseError("closed bracket expected in expression.");
    pc.Next();
    return pnInner.release();
  }
  const CExpressionOperator *peoPrefix = OperatorsOf(slID).to_peoPrefix;
  if (peoPrefix != nullptr) {
    CNodePtr pn(new CParseNode(PNK_OPERATOR, ptok));
    pn->pn_popOperator = peoPrefix;
    pc.Next();
    pn->AddChild(ReadLevel(sc, pc, peoPrefix->eo_slPrecedence, nullptr));
    return pn.release();
  }
  switch (slID) {
    case TID_KWD_MEMNEW: {
      CNodePtr pn(new CParseNode(PNK_OPERATOR, ptok));
      if (pc.Next()->lt_slID != '(') sc.ReportParseError("open bracket expected after 'memNew'.");
      pc.Next();
      pn->AddChild(sccParseType(sc, pc));
      if (pc.ID() != ')') sc.ReportParseError("closed bracket expected after 'memNew'.");
      pc.Next();
      return pn.release();
    }
    case TID_KWD_CLONE: {
      CNodePtr pn(new CParseNode(PNK_OPERATOR, ptok));
      pc.Next();
      pn->AddChild(ReadLevel(sc, pc, 0, nullptr));
      return pn.release();
    }
    case TID_KWD_CAST: {
      CNodePtr pn(sc.ParseCast());
      pc.Sync();
      return pn.release();
    }
    case TID_KWD_IDENT: {
      CNodePtr pn(sc.ParseIdentConstant());
      pc.Sync();
      return pn.release();
    }
    default: break;
  }
  sc.ReportParseError("constant, identifier, open bracket or prefix operator expected in expression.");
}

// A constant or a name, the operands most expressions are made of, read
// without a call; null, with the token left unread, on any other.
inline CParseNode *ReadSimpleOperand(CParseCursor &pc) {
  CLexToken *ptok = pc.pc_ptok;
  if (ptok->IsConstant()) {
    pc.Next();
    return new CParseNode(PNK_CONSTANT, ptok);
  }
  if (sccIsIdentifier(ptok)) {
    CNodePtr pn(NameOperand(ptok));
    pc.Next();
    return pn.release();
  }
  return nullptr;
}

CParseNode *ReadOperand(CScriptCompiler &sc, CParseCursor &pc) {
  CParseNode *ppn = ReadSimpleOperand(pc);
  return ppn != nullptr ? ppn : ReadOtherOperand(sc, pc);
}

// Whether an expression whose operators bind tighter than the minimum ends
// before the token, as its operator loop finds, without an error.
inline BOOL EndsBefore(const CLexToken *ptok, SLONG slMinPrecedence) {
  const SLONG slID = ptok->lt_slID;
  if (ptok->lt_plteOperator == nullptr && slID != TID_KWD_CROSS && slID != TID_KWD_DOT) return FALSE;
  return slMinPrecedence > OperatorsOf(slID).to_slStop;
}

// An infix operator's right side. Most are a single constant or name: then
// the expression level that would read it is not entered, and only the
// nesting it counts is checked.
CParseNode *ReadRightSide(CScriptCompiler &sc, CParseCursor &pc, SLONG slMinPrecedence) {
  if (sc.sc_iNestingDepth >= SCC_MAX_NESTING) return ReadLevel(sc, pc, slMinPrecedence, nullptr);
  CParseNode *ppn = ReadSimpleOperand(pc);
  if (ppn == nullptr) return ReadLevel(sc, pc, slMinPrecedence, nullptr);
  if (EndsBefore(pc.pc_ptok, slMinPrecedence)) return ppn;
  return ReadLevel(sc, pc, slMinPrecedence, ppn);
}

// An expression level, from the cursor's token or, when its first operand
// was read already, from the token after it: the operand and the operators
// after it, with what they apply to, as far as they bind tighter than the
// minimum.
CParseNode *ReadLevel(CScriptCompiler &sc, CParseCursor &pc, SLONG slMinPrecedence, CParseNode *ppnFirst) {
  CNodePtr pnLeft(ppnFirst);
  CNestingLevel nl(sc);
  if (pnLeft == nullptr) pnLeft.reset(ReadOperand(sc, pc));
  for (;;) {
    CLexToken *ptok = pc.pc_ptok;
    const SLONG slID = ptok->lt_slID;
    if (ptok->lt_plteOperator == nullptr && slID != TID_KWD_CROSS && slID != TID_KWD_DOT) {
      sc.ReportParseError("operator expected in expression.");
    }
    const CTokenOperators &to = OperatorsOf(slID);
    if (slMinPrecedence > to.to_slStop) return pnLeft.release();
    switch (to.to_eRole) {
      case TR_CALL: {
        CNodePtr pnCall(new CParseNode(PNK_CALL, ptok));
        pnCall->AddChild(pnLeft.release());
        pnCall->AddChild(ReadCallArguments(sc, pc));
        pnLeft = std::move(pnCall);
        break;
      }
      case TR_INDEX: {
        CNodePtr pnIndex(new CParseNode(PNK_INDEX, ptok));
        pnIndex->AddChild(pnLeft.release());
        pc.Next();
        pnIndex->AddChild(ReadLevel(sc, pc, 0, nullptr));
        if (pc.ID() != ']') sc.ReportParseError("missing ']' in array access.");
        pc.Next();
        pnLeft = std::move(pnIndex);
        break;
      }
      case TR_INFIX: {
        CNodePtr pnOperator(new CParseNode(PNK_OPERATOR, ptok));
        pnOperator->pn_popOperator = to.to_peoOperator;
        pnOperator->AddChild(pnLeft.release());
        pc.Next();
        pnOperator->AddChild(ReadRightSide(sc, pc, to.to_slRight));
        pnLeft = std::move(pnOperator);
        break;
      }
      case TR_MEMBER: {
        CNodePtr pnOperator(new CParseNode(PNK_OPERATOR, ptok));
        pnOperator->pn_popOperator = to.to_peoOperator;
        pnOperator->AddChild(pnLeft.release());
        CLexToken *ptokMember = pc.Next();
        if (!sccIsIdentifier(ptokMember)) sc.ReportParseError("identifier expected after the member-access operator.");
        pnOperator->AddChild(new CParseNode(PNK_IDENTIFIER, ptokMember));
        pc.Next();
        pnLeft = std::move(pnOperator);
        break;
      }
      case TR_POSTFIX: {
        CNodePtr pnOperator(new CParseNode(PNK_OPERATOR, ptok));
        pnOperator->pn_popOperator = to.to_peoOperator;
        pnOperator->AddChild(pnLeft.release());
        pc.Next();
        pnLeft = std::move(pnOperator);
        break;
      }
      case TR_INVALID: sc.ReportParseError("invalid expression part.");
    }
  }
}
}  // namespace

CParseNode *sccParseExpression(CScriptCompiler &sc, CParseCursor &pc, SLONG slMinPrecedence) {
  return ReadLevel(sc, pc, slMinPrecedence, nullptr);
}

CParseNode *sccParseExpressionAfterName(CScriptCompiler &sc, CParseCursor &pc, CLexToken *ptokName) {
  return ReadLevel(sc, pc, 0, NameOperand(ptokName));
}

CParseNode *CScriptCompiler::ParseExpression(SLONG slMinPrecedence) {
  CParseCursor pc(*sc_plxLexer);
  return sccParseExpression(*this, pc, slMinPrecedence);
}

CParseNode *CScriptCompiler::ParseOperand(void) {
  CParseCursor pc(*sc_plxLexer);
  return ReadOperand(*this, pc);
}

CParseNode *CScriptCompiler::ParseCallArguments(void) {
  CParseCursor pc(*sc_plxLexer);
  return ReadCallArguments(*this, pc);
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
