#include "engine/script/compiler/parse_node.h"

#include "core/memory/memory.h"

#include <cstddef>

namespace {
CParseNode *NodeOf(CListNode *pln) {
  if (pln == nullptr || pln->ln_pNext == nullptr) return nullptr;
  return reinterpret_cast<CParseNode *>(reinterpret_cast<UBYTE *>(pln) - offsetof(CParseNode, pn_lnSibling));
}
}  // namespace

CParseNode::~CParseNode(void) {
  // Deep trees are deleted without recursion: each child's children are
  // moved up into this node's list before the child goes.
  while (!pn_lhChildren.IsEmpty()) {
    CParseNode *ppnChild = NodeOf(pn_lhChildren.First());
    ppnChild->pn_lnSibling.Unlink();
    while (!ppnChild->pn_lhChildren.IsEmpty()) {
      CParseNode *ppnGrandChild = NodeOf(ppnChild->pn_lhChildren.Last());
      ppnGrandChild->pn_lnSibling.Unlink();
      pn_lhChildren.AddHead(ppnGrandChild->pn_lnSibling);
    }
    delete ppnChild;
  }
  pn_lnSibling.UnlinkIfLinked();
}

CParseNode *CParseNode::FirstChild(void) { return NodeOf(pn_lhChildren.First()); }

CParseNode *CParseNode::NextSibling(void) { return NodeOf(pn_lnSibling.ln_pNext); }

CParseNode *CParseNode::Child(INDEX i) {
  CParseNode *ppn = FirstChild();
  for (; ppn != nullptr && i > 0; i--) ppn = ppn->NextSibling();
  return ppn;
}

void *CParseNode::operator new(size_t size) { return memAllocate(size, nullptr); }

void CParseNode::operator delete(void *pv) { memFree(pv); }
