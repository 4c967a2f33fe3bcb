#pragma once
// Creating and deleting objects and arrays knowing only their data type. Every
// path charges its memory to a data type and releases it against the same one.

#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/meta_pointer.h"
#include "core/meta/types/type_variable.h"
#include "core/types.h"

class CDataType;
class CDataTypeRef;

// The type's new operation for one object; {null, null} when the type is
// unknown or cannot be created, {type, null} without memory. Never throws.
CMetaPointer mdNewObject(const CDataTypeRef &dtrType);
// One empty object of the type, by kind; a CSimpleException when the type
// cannot be created or memory runs out.
CMetaPointer mdCreateObject(CDataType *pdt);
// mdCreateObject of a structure, by its new operation that the caller looked
// up (a reader making many objects of one type asks once); throws as
// mdCreateObject when memory runs out.
CMetaPointer mdCreateObjectByNew(CDataType *pdt, MetaNewFunction pfNew);
// An array of count objects made by the type's new operation; throws as
// mdCreateObject. Pointers and enumerations without a new operation of their
// own make a plain zeroed array block (mdIsPlainArrayElement).
CMetaPointer mdCreateArray(CDataType *pdt, INDEX ctObjects);
// Destroys and frees an object that creation by type made; nothing for null
// arguments or a type without delete.
void mdDeleteObject(CDataType *pdt, void *pvObject);

// The typed forms for a class known at compile time: one new object of class
// T (throws as mdCreateObject), and its deletion (nothing for null).
template <class T> T *mdCreateObjectOf(void) { return static_cast<T *>(mdCreateObject(mdGetType<T>()).mp_pvObject); }
template <class T> void mdDeleteObjectOf(T *p) {
  if (p != nullptr) mdDeleteObject(mdGetType<T>(), p);
}
