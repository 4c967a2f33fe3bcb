#pragma once
// An object known only through its data type: the pair of the two, and its
// weak counterpart that names the object by handle. Neither owns the object.

#include "core/types.h"

class CDataType;

class CMetaPointer {
public:
  CDataType *mp_pdtType = nullptr;
  void *mp_pvObject = nullptr;

  CMetaPointer(void) = default;
  CMetaPointer(CDataType *pdt, void *pv) : mp_pdtType(pdt), mp_pvObject(pv) {}
  // The type looked up by name; a null type when the name is unknown.
  static CMetaPointer FromTypeName(const char *strTypeName, void *pv);

  BOOL IsValid(void) const { return mp_pdtType != nullptr && mp_pvObject != nullptr; }
};

class CMetaHandle {
public:
  ULONG mh_ulHandle = 0;  // weak handle of the object; 0 for none
  CDataType *mh_pdtType = nullptr;

  CMetaHandle(void) = default;
  // The object's address is turned into its handle; null, and an address
  // that does not start an engine-heap block (a member, an array element, a
  // stack object), give handle 0.
  CMetaHandle(void *pvObject, CDataType *pdt);
};

// The object with its most-derived type, when its type can tell it (the
// dynamic-pointer operation); otherwise the pair unchanged.
CMetaPointer mdGetDynamicPointer(CDataType *pdt, void *pvObject);
