#include "engine/script/short_string.h"

#include <cstring>
#include <string>

#include "core/files/stream.h"
#include "core/strings/string.h"

void strWriteShortString(CStream &strm, const CHAR *strText) {
  const size_t ctBytes = strlen(strText);
  if (ctBytes > size_t(STR_SHORT_STRING_MAX)) {
    strm.Throw("A text of %1 bytes is too long for a short string.", SQUAD(ctBytes));
  }
  const UBYTE aubLength[2] = {UBYTE(ctBytes & 0xFF), UBYTE(ctBytes >> 8)};
  strm.Write(aubLength, 2);
  strm.Write(strText, SLONG(ctBytes));
}

void strReadShortString(CStream &strm, CString &strText) {
  UBYTE aubLength[2];
  strm.Read(aubLength, 2);
  const SLONG ctBytes = SLONG(aubLength[0]) | (SLONG(aubLength[1]) << 8);
  if (ctBytes == 0) {
    strText.Clear();
    return;
  }
  // A length past the end of the stream reads nothing into the text.
  if (SQUAD(strm.GetSize()) - SQUAD(strm.GetPos()) < ctBytes) strm.Throw("EOF reached!");
  std::string strBytes(size_t(ctBytes), '\0');
  strm.Read(strBytes.data(), ctBytes);
  strText = CString(strBytes.data(), ctBytes);
}
