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
}  // namespace

CParseNode *CScriptCompiler::ParseStatement(void) {
  CNestingLevel nl(*this);
  CLexer &lx = *sc_plxLexer;
  CLexToken *ptok = lx.GetCurrentToken();
  CParseNode *ppn = nullptr;
  switch (ptok->lt_slID) {
    case TID_KWD_CONLOG:
    case TID_KWD_CONINFO:
    case TID_KWD_CONTRACE:
    case TID_KWD_CONDEBUG:
    case TID_KWD_CONWARNING:
    case TID_KWD_CONERROR: ppn = ParsePrint(); break;
    case TID_KWD_IF: return AsStatement(ParseIf());
    case TID_KWD_FOR: return AsStatement(ParseFor());
    case TID_KWD_WHILE: return AsStatement(ParseWhile());
    case TID_KWD_DO: return AsStatement(ParseDo());
    case TID_KWD_SWITCH: ppn = AsStatement(ParseSwitch()); break;
    case TID_KWD_BREAK: ppn = AsStatement(ParseBreak()); break;
    case TID_KWD_CONTINUE: ppn = AsStatement(ParseContinue()); break;
    case TID_KWD_RETURN: ppn = AsStatement(ParseReturn()); break;
    case TID_KWD_MEMDELETE: ppn = AsStatement(ParseMemDelete()); break;
    case TID_KWD_COPY: ppn = AsStatement(ParseCopy()); break;
    case TID_KWD_GOTOSTATE: ppn = AsStatement(ParseGotoState()); break;
    case TID_KWD_SLEEP: ppn = AsStatement(ParseSleep()); break;
    case TID_KWD_YIELD: ppn = AsStatement(ParseYield()); break;
    case '{': ppn = ParseBlock(); break;
    case TID_KWD_VAR: ppn = ParseVariable(); break;
    case TID_KWD_PROFILE: ppn = ParseProfile(); break;
    case TID_KWD_VM_TRACEON:
    case TID_KWD_VM_TRACEOFF: return ParseVmTrace();
    case TID_KWD_VM_BREAK: return ParseVmBreak();
    case '}': return nullptr;
    default: {
      if (sccIsIdentifier(ptok)) {
        if (lx.GetNextToken()->lt_slID == ':') {
          CNodePtr pnLabel(new CParseNode(PNK_LABEL, ptok));
          if (sc_bInState) {
            lx.ForgetHistory();
            lx.GetNextToken();
          } else {
            ReportRecoverableError("label found outside a state.");
          }
          return pnLabel.release();
        }
        lx.UngetTokens(1);
      }
      CNodePtr pn(ParseExpression(0));
      // An expression statement's terminator is passed over untested.
      lx.ForgetHistory();
      lx.GetNextToken();
      return pn.release();
    }
  }
  CNodePtr pn(ppn);
  lx.GetNextToken();
  return pn.release();
}

CParseNode *CScriptCompiler::ParseBlock(void) {
  CLexer &lx = *sc_plxLexer;
  if (lx.GetCurrentToken()->lt_slID == '{') {
    lx.ForgetHistory();
    lx.GetNextToken();
  } else {
    ReportRecoverableError("'{' expected at the start of statement block.");
  }
  CLexToken *ptokStart = lx.GetCurrentToken();
  CNodePtr pnStatement(ParseStatement());
  CNodePtr pn(new CParseNode(PNK_BLOCK, ptokStart));
  while (ptokStart->lt_slID != '}' && pnStatement != nullptr) {
    pn->AddChild(pnStatement.release());
    if (lx.GetCurrentToken()->lt_slID == ';') lx.GetNextToken();
    for (;;) {
      ptokStart = lx.GetCurrentToken();
      try {
        pnStatement.reset(ParseStatement());
        break;
      } catch (CException &) {
        // Reported; the statement is dropped and the block goes on after
        // the next ";", or stops at its "}".
        CLexToken *ptok = lx.GetCurrentToken();
        while (ptok->lt_slID != ';' && ptok->lt_slID != '}' && ptok->lt_slID != TID_EOF) ptok = lx.GetNextToken();
        if (ptok->lt_slID == ';') lx.GetNextToken();
        if (ptok->lt_slID == TID_EOF) {
          ptokStart = ptok;
          break;
        }
      }
    }
  }
  if (lx.GetCurrentToken()->lt_slID != '}') ReportRecoverableError("'}' expected at the end of statement block.");
  return pn.release();
}

CParseNode *CScriptCompiler::ParseIf(void) {
  CLexer &lx = *sc_plxLexer;
  CNodePtr pn(new CParseNode(PNK_NONE, lx.GetCurrentToken()));
  if (lx.GetNextToken()->lt_slID != '(') ReportParseError("Open bracket expected after 'if'.");
  pn->AddChild(ParseExpression(1));
  pn->AddChild(ParseBlock());
  if (lx.GetNextToken()->lt_slID == TID_KWD_ELSE) {
    if (lx.GetNextToken()->lt_slID == TID_KWD_IF) {
      CParseNode *ppnElseIf = ParseStatement();
      if (ppnElseIf != nullptr) pn->AddChild(ppnElseIf);
    } else {
      pn->AddChild(ParseBlock());
      lx.GetNextToken();
    }
  }
  return pn.release();
}

