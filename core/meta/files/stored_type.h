#pragma once
// Stored types: the data types that a metadata file describes, as they were
// when it was written. Each lives for one read, owned by the loader's type
// table, linked to the running program's type of the same name (its current
// type, which becomes its twin). A stored structure member remembers the
// current member it was matched with as that member's position + 1 in
// sm_ulReserved0 (0: unmatched), since a stored type's members have no
// offsets of their own.

#include "core/meta/types/data_type.h"
#include "core/types.h"

class CDataType_StructMember;

// Consumes one type record through the current reader and stores the new
// stored type at the record's index (Reference, Function and Void records
// make none). Errors on a damaged record.
void mdReadTypeRecord(void);
// Looks the stored name up as a name, a former name and, when the console
// variable asks for it, ignoring case; links the two when found. A current
// type of another kind is not linked: its values could not be read safely.
void mdLinkStoredType(CDataType *pdtStored);
// Replaces the table indices inside every stored type with the stored types
// they name, copies plain flags, and refuses rings of bases and aliases.
void mdResolveStoredTypes(void);

// The current member that a stored member was matched with, or null.
CDataType_StructMember *mdGetLinkedMember(CDataType *pdtStored, INDEX iStoredMember);
void mdSetLinkedMember(CDataType *pdtStored, INDEX iStoredMember, INDEX iCurrentMember);

// The program's own type for a type of the file: a stored type's match, any
// other type itself. In line: a read asks it for every object it made.
inline CDataType *mdGetCurrentType(CDataType *pdt) {
  return pdt != nullptr && (pdt->dt_ulFlags & DTF_STORED) ? pdt->dt_pdtTwin : pdt;
}

// The type a value of the type is held in: aliases followed to the end; null
// for null or a ring of aliases.
CDataType *mdGetAliasedType(CDataType *pdt);
// The element (target, aliased) type of an indirect type; null otherwise.
CDataType *mdGetElementType(CDataType *pdt);
// The fewest bytes a value of the stored type takes in the binary form.
SLONG mdGetMinimumStoredSize(CDataType *pdtStored);
