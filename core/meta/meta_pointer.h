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

  BOOL IsValid(void) const { return mp_pdtType != nullptr && mp_pvObject != nullptr; }
};

class CMetaHandle {
public:
  ULONG mh_ulHandle = 0;           // weak handle of the object; 0 for none
  CDataType *mh_pdtType = nullptr;
};
