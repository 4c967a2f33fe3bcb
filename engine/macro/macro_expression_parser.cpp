/*
 * Parses the text of an expression into a tree of nodes by precedence climbing. macParseExpression
 * reads an operand through macParsePrimary, then lets macParseInfix join it to the next one as
 * long as the operator binds tightly enough for the caller. They share one token position, and
 * callers rely on where it is left: macParseExpression and macParseFunctionCall stop on the first
 * token not theirs, macParseObjectExpression without a call on the last of its own. A node under
 * construction belongs to the function building it, which deletes it when a parse error passes
 * through.
 */
#include "engine/macro/macro_expression_parser.h"

#include "core/lexer/lexer.h"
#include "core/memory/memory.h"
#include "core/meta/types/data_type.h"
#include "engine/macro/macro_bool_expressions.h"
#include "engine/macro/macro_event_expression.h"
#include "engine/macro/macro_markers.h"
#include "engine/macro/macro_object_expressions.h"
#include "engine/macro/macro_parser.h"
#include "engine/macro/macro_program.h"
#include "engine/macro/macro_tokens.h"
#include "engine/script/compiler/operator_table.h"

using QuorvelEngine::CSimpleException;

namespace {
// Expressions being parsed inside each other, counted so that no text nests
// operands or parentheses deep enough to exhaust the stack.
INDEX _ctExpressionDepth = 0;

// Counts a running parse for its lifetime, so that a parse error thrown through it lowers the
// counter as well.
class CExpressionDepth {
public:
  CExpressionDepth(void) { _ctExpressionDepth++; }
  ~CExpressionDepth(void) { _ctExpressionDepth--; }
  CExpressionDepth(const CExpressionDepth &) = delete;
  CExpressionDepth &operator=(const CExpressionDepth &) = delete;
};

// The depth of the deepest tree that the parses nested in the one under way
// built, so far. A parse reports its own tree's depth here when it ends: an
// operand's nodes stand at most two levels above the trees nested in them,
// and each infix operator of a chain adds a level.
INDEX _iNestedTreeDepth = 0;

// Measures the tree of one parse. The constructor sets the outer figure aside and starts from 0;
// the destructor reports the larger of the two. For a + b, the operand a gives 2, the parse of b
// reports 2 and AddLevel makes 3. A long chain can deepen the tree this way without nesting its
// parses, which _ctExpressionDepth alone would not notice.
class CTreeDepth {
public:
  CTreeDepth(void) : td_iOuter(_iNestedTreeDepth) { _iNestedTreeDepth = 0; }
  ~CTreeDepth(void) { _iNestedTreeDepth = td_iOuter > td_iDepth ? td_iOuter : td_iDepth; }
  CTreeDepth(const CTreeDepth &) = delete;
  CTreeDepth &operator=(const CTreeDepth &) = delete;

  // The primary operand is read: its nested trees are known.
  void AfterOperand(void) { Raise(_iNestedTreeDepth + 2); }
  // Another level over the tree so far and what the parses since nested.
  void AddLevel(void) {
    Raise((td_iDepth > _iNestedTreeDepth ? td_iDepth : _iNestedTreeDepth) + 1);
    _iNestedTreeDepth = 0;
  }

private:
  INDEX td_iOuter;
  INDEX td_iDepth = 0;

