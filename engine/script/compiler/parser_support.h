#pragma once
// What the parser's files share: the lexer's tokens by kind, the parser's
// place in them, the constructs parsed from that place, and guards that keep
// the parser's depths and the nodes under construction right on every way
// out.

#include <memory>

#include "core/lexer/lexer.h"
#include "engine/script/compiler/parse_node.h"
#include "engine/script/compiler/script_compiler.h"
#include "engine/script/compiler/script_tokens.h"

// Deeper sources are refused: the parser recurses, and sources come from
// files.
constexpr INDEX SCC_MAX_NESTING = 256;

using CNodePtr = std::unique_ptr<CParseNode>;

inline BOOL sccIsIdentifier(const CLexToken *ptok) { return ptok->lt_slID == TID_IDENTIFIER; }
// An identifier with the text (letter case ignored when asked).
BOOL sccIsIdentifierText(const CLexToken *ptok, const CHAR *strText, BOOL bIgnoreCase);

// The parser's place in the source: the lexer and its current token. The
// parser tests the current token several times on most tokens, so it keeps
// the token here in step with the lexer rather than asking the lexer again;
// after a construct read by a member function, which asks the lexer itself,
// Sync takes it again.
// The parser steps back one token at most, right after reading it, and the
// lexer keeps every token until the parser is cleaned up in any case: so the
// lexer's history is never forgotten, which would walk every token read once
// more.
class CParseCursor {
public:
  CLexer &pc_lx;
  CLexToken *pc_ptok;

  explicit CParseCursor(CLexer &lx) : pc_lx(lx), pc_ptok(lx.GetCurrentToken()) {}
  CParseCursor(const CParseCursor &) = delete;
  CParseCursor &operator=(const CParseCursor &) = delete;

  SLONG ID(void) const { return pc_ptok->lt_slID; }
  CLexToken *Next(void) { return pc_ptok = pc_lx.GetNextToken(); }
  void Sync(void) { pc_ptok = pc_lx.GetCurrentToken(); }
};

// The constructs of the member functions of the same names, read from the
// cursor's token and leaving the cursor where those leave the lexer.
CParseNode *sccParseExpression(CScriptCompiler &sc, CParseCursor &pc, SLONG slMinPrecedence);
// An expression whose first operand, a name, was read already: the cursor is
// on the token after it.
CParseNode *sccParseExpressionAfterName(CScriptCompiler &sc, CParseCursor &pc, CLexToken *ptokName);
CParseNode *sccParseStatement(CScriptCompiler &sc, CParseCursor &pc);
CParseNode *sccParseBlock(CScriptCompiler &sc, CParseCursor &pc);
CParseNode *sccParseVariable(CScriptCompiler &sc, CParseCursor &pc);
CParseNode *sccParseType(CScriptCompiler &sc, CParseCursor &pc);
CParseNode *sccParseArgumentList(CScriptCompiler &sc, CParseCursor &pc);

// Counts one level of nesting while it lives; past the limit a parse error.
class CNestingLevel {
public:
  explicit CNestingLevel(CScriptCompiler &sc) : nl_sc(sc) {
    if (++nl_sc.sc_iNestingDepth > SCC_MAX_NESTING) {
      nl_sc.sc_iNestingDepth--;
      nl_sc.ReportParseError("nesting too deep.");
    }
  }
  ~CNestingLevel(void) { nl_sc.sc_iNestingDepth--; }
  CNestingLevel(const CNestingLevel &) = delete;
  CNestingLevel &operator=(const CNestingLevel &) = delete;

private:
  CScriptCompiler &nl_sc;
};
