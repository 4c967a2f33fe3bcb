#pragma once
// Types as readable text ("CStaticArray<CString>"), as identifier-safe text
// ("CStaticArrayOfCString"), values with their type, and target platforms.

#include "core/strings/string.h"
#include "core/types.h"

class CDataType;
class CDataTypeRef;

// "NULL" for a null type, "???" for a kind that has no name form.
CString mdGetDataTypeName(CDataType *pdt, BOOL bExpandAliases = FALSE, BOOL bClassPrefix = FALSE);
// The resolved type's name, or the reference's own text when it does not
// resolve.
CString mdGetDataTypeRefName(const CDataTypeRef &dtr, BOOL bExpandAliases = FALSE, BOOL bClassPrefix = FALSE);
CString mdGetDataTypeIdentifier(CDataType *pdt, BOOL bExpandAliases = FALSE);
CString mdGetDataTypeRefIdentifier(const CDataTypeRef &dtr, BOOL bExpandAliases = FALSE);

// The object's description, or "NULL", followed by " (type name)".
CString mdDescribeValue(CDataType *pdt, void *pvObject);

// The names of the platforms in the mask joined by ","; "<unknown_platform>"
// when none is set.
CString mdGetPlatformMaskText(ULONG ulMask);
// The name a resource file has on the platform.
CString mdGetPlatformFileName(SLONG slPlatform, const CString &strFileName);