  void Raise(INDEX iDepth) {
    td_iDepth = iDepth;
    if (td_iDepth > MAC_MAX_EXPRESSION_DEPTH) macThrowParseError("Expression nested too deeply.", macCurrentLine());
  }
};

void DeleteMarker(CMacroSourceMarker *pmsm) { memDeleteObject(pmsm); }

void MarkToken(CMacroSourceMarker *pmsm, const CLexToken *plt) {
  macMarkerAt(pmsm, plt);
  macAddSourceMarker(pmsm);
}

void MarkSpan(CMacroSourceMarker *pmsm, const CLexToken *pltStart, const CLexToken *pltEnd) {
  macMarkerStartAt(pmsm, pltStart);
  macMarkerEndAt(pmsm, pltEnd);
  macAddSourceMarker(pmsm);
}

BOOL IsLineEnd(SLONG slID) { return slID == TID_NEWLINE; }

// Keywords that may follow an operand.
BOOL IsOperatorKeyword(SLONG slID) {
  switch (slID) {
    case TID_MKWD_EVENT:
    case TID_MKWD_AND:
    case TID_MKWD_THEN:
    case TID_MKWD_OR:
    case TID_MKWD_NOT:
    case TID_MKWD_TIMES:
    case TID_MKWD_EVERY:
    case TID_MKWD_SEC: return TRUE;
    default: return FALSE;
  }
}

// The node of an infix operator, with its marker class.
CMacroExpression *NewInfixNode(SLONG slIndex, CMacroSourceMarker *&pmsm) {
  // The numbers are the eo_slIndex values of the operator table. 5 and 20 have no case here
  // because macParsePrimary builds the negation and macParseInfix the call. An unlisted number
  // returns null and leaves pmsm as the caller set it.
  CMacroExpression *pme = nullptr;
  switch (slIndex) {
    case 1: pme = macNewNode<CAddObjectExpression>(); break;
    case 2: pme = macNewNode<CSubstractObjectExpression>(); break;
    case 3: pme = macNewNode<CMultiplyObjectExpression>(); break;
    case 4: pme = macNewNode<CDivideObjectExpression>(); break;
    case 6: pme = macNewNode<CIsEqualBoolExpression>(); break;
    case 7: pme = macNewNode<CNotEqualBoolExpression>(); break;
    case 8: pme = macNewNode<CIsGreaterThanBoolExpression>(); break;
    case 9: pme = macNewNode<CIsGreaterOrEqualThanBoolExpression>(); break;
    case 10: pme = macNewNode<CIsLessThanBoolExpression>(); break;
    case 11: pme = macNewNode<CIsLessOrEqualThanBoolExpression>(); break;
    case 12: pme = macNewNode<CAndBoolMacroExpression>(); break;
    case 13: pme = macNewNode<COrBoolMacroExpression>(); break;
    case 15: pme = macNewNode<CAndThenBoolMacroExpression>(); break;
    default: return nullptr;
  }
  if (slIndex <= 4) {
    pmsm = macNewMarker<CObjectExpressionSourceMarker>();
  } else {
    pmsm = macNewMarker<CBoolExpressionSourceMarker>();
  }
  return pme;
}

BOOL IsObjectExpression(CMacroExpression *pme) {
  return CDataType::IsDerivedFrom(pme->mdGetDataType(), mdGetType<CObjectExpression>());
}

// A variable marker: known when the edit interface accepts the name or the
// source hints a type for it.
CMacroSourceMarker *VariableMarker(IDENT idName) {
  if (macHasVariableHint(idName)) {
    CVarSourceMarker *pvsm = macNewMarker<CVarSourceMarker>();
    pvsm->vsm_idVar = idName;
    return pvsm;
  }
  return macNewVariableMarker(idName);
}
}  // namespace

