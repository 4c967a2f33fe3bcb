#include "os/os_error.h"

#include <cstdio>
#include <cstring>

void osGetErrorText(SLONG slCode, char *strBuffer, size_t ctSize) {
  if (strBuffer == nullptr || ctSize == 0) return;
  // The GNU form may return a static text instead of filling the buffer.
  const char *strText = strerror_r(slCode, strBuffer, ctSize);
  if (strText != strBuffer) std::snprintf(strBuffer, ctSize, "%s", strText);
}
