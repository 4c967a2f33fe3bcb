#pragma once
// Bodies are compiled long after the parser wrote their nodes and the lexer
// their tokens: a large module's tree is far bigger than the caches, so the
// records of the bodies that follow are asked for while the current one
// compiles, a few lines at every statement rather than all at once, which
// would hold up the compile until memory answered. A body's nodes come
// consecutively from the node pool in parse order, and its tokens
// consecutively from the lexer's store, so both lie between the start of this
// body's records and the start of the next body's.

#include <cstddef>
#include <cstdint>

#include "core/lexer/lex_token.h"
#include "engine/script/compiler/parse_node.h"
#include "engine/script/compiler/tree_prefetch.h"

// The lines still to ask for: the nodes of the body after next and the tokens
// of the next body.
struct CBodyPrefetch {
  uintptr_t bp_ulNodes = 0;
  uintptr_t bp_ulNodesEnd = 0;
  uintptr_t bp_ulTokens = 0;
  uintptr_t bp_ulTokensEnd = 0;
};
constinit inline thread_local CBodyPrefetch _scc_bpPrefetch;

namespace scc_prefetch {
constexpr uintptr_t CB_LINE = SCC_PREFETCH_LINE;
// Longer than any body's records: the next records began a new block, or the
// bodies do not follow each other in the source (a class's constructor and
// destructor stand for its declaration).
constexpr uintptr_t CB_BODY_LIMIT = 32 * 1024;
// What a body whose end is not known is guessed to take: a typical one.
constexpr uintptr_t CB_GUESSED_BODY = 4 * 1024;

inline void Prefetch(uintptr_t ul) { __builtin_prefetch(reinterpret_cast<const void *>(ul), 0, 3); }

// Up to ctLines lines of [ulBegin, ulEnd), moving ulBegin past them.
inline INDEX Issue(uintptr_t &ulBegin, uintptr_t ulEnd, INDEX ctLines) {
  INDEX ct = 0;
  for (; ct < ctLines && ulBegin < ulEnd; ct++, ulBegin += CB_LINE) Prefetch(ulBegin);
  return ct;
}

// The line-aligned start and end of a range; an end that is not known (null)
// or not plausible is guessed.
inline void SetRange(const void *pvBegin, const void *pvEnd, uintptr_t &ulBegin, uintptr_t &ulEnd) {
  ulBegin = reinterpret_cast<uintptr_t>(pvBegin) & ~(CB_LINE - 1);
  ulEnd = reinterpret_cast<uintptr_t>(pvEnd);
  if (pvBegin == nullptr) {
    ulEnd = ulBegin;
  } else if (pvEnd == nullptr || ulEnd <= ulBegin || ulEnd - ulBegin > CB_BODY_LIMIT) {
    ulEnd = ulBegin + CB_GUESSED_BODY;
  }
}
}  // namespace scc_prefetch

// A few more lines of what the following bodies will read; at every
// statement.
inline void sccPrefetchStep(void) {
  constexpr INDEX CT_LINES_PER_STEP = 16;
  CBodyPrefetch &bp = _scc_bpPrefetch;
  const INDEX ct = scc_prefetch::Issue(bp.bp_ulNodes, bp.bp_ulNodesEnd, CT_LINES_PER_STEP);
  if (ct < CT_LINES_PER_STEP) scc_prefetch::Issue(bp.bp_ulTokens, bp.bp_ulTokensEnd, CT_LINES_PER_STEP - ct);
}

// Before a body compiles: what is left of the earlier ranges at once, then
// the nodes of the body after next and the tokens of the next body, to be
// asked for step by step. The arguments are the blocks of the next three
// bodies, null past the last. The tokens' bounds are read from the first
// nodes of the next two bodies, asked for one and two bodies earlier, so the
// reads do not wait for memory; the third body's first node is asked for now.
inline void sccStartBodyPrefetch(CParseNode *ppnNext, CParseNode *ppnSecond, CParseNode *ppnThird) {
  constexpr INDEX CT_MOST_LINES = INDEX(scc_prefetch::CB_BODY_LIMIT / scc_prefetch::CB_LINE);
  CBodyPrefetch &bp = _scc_bpPrefetch;
  scc_prefetch::Issue(bp.bp_ulNodes, bp.bp_ulNodesEnd, CT_MOST_LINES);
  scc_prefetch::Issue(bp.bp_ulTokens, bp.bp_ulTokensEnd, CT_MOST_LINES);
  if (ppnThird != nullptr) __builtin_prefetch(ppnThird, 0, 3);
  scc_prefetch::SetRange(ppnSecond, ppnThird, bp.bp_ulNodes, bp.bp_ulNodesEnd);
  const CLexToken *ptokNext = ppnNext != nullptr ? ppnNext->pn_ptokToken : nullptr;
  const CLexToken *ptokSecond = ppnSecond != nullptr ? ppnSecond->pn_ptokToken : nullptr;
  scc_prefetch::SetRange(ptokNext, ptokSecond, bp.bp_ulTokens, bp.bp_ulTokensEnd);
}

// Nothing more to ask for once the bodies are done.
inline void sccEndBodyPrefetch(void) { _scc_bpPrefetch = CBodyPrefetch(); }