// Starts on the first token of the expression and ends on the first one after it. An operator
// weaker than iMinPrecedence is left for the caller to read. The caller owns the result, which is
// null when the text is only "?".
CMacroExpression *macParseExpression(INDEX iMinPrecedence) {
  const CExpressionDepth ed;
  if (_ctExpressionDepth > MAC_MAX_BLOCK_NESTING) macThrowParseError("Statements nested too deeply.", macCurrentLine());
  CTreeDepth td;
  // Outside the try: a failing macParsePrimary has already deleted its node, and there is no other
  // yet.
  CMacroExpression *pme = macParsePrimary();
  try {
    td.AfterOperand();
    CLexToken *plt = nullptr;
    for (;;) {
      CLexToken *pltOperator = macCurrentToken();
      // "and then" is one operator of two tokens: with "then" following, that token is looked up,
      // otherwise the position goes back to "and". pltOperator keeps the first word, so the marker
      // can cover both.
      if (pltOperator->lt_slID == TID_MKWD_AND && macNextToken()->lt_slID != TID_MKWD_THEN) macUngetTokens(1);
      plt = macCurrentToken();
      const SLONG slID = plt->lt_slID;
      if (slID == TID_MOP_SEMICOLON || slID == TID_MKWD_DO || IsLineEnd(slID)) return pme;
      if (plt->lt_plteOperator == nullptr && !IsOperatorKeyword(slID)) {
        macThrowParseError("Operator expected in expression.", macCurrentLine());
      }
      const CExpressionOperator *peoInfix = oprFindInfix(slID, opr_aeoMacro);
      const CExpressionOperator *peoPostfix = oprFindPostfix(slID, opr_aeoMacro);
      // Too weak for this level: the tree so far is an operand of something further out, which
      // reads on from this token.
      if ((peoInfix != nullptr && peoInfix->eo_slPrecedence < iMinPrecedence) ||
          (peoPostfix != nullptr && peoPostfix->eo_slPrecedence < iMinPrecedence)) {
        return pme;
      }
      if (slID == TID_MOP_BR_ROUND_CLOSED || slID == TID_MOP_BR_CURLY_OPEN) return pme;
      if (slID == TID_MOP_QUESTION) macThrowParseError("Invalid expression - unexpected '?'.", macCurrentLine());
      if (peoInfix == nullptr) break;
      CMacroExpression *pmeLeft = pme;
      // macParseInfix owns the left operand from the call on and deletes it on failure; a pointer
      // still held here would have it deleted twice.
      pme = nullptr;
      pme = macParseInfix(peoInfix, pmeLeft, pltOperator);
      td.AddLevel();
      if (macCurrentToken()->lt_slID == TID_MOP_BR_ROUND_CLOSED) return pme;
    }
    if (plt->lt_slID != TID_MKWD_SEC) macThrowParseError("Invalid expression part.", macCurrentLine());
    CTimeMacroExpression *ptme = macNewNode<CTimeMacroExpression>();
    // The pointers are exchanged before the check: macSetObjectOperand deletes a wrong operand
    // itself, so the handler must hold just the time node.
    CMacroExpression *pmePeriod = pme;
    pme = ptme;
    ptme->me_poePeriodValue = macSetObjectOperand(pmePeriod);
    td.AddLevel();
    macNextToken();
    return ptme;
  } catch (...) {
    macDeleteNode(pme);
    throw;
  }
}

