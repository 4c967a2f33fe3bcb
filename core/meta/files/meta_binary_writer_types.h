#pragma once
// The type table of a metadata file being written: the names types are
// stored under and the records that describe the internal types.

#include "core/meta/files/meta_format.h"
#include "core/meta/types/data_type.h"
#include "core/strings/string.h"
#include "core/types.h"

class CDataType;
class CMetaIndex;

// A class's former name when it has one, else the type's name.
CString mdGetStoredTypeName(CDataType *pdt);
extern BOOL md_bStripEditData;
extern BOOL md_bKeepEditData;
// Whether the write in progress stores a member or value with these flags;
// asked for every value written, hence in line.
inline BOOL mdIsSavedByWriter(ULONG ulMemberFlags) {
  if (ulMemberFlags & (SMF_DONTSAVE | SMF_TEMPORARY)) return FALSE;
  if ((ulMemberFlags & SMF_EDIT) && (md_bStripEditData || !md_bKeepEditData)) return FALSE;
  return TRUE;
}
// Gives an index to every type that the records of the internal types name
// (targets, elements, bases, saved members' types, aliased types), resolving
// references by name; "Cannot resolve type '%1'" when one stays unknown.
void mdIndexTypeRecordReferences(CMetaIndex &mi);
// The record of internal type i.
void mdWriteTypeRecord(CMetaWriter &mw, const CMetaIndex &mi, INDEX iType);
