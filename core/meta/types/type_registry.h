#pragma once
// The process-wide registry of data types: the list of all registered types in
// registration order and two tables keyed by identifier, by name and by former
// name. Registration, removal and lookups take the registry mutex; code that
// walks the list holds it.

#include <atomic>

#include "core/containers/dynamic_container.h"
#include "core/ident/ident.h"
#include "core/types.h"

class CDataType;
class CMutex;

// Exists from the first use, which the first registration makes, until the
// process ends.
CMutex &mdGetTypeRegistryMutex(void);
// The list of all registered types; takes no lock. The first call creates the
// list and both tables.
CDynamicContainer<CDataType> &mdGetDataTypeList(void);

// Appends the type and enters it into the name table and, for a class with a
// former name, into the former-name table. A type registered under a name
// already in use shadows the older one in name lookups.
void mdRegisterDataType(CDataType *pdt);
// Removes a registered type (the last one in the list takes its place); a type
// that is not registered is left alone.
void mdUnregisterDataType(CDataType *pdt);

// Changes with every registration and removal: a lookup by name remembered
// with it stays right while it is the same. Inline: the compiler compares it
// for nearly every operand.
inline std::atomic<ULONG> _md_ulTypeRegistryGeneration{0};
inline ULONG mdGetTypeRegistryGeneration(void) { return _md_ulTypeRegistryGeneration.load(std::memory_order_acquire); }

CDataType *mdFindDataType(IDENT idName);
// Null for a null or empty text, without interning it.
CDataType *mdFindDataTypeByName(const char *strName);
// Classes by the name they had earlier.
CDataType *mdFindDataTypeByFormerName(IDENT idFormerName);
CDataType *mdFindDataTypeByFormerName(const char *strFormerName);
// The registered type for a type name stored in a file: by name, else by
// former name, else, when asked to, the first registered type in list order
// whose name equals it ignoring ASCII case.
CDataType *mdFindStoredDataType(const char *strName, BOOL bIgnoreCase);