// Each case ends on the last token of its operand, and the macNextToken after the switch moves
// past it. Cases whose parser goes one token further therefore step back by one. A null result
// stands for "?".
CMacroExpression *macParsePrimary(void) {
  CLexToken *plt = macCurrentToken();
  CMacroExpression *pme = nullptr;
  try {
    switch (plt->lt_slID) {
      case TID_CONST_INT:
      case TID_CONST_FLOAT:
      case TID_CONST_CHAR:
      case TID_CONST_STRING: pme = macParseConstant(plt); break;
      case TID_MOP_QUESTION: MarkToken(macNewMarker<CBoolExpressionSourceMarker>(), plt); break;
      case TID_MKWD_TRUE:
      case TID_MKWD_FALSE:
        if (plt->lt_slID == TID_MKWD_TRUE) {
          pme = macNewNode<CTrueMacroExpression>();
        } else {
          pme = macNewNode<CFalseMacroExpression>();
        }
        MarkToken(macNewMarker<CBoolExpressionSourceMarker>(), plt);
        break;
      case TID_MOP_BR_ROUND_OPEN:
        macNextToken();
        // Inside brackets the caller's minimum does not count: with 0, operators weaker than the
        // one outside are read too.
        pme = macParseExpression(0);
        if (macCurrentToken()->lt_slID != TID_MOP_BR_ROUND_CLOSED) {
          macThrowParseError("Closed bracket expected in expression.", macCurrentLine());
        }
        break;
      default: {
        const CExpressionOperator *peo = oprFindPrefix(plt->lt_slID, opr_aeoMacro);
        if (peo == nullptr) {
          macUngetTokens(1);
          pme = macParseObjectExpression(FALSE);
          CLexToken *pltNext = macNextToken();
          // Null with a name following means that the object parser gave the name back as that of
          // a function; the call then has no object.
          if (pme == nullptr && pltNext->lt_slID == TID_IDENTIFIER && macIsFunctionCallAhead()) {
            macUngetTokens(1);
            pme = macParseFunctionCall(nullptr);
          }
          macUngetTokens(1);
        } else if (peo->eo_slIndex == 5) {
          MarkToken(macNewMarker<CObjectExpressionSourceMarker>(), plt);
          pme = macNewNode<CNegObjectExpression>();
          macNextToken();
          // An operator of precedence below 9000 ends the operand, so the minus takes only what
          // binds tighter and the rest of the expression is built over the negation.
          pme->ParseFirstOperand(macParseExpression(9000));
          macUngetTokens(1);
        } else {
          CBoolExpressionSourceMarker *pbsm = macNewMarker<CBoolExpressionSourceMarker>();
          macMarkerStartAt(pbsm, plt);
          switch (plt->lt_slID) {
            case TID_MKWD_NOT: pme = macNewNode<CNotBoolMacroExpression>(); break;
            case TID_MKWD_EVERY: pme = macNewNode<CEveryMacroExpression>(); break;
            case TID_MKWD_ONCE: pme = macNewNode<COnceMacroExpression>(); break;
            case TID_MKWD_EVENT: {
              CEventBoolExpression *pebe = macNewNode<CEventBoolExpression>();
              pme = pebe;
              const SLONG slNext = macNextToken()->lt_slID;
              if (slNext == TID_MKWD_ALL) {
                pebe->ebe_eetType = EET_ALL;
              } else if (slNext == TID_MKWD_ANY) {
                pebe->ebe_eetType = EET_ANY;
              } else {
                // Neither word: the token goes back, since Parse looks for the "(" as the next
                // one.
                macUngetTokens(1);
              }
              break;
            }
            default:
              DeleteMarker(pbsm);
              macThrowParseError("Don't know how to parse this prefix operator.", macCurrentLine());
          }
          // Set before Parse moves on, so the marker covers the keyword alone, or both words of
          // "event all".
          macMarkerEndAt(pbsm, macCurrentToken());
          macAddSourceMarker(pbsm);
          pme->Parse();
          macUngetTokens(1);
        }
      }
    }
    macNextToken();
  } catch (...) {
    macDeleteNode(pme);
    throw;
  }
  return pme;
}

// Takes over pmeLeft on every path: it goes into the new node or is deleted. Starts on the
// operator's last token and ends on the first one after the right operand.
CMacroExpression *macParseInfix(const CExpressionOperator *peo, CMacroExpression *pmeLeft, CLexToken *pltOperator) {
  if (peo->eo_slIndex == 20) return macParseFunctionCall(macSetObjectOperand(pmeLeft));
  CMacroSourceMarker *pmsm = nullptr;
  CMacroExpression *pme = NewInfixNode(peo->eo_slIndex, pmsm);
  if (pme == nullptr) {
    macDeleteNode(pmeLeft);
    macThrowParseError("Don't know how to parse this infix operator.", macCurrentLine());
  }
  try {
    const BOOL bObjectOperands = peo->eo_slIndex <= 11;
    if (bObjectOperands && pmeLeft != nullptr && !IsObjectExpression(pmeLeft)) {
      // Both pointers are cleared once freed, because the throw below passes through the handler,
      // which would free them again.
      macDeleteNode(pmeLeft);
      pmeLeft = nullptr;
      DeleteMarker(pmsm);
      pmsm = nullptr;
      macThrowParseError("Object expression expected at the left side of '=='.", macCurrentLine());
    }
    CMacroExpression *pmeFirst = pmeLeft;
    pmeLeft = nullptr;
    pme->ParseFirstOperand(pmeFirst);
    // Marked before the next token is read, while the current one is still the end of the
    // operator.
    MarkSpan(pmsm, pltOperator, macCurrentToken());
    pmsm = nullptr;
    macNextToken();
    // For a left-associative operator of precedence p the right side accepts only p + 1 and up: in
    // a op b op c it stops at the second op, and the loop in macParseExpression makes (a op b) op
    // c. Otherwise the right side takes an equal operator itself, giving a op (b op c).
    const INDEX iMin = peo->eo_slAssociativity == OPA_LEFT ? peo->eo_slPrecedence + 1 : peo->eo_slPrecedence;
    pme->ParseSecondOperand(macParseExpression(iMin));
  } catch (...) {
    macDeleteNode(pmeLeft);
    if (pmsm != nullptr) DeleteMarker(pmsm);
    macDeleteNode(pme);
    throw;
  }
  return pme;
}

