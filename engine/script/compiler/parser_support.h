#pragma once
// What the parser's files share: the lexer's tokens by kind, and guards that
// keep the parser's depths and the nodes under construction right on every
// way out.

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
