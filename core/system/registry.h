#pragma once
// Registry values addressed by one path text: root, key path and value name
// separated by backslashes, for example
// "HKEY_CURRENT_USER\Software\Game\InstallPath". A path without a known root
// lies under HKEY_CURRENT_USER with its whole key path.

#include "core/strings/string.h"
#include "core/system/registry_store.h"

void sysParseRegistryPath(const CHAR *strPath, RegRootKey &rrk, CString &strKey, CString &strName);

// Every operation gives FALSE when the key or the value cannot be opened,
// read, written or deleted; nothing is logged. The value's kind is not
// checked: a number read as text gives its four bytes as UTF-16 units, a text
// read as a number succeeds when its UTF-16 form with the terminator fits in
// four bytes.
BOOL sysRegReadString(const CHAR *strPath, CString &strValue);
BOOL sysRegReadDWORD(const CHAR *strPath, ULONG &ulValue);
BOOL sysRegWriteString(const CHAR *strPath, const CHAR *strValue);
BOOL sysRegDeleteValue(const CHAR *strPath);
