#include "engine/script/compiler/parse_node.h"

#include "core/memory/memory.h"

#include <cstddef>
#include <type_traits>

#include <sanitizer/asan_interface.h>

namespace {
// Puts the node's children on the list of nodes to free, linked through
// their data pointers: the nodes go, so their fields are free to use.
void PushChildren(CParseNode &pn, CParseNode *&ppnPending) {
  for (CListNode *pln = pn.pn_lhChildren.First(); pln->ln_pNext != nullptr; pln = pln->ln_pNext) {
    CParseNode *ppnChild =
        reinterpret_cast<CParseNode *>(reinterpret_cast<UBYTE *>(pln) - offsetof(CParseNode, pn_lnSibling));
    ppnChild->pn_pData = ppnPending;
    ppnPending = ppnChild;
  }
}
}  // namespace

static_assert(std::is_trivially_destructible_v<CListHead> && std::is_trivially_destructible_v<CListNode>);

CParseNode::~CParseNode(void) {
  // The whole subtree goes with the node, so its nodes are freed as they are,
  // without unlinking them from one another; and without recursion, for deep
  // trees. Their members need no destruction.
  CParseNode *ppnPending = nullptr;
  PushChildren(*this, ppnPending);
  while (ppnPending != nullptr) {
    CParseNode *ppn = ppnPending;
    ppnPending = static_cast<CParseNode *>(ppn->pn_pData);
    PushChildren(*ppn, ppnPending);
    CParseNode::operator delete(ppn);
  }
  if (pn_lnSibling.IsLinked()) {
    pn_lnSibling.Unlink();
  } else {
    pn_ctRoots--;
  }
}

namespace {
// A module's trees have hundreds of thousands of nodes, made and deleted
// together: they come from blocks of PN_NODES_PER_BLOCK instead of one
// allocation each, and deleted nodes are kept for the next. When the last
// node goes the blocks are kept for the next trees, until the compiler
// stops: giving them back to the heap after every compilation had it hand
// its pages back to the system and fault them in again, which cost more than
// the parse. The trees belong to the compiler, which works on one thread at
// a time.
constexpr size_t PN_NODES_PER_BLOCK = 512;

union NodeCell {
  NodeCell *nc_pncNextFree;
  alignas(CParseNode) UBYTE nc_aubNode[sizeof(CParseNode)];
};

struct NodeBlock {
  NodeBlock *nb_pnbNext;
  NodeCell nb_anc[PN_NODES_PER_BLOCK];
};

struct NodePool {
  NodeBlock *np_pnbUsed = nullptr;   // blocks cells were taken from, newest first
  NodeBlock *np_pnbSpare = nullptr;  // blocks kept for the next trees
  size_t np_ctUsedInNewest = 0;      // cells of the newest used block ever handed out
  NodeCell *np_pncFree = nullptr;
  size_t np_ctLive = 0;
};
NodePool _pn_np;

NodeBlock *TakeBlock(NodePool &np) {
  NodeBlock *pnb = np.np_pnbSpare;
  if (pnb != nullptr) {
    np.np_pnbSpare = pnb->nb_pnbNext;
  } else {
    pnb = static_cast<NodeBlock *>(memAllocateRaw(sizeof(NodeBlock)));
    ASAN_POISON_MEMORY_REGION(pnb->nb_anc, sizeof(pnb->nb_anc));
  }
  pnb->nb_pnbNext = np.np_pnbUsed;
  np.np_pnbUsed = pnb;
  np.np_ctUsedInNewest = 0;
  return pnb;
}

// Once no cell is in use, the blocks start afresh.
void StartAfresh(NodePool &np) {
  while (np.np_pnbUsed != nullptr) {
    NodeBlock *pnb = np.np_pnbUsed;
    np.np_pnbUsed = pnb->nb_pnbNext;
    ASAN_POISON_MEMORY_REGION(pnb->nb_anc, sizeof(pnb->nb_anc));
    pnb->nb_pnbNext = np.np_pnbSpare;
    np.np_pnbSpare = pnb;
  }
  np.np_ctUsedInNewest = 0;
  np.np_pncFree = nullptr;
  np.np_ctLive = 0;
}
}  // namespace

void *CParseNode::operator new(size_t size) {
  static_assert(sizeof(NodeCell) >= sizeof(CParseNode));
  (void)size;
  NodePool &np = _pn_np;
  NodeCell *pnc = np.np_pncFree;
  if (pnc != nullptr) {
    ASAN_UNPOISON_MEMORY_REGION(pnc, sizeof(NodeCell));
    np.np_pncFree = pnc->nc_pncNextFree;
  } else {
    NodeBlock *pnb = np.np_pnbUsed;
    if (pnb == nullptr || np.np_ctUsedInNewest == PN_NODES_PER_BLOCK) pnb = TakeBlock(np);
    pnc = &pnb->nb_anc[np.np_ctUsedInNewest++];
    ASAN_UNPOISON_MEMORY_REGION(pnc, sizeof(NodeCell));
  }
  np.np_ctLive++;
  return pnc;
}

void CParseNode::operator delete(void *pv) {
  if (pv == nullptr) return;
  NodePool &np = _pn_np;
  NodeCell *pnc = static_cast<NodeCell *>(pv);
  pnc->nc_pncNextFree = np.np_pncFree;
  np.np_pncFree = pnc;
  // A node used after its deletion is caught by the address checker as if
  // it were freed memory.
  ASAN_POISON_MEMORY_REGION(pnc, sizeof(NodeCell));
  if (--np.np_ctLive == 0) StartAfresh(np);
}

void CParseNode::DeleteTrees(CParseNode *const *appnRoots, INDEX ctRoots) {
  if (ctRoots != pn_ctRoots) {
    for (INDEX i = 0; i < ctRoots; i++) delete appnRoots[i];
    return;
  }
  // Every node there is hangs under these roots, so no cell stays in use;
  // the trees, cold after the passes over them, are not walked again.
  StartAfresh(_pn_np);
  pn_ctRoots = 0;
}

void CParseNode::ReleaseSpareBlocks(void) {
  NodePool &np = _pn_np;
  while (np.np_pnbSpare != nullptr) {
    NodeBlock *pnb = np.np_pnbSpare;
    np.np_pnbSpare = pnb->nb_pnbNext;
    ASAN_UNPOISON_MEMORY_REGION(pnb->nb_anc, sizeof(pnb->nb_anc));
    memFreeRaw(pnb);
  }
}
