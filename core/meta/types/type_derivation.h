#pragma once
// Tests between class types: derivation (CDataType::IsDerivedFrom), the common
// base of two classes, and the registered classes derived from one.

#include "core/containers/dynamic_container.h"
#include "core/types.h"

class CDataType;

// Two records count as one type when they are equal or one is the other's twin.
BOOL mdIsSameType(const CDataType *pdt1, const CDataType *pdt2);
// The base class of a class, its reference resolved; null for a type that is
// not a class or a class without (known) base.
CDataType *mdGetBaseClass(CDataType *pdt);
// The first class on the chain of the first (itself, then its ancestors) from
// which the second derives; null when either is not a class or none is found.
CDataType *mdFindCommonBase(CDataType *pdtFirst, CDataType *pdtSecond);
// Appends every registered type derived from the base (the base included), in
// registry order; the creatable variant leaves out abstract types. Both hold
// the registry mutex while they read.
void mdGetDerivedTypes(CDynamicContainer<CDataType> &cdtResult, CDataType *pdtBase);
void mdGetCreatableDerivedTypes(CDynamicContainer<CDataType> &cdtResult, CDataType *pdtBase);
