#pragma once
// Plain records of the GUI (argument lists, private records of objects,
// subscription holders) live in the engine heap, charged to their own data
// type, and are freed against the same type. Classes derived from CObject use
// new (mdGetType<T>()) and memDeleteObject instead.

#include "core/memory/memory.h"
#include "core/meta/types/type_variable.h"

#include <new>
#include <utility>

template <class T, class... Args> T *guiNewRecord(Args &&...args) {
  void *pv = memAllocate(sizeof(T), mdGetType<T>());
  return ::new (pv) T(std::forward<Args>(args)...);
}

// Null is allowed.
template <class T> void guiDeleteRecord(T *pt) {
  if (pt == nullptr) return;
  memAccountFree(pt, mdGetType<T>());
  pt->~T();
  memFree(pt);
}
