#pragma once
// Editing containers and pointer values known only by their data type. Every
// element move copies through the metadata (mdCopyValue) with handles kept, so
// that strings, handles and nested containers are copied correctly. Creating
// element arrays can throw the errors of creation by type.

#include "core/meta/types/meta_pointer.h"
#include "core/types.h"

class CDataType;

// CStaticArray values.
void mdAllocateStaticArray(CDataType *pdt, void *pvArray, INDEX ct);
void mdClearStaticArray(CDataType *pdt, void *pvArray);
// Keeps the first min(old, new) elements.
void mdResizeStaticArray(CDataType *pdt, void *pvArray, INDEX ct);
void mdRemoveStaticArrayElement(CDataType *pdt, void *pvArray, INDEX i);
// Moves at the ends of the array do nothing.
void mdMoveStaticArrayElementEarlier(CDataType *pdt, void *pvArray, INDEX i);
void mdMoveStaticArrayElementLater(CDataType *pdt, void *pvArray, INDEX i);

// CStaticStackArray values.
void mdClearStackArray(CDataType *pdt, void *pvArray);
// Adds ct used elements, growing the allocation in whole grow steps.
void mdGrowStackArray(CDataType *pdt, void *pvArray, INDEX ct);
// Adds ct used elements, growing the allocation to exactly the used count.
void mdGrowStackArrayExact(CDataType *pdt, void *pvArray, INDEX ct);
void mdRemoveStackArrayElement(CDataType *pdt, void *pvArray, INDEX i);
void mdMoveStackArrayElementEarlier(CDataType *pdt, void *pvArray, INDEX i);
void mdMoveStackArrayElementLater(CDataType *pdt, void *pvArray, INDEX i);

// CDynamicContainer values: the container never owns its objects, except that
// mdDeleteContainerObjects deletes them before freeing the pointer array.
void mdMoveContainerElementEarlier(CDataType *pdt, void *pvContainer, INDEX i);
void mdMoveContainerElementLater(CDataType *pdt, void *pvContainer, INDEX i);
void mdRemoveContainerElement(CDataType *pdt, void *pvContainer, INDEX i);
void mdClearContainer(CDataType *pdt, void *pvContainer);
void mdDeleteContainerObjects(CDataType *pdt, void *pvContainer);

// Pointer, Ptr and Handle values: {target type, object}; {null, null} for
// other kinds, and a null object for a handle whose object was freed.
CMetaPointer mdGetPointerTarget(CDataType *pdt, void *pvValue);
// A Ptr adds its reference to the new object before releasing the old one.
void mdSetPointerTarget(CDataType *pdt, void *pvValue, CDataType *pdtUnused, void *pvObject);