CParseNode *CScriptCompiler::ParseWhile(void) {
  CLexer &lx = *sc_plxLexer;
  CNodePtr pn(new CParseNode(PNK_NONE, lx.GetCurrentToken()));
  if (lx.GetNextToken()->lt_slID != '(') ReportParseError("Open bracket expected after 'while'.");
  pn->AddChild(ParseExpression(1));
  pn->AddChild(ParseBlock());
  lx.GetNextToken();
  return pn.release();
}

CParseNode *CScriptCompiler::ParseFor(void) {
  CLexer &lx = *sc_plxLexer;
  CNodePtr pn(new CParseNode(PNK_NONE, lx.GetCurrentToken()));
  if (lx.GetNextToken()->lt_slID != '(') ReportParseError("Open bracket expected after 'for'.");
  lx.GetNextToken();
  CParseNode *ppnInit = ParseStatement();
  // A "}" has no statement: the initialisation is missing.
  if (ppnInit == nullptr)
    ReportParseError("constant, identifier, open bracket or prefix operator expected in expression.");
  pn->AddChild(ppnInit);
  CNodePtr pnCondition(ParseExpression(1));
  if (lx.GetCurrentToken()->lt_slID != ';') ReportParseError("Semicolon expected after the 'for' condition.");
  lx.GetNextToken();
  CNodePtr pnIterator(ParseExpression(1));
  if (lx.GetCurrentToken()->lt_slID != ')') ReportParseError("Cloese bracket expected after the 'for' iterator.");
  lx.GetNextToken();
  pn->AddChild(pnCondition.release());
  pn->AddChild(ParseBlock());
  pn->AddChild(pnIterator.release());
  lx.GetNextToken();
  return pn.release();
}

CParseNode *CScriptCompiler::ParseDo(void) {
  CLexer &lx = *sc_plxLexer;
  CNodePtr pn(new CParseNode(PNK_NONE, lx.GetCurrentToken()));
  lx.GetNextToken();
  pn->AddChild(ParseBlock());
  if (lx.GetNextToken()->lt_slID != TID_KWD_WHILE) ReportParseError("'do' not matched with a 'while'.");
  if (lx.GetNextToken()->lt_slID != '(') ReportParseError("Open bracket expected after 'while'.");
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
  CLexer &lx = *sc_plxLexer;
  CNodePtr pn(new CParseNode(PNK_NONE, lx.GetCurrentToken()));
  if (lx.GetNextToken()->lt_slID != ';') {
    pn->AddChild(ParseExpression(0));
    if (lx.GetCurrentToken()->lt_slID != ';') ReportRecoverableError("';' expected after 'return'.");
  }
  return pn.release();
}

CParseNode *CScriptCompiler::ParseGotoState(void) {
  CLexer &lx = *sc_plxLexer;
  CNodePtr pn(new CParseNode(PNK_NONE, lx.GetCurrentToken()));
  CLexToken *ptok = lx.GetNextToken();
  if (!sccIsIdentifier(ptok)) ReportParseError("state name expected after 'gotostate'.");
  pn->AddChild(new CParseNode(PNK_IDENTIFIER, ptok));
  if (lx.GetNextToken()->lt_slID != ';') ReportRecoverableError("';' expected after 'gotostate'.");
  return pn.release();
}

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
  lx.GetNextToken();
  pn->AddChild(ParseExpression(0));
  if (lx.GetCurrentToken()->lt_slID != ')') ReportParseError("')' expected after sleep duration.");
  if (lx.GetNextToken()->lt_slID != ';') ReportRecoverableError("';' expected after 'sleep'.");
  return pn.release();
}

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
  lx.GetNextToken();
  return pn.release();
}

CParseNode *CScriptCompiler::ParsePrint(void) {
  CLexer &lx = *sc_plxLexer;
  CNodePtr pn(new CParseNode(PNK_PRINT, lx.GetCurrentToken()));
  if (lx.GetNextToken()->lt_slID == '(') {
    lx.GetNextToken();
    for (;;) {
      pn->AddChild(ParseExpression(1));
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
  strTrimSpaces(ptok->lt_strText);
  if (ptok->lt_strText.Text()[0] == 0) ReportParseError("Profile section name must not be an empty string.");
  CNodePtr pn(new CParseNode(PNK_PROFILE, ptok));
  if (lx.GetNextToken()->lt_slID != ')') ReportParseError("Closed bracket expected after 'PROFILE'.");
  if (lx.GetNextToken()->lt_slID != ';') ReportRecoverableError("';' expected at the end of statement.");
  return pn.release();
}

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
