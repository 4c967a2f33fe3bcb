#include "engine/script/short_string.h"

#include <cstring>

#include "core/files/stream.h"

void strWriteShortString(CStream &strm, const CHAR *strText) {
  const size_t ctBytes = strlen(strText);
  if (ctBytes > size_t(STR_SHORT_STRING_MAX)) {
    strm.Throw("A text of %1 bytes is too long for a short string.", SQUAD(ctBytes));
  }
  const UBYTE aubLength[2] = {UBYTE(ctBytes & 0xFF), UBYTE(ctBytes >> 8)};
  strm.Write(aubLength, 2);
  strm.Write(strText, SLONG(ctBytes));
}
