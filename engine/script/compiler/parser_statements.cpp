/*
 * Parses statements and blocks into nodes, using the same lexer as the declaration parsers.
 * sccParseStatement chooses a parser by the first token and normally returns with the cursor on
 * the token after the statement, while sccParseBlock stops on its "}" and leaves that step to its
 * caller. Some parsers read through the cursor and others are members that move the lexer
 * directly, after which the cursor has to catch up. Errors inside a block are largely handled in
 * sccParseBlock, which drops the failed statement and continues with the next.
 */
#include "core/errors/exception.h"
#include "core/strings/string.h"
#include "engine/script/compiler/parser_support.h"

using QuorvelEngine::CException;

namespace {
// Keyword statements are kept under the statement kind.
CParseNode *AsStatement(CParseNode *ppn) {
  ppn->pn_eKind = PNK_STATEMENT;
  return ppn;
}

// Starts on "if" and stops on the token after the whole statement. "if (a) {} else if (b) {} else
// {}" gives a node with a, its block and a nested statement, which in turn holds b and two blocks.
CParseNode *ReadIf(CScriptCompiler &sc, CParseCursor &pc) {
  CNodePtr pn(new CParseNode(PNK_NONE, pc.pc_ptok));
  if (pc.Next()->lt_slID != '(') sc.ReportParseError("Open bracket expected after 'if'.");
  // The cursor is still on the "(", so the brackets are read as part of the condition and need no
  // closing test here.
  pn->AddChild(sccParseExpression(sc, pc, 1));
  pn->AddChild(sccParseBlock(sc, pc));
  // This step leaves the "}" of the block. If no "else" follows, the cursor is already on the
  // token after the statement.
  if (pc.Next()->lt_slID == TID_KWD_ELSE) {
    if (pc.Next()->lt_slID == TID_KWD_IF) {
      // The nested "if" goes through sccParseStatement, so each link of a long chain counts
      // towards the nesting depth. That call also steps past the end, which is why only the plain
      // "else" branch needs its own step.
      CParseNode *ppnElseIf = sccParseStatement(sc, pc);
      if (ppnElseIf != nullptr) pn->AddChild(ppnElseIf);
    } else {
      pn->AddChild(sccParseBlock(sc, pc));
      pc.Next();
    }
  }
  return pn.release();
}

CParseNode *ReadWhile(CScriptCompiler &sc, CParseCursor &pc) {
  CNodePtr pn(new CParseNode(PNK_NONE, pc.pc_ptok));
  if (pc.Next()->lt_slID != '(') sc.ReportParseError("Open bracket expected after 'while'.");
  pn->AddChild(sccParseExpression(sc, pc, 1));
  pn->AddChild(sccParseBlock(sc, pc));
  pc.Next();
  return pn.release();
}

// The children are stored as initialisation, condition, block and iterator. The iterator is
// written before the block but placed after it, so it is held in its own pointer until the block
// has been read.
CParseNode *ReadFor(CScriptCompiler &sc, CParseCursor &pc) {
  CNodePtr pn(new CParseNode(PNK_NONE, pc.pc_ptok));
  if (pc.Next()->lt_slID != '(') sc.ReportParseError("Open bracket expected after 'for'.");
  pc.Next();
  // The initialisation is read as a full statement, which also passes its ";", so the condition
  // starts at the current token. This allows both "var INDEX i = 0;" and "i = 0;".
  CParseNode *ppnInit = sccParseStatement(sc, pc);
  // A "}" has no statement: the initialisation is missing.
  if (ppnInit == nullptr)
    sc.ReportParseError("constant, identifier, open bracket or prefix operator expected in expression.");
  pn->AddChild(ppnInit);
  CNodePtr pnCondition(sccParseExpression(sc, pc, 1));
  if (pc.ID() != ';') sc.ReportParseError("Semicolon expected after the 'for' condition.");
  pc.Next();
  CNodePtr pnIterator(sccParseExpression(sc, pc, 1));
  if (pc.ID() != ')') sc.ReportParseError("Cloese bracket expected after the 'for' iterator.");
  pc.Next();
  pn->AddChild(pnCondition.release());
  pn->AddChild(sccParseBlock(sc, pc));
  pn->AddChild(pnIterator.release());
  pc.Next();
  return pn.release();
}

// Stops on the ";", which sccParseStatement passes. A plain "return;" gives a node without
// children.
CParseNode *ReadReturn(CScriptCompiler &sc, CParseCursor &pc) {
  CNodePtr pn(new CParseNode(PNK_NONE, pc.pc_ptok));
  if (pc.Next()->lt_slID != ';') {
    pn->AddChild(sccParseExpression(sc, pc, 0));
    if (pc.ID() != ';') sc.ReportRecoverableError("';' expected after 'return'.");
  }
  return pn.release();
}

// A construct of a member function that reads the lexer itself.
CParseNode *ReadByMember(CParseCursor &pc, CParseNode *ppn) {
  CNodePtr pn(ppn);
  // The member moved the lexer on its own, so the token held by the cursor is out of date until
  // this call.
  pc.Sync();
  return pn.release();
}
}  // namespace

