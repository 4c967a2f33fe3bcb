#pragma once
// Asking for parts of a parse tree before a pass walks them. A large source's
// nodes, tokens and token texts were written long before the passes after
// parsing read them, so every first touch would wait for memory; a pass that
// knows what it walks next asks for it while it still works on the current
// item. These are hints only: they never fault and never read the memory
// they name, so a range may run past the end of an allocation.

#include "core/lexer/lex_token.h"
#include "engine/script/compiler/parse_node.h"

#include <cstddef>
#include <cstdint>

constexpr size_t SCC_PREFETCH_LINE = 64;

// Every cache line of that many bytes from the address on.
inline void sccPrefetchBytes(const void *pv, size_t ctBytes) {
  const uintptr_t ulFirst = reinterpret_cast<uintptr_t>(pv) & ~uintptr_t(SCC_PREFETCH_LINE - 1);
  const uintptr_t ulEnd = reinterpret_cast<uintptr_t>(pv) + ctBytes;
  for (uintptr_t ul = ulFirst; ul < ulEnd; ul += SCC_PREFETCH_LINE) {
    __builtin_prefetch(reinterpret_cast<const void *>(ul));
  }
}

// The bytes from one address up to another, at most that many; nothing when
// the second lies before the first.
inline void sccPrefetchBetween(const void *pvFrom, const void *pvTo, size_t ctMaxBytes) {
  const uintptr_t ulFrom = reinterpret_cast<uintptr_t>(pvFrom);
  const uintptr_t ulTo = reinterpret_cast<uintptr_t>(pvTo);
  if (pvFrom == nullptr || ulTo <= ulFrom) return;
  const size_t ctBytes = size_t(ulTo - ulFrom);
  sccPrefetchBytes(pvFrom, ctBytes < ctMaxBytes ? ctBytes : ctMaxBytes);
}

// Nodes around one: the parser takes the nodes of a construct from its pool
// one after another, a node's first children usually just before it (a
// function's return type) and the rest after it.
inline void sccPrefetchNodesAround(const CParseNode *ppn, size_t ctBefore, size_t ctAfter) {
  if (ppn == nullptr) return;
  const uintptr_t ul = reinterpret_cast<uintptr_t>(ppn) - ctBefore * sizeof(CParseNode);
  sccPrefetchBytes(reinterpret_cast<const void *>(ul), (ctBefore + ctAfter + 1) * sizeof(CParseNode));
}

// Tokens around one: the lexer keeps them one after another in source order.
inline void sccPrefetchTokensAround(const CLexToken *ptok, size_t ctBefore, size_t ctAfter) {
  if (ptok == nullptr) return;
  const uintptr_t ul = reinterpret_cast<uintptr_t>(ptok) - ctBefore * sizeof(CLexToken);
  sccPrefetchBytes(reinterpret_cast<const void *>(ul), (ctBefore + ctAfter + 1) * sizeof(CLexToken));
}

// The start of a token's text, for reading it; reads the token.
inline void sccPrefetchTokenText(const CLexToken *ptok) {
  if (ptok == nullptr) return;
  __builtin_prefetch(ptok->lt_strText.str_pchBuffer);
}
