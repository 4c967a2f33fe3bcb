#pragma once
// Objects shared by several owners: a reference count, and OnUnreferenced when
// the last reference goes. Counts change atomically, without a lock, and
// OnUnreferenced runs with no lock of ours held, so that it may take other
// locks (the resource stock's) that are held while references are taken.

#include <atomic>

#include "core/objects/object.h"

class CSmartObject : public CObject {
public:
  CSmartObject(void) : so_ulFlags(0), so_slRefCount(0) {}
  ~CSmartObject() override {}

  // Called when the count falls to zero or below. The usual implementation
  // deletes the object as memDeleteObject does.
  virtual void OnUnreferenced(void) = 0;
  // The object to use in place of this one; null here.
  virtual CSmartObject *Resolve(void);
  // Starts loading what the object stands for; nothing here.
  virtual void RequestLoad(void);
  // TRUE when the object is loaded; FALSE here.
  virtual BOOL IsLoaded(void);

  // Null is ignored.
  static void AddRef(CSmartObject *pso);
  // Null is ignored and gives 0. The new count, or 0 when the object went to
  // OnUnreferenced.
  static SLONG Release(CSmartObject *pso);

  SLONG GetRefCount(void) const { return so_slRefCount.load(std::memory_order_acquire); }

  ULONG so_ulFlags;  // belongs to the derived classes; bit 0: resolve before use

protected:
  std::atomic<SLONG> so_slRefCount;
};

// Set while a file's objects are being deleted: a release that leaves an
// object referenced hands it to the deletion (mdQueueReleasedObject, under the
// smart-object mutex, so calls from several threads never overlap), so that
// the object can be revisited when the deletion ends. The hand-over happens
// before the release lets go of its reference, so the object lives through it;
// the deletion keeps the object only weakly.
extern std::atomic<BOOL> obj_bQueueReleasedObjects;