// Returns null without moving when the current token is "}", which is how a block learns that it
// has ended. A new keyword statement has to suit the way it leaves this switch: a case that breaks
// must stop on its last token, while one that returns must already be past it.
CParseNode *sccParseStatement(CScriptCompiler &sc, CParseCursor &pc) {
  CNestingLevel nl(sc);
  CLexToken *ptok = pc.pc_ptok;
  CParseNode *ppn = nullptr;
  switch (ptok->lt_slID) {
    case TID_KWD_CONLOG:
    case TID_KWD_CONINFO:
    case TID_KWD_CONTRACE:
    case TID_KWD_CONDEBUG:
    case TID_KWD_CONWARNING:
    case TID_KWD_CONERROR: ppn = sc.ParsePrint(); break;
    case TID_KWD_IF: return AsStatement(ReadIf(sc, pc));
    case TID_KWD_FOR: return AsStatement(ReadFor(sc, pc));
    case TID_KWD_WHILE: return AsStatement(ReadWhile(sc, pc));
    // ParseDo has already passed its ";", so this case returns directly; the common step at the
    // end would lose the first token of the next statement.
    case TID_KWD_DO: return AsStatement(ReadByMember(pc, sc.ParseDo()));
    case TID_KWD_SWITCH: ppn = AsStatement(sc.ParseSwitch()); break;
    case TID_KWD_BREAK: ppn = AsStatement(sc.ParseBreak()); break;
    case TID_KWD_CONTINUE: ppn = AsStatement(sc.ParseContinue()); break;
    case TID_KWD_RETURN: ppn = AsStatement(ReadReturn(sc, pc)); break;
    case TID_KWD_MEMDELETE: ppn = AsStatement(sc.ParseMemDelete()); break;
    case TID_KWD_COPY: ppn = AsStatement(sc.ParseCopy()); break;
    case TID_KWD_GOTOSTATE: ppn = AsStatement(sc.ParseGotoState()); break;
    case TID_KWD_SLEEP: ppn = AsStatement(sc.ParseSleep()); break;
    case TID_KWD_YIELD: ppn = AsStatement(sc.ParseYield()); break;
    case '{': ppn = sccParseBlock(sc, pc); break;
    case TID_KWD_VAR: ppn = sccParseVariable(sc, pc); break;
    case TID_KWD_PROFILE: ppn = sc.ParseProfile(); break;
    case TID_KWD_VM_TRACEON:
    case TID_KWD_VM_TRACEOFF: return ReadByMember(pc, sc.ParseVmTrace());
    case TID_KWD_VM_BREAK: return ReadByMember(pc, sc.ParseVmBreak());
    case '}': return nullptr;
    default: {
      CNodePtr pn;
      if (sccIsIdentifier(ptok)) {
        // A name is a label when a ":" follows; else it starts the
        // expression, which goes on from the token after it.
        if (pc.Next()->lt_slID == ':') {
          CNodePtr pnLabel(new CParseNode(PNK_LABEL, ptok));
          // Labels belong to a state's code block. There the ":" is passed, so the statement after
          // the label is read as a separate one.
          if (sc.sc_bInState) {
            pc.Next();
          } else {
            sc.ReportRecoverableError("label found outside a state.");
          }
          return pnLabel.release();
        }
        // The name has already been consumed to look for the ":", so it is handed to the
        // expression parser instead of being put back.
        pn.reset(sccParseExpressionAfterName(sc, pc, ptok));
      } else {
        pn.reset(sccParseExpression(sc, pc, 0));
      }
      // An expression statement's terminator is passed over untested.
      pc.Next();
      return pn.release();
    }
  }
  // The statements read by members leave the lexer on their last token,
  // which is passed over.
  CNodePtr pn(ppn);
  pc.Next();
  return pn.release();
}

