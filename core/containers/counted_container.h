#pragma once
// CCountedContainer<T>: a CDynamicContainer that also counts how many of its
// slots hold each pointer, for registries that add and remove thousands of
// pointers among thousands of others. Removal keeps the container's rule (the
// first slot holding the pointer goes, the last pointer moves into it) but
// finds a pointer held once from the end, where what was added lately lies,
// instead of walking past everything added before it. The container must only
// change through this class; readers may use it directly.

#include <unordered_map>

#include "core/containers/dynamic_container.h"

template <class T> class CCountedContainer {
public:
  CDynamicContainer<T> cc_cList;

  void Add(T *pt) {
    cc_cList.PushGrowing(pt);
    cc_mapSlots[pt]++;
  }
  // Removes the pointer from its first slot; iSlot names that slot when the
  // caller knows it holds the pointer, else is -1. FALSE when the pointer is
  // not held.
  BOOL Remove(T *pt, INDEX iSlot = -1) {
    const auto it = cc_mapSlots.find(pt);
    if (it == cc_mapSlots.end()) return FALSE;
    if (it->second > 1) {
      iSlot = cc_cList.Find(pt);
      it->second--;
    } else {
      if (iSlot < 0) iSlot = cc_cList.FindLast(pt);
      cc_mapSlots.erase(it);
    }
    cc_cList.RemoveSlot(iSlot);
    return TRUE;
  }

private:
  std::unordered_map<const T *, INDEX> cc_mapSlots;
};
