// Reading the control-flow statements from macro text. Each Parse starts
// with the statement's keyword current.

#include "core/lexer/lexer.h"
#include "core/meta/types/data_type.h"
#include "engine/macro/macro_control_flow.h"
#include "engine/macro/macro_expression.h"
#include "engine/macro/macro_expression_parser.h"
#include "engine/macro/macro_markers.h"
#include "engine/macro/macro_parser.h"
#include "engine/macro/macro_statement_block.h"
#include "engine/macro/macro_tokens.h"

using QuorvelEngine::CSimpleException;

namespace {
// A body of a statement: read while its opening brace is current.
CMacroStatementBlock *ParseBody(void) {
  CMacroStatementBlock *pmsb = macNewNode<CMacroStatementBlock>();
  // Set before Parse, so that it already holds while the block reads its statements.
  pmsb->mp_bCanHaveOnHandlers = FALSE;
  try {
    pmsb->Parse();
  } catch (...) {
    // No statement owns the block until it is returned, so a failure has to delete it here before
    // the error travels on.
    macDeleteNode(pmsb);
    throw;
  }
  return pmsb;
}

// The line end is optional and at most one is taken, so a statement may also be followed directly
// by another token.
void ReadPastLineEnd(void) {
  if (macCurrentToken()->lt_slID == TID_NEWLINE) macNextToken();
}

// A loop variable at the current token: "?" (empty) or a name, with its
// marker; any other token is the error.
IDENT ParseLoopVariable(const char *strError) {
  // The variable's token stays current on return; callers read on from it with macExpectToken.
  const CLexToken *plt = macCurrentToken();
  IDENT idName;
  CMacroSourceMarker *pmsm = nullptr;
  if (plt->lt_slID == TID_MOP_QUESTION) {
    CErrorVarSourceMarker *pevsm = macNewMarker<CErrorVarSourceMarker>();
    // Just the marker carries the "?" text. The returned name stays empty, which is how the
    // statement records an unfilled variable.
    pevsm->vsm_idVar = IDENT::FromStaticText("?");
    pmsm = pevsm;
  } else if (plt->lt_slID == TID_IDENTIFIER) {
    idName = IDENT::FromText(plt->lt_strText);
    pmsm = macNewVariableMarker(idName);
    macNoteVariable(idName);
  } else {
    macThrowParseError(strError, macCurrentLine());
  }
  macMarkerAt(pmsm, plt);
  macAddSourceMarker(pmsm);
  return idName;
}

}  // namespace

// Each pass reads one branch and starts with its If keyword current, also after an else. "If a {}
// else If b {} else {}" gives two clauses in the list and a separate else clause.
void CMacroStatementIf::Parse(void) {
  macParseGuarded([this] {
    for (;;) {
      // The clause joins the list at once, so that a failure deletes it with
      // the statement.
      CMacroStatementIfClause *pifc = new (mdGetType<CMacroStatementIfClause>()) CMacroStatementIfClause;
      if_cifcClauses.Push(pifc);
      macNextToken();
      pifc->ifc_pbmeCondition = macSetBoolOperand(macParseExpression(0));
      if (macCurrentToken()->lt_slID != TID_MOP_BR_CURLY_OPEN) {
        macThrowParseError("statement block missing for an 'if' statement.", macCurrentLine());
      }
      pifc->ifc_pmsStatementBlock = ParseBody();
      // The else must follow the closing brace directly: a newline token here ends the statement.
      if (macCurrentToken()->lt_slID != TID_MKWD_ELSE) break;
      if (macExpectToken(TID_MKWD_IF)) continue;
      // macExpectToken has read a token even though it was not If. Putting it back makes the else
      // current again, so the macNextToken below finds the opening brace.
      macUngetTokens(1);
      if_pifcElseClause = new (mdGetType<CMacroStatementIfClause>()) CMacroStatementIfClause;
      // A placeholder that is always true; Advance enters the else block without evaluating it.
      if_pifcElseClause->ifc_pbmeCondition = macNewNode<CTrueMacroExpression>();
      if (macNextToken()->lt_slID != TID_MOP_BR_CURLY_OPEN) {
        macThrowParseError("statement block missing for an 'if' statement.", macCurrentLine());
      }
      if_pifcElseClause->ifc_pmsStatementBlock = ParseBody();
      break;
    }
    ReadPastLineEnd();
  });
}

void CMacroStatementForeach::Parse(void) {
  macParseGuarded([this] {
    macNextToken();
    ms_idIteratorVar = ParseLoopVariable("name of the iterator var expected after 'foreach'.");
    if (!macExpectToken(TID_MKWD_IN)) macThrowParseError("'in' expected after 'foreach' iterator.", macCurrentLine());
    macNextToken();
    ms_idGroupVar = ParseLoopVariable("name of the group var expected after 'in'.");
    if (ms_idGroupVar != IDENT()) {
      CDataType *pdtGroup = macEditGetVariableType(ms_idGroupVar);
      // The iterator takes the group's type name as its hint. That needs both names filled in and
      // a known type, so a "?" on either side leaves the iterator without one.
      if (pdtGroup != nullptr && ms_idIteratorVar != IDENT()) {
        macSetVariableHint(ms_idIteratorVar, pdtGroup->GetName());
      }
    }
    if (!macExpectToken(TID_MOP_BR_CURLY_OPEN)) {
      macThrowParseError("statement block missing for a 'foreach' statement.", macCurrentLine());
    }
    ms_pmsStatementBlock = ParseBody();
    ReadPastLineEnd();
  });
}

void CMacroStatementFor::Parse(void) {
  macParseGuarded([this] {
    if (!macExpectToken(TID_MOP_BR_ROUND_OPEN))
      macThrowParseError("open brace expected after 'For'.", macCurrentLine());
    macNextToken();
    ms_poeInitializer = macSetObjectOperand(macParseExpression(0));
    // An expression stops with the token after it current, so separators are checked in place,
    // while the brackets around them are read with macExpectToken. Mixing the two would skip a
    // token or test the wrong one.
    if (macCurrentToken()->lt_slID != TID_MOP_SEMICOLON) {
      macThrowParseError("';' expected after 'For' initialization expression.", macCurrentLine());
    }
    macNextToken();
    ms_pbmeCondition = macSetBoolOperand(macParseExpression(0));
    if (macCurrentToken()->lt_slID != TID_MOP_SEMICOLON) {
      macThrowParseError("';' expected after 'For' condition expression.", macCurrentLine());
    }
    macNextToken();
    ms_poeStepper = macSetObjectOperand(macParseExpression(0));
    if (macCurrentToken()->lt_slID != TID_MOP_BR_ROUND_CLOSED) {
      macThrowParseError("Closed bracket expected after 'For' stepper expression.", macCurrentLine());
    }
    // Leaves the opening brace current, as ParseBody requires.
    if (!macExpectToken(TID_MOP_BR_CURLY_OPEN)) {
      macThrowParseError("statement block missing for a 'for' statement.", macCurrentLine());
    }
    ms_pmsStatementBlock = ParseBody();
    ReadPastLineEnd();
  });
}

namespace {
// Shared by the statements without operands: steps over the keyword and one line end, and leaves
// any other token for the next statement.
void ParseKeywordOnly(void) {
  macParseGuarded([] {
    macNextToken();
    ReadPastLineEnd();
  });
}
}  // namespace

void CMacroStatementBreak::Parse(void) { ParseKeywordOnly(); }
void CMacroStatementExitThread::Parse(void) { ParseKeywordOnly(); }
void CMacroStatementExitAllThreads::Parse(void) { ParseKeywordOnly(); }