// Starts with the next token, unlike macParseExpression, which starts on the current one. Null
// means "?" or, with the position unmoved, the name of a function, whose call the caller has to
// parse.
CObjectExpression *macParseObjectExpression(BOOL bAllowCall) {
  try {
    CLexToken *plt = macNextToken();
    CObjectExpression *poe = nullptr;
    CMacroSourceMarker *pmsm = nullptr;
    switch (plt->lt_slID) {
      case TID_IDENTIFIER: {
        if (macIsFunctionCallAhead()) {
          macUngetTokens(1);
          return nullptr;
        }
        const IDENT idName = IDENT::FromText(plt->lt_strText);
        macNoteVariable(idName);
        if (macNextToken()->lt_slID == TID_MOP_ASSIGN) {
          CAssignmentObjectExpression *paoe = macNewNode<CAssignmentObjectExpression>(plt->lt_strText.Text());
          try {
            macNextToken();
            // The value takes operators of precedence 1000 and up; a weaker one ends the
            // assignment.
            paoe->me_poeValue = macSetObjectOperand(macParseExpression(1000));
          } catch (...) {
            macDeleteNode(paoe);
            throw;
          }
          macUngetTokens(1);
          return paoe;
        }
        macUngetTokens(1);
        poe = macNewNode<CVarObjectExpression>(plt->lt_strText.Text());
        pmsm = VariableMarker(idName);
        break;
      }
      case TID_MKWD_THIS:
      case TID_MOP_DOT: poe = macNewNode<CThisObjectExpression>(); break;
      case TID_MKWD_NULL:
      case TID_MOP_COLON: poe = macNewNode<CNullObjectExpression>(); break;
      case TID_MOP_QUESTION: break;
      default: macThrowParseError("Unknown object type.", 0);
    }
    if (pmsm == nullptr) pmsm = macNewMarker<CObjectExpressionSourceMarker>();
    MarkToken(pmsm, plt);
    if (!bAllowCall) return poe;
    // With a complete call the position ends behind its closing bracket, not on the last token as
    // without one.
    if (macExpectToken(TID_MOP_DOT)) return macParseFunctionCall(poe);
    macUngetTokens(1);
    return poe;
  } catch (const CSimpleException &ex) {
    macThrowParseError(ex.GetMessage(), 0);
  }
}

