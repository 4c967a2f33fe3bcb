#pragma once
// References that the renderer keeps may still point to a resource proxy or
// to a resource that has been reloaded; before use they are replaced, in
// place, by the resource they stand for (the reference moves with it).

#include "core/objects/ptr.h"
#include "core/resources/resource.h"

template <class T> T *renResolveInPlace(Ptr<T> &p) {
  T *pHeld = p.Get();
  if (pHeld != nullptr && (pHeld->so_ulFlags & RSF_RESOLVE)) {
    T *pResolved = dynamic_cast<T *>(static_cast<CSmartObject *>(pHeld)->Resolve());
    if (pResolved != nullptr && pResolved != pHeld) p = pResolved;
  }
  return p.Get();
}
