#pragma once
// Creating and deleting objects and arrays knowing only their data type. Every
// path charges its memory to a data type and releases it against the same one.

#include "core/meta/types/meta_pointer.h"
#include "core/types.h"

class CDataType;
class CDataTypeRef;

// The type's new operation for one object; {null, null} when the type is
// unknown or cannot be created, {type, null} without memory. Never throws.
CMetaPointer mdNewObject(const CDataTypeRef &dtrType);
// One empty object of the type, by kind; a CSimpleException when the type
// cannot be created or memory runs out.
CMetaPointer mdCreateObject(CDataType *pdt);
// An array of count objects made by the type's new operation; throws as
// mdCreateObject. Pointers and enumerations without a new operation of their
// own make a plain zeroed array block (mdIsPlainArrayElement).
CMetaPointer mdCreateArray(CDataType *pdt, INDEX ctObjects);
// Destroys and frees an object that creation by type made; nothing for null
// arguments or a type without delete.
void mdDeleteObject(CDataType *pdt, void *pvObject);