namespace {
// A block's next statement, or null at its "}": about one statement in three
// is the end of a block, seen here without the call while the nesting the
// call counts has room.
inline CParseNode *ReadBlockStatement(CScriptCompiler &sc, CParseCursor &pc) {
  if (pc.ID() == '}' && sc.sc_iNestingDepth < SCC_MAX_NESTING) return nullptr;
  return sccParseStatement(sc, pc);
}
}  // namespace

// Starts on the "{" and stops on the matching "}". A missing "{" is reported and the current token
// is taken as the start of the first statement. The block's token is that first token, which for
// an empty block is the "}".
CParseNode *sccParseBlock(CScriptCompiler &sc, CParseCursor &pc) {
  if (pc.ID() == '{') {
    pc.Next();
  } else {
    sc.ReportRecoverableError("'{' expected at the start of statement block.");
  }
  CLexToken *ptokStart = pc.pc_ptok;
  CNodePtr pnStatement(ReadBlockStatement(sc, pc));
  CNodePtr pn(new CParseNode(PNK_BLOCK, ptokStart));
  while (ptokStart->lt_slID != '}' && pnStatement != nullptr) {
    pn->AddChild(pnStatement.release());
    // Passes one extra ";" after a statement, as in "while (a) { };", which would otherwise be
    // read as the start of an expression.
    if (pc.ID() == ';') pc.Next();
    for (;;) {
      // Remembered before the statement is read, because the loop condition needs the token on
      // which the statement began.
      ptokStart = pc.pc_ptok;
      try {
        pnStatement.reset(ReadBlockStatement(sc, pc));
        break;
      } catch (CException &) {
        // Reported; the statement is dropped and the block goes on after
        // the next ";", or stops at its "}".
        pc.Sync();
        CLexToken *ptok = pc.pc_ptok;
        while (ptok->lt_slID != ';' && ptok->lt_slID != '}' && ptok->lt_slID != TID_EOF) ptok = pc.Next();
        // A "}" is left in place so that the next attempt sees it and ends the block in the normal
        // way.
        if (ptok->lt_slID == ';') pc.Next();
        if (ptok->lt_slID == TID_EOF) {
          // pnStatement is still null from the release above, so the outer loop ends after this
          // break and the missing "}" is reported below.
          ptokStart = ptok;
          break;
        }
      }
    }
  }
  if (pc.ID() != '}') sc.ReportRecoverableError("'}' expected at the end of statement block.");
  return pn.release();
}

// This and the similar members below serve callers that use the lexer directly: a new cursor
// starts on the lexer's current token. ParseIf, ParseWhile, ParseFor and ParseReturn return nodes
// of kind PNK_NONE, since only sccParseStatement changes the kind.
CParseNode *CScriptCompiler::ParseStatement(void) {
  CParseCursor pc(*sc_plxLexer);
  return sccParseStatement(*this, pc);
}

