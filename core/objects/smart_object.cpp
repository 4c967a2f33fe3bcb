#include "core/objects/smart_object.h"

#include "core/meta/walk/object_release.h"
#include "core/threads/mutex.h"

std::atomic<BOOL> obj_bQueueReleasedObjects{FALSE};

namespace {
// Serialises the hand-over of released objects; counts need no lock.
CMutex &GetObjectMutex(void) {
  static CMutex mx;
  return mx;
}
}  // namespace

CSmartObject *CSmartObject::Resolve(void) { return nullptr; }
void CSmartObject::RequestLoad(void) {}
BOOL CSmartObject::IsLoaded(void) { return FALSE; }

void CSmartObject::AddRef(CSmartObject *pso) {
  if (pso == nullptr) return;
  pso->so_slRefCount.fetch_add(1, std::memory_order_relaxed);
}

SLONG CSmartObject::Release(CSmartObject *pso) {
  if (pso == nullptr) return 0;
  // Handed over while this reference still holds the object: another thread
  // may drop the other references meanwhile. Should the object go with this
  // release after all, the weak handle the queue keeps goes stale with it.
  if (obj_bQueueReleasedObjects.load(std::memory_order_acquire) && pso->GetRefCount() > 1) {
    CMutexLocker ml(&GetObjectMutex(), TRUE);
    mdQueueReleasedObject(pso);
  }
  const SLONG slCount = pso->so_slRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (slCount <= 0) {
    pso->OnUnreferenced();
    return 0;
  }
  return slCount;
}
