#pragma once
// Deep copies of object graphs by data type. Every object that the root owns
// is duplicated, references inside the copy are redirected to the
// duplicates, resources held by files stay shared, and references to objects
// outside the owned graph become null (or keep their value while the
// keep-references flag of the container edits is set).

#include "core/meta/types/meta_pointer.h"
#include "core/types.h"

class CDataType;

// Copies the root's graph. A result that holds {type, object} on entry is
// the object the root is copied into; otherwise a new object is made. On
// return the result holds the copy of the root; it is empty for a root
// without type or object. Exceptions of the walk are logged and the copy is
// made of what was collected.
void mdCloneObject(CMetaPointer &mpResult, const CMetaPointer &mpRoot);

// Copies a value into another through the destination type's assign
// operation, else by kind (mdCopyValueByKind).
void mdCopyValueByType(CDataType *pdtDst, void *pvDst, CDataType *pdtSrc, const void *pvSrc, ULONG ulMemberFlags);
// The generic copy of a value by its type's kind: references are mapped
// through the clone pairs of the current walk; members flagged SMF_DONTCOPY
// or SMF_TEMPORARY (and SMF_NOCLIPBOARD while copying for the clipboard) keep
// the destination's value.
void mdCopyValueByKind(CDataType *pdtDst, void *pvDst, CDataType *pdtSrc, const void *pvSrc, ULONG ulMemberFlags);
// The copy of an object in the current walk: the pair of its index, or the
// address itself when it is not indexed; null when it maps to nothing and
// references are not kept.
void *mdMapClonedObject(CDataType *pdt, void *pvObject);