CParseNode *CScriptCompiler::ParseBlock(void) {
  CParseCursor pc(*sc_plxLexer);
  return sccParseBlock(*this, pc);
}

CParseNode *CScriptCompiler::ParseIf(void) {
  CParseCursor pc(*sc_plxLexer);
  return ReadIf(*this, pc);
}

CParseNode *CScriptCompiler::ParseWhile(void) {
  CParseCursor pc(*sc_plxLexer);
  return ReadWhile(*this, pc);
}

CParseNode *CScriptCompiler::ParseFor(void) {
  CParseCursor pc(*sc_plxLexer);
  return ReadFor(*this, pc);
}

// Starts on "do" and stops on the token after the ";". The children follow the written order,
// block first and then condition, which is the reverse of a "while" node.
CParseNode *CScriptCompiler::ParseDo(void) {
  CLexer &lx = *sc_plxLexer;
  CNodePtr pn(new CParseNode(PNK_NONE, lx.GetCurrentToken()));
  lx.GetNextToken();
  pn->AddChild(ParseBlock());
  if (lx.GetNextToken()->lt_slID != TID_KWD_WHILE) ReportParseError("'do' not matched with a 'while'.");
  if (lx.GetNextToken()->lt_slID != '(') ReportParseError("Open bracket expected after 'while'.");
  // The "(" is passed before the condition is parsed, unlike in ReadWhile, so the ")" is left over
  // and gets its own test.
  lx.GetNextToken();
  pn->AddChild(ParseExpression(1));
  if (lx.GetCurrentToken()->lt_slID != ')') {
    ReportRecoverableError("Closed bracket expected at the end of 'do...while' statement condition.");
  }
  if (lx.GetNextToken()->lt_slID != ';')
    ReportRecoverableError("semicolon expected at the end of 'do...while' statement.");
  lx.GetNextToken();
  return pn.release();
}

// Starts on "switch" and stops on the first token after the clauses, normally the closing "}". The
// condition is the first child and the clauses follow in written order. Repeated case values or a
// second "default" are not detected here.
CParseNode *CScriptCompiler::ParseSwitch(void) {
  CLexer &lx = *sc_plxLexer;
  CNodePtr pn(new CParseNode(PNK_NONE, lx.GetCurrentToken()));
  if (lx.GetNextToken()->lt_slID != '(') ReportParseError("Open bracket expected after 'switch'.");
  pn->AddChild(ParseExpression(1));
  if (lx.GetCurrentToken()->lt_slID != '{') ReportRecoverableError("missing '{' after switch condition.");
  for (CLexToken *ptok = lx.GetNextToken(); ptok->lt_slID == TID_KWD_CASE || ptok->lt_slID == TID_KWD_DEFAULT;
       ptok = lx.GetNextToken()) {
    CParseNode *ppnClause = new CParseNode(ptok->lt_slID == TID_KWD_CASE ? PNK_CASE : PNK_DEFAULT, ptok);
    pn->AddChild(ppnClause);
    if (ptok->lt_slID == TID_KWD_CASE) {
      CLexToken *ptokValue = lx.GetNextToken();
      if (ptokValue->lt_slID != TID_CONST_INT) ReportParseError("integer constant expected after 'case'.");
      ppnClause->AddChild(new CParseNode(PNK_CASE_VALUE, ptokValue));
    }
    if (lx.GetNextToken()->lt_slID != ':') ReportParseError("':' expected after 'case' constant.");
    lx.GetNextToken();
    // Each clause needs its own braces: in "case 1: case 2: { }" the second "case" is reported as
    // a missing "{". ParseBlock stops on the clause's "}", and the loop's step goes on from there.
    ppnClause->AddChild(ParseBlock());
  }
  return pn.release();
}

