#pragma once
// The containers' values seen without their element type: their headers have
// one layout whatever the element, and the element type comes from the
// container's data type.

#include "core/containers/static_stack_array.h"
#include "core/types.h"

class CDataType;

typedef CStaticArray<UBYTE> CAnyStaticArray;
typedef CStaticStackArray<UBYTE> CAnyStackArray;
typedef CStaticStackArray<void *> CAnyContainer;

// The element type of a container, pointer, Ptr, Handle, fixed array or alias
// type; a CSimpleException when it cannot be resolved.
CDataType *mdElementType(CDataType *pdt);
// Replaces the element array with one of ct elements made by the element
// type, copying the first min(old, new) elements; 0 frees it.
void mdResizeStorage(CDataType *pdtElement, CAnyStaticArray &sa, INDEX ct);
