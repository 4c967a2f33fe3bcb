#pragma once
// Intrusive doubly linked list: the listed object embeds a CListNode. The head
// holds two sentinel nodes, so that linking and unlinking never test for the
// ends: iterate from First() while the node's next link is not null.
//
//   for (CListNode *pln = lh.First(); pln->ln_pNext != nullptr; pln = pln->ln_pNext)

#include "core/types.h"

class CListNode {
public:
  CListNode *ln_pNext = nullptr;
  CListNode *ln_pPrev = nullptr;

  CListNode(void) = default;
  CListNode(const CListNode &) = delete;
  CListNode &operator=(const CListNode &) = delete;

  BOOL IsLinked(void) const { return ln_pPrev != nullptr; }
  // Unlinks a linked node and clears its links.
  void Unlink(void);
  void UnlinkIfLinked(void) {
    if (IsLinked()) Unlink();
  }
};

class CListHead {
public:
  CListNode lh_lnFront;  // next: the first node; previous: always null
  CListNode lh_lnBack;   // previous: the last node; next: always null

  CListHead(void);
  CListHead(const CListHead &) = delete;
  CListHead &operator=(const CListHead &) = delete;

  BOOL IsEmpty(void) const { return lh_lnFront.ln_pNext == &lh_lnBack; }
  void AddHead(CListNode &ln);
  void AddTail(CListNode &ln);
  // Unlinks every node from the front, clearing each node's links.
  void RemoveAll(void);
  INDEX Count(void) const;

  CListNode *First(void) { return lh_lnFront.ln_pNext; }
  CListNode *Last(void) { return lh_lnBack.ln_pPrev; }
};
