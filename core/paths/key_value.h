#pragma once
// Key-value lists: one text of entries "name" SEP "=" "value" SEP, for example
// "ProgramFiles|=C:/Program Files/|SystemDrive|=C:/|" with the separator "|".
// A name counts at the start of the list or right after a separator, and only
// when a separator follows it; names compare without case; values cannot
// contain the separator.

#include "core/strings/string.h"

// The index of the entry's name, or -1.
INDEX strFindKey(const char *strList, const char *strName, const char *strSeparator);
// The value of the entry, or the empty text when the name is missing.
CString strGetKeyValue(const char *strList, const char *strName, const char *strSeparator);
// Removes the entry when present.
void strRemoveKey(CString &strList, const char *strName, const char *strSeparator);
// Removes an entry of that name, then appends the entry at the end.
void strAddKeyValue(CString &strList, const char *strName, const char *strValue, const char *strSeparator);

// Replaces each name between the markers that the list holds by its value;
// values are not expanded again and unknown names stay as written.
CString strExpandVariables(const char *strText, const char *strOpen, const char *strClose, const char *strList,
                           const char *strSeparator);
