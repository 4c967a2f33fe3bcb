#pragma once
// The operations that every class derived from CObject shares: its objects
// know their most-derived type (mdGetDataType) and destroy themselves through
// their virtual destructor. CObject must be the first base of such a class, so
// that an object's address is the address of its CObject.

#include "core/meta/types/meta_pointer.h"
#include "core/types.h"

class CDataType;

// Destruct: runs the object's virtual destructor without freeing it; nothing
// for null.
void mdDestructObjectInPlace(CDataType *pdt, void *pvObject);
// Dynamic pointer: {the object's mdGetDataType(), object}.
CMetaPointer mdGetObjectDynamicPointer(CDataType *pdt, void *pvObject);
// Delete: a negative count deletes one object (nothing for null), releasing
// its memory against its most-derived type; otherwise deletes an array that
// new made (mdDeleteTypedObject).
void mdDeleteObjectGeneric(CDataType *pdt, void *pvObject, INDEX ct);
// Deletes an array of objects made by new, whose own count lies in front of
// the first element: releases its memory against the most-derived type of the
// first element, destroys the counted elements from the last to the first and
// frees the block. An empty array has no element to ask, so its memory is
// released against the given type. Nothing for null.
void mdDeleteTypedObject(void *pvArray, CDataType *pdtArray);
