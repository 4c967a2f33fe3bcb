#pragma once
// A pool of walk records (walk contexts, meta indices). It keeps one item
// alive between walks, so that the common, non-nested walk allocates nothing;
// taking while the kept item is in use creates an extra item, deleted again
// when it is given back. The records' own arrays live in the engine heap.

#include <memory>
#include <vector>

#include "core/types.h"

// How many items a pool keeps.
constexpr INDEX WLK_POOL_KEPT = 1;

template <class T> class CWalkPool {
public:
  std::vector<std::unique_ptr<T>> wp_aptItems;  // every item the pool created
  std::vector<INDEX> wp_aiFree;                 // positions of free kept items
  INDEX wp_ctTaken = 0;
  INDEX wp_ctGivenBack = 0;
  INDEX wp_ctExtra = 0;      // items currently beyond the kept number
  INDEX wp_ctMostExtra = 0;  // the highest number of extra items at once

  CWalkPool(void) {
    for (INDEX i = 0; i < WLK_POOL_KEPT; i++) {
      wp_aptItems.push_back(std::make_unique<T>());
      wp_aiFree.push_back(i);
    }
  }

  T *Take(void) {
    wp_ctTaken++;
    if (!wp_aiFree.empty()) {
      const INDEX i = wp_aiFree.back();
      wp_aiFree.pop_back();
      return wp_aptItems[size_t(i)].get();
    }
    wp_aptItems.push_back(std::make_unique<T>());
    wp_ctExtra++;
    if (wp_ctExtra > wp_ctMostExtra) wp_ctMostExtra = wp_ctExtra;
    return wp_aptItems.back().get();
  }

  void GiveBack(T *pt) {
    wp_ctGivenBack++;
    for (size_t i = 0; i < wp_aptItems.size(); i++) {
      if (wp_aptItems[i].get() != pt) continue;
      if (INDEX(i) < WLK_POOL_KEPT) {
        wp_aiFree.push_back(INDEX(i));
      } else {
        wp_aptItems.erase(wp_aptItems.begin() + ptrdiff_t(i));
        wp_ctExtra--;
      }
      return;
    }
  }

  // Items in use.
  INDEX CountInUse(void) const { return INDEX(wp_aptItems.size() - wp_aiFree.size()); }
};
