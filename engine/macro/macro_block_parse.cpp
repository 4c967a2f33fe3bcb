// Parsing statement blocks: their statements, closing brace and On handlers.

#include "core/lexer/lexer.h"
#include "engine/macro/macro_expression.h"
#include "engine/macro/macro_expression_parser.h"
#include "engine/macro/macro_parser.h"
#include "engine/macro/macro_simple_statements.h"
#include "engine/macro/macro_statement_block.h"
#include "engine/macro/macro_tokens.h"

using QuorvelEngine::CSimpleException;

namespace {
// Blocks being parsed, counted so that no text nests them deep enough to
// exhaust the stack.
INDEX _ctBlockDepth = 0;

// Counts one block for as long as the object lives, so the depth goes down again even when parsing
// leaves by an exception. Copying is forbidden because a copy would count down without having
// counted up.
class CBlockDepth {
public:
  CBlockDepth(void) { _ctBlockDepth++; }
  ~CBlockDepth(void) { _ctBlockDepth--; }
  CBlockDepth(const CBlockDepth &) = delete;
  CBlockDepth &operator=(const CBlockDepth &) = delete;
};

CMacroStatementError *NewErrorStatement(const CString &strStatement, const CString &strRest, INDEX iError) {
  return macNewNode<CMacroStatementError>(strStatement, strRest, iError);
}
}  // namespace

// Parses one block with its handlers. A lexer failure ends the block with an error statement, and
// the statements parsed before it are kept.
void CMacroStatementBlock::Parse(void) {
  const CBlockDepth bd;
  // Stands outside the try on purpose of effect: the error reaches the enclosing statement's parse
  // instead of being recorded in this block. A depth equal to the limit is still accepted.
  if (_ctBlockDepth > MAC_MAX_BLOCK_NESTING) macThrowParseError("Statements nested too deeply.", macCurrentLine());
  try {
    if (macExpectToken(TID_NEWLINE)) macNextToken();
    ParseStatements();
    if (mp_bCanHaveOnHandlers) ParseOnHandlers();
  } catch (const CSimpleException &) {
    mp_cStatements.Push(NewErrorStatement(CString(), "ERROR", -1));
  }
}

void CMacroStatementBlock::ParseStatements(void) {
  for (;;) {
    CLexToken *plt = macCurrentToken();
    if (plt->lt_slID == TID_MOP_BR_CURLY_CLOSED || plt->lt_slID == TID_EOF) break;
    // Text and position are taken before the statement's parse moves the tokens on; the error path
    // rebuilds the source from them.
    CString strStatement = macCurrentTokenText();
    const INDEX iRestStart = macTokenEnd();
    CMacroStatement *pms = nullptr;
    try {
      pms = macParseStatementStart(plt);
      if (macIsLineEnd(plt)) macNextToken();
      pms->Parse();
    } catch (const CMacroException &ex) {
      CString strRest = macSourceText(iRestStart, macTokenEnd());
      // If the statement was recognised, its first word and the rest are kept apart: "Run" and
      // what follows it. Otherwise the whole text goes into the rest and the first word is
      // emptied.
      if (pms != nullptr) {
        macDeleteNode(pms);
      } else {
        strRest = strStatement + strRest;
        strStatement.Clear();
      }
      // Parsing resumes after the faulty line, so the following statements are still read.
      macSkipLineEnd();
      pms = NewErrorStatement(strStatement, strRest, ex.GetErrorIndex());
    } catch (const CSimpleException &) {
      // The block's parse records the lexer's failure.
      macDeleteNode(pms);
      throw;
    }
    mp_cStatements.Push(pms);
  }
  ParseClosingBrace();
}

void CMacroStatementBlock::ParseClosingBrace(void) {
  const INDEX iStart = macTokenStart();
  if (macCurrentToken()->lt_slID == TID_MOP_BR_CURLY_CLOSED) {
    macNextToken();
    return;
  }
  try {
    // Thrown and caught at once, because the index of the error is delivered by the exception.
    macThrowParseError("'}' expected at the end of the statement block.", macCurrentLine());
  } catch (const CMacroException &ex) {
    const CString strRest = macSourceText(iStart, macTokenEnd());
    macSkipLineEnd();
    mp_cStatements.Push(NewErrorStatement(CString(), strRest, ex.GetErrorIndex()));
  }
}

void CMacroStatementBlock::ParseOnHandlers(void) {
  for (;;) {
    const SLONG slID = macCurrentToken()->lt_slID;
    if (slID == TID_EOF || slID == TID_NEWLINE) break;
    const INDEX iStart = macTokenStart();
    COnHandler *poh = macNewNode<COnHandler>();
    // Handlers do not nest: a handler's own block may not have handlers.
    poh->oh_pmsStatementBlock->mp_bCanHaveOnHandlers = FALSE;
    try {
      if (slID != TID_MKWD_ON) macThrowParseError("'On' in handler definition expected.", macCurrentLine());
      macNextToken();
      poh->oh_pbmeExpression = macSetBoolOperand(macParseExpression(0));
      if (macCurrentToken()->lt_slID != TID_MKWD_DO) {
        macThrowParseError("'do' expected after boolean expression.", macCurrentLine());
      }
      if (!macExpectToken(TID_MOP_BR_CURLY_OPEN)) {
        macThrowParseError("statement block missing for an event hadler.", macCurrentLine());
      }
      poh->oh_pmsStatementBlock->Parse();
      // The list takes the handler only after its block has parsed; until then the catch branches
      // delete it.
      mp_cOnHandlers.Push(poh);
    } catch (const CMacroException &ex) {
      macDeleteNode(poh);
      // When parsing stopped at an opening brace, the recorded text ends before it.
      const BOOL bAtBrace = macCurrentToken()->lt_slID == TID_MOP_BR_CURLY_OPEN;
      CString strText = macSourceText(iStart, bAtBrace ? macTokenStart() : macTokenEnd());
      strTrimSpaces(strText);
      macSkipLineEnd();
      COnHandlerError *pohe = macNewNode<COnHandlerError>();
      pohe->ms_iMacroError = ex.GetErrorIndex();
      pohe->ms_strRestOfLine = strText;
      mp_cOnHandlers.Push(pohe);
      // The first faulty handler ends the list; handlers after it are not parsed here.
      break;
    } catch (const CSimpleException &) {
      macDeleteNode(poh);
      throw;
    }
  }
  if (macCurrentToken()->lt_slID == TID_NEWLINE) macNextToken();
}
