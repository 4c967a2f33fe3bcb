#include "engine/script/short_string.h"

#include <cstring>
#include <string>

#include "core/files/stream.h"
#include "core/ident/ident.h"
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

namespace {
// The text of the next short string, NUL-terminated, handed to the
// function. Most texts are names: they pass through a buffer on the stack,
// and only a long one takes one of its size.
template <class Take> void ReadShortText(CStream &strm, const Take &take) {
  UBYTE aubLength[2];
  strm.Read(aubLength, 2);
  const SLONG ctBytes = SLONG(aubLength[0]) | (SLONG(aubLength[1]) << 8);
  if (ctBytes == 0) {
    take("", 0);
    return;
  }
  // A length past the end of the stream reads nothing into the text.
  if (SQUAD(strm.GetSize()) - SQUAD(strm.GetPos()) < ctBytes) strm.Throw("EOF reached!");
  constexpr SLONG CT_SHORT = 256;
  if (ctBytes < CT_SHORT) {
    CHAR achText[CT_SHORT];
    strm.Read(achText, ctBytes);
    achText[ctBytes] = 0;
    take(achText, ctBytes);
    return;
  }
  std::string strBytes(size_t(ctBytes), '\0');
  strm.Read(strBytes.data(), ctBytes);
  take(strBytes.c_str(), ctBytes);
}
}  // namespace

void strReadShortString(CStream &strm, CString &strText) {
  ReadShortText(strm, [&strText](const CHAR *pchText, SLONG ctBytes) {
    if (ctBytes == 0) {
      strText.Clear();
    } else {
      strText = CString(pchText, ctBytes);
    }
  });
}

IDENT strReadShortIdent(CStream &strm) {
  IDENT id;
  ReadShortText(strm, [&id](const CHAR *pchText, SLONG) { id = IDENT::FromText(pchText); });
  return id;
}