// Starts before the function name and puts poeObject into the node at once, so the handler has
// just the node to delete.
CFunctionObjectExpression *macParseFunctionCall(CObjectExpression *poeObject) {
  CFunctionObjectExpression *pfoe = macNewNode<CFunctionObjectExpression>();
  pfoe->foe_poeObject = poeObject;
  try {
    CLexToken *plt = macNextToken();
    const SLONG slID = plt->lt_slID;
    // A token that can be no name gives a call without function or arguments and stays current. A
    // newline passes, so that the place of the missing name gets its marker before "(" is asked
    // for.
    if (slID != TID_IDENTIFIER && slID != TID_MOP_QUESTION && slID != TID_NEWLINE) return pfoe;
    CFunctionSourceMarker *pfsm = macNewMarker<CFunctionSourceMarker>();
    pfsm->fsm_pdtClass = poeObject != nullptr ? poeObject->GetValueType() : nullptr;
    MarkToken(pfsm, plt);
    if (slID == TID_IDENTIFIER) pfoe->foe_idFunction = IDENT::FromText(plt->lt_strText);
    if (!macExpectToken(TID_MOP_BR_ROUND_OPEN)) {
      macThrowParseError("\"(\" expected after function name.", macCurrentLine());
    }
    macNextToken();
    macParseArgumentList(pfoe->foe_cmvFunctionArguments);
    if (macCurrentToken()->lt_slID != TID_MOP_BR_ROUND_CLOSED) {
      macThrowParseError("\")\" expected after function arguments.", macCurrentLine());
    }
    macNextToken();
  } catch (...) {
    macDeleteNode(pfoe);
    throw;
  }
  return pfoe;
}

// The token after the constant decides the node: 5 sec becomes a time, 3 times a counter, anything
// else a plain constant. Ends on the last token used.
CMacroExpression *macParseConstant(CLexToken *plt) {
  FLOAT fNumber = 0.0f;
  if (plt->lt_slID == TID_CONST_INT) fNumber = FLOAT(plt->lt_ulValue);
  if (plt->lt_slID == TID_CONST_FLOAT) fNumber = plt->lt_fValue;
  const SLONG slNext = macNextToken()->lt_slID;
  CMacroExpression *pme = nullptr;
  CMacroSourceMarker *pmsm = nullptr;
  if (slNext == TID_MKWD_SEC) {
    CTimeMacroExpression *ptme = macNewNode<CTimeMacroExpression>();
    ptme->me_fWaitPeriod = fNumber;
    ptme->me_poePeriodValue = macNewNode<CFloatConstObjectExpression>(fNumber);
    pme = ptme;
    pmsm = macNewMarker<CBoolExpressionSourceMarker>();
  } else if (slNext == TID_MKWD_TIMES) {
    // The fraction is dropped: 2.7 times counts to 2. The limit is tested as 2147483648 because a
    // FLOAT cannot hold 2147483647 exactly; 3000000000 times counts to 0x7FFFFFFF.
    CCounterMacroExpression *pcme = macNewNode<CCounterMacroExpression>();
    // Counts beyond the counter's range wait as long as it can count.
    pcme->me_ctCountTo = fNumber >= 2147483648.0f ? INDEX(0x7FFFFFFF) : INDEX(fNumber);
    pme = pcme;
    pmsm = macNewMarker<CBoolExpressionSourceMarker>();
  } else {
    // The token read ahead belongs to what follows; with it given back, the marker covers the
    // constant alone.
    macUngetTokens(1);
    switch (plt->lt_slID) {
      case TID_CONST_INT: pme = macNewNode<CIntegerConstObjectExpression>(SLONG(plt->lt_ulValue)); break;
      case TID_CONST_FLOAT: pme = macNewNode<CFloatConstObjectExpression>(plt->lt_fValue); break;
      case TID_CONST_STRING: pme = macNewNode<CStringConstObjectExpression>(plt->lt_strText); break;
      default: macThrowParseError("Unsupported constant type (not a float, integer or string)", macCurrentLine());
    }
    pmsm = macNewMarker<CStringSourceMarker>();
  }
  MarkSpan(pmsm, plt, macCurrentToken());
  try {
    pme->Parse();
  } catch (...) {
    macDeleteNode(pme);
    throw;
  }
  // A counter read its condition up to the token after it; the caller reads
  // on from the constant's last token, as after a prefix operator's operand.
  if (slNext == TID_MKWD_TIMES) macUngetTokens(1);
  return pme;
}
