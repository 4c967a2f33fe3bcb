#pragma once
// The syntax tree of script sources: one uniform node per construct. A node
// stands for a token (owned by the lexer, valid until the parser is cleaned
// up) and owns its children; deleting a node deletes its whole subtree.

#include "core/containers/list.h"
#include "core/ident/ident.h"
#include "core/types.h"

#include <cstddef>

class CLexToken;
class CExpressionOperator;

enum EParseNodeKind : SLONG {
  PNK_NONE = -1,  // a unit root, a call's argument list
  PNK_BLOCK = 1,
  PNK_STATEMENT = 2,
  PNK_OPERATOR = 3,
  PNK_CONSTANT = 4,
  PNK_VARIABLE = 5,
  PNK_TYPE = 6,
  PNK_DECLARATOR = 7,
  PNK_IDENTIFIER = 8,
  PNK_CASE = 9,
  PNK_DEFAULT = 10,
  PNK_CASE_VALUE = 11,
  PNK_ARGUMENT_LIST = 12,
  PNK_FUNCTION = 13,
  PNK_ARGUMENT = 14,
  PNK_CALL = 15,
  PNK_ENUM = 18,
  PNK_ENUM_ENTRY = 19,
  PNK_BITFIELD = 20,
  PNK_ARRAY_DIMENSION = 21,
  PNK_INDEX = 22,
  PNK_CAST = 23,
  PNK_PRINT = 24,
  PNK_PROFILE = 25,
  PNK_VM_TRACE = 26,
  PNK_VM_TRACE_OPTION = 27,
  PNK_VM_BREAK = 28,
  PNK_STRUCT = 29,
  PNK_BASE = 30,
  PNK_CONSTRUCTOR = 31,
  PNK_DESTRUCTOR = 32,
  PNK_TEMPLATE = 33,
  PNK_LATENT = 34,
  PNK_LATENT_BEGIN = 35,
  PNK_LATENT_RUN = 36,
  PNK_LATENT_ABORT = 37,
  PNK_STATE = 38,
  PNK_LABEL = 39,
  PNK_ENTITY_CLASS = 40,
  PNK_MODIFIERS = 41,
  PNK_MODIFIER = 42,
  PNK_VERSION = 43,
  PNK_EDITOR_NAME = 44,
  PNK_HINT = 46,
  PNK_HINT_VALUE = 47,
  PNK_GROUP = 48,
  PNK_COMPONENTS = 49,
  PNK_COMPONENT = 50,
  PNK_IDENT_CONSTANT = 51,
  PNK_ALIAS = 52,
  PNK_CONTEXT = 53,
};

class CParseNode {
public:
  CLexToken *pn_ptokToken = nullptr;
  SLONG pn_eKind = PNK_NONE;
  void *pn_pData = nullptr;  // free for the passes after parsing
  CListHead pn_lhChildren;
  CListNode pn_lnSibling;
  const CExpressionOperator *pn_popOperator = nullptr;
  // The token's text as an identifier, kept by the first pass that looks the
  // name up; empty until then.
  IDENT pn_idName;

  CParseNode(SLONG eKind, CLexToken *ptok) : pn_ptokToken(ptok), pn_eKind(eKind) { pn_ctRoots++; }
  // Deletes the children, then leaves the parent's list.
  ~CParseNode(void);
  CParseNode(const CParseNode &) = delete;
  CParseNode &operator=(const CParseNode &) = delete;

  // The child must be a root: it stops being one.
  void AddChild(CParseNode *ppn) {
    pn_lhChildren.AddTail(ppn->pn_lnSibling);
    pn_ctRoots--;
  }
  // Before the children already there (lists held last first).
  void AddChildFirst(CParseNode *ppn) {
    pn_lhChildren.AddHead(ppn->pn_lnSibling);
    pn_ctRoots--;
  }
  INDEX ChildCount(void) const { return pn_lhChildren.Count(); }
  // The first child, the next sibling; null past the end.
  CParseNode *FirstChild(void) { return NodeOf(pn_lhChildren.First()); }
  CParseNode *NextSibling(void) { return NodeOf(pn_lnSibling.ln_pNext); }
  // Child i, or null.
  CParseNode *Child(INDEX i) {
    CParseNode *ppn = FirstChild();
    for (; ppn != nullptr && i > 0; i--) ppn = ppn->NextSibling();
    return ppn;
  }

  // Nodes live in blocks of the engine heap, kept for the next trees once
  // every node is gone.
  static void *operator new(size_t size);
  static void operator delete(void *pv);
  // Deletes the trees under these roots, made with new; when they are the
  // only trees left, their blocks start afresh without a walk through them.
  static void DeleteTrees(CParseNode *const *appnRoots, INDEX ctRoots);
  // Gives the kept blocks back to the heap.
  static void ReleaseSpareBlocks(void);

private:
  // Nodes that are in no parent's list, wherever they live.
  static inline INDEX pn_ctRoots = 0;

  // The node whose sibling link this is; null for a list's end.
  static CParseNode *NodeOf(CListNode *pln);
};

inline CParseNode *CParseNode::NodeOf(CListNode *pln) {
  if (pln == nullptr || pln->ln_pNext == nullptr) return nullptr;
  return reinterpret_cast<CParseNode *>(reinterpret_cast<UBYTE *>(pln) - offsetof(CParseNode, pn_lnSibling));
}
