/*
 * Measures and indexes zero-terminated texts by scanning from the start on each call, as no length
 * is stored with them.
 */
#include "core/text/text.h"

#include <cstring>

#include "core/errors/code_guard.h"

BOOL strIsEmpty(const CHAR *str) {
  if (CODEGUARD_FAILS(str != nullptr)) return TRUE;
  return str[0] == 0;
}

BOOL strIsWideEmpty(const WCHAR *wstr) {
  if (CODEGUARD_FAILS(wstr != nullptr)) return TRUE;
  return wstr[0] == 0;
}

INDEX strLen(const CHAR *str) {
  if (CODEGUARD_FAILS(str != nullptr)) return 0;
  return INDEX(std::strlen(str));
}

INDEX strWideLen(const WCHAR *wstr) {
  if (CODEGUARD_FAILS(wstr != nullptr)) return 0;
  INDEX ct = 0;
  while (wstr[ct] != 0) ct++;
  return ct;
}

CHAR strCharAt(const CHAR *str, INDEX i) {
  const CHAR *pch = strPointerAt(str, i);
  return pch != nullptr ? *pch : 0;
}

const CHAR *strPointerAt(const CHAR *str, INDEX i) {
  if (CODEGUARD_FAILS(str != nullptr)) return nullptr;
  if (i < 0) return nullptr;
  // Checks each byte before the index, so nothing past the terminator is read: in "ab", index 2
  // gives the terminator's address and index 3 null.
  for (INDEX j = 0; j < i; j++) {
    if (str[j] == 0) return nullptr;
  }
  return str + i;
}
