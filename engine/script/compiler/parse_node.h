#pragma once
// The syntax tree of script sources: one uniform node per construct. A node
// stands for a token (owned by the lexer, valid until the parser is cleaned
// up) and owns its children; deleting a node deletes its whole subtree.

#include "core/ident/ident.h"
#include "core/types.h"

#include <cstddef>
#include <cstdint>

#include <sanitizer/asan_interface.h>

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
  CLexToken *pn_ptokToken;
  SLONG pn_eKind;
  void *pn_pData = nullptr;  // free for the passes after parsing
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
    ppn->pn_ppnNext = EndOfList();
    if (pn_ppnFirstChild != nullptr) {
      CParseNode *ppnLast = pn_ppnFirstChild->pn_ppnPrevious;
      ppnLast->pn_ppnNext = ppn;
      ppn->pn_ppnPrevious = ppnLast;
      pn_ppnFirstChild->pn_ppnPrevious = ppn;
    } else {
      ppn->pn_ppnPrevious = ppn;
      pn_ppnFirstChild = ppn;
    }
    pn_ctRoots--;
  }
  // Before the children already there (lists held last first).
  void AddChildFirst(CParseNode *ppn) {
    if (pn_ppnFirstChild != nullptr) {
      ppn->pn_ppnNext = pn_ppnFirstChild;
      ppn->pn_ppnPrevious = pn_ppnFirstChild->pn_ppnPrevious;
      pn_ppnFirstChild->pn_ppnPrevious = ppn;
    } else {
      ppn->pn_ppnNext = EndOfList();
      ppn->pn_ppnPrevious = ppn;
    }
    pn_ppnFirstChild = ppn;
    pn_ctRoots--;
  }
  INDEX ChildCount(void) const {
    INDEX ct = 0;
    for (const CParseNode *ppn = pn_ppnFirstChild; ppn != nullptr; ppn = ppn->NextSibling()) ct++;
    return ct;
  }
  // The first child, the next sibling; null past the end.
  CParseNode *FirstChild(void) const { return pn_ppnFirstChild; }
  CParseNode *NextSibling(void) const {
    return (reinterpret_cast<uintptr_t>(pn_ppnNext) & PN_PARENT_MARK) != 0 ? nullptr : pn_ppnNext;
  }
  // Child i, or null.
  CParseNode *Child(INDEX i) const {
    CParseNode *ppn = pn_ppnFirstChild;
    for (; ppn != nullptr && i > 0; i--) ppn = ppn->NextSibling();
    return ppn;
  }

  // Nodes live in blocks of the engine heap, kept for the next trees once
  // every node is gone. A parse makes one node every token or two, so taking
  // the next cell of the newest block is inline.
  static void *operator new(size_t size);
  static void operator delete(void *pv);
  // Deletes the trees under these roots, made with new; when they are the
  // only trees left, their blocks start afresh without a walk through them.
  static void DeleteTrees(CParseNode *const *appnRoots, INDEX ctRoots);
  // Gives the kept blocks back to the heap.
  static void ReleaseSpareBlocks(void);

private:
  // A node fills one cache line: the passes after parsing walk hundreds of
  // thousands of them long after they were made. So the children's list
  // keeps no pointer to its last child nor each child one to its parent: the
  // first child's previous one is the last child, and the last child's next
  // link is its parent, marked. A node deleted on its own (seldom: a whole
  // tree goes at once) walks to the end of its list for its parent.
  static constexpr uintptr_t PN_PARENT_MARK = 1;
  // How many cells ahead of the one given out the pool fetches one.
  static constexpr INDEX PN_PREFETCH_AHEAD = 8;
  CParseNode *pn_ppnFirstChild = nullptr;
  CParseNode *pn_ppnNext = nullptr;  // null for a root
  CParseNode *pn_ppnPrevious = nullptr;

  CParseNode *EndOfList(void) {
    return reinterpret_cast<CParseNode *>(reinterpret_cast<uintptr_t>(this) | PN_PARENT_MARK);
  }
  CParseNode *ParentOfChild(void);

  union CNodeCell;
  struct CNodeBlock;

  // Nodes that are in no parent's list, wherever they live.
  static inline INDEX pn_ctRoots = 0;
  // The pool: cells given back, and the unused cells of the newest block.
  static inline CNodeCell *pn_pncFree = nullptr;
  static inline CNodeCell *pn_pncNextUnused = nullptr;
  static inline CNodeCell *pn_pncBlockEnd = nullptr;
  static inline size_t pn_ctLive = 0;
  // Blocks cells were taken from, newest first; blocks kept for the next
  // trees.
  static inline CNodeBlock *pn_pnbUsed = nullptr;
  static inline CNodeBlock *pn_pnbSpare = nullptr;

  // A cell from the free list or a new block.
  static void *NewFromPool(void);
  // Once no cell is in use, the blocks start afresh.
  static void StartAfresh(void);
};

// A node's room in a block; a free cell links to the next free one.
union CParseNode::CNodeCell {
  CNodeCell *nc_pncNextFree;
  alignas(CParseNode) UBYTE nc_aubNode[sizeof(CParseNode)];
};
static_assert(sizeof(void *) != 8 || sizeof(CParseNode) == 64, "a node fills 64 bytes");

inline void *CParseNode::operator new(size_t size) {
  (void)size;
  if (pn_pncFree == nullptr && pn_pncNextUnused != pn_pncBlockEnd) {
    CNodeCell *pnc = pn_pncNextUnused++;
    // The cells were last written by the previous trees and are long out of
    // the cache: one some nodes ahead is fetched for writing now, so that it
    // has arrived when its node is made. Past the block's end the fetch is
    // wasted, never wrong.
    __builtin_prefetch(pnc + PN_PREFETCH_AHEAD, 1);
    pn_ctLive++;
    ASAN_UNPOISON_MEMORY_REGION(pnc, sizeof(CNodeCell));
    return pnc;
  }
  return NewFromPool();
}
