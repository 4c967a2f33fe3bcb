#pragma once
// Calling a type's operations on an object: operations inherited from base
// classes, construction and destruction in place, the hooks around writing,
// reading and copying applied to an object and everything it contains, the
// notifications and the one-line description.

#include "core/meta/types/data_type_functions.h"
#include "core/strings/string.h"
#include "core/types.h"

class CDataType;

// The operation of the slot in the type's table or, when absent and the type
// is a class, the first one along its base chain; null when none.
MetaCode mdFindInheritedFunction(CDataType *pdt, INDEX iSlot);

// Nothing when the type lacks the operation.
void mdConstructInPlace(CDataType *pdt, void *pvObject);
void mdDestructInPlace(CDataType *pdt, void *pvObject);
// Pointers and enumerations without new and delete operations of their own:
// arrays of them are plain array blocks, as the array containers keep them.
BOOL mdIsPlainArrayElement(CDataType *pdt);
// Deletes an array that the type's new made, or a plain array block of such
// elements; nothing for other types without delete.
void mdDeleteArrayByFunctions(CDataType *pdt, void *pvArray);

// Calls the type's (inherited) operation of the slot on the object, then on
// every part of it, depth first. Objects reached through pointers are not
// visited. Only types with an operations table of their own are called.
void mdApplyToSubobjects(CDataType *pdt, void *pvObject, INDEX iSlot);
void mdBeforeWrite(CDataType *pdt, void *pvObject);
void mdAfterWrite(CDataType *pdt, void *pvObject);
void mdAfterRead(CDataType *pdt, void *pvObject);
void mdAfterCopy(CDataType *pdt, void *pvObject);

// Call the inherited notification once; 0 when the type has none.
ULONG mdNotifyChange(CDataType *pdt, void *pvObject, CDataType *pdtChanged, void *pvChanged);
ULONG mdNotifyWrittenThrough(CDataType *pdt, void *pvObject, CDataType *pdtWritten, void *pvWritten);

// The describe operation's text of the most-derived type, else the caption of
// a class, else the empty text.
CString mdDescribeObject(CDataType *pdt, void *pvObject);
