/*
 * Links and unlinks nodes by rewriting neighbours' pointers, allocating nothing; a node must
 * outlive its stay in the list.
 */
#include "core/containers/list.h"

#include "core/errors/code_guard.h"

void CListNode::Unlink(void) {
  if (CODEGUARD_FAILS(IsLinked())) return;
  ln_pNext->ln_pPrev = ln_pPrev;
  ln_pPrev->ln_pNext = ln_pNext;
  // IsLinked reads a null ln_pPrev as unlinked.
  ln_pNext = nullptr;
  ln_pPrev = nullptr;
}

CListHead::CListHead(void) {
  lh_lnFront.ln_pNext = &lh_lnBack;
  lh_lnBack.ln_pPrev = &lh_lnFront;
}

// The node must be unlinked, else its old neighbours still point to it.
void CListHead::AddHead(CListNode &ln) {
  CListNode *plnOldFirst = lh_lnFront.ln_pNext;
  ln.ln_pNext = plnOldFirst;
  ln.ln_pPrev = &lh_lnFront;
  plnOldFirst->ln_pPrev = &ln;
  lh_lnFront.ln_pNext = &ln;
}

void CListHead::AddTail(CListNode &ln) {
  CListNode *plnOldLast = lh_lnBack.ln_pPrev;
  ln.ln_pNext = &lh_lnBack;
  ln.ln_pPrev = plnOldLast;
  plnOldLast->ln_pNext = &ln;
  lh_lnBack.ln_pPrev = &ln;
}

void CListHead::RemoveAll(void) {
  while (!IsEmpty()) First()->Unlink();
}

INDEX CListHead::Count(void) const {
  INDEX ct = 0;
  // The back sentinel ends the walk uncounted, so an empty list gives 0.
  for (const CListNode *pln = lh_lnFront.ln_pNext; pln->ln_pNext != nullptr; pln = pln->ln_pNext) ct++;
  return ct;
}
