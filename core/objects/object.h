#pragma once
// The base of every class with virtual operations: any object can name its own
// data type and be deleted by the memory manager (memDeleteObject), which books
// the free against that type and then calls the deleting destructor.

#include "core/types.h"

#include <cstddef>

class CDataType;

class CObject {
public:
  CObject() = default;
  virtual ~CObject();
  // The object's most-derived data type.
  virtual CDataType *mdGetDataType(void) const = 0;

  // Objects live in the engine heap, charged to the data type given at
  // creation: new (pdt) CSomething(...).
  static void *operator new(size_t size, CDataType *pdt);
  // The deleting destructor frees the block; the free is booked beforehand
  // (memDeleteObject).
  static void operator delete(void *pv);
  // Undoes the creation when a constructor throws.
  static void operator delete(void *pv, CDataType *pdt);
};
