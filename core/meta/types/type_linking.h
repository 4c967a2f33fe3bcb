#pragma once
// Linking resolves every reference of a type and of the types it depends on,
// checks them, marks plain types and numbers member functions across class
// hierarchies. It logs what it finds wrong as console errors and never throws.

#include "core/types.h"

class CDataType;
class CDataTypeRef;

// TRUE when the type and everything it depends on resolved and validated. The
// used-by text names the place that needs the type; the messages quote it. A
// type whose linking has begun (DTF_LINKED) is not linked again.
BOOL mdLinkDataType(const CDataTypeRef &dtr, const char *strUsedBy);
// Links every registered type, in list order, under the registry mutex.
void mdUpdateDataTypes(void);

// Whether the process keeps edit data (members flagged SMF_EDIT and what only
// they reach). Off unless an editing application turns it on; while it is off,
// linking passes such members over.
extern BOOL md_bKeepEditData;