namespace {
// A keyword statement of one token and its ";".
CParseNode *ParseBare(CScriptCompiler &sc, const CHAR *strMissingSemicolon) {
  CLexer &lx = *sc.sc_plxLexer;
  CParseNode *ppn = new CParseNode(PNK_NONE, lx.GetCurrentToken());
  CNodePtr pn(ppn);
  if (lx.GetNextToken()->lt_slID != ';') sc.ReportRecoverableError(strMissingSemicolon);
  return pn.release();
}
}  // namespace

CParseNode *CScriptCompiler::ParseBreak(void) { return ParseBare(*this, "';' expected after 'break'."); }
CParseNode *CScriptCompiler::ParseContinue(void) { return ParseBare(*this, "';' expected after 'Continue'."); }
CParseNode *CScriptCompiler::ParseYield(void) { return ParseBare(*this, "';' expected after 'yield'."); }

CParseNode *CScriptCompiler::ParseReturn(void) {
  CParseCursor pc(*sc_plxLexer);
  return ReadReturn(*this, pc);
}

// Keeps the target as a plain name and does not check that such a state exists, so a jump to a
// state declared further down can be parsed.
CParseNode *CScriptCompiler::ParseGotoState(void) {
  CLexer &lx = *sc_plxLexer;
  CNodePtr pn(new CParseNode(PNK_NONE, lx.GetCurrentToken()));
  CLexToken *ptok = lx.GetNextToken();
  if (!sccIsIdentifier(ptok)) ReportParseError("state name expected after 'gotostate'.");
  pn->AddChild(new CParseNode(PNK_IDENTIFIER, ptok));
  if (lx.GetNextToken()->lt_slID != ';') ReportRecoverableError("';' expected after 'gotostate'.");
  return pn.release();
}

// The operand has to be a single identifier; an expression such as "a.b" fails at the test for the
// closing bracket.
CParseNode *CScriptCompiler::ParseMemDelete(void) {
  CLexer &lx = *sc_plxLexer;
  CNodePtr pn(new CParseNode(PNK_NONE, lx.GetCurrentToken()));
  if (lx.GetNextToken()->lt_slID != '(') ReportParseError("open bracket expected after 'memDelete'.");
  CLexToken *ptok = lx.GetNextToken();
  if (!sccIsIdentifier(ptok)) ReportParseError("identifier expected after 'delete'.");
  pn->AddChild(new CParseNode(PNK_IDENTIFIER, ptok));
  if (lx.GetNextToken()->lt_slID != ')') ReportParseError("closed bracket expected after 'memDelete'.");
  if (lx.GetNextToken()->lt_slID != ';') ReportRecoverableError("';' expected after 'delete'.");
  return pn.release();
}

CParseNode *CScriptCompiler::ParseSleep(void) {
  CLexer &lx = *sc_plxLexer;
  CNodePtr pn(new CParseNode(PNK_NONE, lx.GetCurrentToken()));
  if (lx.GetNextToken()->lt_slID != '(') ReportParseError("'(' expected after 'sleep'.");
  // Stepping past the "(" leaves the ")" outside the expression, so that it can be tested
  // afterwards.
  lx.GetNextToken();
  pn->AddChild(ParseExpression(0));
  if (lx.GetCurrentToken()->lt_slID != ')') ReportParseError("')' expected after sleep duration.");
  if (lx.GetNextToken()->lt_slID != ';') ReportRecoverableError("';' expected after 'sleep'.");
  return pn.release();
}

// The first child is the destination and the second the source, in the order they are written.
CParseNode *CScriptCompiler::ParseCopy(void) {
  CLexer &lx = *sc_plxLexer;
  CNodePtr pn(new CParseNode(PNK_NONE, lx.GetCurrentToken()));
  if (lx.GetNextToken()->lt_slID != '(') ReportParseError("'(' expected after 'copy'.");
  lx.GetNextToken();
  pn->AddChild(ParseExpression(0));
  if (lx.GetCurrentToken()->lt_slID != ',') ReportParseError("',' expected after copy destination.");
  lx.GetNextToken();
  pn->AddChild(ParseExpression(0));
  if (lx.GetCurrentToken()->lt_slID != ')') ReportParseError("')' expected after 'copy'.");
  // Moves from the ")" onto the statement's ";", so that the final step in sccParseStatement
  // passes it.
  lx.GetNextToken();
  return pn.release();
}

