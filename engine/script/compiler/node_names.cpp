#include "engine/script/compiler/node_names.h"

#include "core/lexer/lex_token.h"
#include "engine/script/compiler/parse_node.h"
#include "engine/script/compiler_symbols.h"

namespace {
// Recent names by a hash of their text, one to a slot; the empty identifier
// for none.
constexpr ULONG SCC_RECENT_NAMES = 256;
IDENT _aidRecentNames[SCC_RECENT_NAMES];

// The slot of recent names for a text that is not empty.
inline IDENT &RecentName(const CHAR *strText) {
  ULONG ulHash = 2166136261u;
  for (const CHAR *pch = strText; *pch != 0; pch++) ulHash = (ulHash ^ UBYTE(*pch)) * 16777619u;
  return _aidRecentNames[(ulHash ^ (ulHash >> 8)) % SCC_RECENT_NAMES];
}

inline BOOL IsNameOf(const IDENT &id, const CHAR *strText) {
  const CHAR *pchName = id.GetText();
  while (*strText != 0 && *strText == *pchName) {
    strText++;
    pchName++;
  }
  return *strText == *pchName;
}

const CHAR *TextOf(const CParseNode *ppn) {
  return ppn != nullptr && ppn->pn_ptokToken != nullptr ? ppn->pn_ptokToken->lt_strText.Text() : "";
}

// The node's identifier when its text is interned. The empty identifier is
// never kept, so an empty node field means "not looked up yet".
BOOL FindNodeName(CParseNode *ppn, IDENT &idName) {
  if (ppn != nullptr && ppn->pn_idName != IDENT()) {
    idName = ppn->pn_idName;
    return TRUE;
  }
  if (!sccLookUpName(TextOf(ppn), idName)) return FALSE;
  if (ppn != nullptr) ppn->pn_idName = idName;
  return TRUE;
}
}  // namespace

namespace {
// The look-ups of names that are not recent, out of line: the recent ones
// then need no registers saved, and most names are recent.
[[gnu::noinline]] BOOL FindAndKeep(const CHAR *strText, IDENT &idFound, IDENT &idRecent) {
  if (!IDENT::FindText(strText, idFound)) return FALSE;
  idRecent = idFound;
  return TRUE;
}

[[gnu::noinline]] IDENT InternAndKeep(const CHAR *strText, IDENT &idRecent) {
  idRecent = IDENT::FromText(strText);
  return idRecent;
}
}  // namespace

BOOL sccLookUpName(const CHAR *strText, IDENT &idFound) {
  if (strText == nullptr || strText[0] == 0) return IDENT::FindText(strText, idFound);
  IDENT &idRecent = RecentName(strText);
  if (!IsNameOf(idRecent, strText)) return FindAndKeep(strText, idFound, idRecent);
  idFound = idRecent;
  return TRUE;
}

IDENT sccInternName(const CHAR *strText) {
  if (strText == nullptr || strText[0] == 0) return IDENT::FromText(strText);
  IDENT &idRecent = RecentName(strText);
  if (!IsNameOf(idRecent, strText)) return InternAndKeep(strText, idRecent);
  return idRecent;
}

IDENT sccNodeName(CParseNode *ppn) {
  if (ppn == nullptr) return IDENT();
  if (ppn->pn_idName == IDENT()) ppn->pn_idName = sccInternName(TextOf(ppn));
  return ppn->pn_idName;
}

INDEX sccFindNodeSymbol(CParseNode *ppn) {
  IDENT idName;
  return FindNodeName(ppn, idName) ? sccFindNameSymbol(idName) : -1;
}

BOOL sccIsNodeDeclaredInCurrentScope(CParseNode *ppn) {
  IDENT idName;
  return FindNodeName(ppn, idName) && sccIsDeclaredInCurrentScope(idName);
}

INDEX sccDeclareNodeName(CParseNode *ppn, INDEX iKind, CDataType *pdtType) {
  return sccDeclareName(sccNodeName(ppn), iKind, pdtType);
}
