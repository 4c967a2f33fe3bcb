/*
 * Passes object creation and deletion on to the engine's memory functions.
 */
#include "core/objects/object.h"

#include "core/memory/memory.h"

CObject::~CObject() {}

void *CObject::operator new(size_t size, CDataType *pdt) { return memAllocate(size, pdt); }

void CObject::operator delete(void *pv) { memFree(pv); }

void CObject::operator delete(void *pv, CDataType *pdt) {
  // Booked first, while the block is still allocated.
  memAccountFree(pv, pdt);
  memFree(pv);
}
