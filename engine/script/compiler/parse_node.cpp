#include "engine/script/compiler/parse_node.h"

#include "core/memory/memory.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <sanitizer/asan_interface.h>

namespace {
// Puts the node's children on the list of nodes to free, linked through
// their data pointers: the nodes go, so their fields are free to use.
void PushChildren(CParseNode &pn, CParseNode *&ppnPending) {
  for (CParseNode *ppnChild = pn.FirstChild(); ppnChild != nullptr; ppnChild = ppnChild->NextSibling()) {
    ppnChild->pn_pData = ppnPending;
    ppnPending = ppnChild;
  }
}
}  // namespace

static_assert(std::is_trivially_destructible_v<IDENT>);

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
  if (pn_ppnNext == nullptr) {
    pn_ctRoots--;
    return;
  }
  CParseNode *ppnParent = ParentOfChild();
  CParseNode *ppnNext = NextSibling();
  if (ppnParent->pn_ppnFirstChild == this) {
    ppnParent->pn_ppnFirstChild = ppnNext;
  } else {
    pn_ppnPrevious->pn_ppnNext = pn_ppnNext;
  }
  if (ppnNext != nullptr) {
    ppnNext->pn_ppnPrevious = pn_ppnPrevious;
  } else if (ppnParent->pn_ppnFirstChild != nullptr) {
    ppnParent->pn_ppnFirstChild->pn_ppnPrevious = pn_ppnPrevious;
  }
}

CParseNode *CParseNode::ParentOfChild(void) {
  CParseNode *ppn = this;
  while (ppn->NextSibling() != nullptr) ppn = ppn->pn_ppnNext;
  return reinterpret_cast<CParseNode *>(reinterpret_cast<uintptr_t>(ppn->pn_ppnNext) & ~PN_PARENT_MARK);
}

namespace {
// A module's trees have hundreds of thousands of nodes, made and deleted
// together: they come from blocks of cells instead of one allocation each,
// and deleted nodes are kept for the next. When the last node goes the
// blocks are kept for the next trees, until the compiler stops: giving them
// back to the heap after every compilation had it hand its pages back to the
// system and fault them in again, which cost more than the parse. The trees
// belong to the compiler, which works on one thread at a time.
// The first block has PN_NODES_PER_BLOCK cells and each later one twice as
// many as the one before, up to PN_NODES_PER_LARGE_BLOCK: with the block's
// header, the heap's word and the room for aligning, those fill a mapping of
// 2 MB, which the system can back with one large page, so that the passes
// over a large tree do not walk thousands of page-table entries. A small
// script never gets that far.
constexpr size_t PN_NODES_PER_BLOCK = 512;
constexpr size_t PN_NODES_PER_LARGE_BLOCK = 32763;
constexpr size_t PN_CACHE_LINE = 64;
// Blocks made so far, which sizes the next one.
size_t _ctNodeBlocks = 0;
}  // namespace

// The header fills the block's first cache line and the cells follow it, so
// that no node straddles two lines; the heap aligns less, so a block is
// placed at the first line of its allocation.
struct CParseNode::CNodeBlock {
  CNodeBlock *nb_pnbNext;
  void *nb_pvAllocation;
  size_t nb_ctCells;
  CNodeCell *Cells(void) { return reinterpret_cast<CNodeCell *>(reinterpret_cast<UBYTE *>(this) + PN_CACHE_LINE); }
  size_t CellBytes(void) const { return nb_ctCells * sizeof(CNodeCell); }
};

void *CParseNode::NewFromPool(void) {
  CNodeCell *pnc = pn_pncFree;
  if (pnc != nullptr) {
    ASAN_UNPOISON_MEMORY_REGION(pnc, sizeof(CNodeCell));
    pn_pncFree = pnc->nc_pncNextFree;
  } else {
    CNodeBlock *pnb = pn_pnbSpare;
    if (pnb != nullptr) {
      pn_pnbSpare = pnb->nb_pnbNext;
    } else {
      size_t ctCells = PN_NODES_PER_BLOCK;
      for (size_t i = 0; i < _ctNodeBlocks && ctCells < PN_NODES_PER_LARGE_BLOCK; i++) ctCells *= 2;
      if (ctCells > PN_NODES_PER_LARGE_BLOCK) ctCells = PN_NODES_PER_LARGE_BLOCK;
      _ctNodeBlocks++;
      void *pvAllocation = memAllocateRaw(PN_CACHE_LINE + ctCells * sizeof(CNodeCell) + PN_CACHE_LINE - 1);
      pnb = reinterpret_cast<CNodeBlock *>((reinterpret_cast<uintptr_t>(pvAllocation) + PN_CACHE_LINE - 1) &
                                           ~uintptr_t(PN_CACHE_LINE - 1));
      pnb->nb_pvAllocation = pvAllocation;
      pnb->nb_ctCells = ctCells;
      ASAN_POISON_MEMORY_REGION(pnb->Cells(), pnb->CellBytes());
    }
    pnb->nb_pnbNext = pn_pnbUsed;
    pn_pnbUsed = pnb;
    pnc = pnb->Cells();
    pn_pncNextUnused = pnc + 1;
    pn_pncBlockEnd = pnc + pnb->nb_ctCells;
    ASAN_UNPOISON_MEMORY_REGION(pnc, sizeof(CNodeCell));
  }
  pn_ctLive++;
  return pnc;
}

void CParseNode::operator delete(void *pv) {
  if (pv == nullptr) return;
  CNodeCell *pnc = static_cast<CNodeCell *>(pv);
  pnc->nc_pncNextFree = pn_pncFree;
  pn_pncFree = pnc;
  // A node used after its deletion is caught by the address checker as if
  // it were freed memory.
  ASAN_POISON_MEMORY_REGION(pnc, sizeof(CNodeCell));
  if (--pn_ctLive == 0) StartAfresh();
}

void CParseNode::StartAfresh(void) {
  while (pn_pnbUsed != nullptr) {
    CNodeBlock *pnb = pn_pnbUsed;
    pn_pnbUsed = pnb->nb_pnbNext;
    ASAN_POISON_MEMORY_REGION(pnb->Cells(), pnb->CellBytes());
    pnb->nb_pnbNext = pn_pnbSpare;
    pn_pnbSpare = pnb;
  }
  pn_pncNextUnused = nullptr;
  pn_pncBlockEnd = nullptr;
  pn_pncFree = nullptr;
  pn_ctLive = 0;
}

void CParseNode::DeleteTrees(CParseNode *const *appnRoots, INDEX ctRoots) {
  if (ctRoots != pn_ctRoots) {
    for (INDEX i = 0; i < ctRoots; i++) delete appnRoots[i];
    return;
  }
  // Every node there is hangs under these roots, so no cell stays in use;
  // the trees, cold after the passes over them, are not walked again.
  StartAfresh();
  pn_ctRoots = 0;
}

void CParseNode::ReleaseSpareBlocks(void) {
  while (pn_pnbSpare != nullptr) {
    CNodeBlock *pnb = pn_pnbSpare;
    pn_pnbSpare = pnb->nb_pnbNext;
    ASAN_UNPOISON_MEMORY_REGION(pnb->Cells(), pnb->CellBytes());
    memFreeRaw(pnb->nb_pvAllocation);
    _ctNodeBlocks--;
  }
}
