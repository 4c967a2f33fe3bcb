#pragma once
// A weak handle typed by what it names: it holds the object's handle (never
// the object), so it does not keep the object alive and reads null once the
// object is freed. The metadata stores such members as references to objects.

#include "core/handles/handles.h"

template <class T> class Handle {
public:
  ULONG h_ulHandle = 0;

  Handle(void) = default;
  Handle(T *pt) : h_ulHandle(hdlPointerToHandle(pt)) {}

  Handle &operator=(T *pt) {
    h_ulHandle = hdlPointerToHandle(pt);
    return *this;
  }
  // The object, or null when the handle is null or stale.
  T *Get(void) const { return static_cast<T *>(hdlHandleToPointer(h_ulHandle)); }
  ULONG GetHandle(void) const { return h_ulHandle; }
  BOOL IsNull(void) const { return h_ulHandle == 0; }
};

static_assert(sizeof(Handle<void>) == sizeof(ULONG), "a handle member is stored as a 32-bit handle");