// Handles the whole group of console keywords; the node's token tells which one was used.
// "conLog("%d", i);" gives a print node with two children. It stops on the ";".
CParseNode *CScriptCompiler::ParsePrint(void) {
  CLexer &lx = *sc_plxLexer;
  CNodePtr pn(new CParseNode(PNK_PRINT, lx.GetCurrentToken()));
  if (lx.GetNextToken()->lt_slID == '(') {
    lx.GetNextToken();
    for (;;) {
      pn->AddChild(ParseExpression(1));
      // The test comes after an argument has been read, so the loop stops on the ")" and otherwise
      // steps over the separator to the next argument.
      if (lx.GetCurrentToken()->lt_slID == ')') break;
      lx.GetNextToken();
    }
    lx.GetNextToken();
  } else {
    ReportRecoverableError("Open bracket expected after 'print'.");
  }
  if (lx.GetCurrentToken()->lt_slID != ';') ReportRecoverableError("';' expected at the end of statement.");
  return pn.release();
}

CParseNode *CScriptCompiler::ParseProfile(void) {
  CLexer &lx = *sc_plxLexer;
  if (lx.GetNextToken()->lt_slID != '(') ReportParseError("Open bracket expected after 'PROFILE'.");
  CLexToken *ptok = lx.GetNextToken();
  if (ptok->lt_slID != TID_CONST_STRING) ReportParseError("Profile section name expected for 'PROFILE'.");
  // The token's own text is trimmed before the test and before the node is made. A name of only
  // spaces therefore counts as empty, and "  Physics " reaches the tree as "Physics".
  strTrimSpaces(ptok->lt_strText);
  if (ptok->lt_strText.Text()[0] == 0) ReportParseError("Profile section name must not be an empty string.");
  CNodePtr pn(new CParseNode(PNK_PROFILE, ptok));
  if (lx.GetNextToken()->lt_slID != ')') ReportParseError("Closed bracket expected after 'PROFILE'.");
  if (lx.GetNextToken()->lt_slID != ';') ReportRecoverableError("';' expected at the end of statement.");
  return pn.release();
}

// Serves both the on and the off form, told apart by the node's token, and takes exactly one
// option.
CParseNode *CScriptCompiler::ParseVmTrace(void) {
  CLexer &lx = *sc_plxLexer;
  CNodePtr pn(new CParseNode(PNK_VM_TRACE, lx.GetCurrentToken()));
  CLexToken *ptok = lx.GetNextToken();
  switch (ptok->lt_slID) {
    case TID_KWD_VM_ENCODE:
    case TID_KWD_VM_DECODE:
    case TID_KWD_VM_COMPILE:
    case TID_KWD_VM_EXECUTE: pn->AddChild(new CParseNode(PNK_VM_TRACE_OPTION, ptok)); break;
    default: ReportParseError("invalid virtual machine trace option.");
  }
  if (lx.GetNextToken()->lt_slID != ';') ReportRecoverableError("';' expected at the end of 'vm_trace' statement.");
  // The ";" is passed here, since sccParseStatement returns this node without a step of its own.
  // ParseVmBreak follows the same rule.
  lx.GetNextToken();
  return pn.release();
}

CParseNode *CScriptCompiler::ParseVmBreak(void) {
  CLexer &lx = *sc_plxLexer;
  CNodePtr pn(new CParseNode(PNK_VM_BREAK, lx.GetCurrentToken()));
  if (lx.GetNextToken()->lt_slID != ';') ReportRecoverableError("';' expected at the end of 'vm_break' statement.");
  lx.GetNextToken();
  return pn.release();
}
