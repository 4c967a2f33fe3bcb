/*
 * Yields a pointer into the caller's own string, without copying: "Key=A=B" gives "A=B".
 */
#include "core/format/translate.h"

#include <cstring>

const char *strTranslate(const char *strMessage) {
  if (strMessage == nullptr || std::strcmp(strMessage, "=") == 0) return strMessage;
  const char *pchEquals = std::strchr(strMessage, '=');
  return pchEquals != nullptr ? pchEquals + 1 : strMessage;
}
