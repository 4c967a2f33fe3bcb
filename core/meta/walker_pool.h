#pragma once
// A pool of walk records (walk contexts, meta indices). It keeps one item
// alive between walks, so that the common, non-nested walk allocates nothing;
// taking while the kept item is in use creates an extra item, deleted again
// when it is given back.

#include "core/containers/static_stack_array.h"
#include "core/types.h"

// How many items a pool keeps.
constexpr INDEX WLK_POOL_KEPT = 1;

template <class T>
class CWalkPool {
public:
  CStaticStackArray<T *> wp_aptItems;   // every item the pool created
  CStaticStackArray<INDEX> wp_aiFree;   // positions of free kept items
  INDEX wp_ctTaken = 0;
  INDEX wp_ctGivenBack = 0;
  INDEX wp_ctExtra = 0;     // items currently beyond the kept number
  INDEX wp_ctMostExtra = 0; // the highest number of extra items at once

  CWalkPool(void) {
    for (INDEX i = 0; i < WLK_POOL_KEPT; i++) {
      wp_aptItems.Push(new T);
      wp_aiFree.Push(i);
    }
  }
  ~CWalkPool(void) {
    for (INDEX i = 0; i < wp_aptItems.Count(); i++) delete wp_aptItems[i];
  }
  CWalkPool(const CWalkPool &) = delete;
  CWalkPool &operator=(const CWalkPool &) = delete;

  T *Take(void) {
    wp_ctTaken++;
    if (wp_aiFree.Count() > 0) {
      const INDEX i = wp_aiFree[wp_aiFree.Count() - 1];
      wp_aiFree.ssa_ctUsed--;
      return wp_aptItems[i];
    }
    T *pt = new T;
    wp_aptItems.Push(pt);
    wp_ctExtra++;
    if (wp_ctExtra > wp_ctMostExtra) wp_ctMostExtra = wp_ctExtra;
    return pt;
  }

  void GiveBack(T *pt) {
    wp_ctGivenBack++;
    for (INDEX i = 0; i < wp_aptItems.Count(); i++) {
      if (wp_aptItems[i] != pt) continue;
      if (i < WLK_POOL_KEPT) {
        wp_aiFree.Push(i);
      } else {
        delete pt;
        wp_aptItems.RemoveAt(i);
        wp_ctExtra--;
      }
      return;
    }
  }

  // Items in use.
  INDEX CountInUse(void) const { return wp_aptItems.Count() - wp_aiFree.Count(); }
};
