#pragma once
// The owning pointer of smart objects: holding an object keeps a reference.

#include "core/objects/smart_object.h"

template <class T> class Ptr {
public:
  Ptr(void) : ptr_p(nullptr) {}
  Ptr(T *p) : ptr_p(p) { CSmartObject::AddRef(ptr_p); }
  Ptr(const Ptr &pOther) : ptr_p(pOther.ptr_p) { CSmartObject::AddRef(ptr_p); }
  template <class U> Ptr(const Ptr<U> &pOther) : ptr_p(pOther.Get()) { CSmartObject::AddRef(ptr_p); }
  ~Ptr() { CSmartObject::Release(ptr_p); }

  // The new object is referenced before the old one is released, so that
  // assigning an object to the pointer that already holds it is safe.
  Ptr &operator=(T *p) {
    CSmartObject::AddRef(p);
    T *pOld = ptr_p;
    ptr_p = p;
    CSmartObject::Release(pOld);
    return *this;
  }
  Ptr &operator=(const Ptr &pOther) { return *this = pOther.ptr_p; }

  void Reset(void) { *this = static_cast<T *>(nullptr); }

  T *Get(void) const { return ptr_p; }
  T *operator->(void) const { return ptr_p; }
  T &operator*(void) const { return *ptr_p; }
  operator T *(void) const { return ptr_p; }

private:
  T *ptr_p;
};
